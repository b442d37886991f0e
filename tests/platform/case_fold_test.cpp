// The fast case folding agrees with Qt's folding on every UTF-16 unit and on mixed texts.
#include "platform/case_fold.h"

#include <gtest/gtest.h>
#include <random>

namespace brenvik {
namespace {

TEST(CaseFoldedTest, AgreesWithQtOnEveryUnitAmongAsciiLetters) {
  for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
    QString text = QStringLiteral("Ab");
    text.append(QChar(static_cast<char16_t>(unit)));
    text.append(QStringLiteral("Zy"));
    ASSERT_EQ(CaseFolded(text), text.toCaseFolded()) << "unit " << static_cast<unsigned>(unit);
  }
}

TEST(CaseFoldedTest, AgreesWithQtOnRandomTexts) {
  // Mostly ASCII, as pack keys are, with now and then a character that folds otherwise.
  const char16_t rare[] = {u'\u212A', u'\u00C9', u'\u00DF', u'\u0130', u'\u4E2D', 0xD83D, 0xDE00};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    QString text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i)
      text.append(random() % 16 == 0 ? QChar(rare[random() % std::size(rare)])
                                     : QChar(static_cast<char16_t>(random() % 0x80)));
    ASSERT_EQ(CaseFolded(text), text.toCaseFolded()) << text.toStdString();
  }
}

TEST(CaseFoldedTest, UnchangedTextIsSharedNotCopied) {
  const QString text = QStringLiteral("already folded text");
  EXPECT_EQ(CaseFolded(text).constData(), text.constData());
}

// The UTF-8 forms that the pack's tables hash and compare: two texts are one for them exactly
// when their CaseFolded forms are equal, and then their hashes are equal too.
TEST(FoldedUtf8Test, EqualAndHashedAsTheirFoldedTexts) {
  // Whole characters: the texts of a pack are well-formed.
  const char16_t *const units[] = {u"a", u"A", u"k",      u"K",         u"\u212A",
                                   u"s", u"S", u"\u00DF", u"\u00E9",    u"\u00C9",
                                   u"=", u" ", u"\u4E2D", u"\U0001F600"};
  std::mt19937 random(11);
  int equalPairs = 0;
  for (int round = 0; round < 20000; ++round) {
    QString a, b;
    const int length = static_cast<int>(random() % 10);
    for (int i = 0; i < length; ++i) {
      const QString unit = QString::fromUtf16(units[random() % std::size(units)]);
      a += unit;
      // Mostly the same character again, now and then in the other case or another one.
      b += random() % 4 == 0   ? QString::fromUtf16(units[random() % std::size(units)])
           : random() % 2 == 0 ? unit.toUpper()
                               : unit.toLower();
    }
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const bool equal = CaseFolded(a) == CaseFolded(b);
    ASSERT_EQ(FoldedEqual(x, y), equal) << a.toStdString() << " / " << b.toStdString();
    ASSERT_EQ(CaseFoldedUtf8(x), CaseFolded(a).toUtf8()) << a.toStdString();
    if (equal) {
      ++equalPairs;
      ASSERT_EQ(FoldedHash(x, 3), FoldedHash(y, 3)) << a.toStdString();
    }
  }
  EXPECT_GT(equalPairs, 1000);                           // the table tries both outcomes often
  EXPECT_NE(FoldedHash("key", 1), FoldedHash("key", 2)); // the tag keeps groups apart
}

} // namespace
} // namespace brenvik
