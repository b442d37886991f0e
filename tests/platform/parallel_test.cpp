// Ordered parallel steps: order, errors at their place, stopping, and the bound on work ahead;
// the same for steps handed out in batches.
#include "platform/parallel.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brenvik {
namespace {

TEST(Parallel, ConsumesEveryResultInOrderWhateverTheThreads) {
  for (unsigned threads : {1u, 2u, 4u, 16u}) {
    for (std::size_t window : {1u, 3u, 64u}) {
      std::vector<std::size_t> seen;
      // Steps begun and not yet handed to the consumer, and the highest that count ever was. Both
      // are atomic because steps may run on several threads at once.
      std::atomic<int> ahead{0}, mostAhead{0};
      const bool done = ForEachInOrder<std::size_t>(
          200,
          [&](std::size_t i) {
            const int now = ++ahead;
            int most = mostAhead;
            // Raises the maximum without a lock. A failed exchange reloads most with the current
            // value, so the loop ends once this thread's count is stored or another thread has
            // stored one at least as high.
            while (now > most && !mostAhead.compare_exchange_weak(most, now)) {
            }
            if (i % 7 == 0) // uneven steps, so later ones often finish first
              std::this_thread::sleep_for(std::chrono::microseconds(200));
            return i * 10;
          },
          [&](std::size_t i, std::size_t &value) {
            --ahead;
            EXPECT_EQ(value, i * 10);
            // This vector has no lock of its own, so the test relies on consumer calls never
            // overlapping, besides their coming in order.
            seen.push_back(i);
          },
          {}, threads, window);
      EXPECT_TRUE(done);
      ASSERT_EQ(seen.size(), 200u);
      for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], i) << threads << " threads, window " << window;
      // The window's results, plus the one in the consumer's hands.
      EXPECT_LE(static_cast<std::size_t>(mostAhead.load()),
                std::max<std::size_t>(window, threads) + 1);
    }
  }
}

TEST(Parallel, ErrorSurfacesAtItsStepAfterEarlierResults) {
  std::vector<std::size_t> seen;
  EXPECT_THROW(ForEachInOrder<int>(
                   100,
                   [](std::size_t i) {
                     if (i == 37)
                       throw std::runtime_error("step 37");
                     return 0;
                   },
                   [&](std::size_t i, int &) { seen.push_back(i); }, {}, 2, 8),
               std::runtime_error);
  // Steps 0 to 36 must all be consumed before the error of step 37 comes out, even if a second
  // thread met that error while earlier results were still waiting.
  ASSERT_EQ(seen.size(), 37u);
  EXPECT_EQ(seen.back(), 36u);
}

TEST(Parallel, StopEndsTheLoop) {
  std::size_t consumed = 0;
  EXPECT_FALSE(ForEachInOrder<int>(
      1000, [](std::size_t) { return 0; }, [&](std::size_t, int &) { ++consumed; },
      [&] { return consumed >= 10; }, 2, 4));
  // Exactly ten, not at least ten: the stop condition has to be asked between one consumed result
  // and the next, and results already computed ahead are dropped.
  EXPECT_EQ(consumed, 10u);
}

