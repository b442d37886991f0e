// Translation memory: exact originals first and most used first, then the nearest wording, over
// sources set, replaced and removed.
#include "suggest/translation_memory.h"

#include <gtest/gtest.h>

// Texts in failure messages as text, not as code units.
inline void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace brenvik {
namespace {

// A suggestion as "translation@source/distance×uses", to compare whole lists at a glance.
QStringList Shown(const QList<Suggestion> &suggestions) {
  QStringList shown;
  for (const Suggestion &s : suggestions)
    shown.append(
        QStringLiteral("%1@%2/%3x%4")
            .arg(s.translation, s.source, QString::number(s.distance), QString::number(s.uses)));
  return shown;
}

TEST(TranslationMemoryTest, SameOriginalFirstMostUsedFirstThenTheNearestWording) {
  TranslationMemory memory;
  memory.setSource("pack", {{"Copper Ore", "铜矿石"},
                            {"Iron Ore", "铁矿"},
                            {"Smelt all copper", "熔炼全部铜"},
                            {"Empty", ""}});
  memory.setSource("other mod", {{"copper ore", "铜矿"}, {"Copper Ore", "铜矿"}, {"", "空"}});

  struct Case {
    const char *original;
    bool withNearest;
    QStringList expected;
  };
  const Case cases[] = {
      // Two sources agree on 铜矿: it goes first; the nearest other original follows.
      {"COPPER ORE", false, {"铜矿@other mod/0x2", "铜矿石@pack/0x1"}},
      {"Coper Ore", true, {"铜矿@other mod/1x2", "铜矿石@pack/1x1"}},
      {"Iron Ore", true, {"铁矿@pack/0x1"}},
      // A new wording within a third of its length: the old one's translation.
      {"Smelt all coppers", true, {"熔炼全部铜@pack/1x1"}},
      // Too far from anything, an empty translation, an empty original: nothing.
      {"Gold Ingot Block", true, {}},
      {"Empty", true, {}},
      {"", true, {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Shown(memory.suggest(c.original, c.withNearest)), c.expected) << c.original;

  ASSERT_TRUE(memory.best("copper ore"));
  EXPECT_EQ(memory.best("copper ore")->translation, "铜矿");
  EXPECT_EQ(memory.best("Iron Ores")->translation, "铁矿");
  EXPECT_FALSE(memory.best("Gold Ingot Block"));
}

TEST(TranslationMemoryTest, ASourceSetAgainReplacesItsPairsAndARemovedOneIsForgotten) {
  TranslationMemory memory;
  EXPECT_TRUE(memory.isEmpty());
  EXPECT_TRUE(memory.suggest("Copper Ore").isEmpty());
  memory.setSource("pack", {{"Copper Ore", "铜矿石"}});
  memory.setSource("gone", {{"Copper ore block", "铜矿块"}});
  EXPECT_EQ(Shown(memory.suggest("Copper Ore")), QStringList{"铜矿石@pack/0x1"});

  memory.setSource("pack", {{"Tin Ore", "锡矿"}});
  EXPECT_EQ(Shown(memory.suggest("Copper Ore block")), QStringList{"铜矿块@gone/0x1"});
  EXPECT_EQ(Shown(memory.suggest("Tin Ores")), QStringList{"锡矿@pack/1x1"});
  EXPECT_EQ(memory.sourceNames(), QStringList({"pack", "gone"}));

  memory.removeSource("gone");
  EXPECT_TRUE(memory.suggest("Copper Ore block").isEmpty());
  EXPECT_EQ(memory.sourceNames(), QStringList{"pack"});
}

} // namespace
} // namespace brenvik
