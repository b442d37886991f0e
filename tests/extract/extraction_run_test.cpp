// The extraction run: pairing by position, skipped classes, numbering, reports, orientation.
#include "extract/extraction_run.h"
#include "platform/error.h"
#include "support/class_bytes.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace brenvik {
namespace {

// The tests here fill a table of changed classes, each backed by two class files generated in a
// temporary tree, run the extraction over it, and compare the returned rows with what the observer
// heard on the way. A test that needs a missing, damaged or unreadable file spoils it after
// addClass, which writes both files, and before the run. Events and reported rows pile up in the
// fixture and are not cleared between runs, so a test calls run() once.
class ExtractionRunTest : public testing::Test {
protected:
  // Adds a changed class whose two versions hold `one` and `two`.
  void addClass(const QString &name, const QStringList &one, const QStringList &two) {
    const QByteArray file = name.toUtf8();
    // The table's size before the append prefixes the file name, so classes of the same name get
    // separate files: the first A.class is one/0A.class and two/0A.class, though its row number is
    // 1.
    const NativePath first =
        tree_.write("one/" + QByteArray::number(changed_.size()) + file, test::ClassBytes(one));
    const NativePath second =
        tree_.write("two/" + QByteArray::number(changed_.size()) + file, test::ClassBytes(two));
    changed_.append({changed_.size() + 1,
                     name,
                     first,
                     second,
                     {Build::OpenFile(first), 0},
                     {Build::OpenFile(second), 0}});
  }
  // The callbacks append to the fixture without a lock, so they must not be called concurrently.
  // What they gathered stays readable when RunExtraction throws and no result comes back.
  ExtractionResult run() {
    ExtractionObserver observer;
    observer.pairReached = [this](const QString &name) { events_.append(name); };
    observer.orienting = [this] { events_.append(QStringLiteral("orienting")); };
    observer.rowAdded = [this](const TextPair &row) { reported_.append(row); };
    return RunExtraction(changed_, observer);
  }

  test::TempTree tree_;
  ChangedClassTable changed_;
  QStringList events_; // the class of each string pair reached, then "orienting"
  TextTable reported_;
};

TEST_F(ExtractionRunTest, PairsByPositionAndNumbersAcrossTheRun) {
  addClass("A.class", {"Stone", "Same", "Dirt"}, {"Stone!", "Same", "dirt"});
  addClass("B.class", {"One", "Two", "Three"}, {"Uno", "Dos", "Tres", "Quatro"}); // 3 vs 4
  addClass("C.class", {"Stone"}, {"stone"});
  const ExtractionResult result = run();
  // "Same" is equal on both sides and B.class is skipped, yet neither uses up a number: "Dirt"
  // gets 2 and C.class goes on with 3. A difference in case alone is enough for a row.
  const TextTable expected = {{1, "A.class", "Stone", "Stone!"},
                              {2, "A.class", "Dirt", "dirt"},
                              {3, "C.class", "Stone", "stone"}};
  EXPECT_EQ(result.rows, expected);
  EXPECT_EQ(reported_, expected);
  EXPECT_FALSE(result.exchanged);
  EXPECT_TRUE(result.completed);
  // One report per pair (none for the skipped class), then the orientation.
  EXPECT_EQ(events_, QStringList({"A.class", "A.class", "A.class", "C.class", "orienting"}));
}

TEST_F(ExtractionRunTest, EqualListsGiveNoRowsAndNoAdjustingText) {
  addClass("Block.class", {"Stone", "Dirt"}, {"Stone", "Dirt"});
  const ExtractionResult result = run();
  EXPECT_TRUE(result.rows.isEmpty());
  // Equal pairs are still reported as reached; with no row to orient, "orienting" does not follow.
  EXPECT_EQ(events_, QStringList({"Block.class", "Block.class"}));
}

TEST_F(ExtractionRunTest, MissingFileOrNoSignatureAddsNothing) {
  addClass("A.class", {"Stone"}, {"石头"});
  ASSERT_EQ(::unlink(changed_[0].secondPath.constData()), 0);
  addClass("B.class", {"Stone"}, {"石头"});
  // write() takes a path relative to the tree, so the root and the slash after it are cut off.
  tree_.write(changed_[1].firstPath.mid(tree_.root().size() + 1), "no signature");
  EXPECT_TRUE(run().rows.isEmpty());
}

TEST_F(ExtractionRunTest, FirstRowDecidesTheExchangeForEveryRow) {
  addClass("A.class", {"石头", "Dirt"}, {"Stone", "泥土"});
  const ExtractionResult result = run();
  EXPECT_TRUE(result.exchanged);
  // "石头" in the first row decides, so the second row is swapped too, although its first text was
  // "Dirt".
  const TextTable expected = {{1, "A.class", "Stone", "石头"}, {2, "A.class", "泥土", "Dirt"}};
  EXPECT_EQ(result.rows, expected);
}

TEST_F(ExtractionRunTest, EachRowIsReportedAsItsScanBegins) {
  // As each row's scan begins, its second file is made to hold the first's strings: a report
  // that came only once the row had been scanned would leave its pair of texts in the table.
  for (int i = 0; i < 20; ++i)
    addClass("C" + QString::number(i) + ".class", {"Stone"}, {"石头"});
  std::mutex mutex;
  std::map<qsizetype, QStringList> begun;
  ExtractionObserver observer;
  observer.rowBegun = [&](qsizetype index, const QString &name) {
    QFile file(DisplayPath(changed_[index].secondPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(test::ClassBytes({"Stone"}));
    file.close();
    // Only the shared map needs the lock, as each row rewrites a file of its own.
    const std::lock_guard lock(mutex);
    begun[index].append(name);
  };
  const ExtractionResult result = RunExtraction(changed_, observer);
  EXPECT_TRUE(result.completed);
  EXPECT_TRUE(result.rows.isEmpty());
  ASSERT_EQ(begun.size(), std::size_t(changed_.size()));
  for (const auto &[index, names] : begun)
    EXPECT_EQ(names, QStringList{changed_[index].classFileName});
}

TEST(Extraction, ExchangeDecision) {
  struct Case {
    const char16_t *textOne;
    bool exchange;
  };
  // In these cases the last character settles it: "A中B" ends in B and stays, "café" is exchanged.
  // The border lies between U+007E and U+007F, and an empty text is not exchanged.
  for (const Case &c : {Case{u"石头", true}, Case{u"Stone", false}, Case{u"A中B", false},
                        Case{u"Wait…", true}, Case{u"café", true}, Case{u"x\u007F", true},
                        Case{u"\u007Ex", false}, Case{u"é", true}, Case{u"", false}})
    EXPECT_EQ(NeedsExchange(QString::fromUtf16(c.textOne)), c.exchange)
        << QString::fromUtf16(c.textOne).toStdString();
}

TEST_F(ExtractionRunTest, UnreadableFileEndsRunKeepingEarlierRows) {
  addClass("A.class", {"Stone"}, {"石头"});
  addClass("B.class", {"Dirt"}, {"泥土"});
  // Held in a named variable so that it lasts through the run below.
  const test::Unreadable held(changed_[1].firstPath);
  EXPECT_THROW(run(), Error);
  ASSERT_EQ(reported_.size(), 1);
  EXPECT_EQ(reported_[0].original, "Stone");
  EXPECT_FALSE(events_.contains("orienting"));
}

} // namespace
} // namespace brenvik
