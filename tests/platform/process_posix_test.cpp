// The process's heap set-up: the first stretch stays in the heap, however blocks come and go.
#include "platform/process.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brenvik {
namespace {

TEST(ProcessSetUp, TheHeapsFirstStretchServesABlockAndIsKeptWhenItIsFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the set-up is glibc's heap's; a sanitizer's heap is its own";
#else
  PrepareProcess();
  void *const top = ::sbrk(0);
  for (int round = 0; round < 3; ++round) {
    // Within the stretch: the heap neither grows for the block nor shrinks once it is freed.
    void *volatile block = std::malloc(std::size_t{12} << 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(::sbrk(0), top) << "round " << round << ": the block was not made in the stretch";
    std::free(block);
    EXPECT_EQ(::sbrk(0), top) << "round " << round << ": the stretch was given back";
  }
#endif
}

} // namespace
} // namespace brenvik
