// The text table numbers pairs as a map from (tag, text) to first-addition order would.
#include "platform/text_index.h"

#include <QHash>
#include <QPair>
#include <gtest/gtest.h>
#include <random>

namespace brenvik {
namespace {

TEST(TextIndexTest, TagsKeepEqualTextsApartAndLengthsTellTextsApart) {
  TextIndex index;
  EXPECT_EQ(index.find(u"key"), -1); // an empty table finds nothing
  EXPECT_EQ(index.findOrAdd(QStringLiteral("key"), 0), 0);
  EXPECT_EQ(index.findOrAdd(QStringLiteral("key"), 1), 1);
  EXPECT_EQ(index.findOrAdd(QStringLiteral("key"), 0), 0);
  // Equal units up to a shorter length, and a trailing U+0000, are other texts.
  EXPECT_EQ(index.findOrAdd(QStringLiteral("ke"), 0), 2);
  EXPECT_EQ(index.findOrAdd(QString(reinterpret_cast<const QChar *>(u"key\0"), 4), 0), 3);
  EXPECT_EQ(index.findOrAdd(QString(), 0), 4);
  EXPECT_EQ(index.find(QString(), 0), 4);
  EXPECT_EQ(index.find(u"key", 2), -1);
  EXPECT_EQ(index.size(), 5);
  EXPECT_EQ(index.text(1), QStringLiteral("key"));

  index.clear(); // and used again, numbered afresh
  EXPECT_EQ(index.find(u"key"), -1);
  EXPECT_EQ(index.findOrAdd(QStringLiteral("ke"), 0), 0);
  EXPECT_EQ(index.size(), 1);
}

TEST(TextIndexTest, AgreesWithAMapThroughManyGrowths) {
  std::mt19937 random(11);
  TextIndex index;
  QHash<QPair<std::uint32_t, QString>, qsizetype> reference;
  for (int round = 0; round < 50000; ++round) {
    QString text;
    for (int i = static_cast<int>(random() % 9); i > 0; --i)
      text.append(QChar(
          static_cast<char16_t>(random() % 4 == 0 ? 0x4E00 + random() % 8 : 'a' + random() % 6)));
    const std::uint32_t tag = random() % 5;
    const auto key = qMakePair(tag, text);
    if (random() % 3 == 0) {
      ASSERT_EQ(index.find(text, tag), reference.value(key, -1)) << text.toStdString();
      continue;
    }
    const qsizetype expected = reference.value(key, reference.size());
    reference.insert(key, expected);
    ASSERT_EQ(index.findOrAdd(text, tag), expected) << text.toStdString();
  }
  EXPECT_EQ(index.size(), reference.size());
}

// A table reused for groups of very different sizes, as the check reuses one for each class file:
// after each clear it forgets every earlier text, whichever way the clear went about it.
TEST(TextIndexTest, ClearedForGroupsOfAnySize) {
  std::mt19937 random(5);
  TextIndex index;
  for (const int size : {1000, 3, 0, 40, 3000, 2, 1, 5000, 7, 700, 1}) {
    index.clear();
    const int round = static_cast<int>(random() % 1000);
    for (int i = 0; i < size; ++i)
      ASSERT_EQ(index.findOrAdd(QStringLiteral("%1:%2").arg(round).arg(i)), i);
    for (int i = 0; i < size; i += 97)
      ASSERT_EQ(index.find(QStringLiteral("%1:%2").arg(round).arg(i)), i);
    index.clear();
    for (int i = 0; i < size; i += 31)
      ASSERT_EQ(index.find(QStringLiteral("%1:%2").arg(round).arg(i)), -1) << size;
    EXPECT_EQ(index.size(), 0);
  }
}

} // namespace
} // namespace brenvik
