// The run's answers put on the window's rows: each row gets its own entry's answer, whether it
// stands in the place of the checked entry or was moved, and rows are taken many at a time.
#include "packcheck/pack_check.h"
#include "packwindow/pack_run.h"
#include "support/class_bytes.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace brenvik::test {
namespace {

TEST(ApplyChecks, EachRowGetsItsEntrysAnswerWhereverItStands) {
  // Enough rows for several steps on several threads; some apply, some moved, some gone.
  QStringList blocks, items;
  QList<PackEntry> pack;
  for (int i = 0; i < 1000; ++i) {
    const QString text = QStringLiteral("Text %1 %s").arg(i);
    (i % 5 == 0 ? items : blocks).append(text);
    const QString translation =
        i % 7 == 0 ? QStringLiteral("文本 %1").arg(i) : QStringLiteral("文本 %1 %s").arg(i);
    pack.append({QStringLiteral("Blocks.class"), i % 11 == 0 ? text + u'!' : text, translation});
  }
  TempTree tree;
  tree.write("build/Blocks.class", ClassBytes(blocks));
  tree.write("build/Items.class", ClassBytes(items));
  const PackCheckResult checked = CheckPack(pack, tree.path("build"), {});

  QList<EntryRow> inPlace = EntryRowsOf(pack);
  ApplyChecks(inPlace, checked.entries);
  // The statuses as the check gave them, each row's own.
  for (qsizetype row = 0; row < inPlace.size(); ++row) {
    const RowStatus expected = row % 11 == 0  ? RowStatus::Gone
                               : row % 5 == 0 ? RowStatus::Moved
                                              : RowStatus::Applies;
    ASSERT_EQ(inPlace[row].status, expected) << "row " << row;
    ASSERT_EQ(inPlace[row].problems.isEmpty(), row % 7 != 0) << "row " << row;
  }

  // The same rows in the opposite order, and one the check never saw: each is matched by its
  // key, and gets what it got in its place.
  QList<EntryRow> moved = EntryRowsOf(pack);
  std::reverse(moved.begin(), moved.end());
  moved.append({QStringLiteral("Blocks.class"),
                QStringLiteral("Unchecked %s"),
                QStringLiteral("未查"),
                RowStatus::Unchecked,
                {},
                {},
                {}});
  ApplyChecks(moved, checked.entries);
  for (qsizetype row = 0; row < inPlace.size(); ++row) {
    const EntryRow &a = inPlace[row], &b = moved[inPlace.size() - 1 - row];
    ASSERT_EQ(b.original, a.original);
    EXPECT_EQ(b.status, a.status) << "row " << row;
    EXPECT_EQ(b.classes, a.classes) << "row " << row;
    EXPECT_EQ(b.near, a.near) << "row " << row;
    EXPECT_EQ(b.problems, a.problems) << "row " << row;
  }
  EXPECT_EQ(moved.last().status, RowStatus::Unchecked);
  EXPECT_FALSE(moved.last().problems.isEmpty()); // its own translation's check: "%s" lost
}

} // namespace
} // namespace brenvik::test
