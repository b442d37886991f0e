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

} // namespace
} // namespace brenvik
