// The compact store of a pack's entries: texts kept as given, copies that do not change each
// other, and entries carried into another list without copying their texts.
#include "langpack/pack_entries.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

const QList<PackEntry> kEntries = {
    {"A.class", "Stone", "石头"},
    {"A.class", "", ""},
    {"中.class", "Line\u2028break", "é=x"},
    {"A.class", "Dirt", "泥土"},
    // U+FEFF at the start of a text is part of it (a UTF-8 decoder may take it for a mark).
    {QStringLiteral("\uFEFFB.class"), QStringLiteral("\uFEFFk"), QStringLiteral("\uFEFF石")},
};

TEST(PackEntriesTest, GivesBackWhatWasAdded) {
  const PackEntries entries(kEntries);
  EXPECT_EQ(entries.toList(), kEntries);
  EXPECT_EQ(entries.sectionCount(), 4); // a section comes anew after another began
  EXPECT_EQ(entries.sectionNumber(0), entries.sectionNumber(1));
  EXPECT_EQ(entries.keyUtf8(2), QByteArrayView(kEntries[2].key.toUtf8()));
  qsizetype seen = 0;
  for (const PackEntry &entry : entries)
    EXPECT_EQ(entry, kEntries[seen++]);
  EXPECT_EQ(seen, kEntries.size());
}

TEST(PackEntriesTest, CopiesAreChangedApart) {
  PackEntries original(kEntries);
  PackEntries copy = original;
  copy.setValue(0, "岩石");
  copy.append({"B.class", "New", "新"});
  EXPECT_EQ(original.toList(), kEntries);
  EXPECT_EQ(copy.value(0), QStringLiteral("岩石"));
  EXPECT_EQ(copy.size(), kEntries.size() + 1);
  // And the other way round: the original's change leaves the copy.
  original.setValue(3, "土");
  EXPECT_EQ(copy.value(3), QStringLiteral("泥土"));
}

TEST(PackEntriesTest, TextsLargerThanABlockAndManyOfThem) {
  PackEntries entries;
  const qsizetype section = entries.addSection("Big.class");
  const QByteArray large(9 << 20, 'x'); // larger than a block of texts
  for (int i = 0; i < 3000; ++i)
    entries.append(section, QByteArray::number(i), i % 1000 == 0 ? large : QByteArray(2000, 'v'));
  ASSERT_EQ(entries.size(), 3000);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(entries.keyUtf8(i), QByteArray::number(i));
    ASSERT_EQ(entries.valueUtf8(i).size(), i % 1000 == 0 ? large.size() : 2000) << i;
  }
}

TEST(PackEntriesTest, EntriesCarriedUnderOtherSectionsAndReordered) {
  const PackEntries from(kEntries);
  PackEntries carried = from.sharingTexts();
  const qsizetype section = carried.addSection("Moved.class");
  carried.appendEntryOf(from, 3, section);
  carried.appendEntryOf(from, 0, section);
  carried.appendEntryOf(PackEntries({{"X.class", "Other", "其他"}}), 0, section); // copied
  const QList<PackEntry> expected = {{"Moved.class", "Dirt", "泥土"},
                                     {"Moved.class", "Stone", "石头"},
                                     {"Moved.class", "Other", "其他"}};
  EXPECT_EQ(carried.toList(), expected);
  carried.reorder({2, 0, 1});
  EXPECT_EQ(carried.toList(), (QList<PackEntry>{expected[2], expected[0], expected[1]}));
  EXPECT_EQ(from.toList(), kEntries);
}

} // namespace
} // namespace brenvik
