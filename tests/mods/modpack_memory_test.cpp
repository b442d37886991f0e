// The translations other mods of a modpack give a text: exact originals only, the mod asking left
// out, the most given first, a mod's entries replaced when it is set again.
#include "mods/modpack_memory.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

using Suggestions = QList<ModpackMemory::Suggestion>;

TEST(ModpackMemoryTest, OffersWhatOtherModsTranslateTheSameOriginalAs) {
  ModpackMemory memory;
  memory.setMod("alpha", {{"A.class", "Copper Ore", "铜矿石"}, {"A.class", "Tin Ore", ""}});
  memory.setMod("beta", {{"B.class", "Copper Ore", "铜矿"}, {"B.class", "Fuel", "燃料"}});
  memory.setMod("gamma", {{"G.class", "Copper Ore", "铜矿"}, {"G.class", "copper ore", "铜"}});

  const struct {
    const char *what, *original, *asking;
    Suggestions expected;
  } cases[] = {
      {"the one most mods give first",
       "Copper Ore",
       "delta",
       {{"铜矿", "beta"}, {"铜矿石", "alpha"}}},
      {"the asking mod's own left out",
       "Copper Ore",
       "beta",
       {{"铜矿石", "alpha"}, {"铜矿", "gamma"}}},
      {"letter case as it is", "copper ore", "alpha", {{"铜", "gamma"}}},
      {"an untranslated entry offers nothing", "Tin Ore", "beta", {}},
      {"only the asking mod has it", "Fuel", "beta", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(memory.suggest(c.original, c.asking), c.expected) << c.what;

  // Set again, a mod's earlier entries are gone.
  memory.setMod("beta", {{"B.class", "Fuel", "燃油"}});
  EXPECT_EQ(memory.suggest("Copper Ore", "delta"),
            Suggestions({{"铜矿石", "alpha"}, {"铜矿", "gamma"}}));
  EXPECT_EQ(memory.suggest("Fuel", "alpha"), Suggestions({{"燃油", "beta"}}));
}

} // namespace
} // namespace brenvik
