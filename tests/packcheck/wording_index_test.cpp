// The indexed near-wording search against the plain rule, on random texts made to lie near.
#include "packcheck/pack_check.h"
#include "support/near_reference.h"

#include <gtest/gtest.h>
#include <random>

namespace brenvik {
namespace {

// Units that fold together (letter case, ß and SS), that share a count class (A and a, 0x41
// and 0x81 apart by 64), beyond ASCII and in Chinese: where the filters could go wrong.
const char16_t kUnits[] = u"abcdeABCDE \u00df\u00e9\u00c9\u4e2d\u6587\u0101\u0141";

QString RandomText(std::mt19937 &random, int maxLength) {
  QString text;
  const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
  std::uniform_int_distribution<size_t> unit(0, std::size(kUnits) - 2);
  for (int i = 0; i < length; ++i)
    text += QChar(kUnits[unit(random)]);
  return text;
}

// `text` with a few random edits.
QString Edited(std::mt19937 &random, QString text) {
  const int edits = std::uniform_int_distribution<int>(0, 1 + text.size() / 3)(random);
  std::uniform_int_distribution<size_t> unit(0, std::size(kUnits) - 2);
  for (int e = 0; e < edits; ++e) {
    const qsizetype at =
        std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(0, text.size()))(random);
    switch (random() % 3) {
    case 0:
      text.insert(at, QChar(kUnits[unit(random)]));
      break;
    case 1:
      if (at < text.size())
        text.remove(at, 1);
      break;
    default:
      if (at < text.size())
        text[at] = QChar(kUnits[unit(random)]);
    }
  }
  return text;
}

TEST(WordingIndex, AsThePlainRuleOnRandomTexts) {
  std::mt19937 random(2026);
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    const int maxLength = round % 3 == 0 ? 80 : 16;
    const QString key = RandomText(random, maxLength);
    QList<QString> candidates;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int c = 0; c < count; ++c)
      candidates.append(random() % 2 ? Edited(random, key) : RandomText(random, maxLength));
    if (random() % 4 == 0 && !candidates.isEmpty())
      candidates.append(candidates.front()); // a text twice: the first is the one named
    QString near;
    const bool hasNear = NearText(key, candidates, &near);
    const std::optional<QString> expected = test::ReferenceNearText(key, candidates);
    ASSERT_EQ(hasNear, expected.has_value()) << "round " << round;
    if (hasNear) {
      ASSERT_EQ(near, *expected) << "round " << round;
      ++found;
    }
  }
  EXPECT_GT(found, 1000); // the random texts came near often enough to try the search
}

} // namespace
} // namespace brenvik
