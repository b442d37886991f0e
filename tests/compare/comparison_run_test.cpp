// The comparison run: pairing by position, numbering, status texts and failures mid-run.
#include "compare/comparison_run.h"
#include "platform/error.h"
#include "support/temp_tree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace brenvik {
namespace {

using BuildPtr = std::shared_ptr<const Build>;

// Two builds of ten files named C0..C9.class; the pairs at `changed` differ.
std::pair<BuildPtr, BuildPtr> MakePairs(const test::TempTree &tree,
                                        std::initializer_list<int> changed) {
  // Single-digit names keep name order and numeric order alike, so a number in `changed` is also
  // the pair's position in both lists: 2 means C2.class against C2.class. A changed pair differs
  // in length as well as in bytes.
  for (int i = 0; i < 10; ++i) {
    const QByteArray name = "C" + QByteArray::number(i) + ".class";
    const bool differs = std::find(changed.begin(), changed.end(), i) != changed.end();
    tree.write("one/" + name, "same");
    tree.write("two/" + name, differs ? "other" : "same");
  }
  return {Build::Open(tree.path("one")), Build::Open(tree.path("two"))};
}

TEST(ComparisonRun, ListsChangedPairsNumberedInOrderFound) {
  test::TempTree tree;
  const auto [first, second] = MakePairs(tree, {2, 6});
  QStringList started; // "index/count name"
  QList<ChangedClass> reported;
  ComparisonObserver observer;
  observer.pairStarted = [&](qsizetype index, qsizetype count, const QString &name) {
    started.append(QStringLiteral("%1/%2 %3").arg(index).arg(count).arg(name));
  };
  observer.rowAdded = [&](const ChangedClass &row) { reported.append(row); };
  const ComparisonResult result = RunComparison(first, second, observer);

  ASSERT_EQ(result.rows.size(), 2);
  // Row numbers count changed pairs from 1, while `index` is the zero-based position in the build:
  // C2.class is row 1 at index 2, C6.class is row 2 at index 6.
  EXPECT_EQ(result.rows[0].number, 1);
  EXPECT_EQ(result.rows[0].classFileName, "C2.class");
  EXPECT_EQ(result.rows[0].firstPath, first->files()[2]);
  EXPECT_EQ(result.rows[0].secondPath, second->files()[2]);
  EXPECT_EQ(result.rows[0].first.build, first);
  EXPECT_EQ(result.rows[0].first.index, 2);
  EXPECT_EQ(result.rows[0].second.build, second);
  EXPECT_EQ(result.rows[0].second.index, 2);
  EXPECT_EQ(result.rows[1].number, 2);
  EXPECT_EQ(result.rows[1].classFileName, "C6.class");
  EXPECT_EQ(reported.size(), 2);
  // Unlike `rowAdded`, `pairStarted` is expected for unchanged pairs too, in list order and with a
  // zero-based index, so ten pairs run from 0/10 to 9/10.
  ASSERT_EQ(started.size(), 10);
  EXPECT_EQ(started[0], QStringLiteral("0/10 C0.class"));
  EXPECT_EQ(started[9], QStringLiteral("9/10 C9.class"));
  EXPECT_TRUE(result.completed);
}

TEST(ComparisonRun, EachPairIsReportedAsItsComparisonBegins) {
  // As each pair begins, its second file is made equal to its first: a report that came only
  // once the pair (or its batch) had been compared would leave the pair changed.
  test::TempTree tree;
  constexpr int kPairs = 40;
  for (int i = 0; i < kPairs; ++i) {
    const QByteArray name = "C" + QByteArray::number(i) + ".class";
    tree.write("one/" + name, "same");
    tree.write("two/" + name, "other");
  }
  const BuildPtr first = Build::Open(tree.path("one"));
  const BuildPtr second = Build::Open(tree.path("two"));
  ASSERT_EQ(first->size(), kPairs);
  std::mutex mutex;
  std::map<qsizetype, QStringList> begun;
  ComparisonObserver observer;
  observer.pairBegun = [&](qsizetype index, qsizetype count, const QString &name) {
    QFile file(DisplayPath(second->files()[index]));
    // A failed assertion returns from this callback alone and the run goes on; the pair then has
    // no entry in `begun`, which the size check after the run catches.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("same");
    file.close();
    // The lock covers just the shared map, so callbacks may overlap; the file writes need no lock
    // because each index has its own file.
    const std::lock_guard lock(mutex);
    begun[index].append(name);
    EXPECT_EQ(count, kPairs);
  };
  const ComparisonResult result = RunComparison(first, second, observer);
  EXPECT_TRUE(result.rows.isEmpty());
  ASSERT_EQ(begun.size(), std::size_t(kPairs));
  // Exactly one name per index means no pair was reported twice. The expected name is looked up in
  // the list, not built from the index, since plain name order puts C10.class before C2.class.
  for (const auto &[index, names] : begun)
    EXPECT_EQ(names, QStringList{DisplayPath(FileNamePart(first->files()[index]))});
}

TEST(ComparisonRun, NameComesFromFirstFolderAndMissingFileCountsAsChanged) {
  test::TempTree tree;
  tree.write("one/Block.class", "a");
  const NativePath gone = tree.write("one/Gone.class", "a");
  tree.write("two/Other.class", "a");
  tree.write("two/Gone.class", "a");
  const BuildPtr first = Build::Open(tree.path("one"));
  const BuildPtr second = Build::Open(tree.path("two"));
  // The file is removed after both builds were opened, so the list still holds it. In name order
  // Block.class meets the second folder's Gone.class, with equal bytes and no row, and the missing
  // Gone.class meets Other.class, giving the one row.
  ASSERT_EQ(::unlink(gone.constData()), 0);
  const ComparisonResult result = RunComparison(first, second);
  ASSERT_EQ(result.rows.size(), 1);
  EXPECT_EQ(result.rows[0].classFileName, "Gone.class");
}

TEST(ComparisonRun, EmptyListsCompleteWithZero) {
  test::TempTree tree;
  // The folder was never created; opening it is expected to give an empty build, not an error.
  const BuildPtr empty = Build::Open(tree.path("missing"));
  const ComparisonResult result = RunComparison(empty, empty);
  EXPECT_TRUE(result.rows.isEmpty());
  EXPECT_TRUE(result.completed);
}

TEST(ComparisonRun, FailureEndsRunAfterReportingEarlierRows) {
  test::TempTree tree;
  auto [first, second] = MakePairs(tree, {1, 3, 5});
  QList<ChangedClass> reported;
  ComparisonObserver observer;
  observer.rowAdded = [&](const ChangedClass &row) { reported.append(row); };
  // Pair 4 is equal but its second file cannot be read, so the run throws there: C1 and C3 have
  // been reported by then, C5 has not.
  const test::Unreadable held(second->files()[4]);
  EXPECT_THROW(RunComparison(first, second, observer), Error);
  ASSERT_EQ(reported.size(), 2);
  EXPECT_EQ(reported[1].classFileName, "C3.class");
}

TEST(ComparisonRun, StopRequestEndsRunIncomplete) {
  test::TempTree tree;
  const auto [first, second] = MakePairs(tree, {0, 1, 2});
  int asked = 0;
  ComparisonObserver observer;
  // The first three calls answer no and the fourth onwards yes, so the run is stopped partway.
  observer.stopRequested = [&] { return ++asked > 3; };
  const ComparisonResult result = RunComparison(first, second, observer);
  EXPECT_FALSE(result.completed);
  // All three changed pairs come first in the list, so fewer than three rows shows the stop took
  // effect early; how many were found before it is left open.
  EXPECT_LT(result.rows.size(), 3);
}

} // namespace
} // namespace brenvik