// Batched, the same promises hold step by step, also where a batch's steps are split: an error
// or a stop in the middle of a batch.
TEST(Parallel, BatchedStepsKeepOrderErrorsAndStopsStepByStep) {
  // Sizes from single steps to one batch larger than the whole range. Neither 3 nor 16 divides
  // 200, so the last batch is short: 200 = 66 * 3 + 2 = 12 * 16 + 8.
  for (std::size_t batch : {1u, 3u, 16u, 500u}) {
    std::vector<std::size_t> seen;
    EXPECT_TRUE(ForEachInOrderBatched<std::size_t>(
        200, batch, [](std::size_t i) { return i * 10; },
        [&](std::size_t i, std::size_t &value) {
          EXPECT_EQ(value, i * 10);
          seen.push_back(i);
        },
        {}, 4, 3));
    ASSERT_EQ(seen.size(), 200u) << "batch " << batch;
    for (std::size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(seen[i], i) << "batch " << batch;

    // The first part left 200 entries here; without clearing, the count of 37 below would be
    // wrong.
    seen.clear();
    EXPECT_THROW(ForEachInOrderBatched<int>(
                     100, batch,
                     [](std::size_t i) {
                       if (i == 37)
                         throw std::runtime_error("step 37");
                       return 0;
                     },
                     [&](std::size_t i, int &) { seen.push_back(i); }, {}, 2, 8),
                 std::runtime_error);
    ASSERT_EQ(seen.size(), 37u) << "batch " << batch;
    EXPECT_EQ(seen.back(), 36u);

    std::size_t consumed = 0;
    EXPECT_FALSE(ForEachInOrderBatched<int>(
        1000, batch, [](std::size_t) { return 0; }, [&](std::size_t, int &) { ++consumed; },
        [&] { return consumed >= 10; }, 2, 4));
    EXPECT_EQ(consumed, 10u) << "batch " << batch;
  }
}

// Weighted, the steps handed out and not yet consumed weigh at most the limit together, save a
// step heavier than the limit, which runs alone; the order holds whatever the weights.
TEST(Parallel, WeightedStepsStayWithinTheirLimit) {
  struct Case {
    const char *name;
    std::vector<std::size_t> weights;
    std::size_t limit;
  };
  // The limit itself is allowed: with limit 10 a step of 9 may run beside one of 1, but not beside
  // two. In the last case two steps would weigh 10 against a limit of 5, so each must wait for the
  // one before it.
  const Case cases[] = {
      {"all alike", std::vector<std::size_t>(100, 1), 3},
      {"heavy among light", {1, 1, 9, 1, 1, 1, 9, 9, 1, 2, 3, 1, 1, 1, 1, 9, 1, 1}, 10},
      {"heavier than the limit", {1, 25, 1, 1, 25, 25, 1}, 10},
      {"one at a time", {5, 5, 5, 5, 5, 5}, 5},
  };
  for (const Case &c : cases) {
    std::mutex mutex;
    std::size_t ahead = 0, aheadSteps = 0;
    bool overLimit = false;
    std::vector<std::size_t> seen;
    // Handed over by pointer below, and its function refers to the case, so both must live until
    // the call returns.
    const StepWeights weights{[&c](std::size_t i) { return c.weights[i]; }, c.limit};
    EXPECT_TRUE(ForEachInOrder<std::size_t>(
        c.weights.size(),
        [&](std::size_t i) {
          {
            std::lock_guard lock(mutex);
            ahead += c.weights[i];
            ++aheadSteps;
            // A step of 25 under limit 10 passes while it is the only one ahead, and sets the flag
            // if even a step of 1 is ahead with it. The flag stays set once raised, so a brief
            // excess is still seen at the end.
            overLimit = overLimit || (ahead > c.limit && aheadSteps > 1);
          }
          std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 3)));
          return i;
        },
        [&](std::size_t i, std::size_t &value) {
          EXPECT_EQ(value, i);
          seen.push_back(i);
          // The weight is given back inside the consumer, before its return can let further steps
          // start. Taken off later, a new step could add its weight first and raise the flag for
          // an excess that never was.
          std::lock_guard lock(mutex);
          ahead -= c.weights[i];
          --aheadSteps;
        },
        {}, 8, 64, &weights))
        << c.name;
    EXPECT_FALSE(overLimit) << c.name;
    ASSERT_EQ(seen.size(), c.weights.size()) << c.name;
    for (std::size_t i = 0; i < seen.size(); ++i)
      ASSERT_EQ(seen[i], i) << c.name;
  }
}

// With no steps the loop counts as run to its end, so the result is true. Either function would
// fail the test if called, the first by throwing and the second by its recorded failure.
TEST(Parallel, NothingToDo) {
  EXPECT_TRUE(ForEachInOrder<int>(
      0, [](std::size_t) -> int { throw std::logic_error("never"); },
      [](std::size_t, int &) { ADD_FAILURE(); }));
  EXPECT_TRUE(ForEachInOrderBatched<int>(
      0, 16, [](std::size_t) -> int { throw std::logic_error("never"); },
      [](std::size_t, int &) { ADD_FAILURE(); }));
}

} // namespace
} // namespace brenvik
