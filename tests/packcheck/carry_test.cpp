// The carry rule: sections as the build names its class files, gone and untranslated entries
// left out and counted; and the one judgement of an entry's translation.
#include "packcheck/carry.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(CarryPack, SectionsAsTheBuildNamesItsClassFiles) {
  const QList<CarryEntry> entries = {
      {{"a.CLASS", "Stone", "石头"}, EntryStatus::Applies, {"x/A.class", "y/a.class"}},
      {{"A.class", "Dirt", "泥土"}, EntryStatus::Moved, {"m.jar!/p/B.class", "q/C.class"}},
      {{"A.class", "Old", "旧"}, EntryStatus::Gone, {}},
      {{"A.class", "Sword", ""}, EntryStatus::Applies, {"x/A.class"}},
      {{"A.class", "Gone and empty", ""}, EntryStatus::Gone, {}},
      {{"z.class", "Kept", "保留"}, std::nullopt, {}},
      // Re-keyed by hand: it applies, but the check never said where.
      {{"d.class", "Reworded", "改写"}, EntryStatus::Applies, {}},
  };
  const CarriedPack carried = CarryPack(entries);
  const QList<PackEntry> expected = {
      {"A.class", "Stone", "石头"}, {"B.class", "Dirt", "泥土"},     {"C.class", "Dirt", "泥土"},
      {"z.class", "Kept", "保留"},  {"d.class", "Reworded", "改写"},
  };
  EXPECT_EQ(carried.entries, expected);
  EXPECT_EQ(carried.gone, 2);
  EXPECT_EQ(carried.untranslated, 1);
}

TEST(EntryTranslationProblems, AnEmptyTranslationIsUntranslatedNotWrong) {
  EXPECT_TRUE(EntryTranslationProblems(u"Smelting progress: %s%%", u"").empty());
  EXPECT_TRUE(EntryTranslationProblems(u"Smelting progress: %s%%", u"熔炼进度：%d")
                  .has(TranslationProblem::Format));
  EXPECT_TRUE(EntryTranslationProblems(u"Smelting progress: %s%%", u"熔炼进度：%s%%").empty());
}

} // namespace
} // namespace brenvik
