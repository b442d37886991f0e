// Tables kept in large arrays hold their contents as they grow past the size from which they are
// mapped apart, are copied, and shrink back below it.
#include "platform/large_array.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(LargeArrayTest, GrowsPastTheLargeSizeCopiesAndShrinksBack) {
  constexpr std::size_t kCount = 3 * detail::kLargeArray / sizeof(std::uint32_t) + 7;
  LargeVector<std::uint32_t> values;
  for (std::uint32_t i = 0; i < kCount; ++i) // reallocated on both sides of the large size
    values.push_back(i * 2654435761u);
  ASSERT_GE(values.capacity() * sizeof(std::uint32_t), detail::kLargeArray);
  LargeVector<std::uint32_t> copy = values;
  for (std::uint32_t i = 0; i < kCount; ++i)
    ASSERT_EQ(copy[i], i * 2654435761u) << i;

  copy.resize(100);
  copy.shrink_to_fit(); // back to the heap
  EXPECT_EQ(copy.size(), 100u);
  EXPECT_EQ(copy[99], 99 * 2654435761u);
  values.clear();
  values.shrink_to_fit();
  EXPECT_EQ(values.capacity(), 0u);
}

} // namespace
} // namespace brenvik
