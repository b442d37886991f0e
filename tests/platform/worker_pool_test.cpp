// The worker pool: lent work runs once, where it can, errors reach the join, and the threads are
// kept from one loop to the next.
#include "platform/parallel.h"
#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brenvik {
namespace {

TEST(WorkerPool, EachWorkRunsOnceAndItsErrorReachesTheJoin) {
  constexpr int kWorks = 200;
  std::vector<std::atomic<int>> runs(kWorks);
  std::vector<LentWork> lent;
  for (int w = 0; w < kWorks; ++w)
    lent.push_back(LendToPool([&runs, w] {
      ++runs[static_cast<size_t>(w)];
      if (w % 50 == 7)
        throw std::runtime_error("work failed");
    }));
  int failed = 0;
  for (LentWork &work : lent) {
    try {
      work.join();
    } catch (const std::runtime_error &) {
      ++failed;
    }
    work.join(); // joined already: nothing more happens
  }
  EXPECT_EQ(failed, 4);
  for (int w = 0; w < kWorks; ++w)
    EXPECT_EQ(runs[static_cast<size_t>(w)].load(), 1) << "work " << w;
}

// Every part runs once, whether or not it throws, and the call returns only after all of them,
// with the error of a part that failed.
TEST(WorkerPool, RunInPartsRunsEveryPartAndRethrowsAfterAll) {
  for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    for (const bool fail : {false, true}) {
      std::vector<std::atomic<int>> runs(parts);
      std::atomic<int> ended{0};
      const auto run = [&] {
        RunInParts(parts, [&](std::size_t part) {
          ++runs[part];
          if (fail && part == parts / 2) {
            ++ended;
            throw std::runtime_error("part failed");
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          ++ended;
        });
      };
      if (fail && parts > 0)
        EXPECT_THROW(run(), std::runtime_error) << parts << " parts";
      else
        EXPECT_NO_THROW(run()) << parts << " parts";
      EXPECT_EQ(ended.load(), static_cast<int>(parts)) << "returned before every part ended";
      for (std::size_t part = 0; part < parts; ++part)
        EXPECT_EQ(runs[part].load(), 1) << "part " << part << " of " << parts;
    }
  }
}

// Small work stays on the calling thread and large work is split no finer than the cores.
TEST(WorkerPool, PartsForKeepsPartsBetweenOneAndTheCores) {
  const std::size_t cores = PoolThreadLimit();
  const struct {
    std::size_t count, least, parts;
  } cases[] = {
      {0, 8192, 1},
      {8191, 8192, 1},
      {2 * 8192, 8192, std::min<std::size_t>(2, cores)},
      {1000 * 8192, 8192, cores},
      {5, 0, std::min<std::size_t>(5, cores)}, // no least size: one item a part, no division by 0
  };
  for (const auto &c : cases)
    EXPECT_EQ(PartsFor(c.count, c.least), c.parts) << c.count << " items, least " << c.least;
}

// With every pool thread busy, the join runs the work itself instead of waiting for a thread.
TEST(WorkerPool, JoinRunsWorkNoThreadTook) {
  std::mutex mutex;
  std::condition_variable changed;
  unsigned busy = 0;
  bool release = false;
  std::vector<LentWork> blockers;
  for (unsigned t = 0; t < PoolThreadLimit(); ++t)
    blockers.push_back(LendToPool([&] {
      std::unique_lock lock(mutex);
      ++busy;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    }));
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return busy == PoolThreadLimit(); });
  }
  std::thread::id ranOn;
  LentWork last = LendToPool([&ranOn] { ranOn = std::this_thread::get_id(); });
  last.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  for (LentWork &blocker : blockers)
    blocker.join();
}

// Loops on every core, nested in loops on every core, deeper than the pool has threads: each
// finishes (no thread waits for work that only a waiting thread could take), and the threads
// that ran them are the pool's, kept from loop to loop, not new ones for each.
TEST(WorkerPool, NestedLoopsFinishOnTheKeptThreads) {
  static std::atomic<unsigned> threadsSeen{0};
  thread_local bool seen = false;
  const auto note = [] {
    if (!seen) {
      seen = true;
      ++threadsSeen;
    }
  };
  const unsigned wide = PoolThreadLimit() + 2;
  std::atomic<std::size_t> inner{0};
  for (int round = 0; round < 20; ++round) {
    const bool done = ForEachInOrder<int>(
        8,
        [&](std::size_t) {
          note();
          ForEachInOrder<int>(
              16,
              [&](std::size_t) {
                note();
                ++inner;
                return 0;
              },
              [](std::size_t, int &) {}, {}, wide, 2);
          return 0;
        },
        [](std::size_t, int &) {}, {}, wide, 2);
    ASSERT_TRUE(done);
  }
  EXPECT_EQ(inner.load(), 20u * 8 * 16);
  // The test's own thread, and at most the pool's.
  EXPECT_LE(threadsSeen.load(), PoolThreadLimit() + 1);
}

} // namespace
} // namespace brenvik
