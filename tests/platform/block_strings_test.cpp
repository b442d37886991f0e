// Strings made into shared blocks act as strings of their own: each changed alone, each outliving
// its maker and the block's other strings.
#include "platform/block_strings.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(BlockStringsTest, StringsSharingABlockStayApart) {
  QList<QByteArray> expected;
  for (int i = 0; i < 200; ++i) // short ones, and now and then one longer than a block
    expected.append(QByteArray("/a/b/") +
                    QByteArray::number(i).repeated(i % 50 == 7 ? 40 : 1 + i % 5));
  QByteArray kept;
  {
    QList<QByteArray> made;
    {
      BlockStrings<QByteArray> strings(64);
      for (const QByteArray &text : expected) {
        const qsizetype cut = text.size() / 2;
        made.append(
            strings.joined(QByteArrayView(text).first(cut), QByteArrayView(text).sliced(cut)));
      }
      made.append(strings.joined(QByteArray(), QByteArray())); // empty, with its terminator too
      expected.append(QByteArray());
    }
    ASSERT_EQ(made, expected);
    for (const QByteArray &text : made)
      ASSERT_EQ(text.constData()[text.size()], '\0');
    made[10].append('!');   // grows: must not run into made[11]
    made[12][0] = 'X';      // changed in place: must not reach the others
    made[14].prepend("<<"); // grows at the front: must not run into made[13]
    made[20].truncate(2);
    EXPECT_EQ(made[10], expected[10] + '!');
    EXPECT_EQ(made[11], expected[11]);
    EXPECT_EQ(made[12], 'X' + expected[12].mid(1));
    EXPECT_EQ(made[13], expected[13]);
    EXPECT_EQ(made[14], "<<" + expected[14]);
    EXPECT_EQ(made[20], expected[20].left(2));
    EXPECT_EQ(made[21], expected[21]);
    kept = made[150];
  }
  EXPECT_EQ(kept, expected[150]); // outlives its list and its block's other strings
  kept.append("+more than the block had room for after it");
  EXPECT_EQ(kept, expected[150] + "+more than the block had room for after it");
}

} // namespace
} // namespace brenvik
