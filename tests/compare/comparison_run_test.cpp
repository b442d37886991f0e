// The comparison run: pairing by position, numbering, status texts and failures mid-run.
#include "compare/comparison_run.h"
#include "platform/error.h"
#include "support/temp_tree.h"

#include "model/texts.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <numeric>
#include <sys/stat.h>

namespace brenvik {
namespace {

// Ten pairs named C0..C9.class; the pairs at `changed` differ.
std::pair<FileList, FileList> MakePairs(const test::TempTree &tree,
                                        std::initializer_list<int> changed) {
  FileList first, second;
  for (int i = 0; i < 10; ++i) {
    const QByteArray name = "C" + QByteArray::number(i) + ".class";
    const bool differs = std::find(changed.begin(), changed.end(), i) != changed.end();
    first.append(tree.write("one/" + name, "same"));
    second.append(tree.write("two/" + name, differs ? "other" : "same"));
  }
  return {first, second};
}

TEST(ComparisonRun, ListsChangedPairsNumberedInOrderFound) {
  test::TempTree tree;
  const auto [first, second] = MakePairs(tree, {2, 6});
  QStringList statuses;
  QList<TChangedClassRow> reported;
  ComparisonObserver observer;
  observer.pairStarted = [&](qsizetype, qsizetype, const QString &status) {
    statuses.append(status);
  };
  observer.rowAdded = [&](const TChangedClassRow &row) { reported.append(row); };
  const ComparisonResult result = RunComparison(first, second, observer);

  ASSERT_EQ(result.rows.size(), 2);
  EXPECT_EQ(result.rows[0].Number, "1");
  EXPECT_EQ(result.rows[0].ClassFileName, "C2.class");
  EXPECT_EQ(result.rows[0].FirstFolderPath, first[2]);
  EXPECT_EQ(result.rows[0].SecondFolderPath, second[2]);
  EXPECT_EQ(result.rows[1].Number, "2");
  EXPECT_EQ(result.rows[1].ClassFileName, "C6.class");
  EXPECT_EQ(reported.size(), 2);
  ASSERT_EQ(statuses.size(), 10);
  EXPECT_EQ(statuses[0], QStringLiteral("正在比对第 1 / 10 个文件【C0.class】"));
  EXPECT_EQ(statuses[9], QStringLiteral("正在比对第 10 / 10 个文件【C9.class】"));
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.status, QStringLiteral("比对完成，共发现2个更改过的class文件！"));
}

TEST(ComparisonRun, EachPairIsReportedAsItsComparisonBegins) {
  // As each pair begins, its second file is made equal to its first: a report that came only
  // once the pair (or its batch) had been compared would leave the pair changed.
  test::TempTree tree;
  std::vector<int> all(40);
  std::iota(all.begin(), all.end(), 0);
  FileList first, second;
  for (int i : all) {
    const QByteArray name = "C" + QByteArray::number(i) + ".class";
    first.append(tree.write("one/" + name, "same"));
    second.append(tree.write("two/" + name, "other"));
  }
  std::mutex mutex;
  std::map<qsizetype, QStringList> begun;
  ComparisonObserver observer;
  observer.pairBegun = [&](qsizetype index, qsizetype count, const QString &status) {
    QFile file(DisplayPath(second[index]));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("same");
    file.close();
    const std::lock_guard lock(mutex);
    begun[index].append(status);
    EXPECT_EQ(count, 40);
  };
  const ComparisonResult result = RunComparison(first, second, observer);
  EXPECT_TRUE(result.rows.isEmpty());
  ASSERT_EQ(begun.size(), all.size());
  for (int i : all)
    EXPECT_EQ(begun[i],
              QStringList{text::Comparing(i + 1, 40, "C" + QString::number(i) + ".class")});
}

TEST(ComparisonRun, NameComesFromFirstFolderAndMissingFileCountsAsChanged) {
  test::TempTree tree;
  const FileList first = {tree.write("one/Block.class", "a"), tree.path("one/Gone.class")};
  const FileList second = {tree.write("two/Other.class", "a"), tree.write("two/Gone.class", "a")};
  const ComparisonResult result = RunComparison(first, second);
  ASSERT_EQ(result.rows.size(), 1);
  EXPECT_EQ(result.rows[0].ClassFileName, "Gone.class");
}

TEST(ComparisonRun, EmptyListsCompleteWithZero) {
  const ComparisonResult result = RunComparison({}, {});
  EXPECT_TRUE(result.rows.isEmpty());
  EXPECT_EQ(result.status, QStringLiteral("比对完成，共发现0个更改过的class文件！"));
}

TEST(ComparisonRun, FailureEndsRunAfterReportingEarlierRows) {
  test::TempTree tree;
  auto [first, second] = MakePairs(tree, {1, 3, 5});
  ASSERT_EQ(::chmod(second[4].constData(), 0), 0);
  QList<TChangedClassRow> reported;
  ComparisonObserver observer;
  observer.rowAdded = [&](const TChangedClassRow &row) { reported.append(row); };
  test::Unprivileged user;
  EXPECT_THROW(RunComparison(first, second, observer), Error);
  ASSERT_EQ(reported.size(), 2);
  EXPECT_EQ(reported[1].ClassFileName, "C3.class");
}

TEST(ComparisonRun, StopRequestEndsRunIncomplete) {
  test::TempTree tree;
  const auto [first, second] = MakePairs(tree, {0, 1, 2});
  int asked = 0;
  ComparisonObserver observer;
  observer.stopRequested = [&] { return ++asked > 3; };
  const ComparisonResult result = RunComparison(first, second, observer);
  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(result.status.isEmpty());
  EXPECT_LT(result.rows.size(), 3);
}

} // namespace
} // namespace brenvik
