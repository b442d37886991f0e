// The number table finds what a map from item to first number would, whatever the hashes.
#include "platform/number_table.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace brenvik {
namespace {

// Hashes that give the probing its hard cases: one hash for all, hashes alike in their low bits
// (one position, different hashes), hashes at the table's last slots (the probe wraps), spread.
TEST(NumberTableTest, AgreesWithAMapForHashesOfAnySpread) {
  struct Case {
    const char *name;
    std::uint32_t (*hash)(int item);
  };
  for (const Case &c :
       {Case{"one", [](int) { return 7u; }},
        Case{"low bits alike", [](int item) { return std::uint32_t(item) << 20; }},
        Case{"last slots", [](int item) { return 0xFFFFFFFFu - item % 3; }},
        Case{"spread", [](int item) { return std::uint32_t(item) * 0x9E3779B9u; }}}) {
    std::mt19937 random(3);
    NumberTable table;
    std::vector<int> items; // by number
    std::map<int, std::uint32_t> reference;
    for (int round = 0; round < 3; ++round) {
      for (int step = 0; step < 600; ++step) {
        const int item = static_cast<int>(random() % 400);
        const auto same = [&](std::uint32_t number) { return items[number] == item; };
        const auto known = reference.find(item);
        if (random() % 3 == 0) {
          ASSERT_EQ(table.find(c.hash(item), same),
                    known == reference.end() ? -1 : std::int64_t{known->second})
              << c.name;
          continue;
        }
        const auto next = static_cast<std::uint32_t>(items.size());
        const std::uint32_t number = table.findOrAdd(c.hash(item), next, same);
        ASSERT_EQ(number, known == reference.end() ? next : known->second) << c.name;
        if (number == next) {
          items.push_back(item);
          reference[item] = next;
        }
      }
      EXPECT_EQ(table.size(), reference.size()) << c.name;
      table.clear(); // and filled afresh
      items.clear();
      reference.clear();
      EXPECT_EQ(table.find(c.hash(1), [](std::uint32_t) { return true; }), -1) << c.name;
    }
  }
}

} // namespace
} // namespace brenvik
