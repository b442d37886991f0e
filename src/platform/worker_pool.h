// Threads kept for the whole run, to which parallel work is lent instead of each loop starting its
// own.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace brenvik {

// Work lent to the worker pool. It runs once: on a pool thread, or on the thread that joins it
// when no pool thread has taken it by then. So joining never waits for a thread to come free,
// and work that lends work of its own cannot starve the pool.
class LentWork {
public:
  LentWork() = default;
  LentWork(LentWork &&) noexcept = default;
  // Joins the work held until now first.
  LentWork &operator=(LentWork &&other) noexcept;
  LentWork(const LentWork &) = delete;
  LentWork &operator=(const LentWork &) = delete;
  // Joins, ignoring what the work threw: join() first to learn that.
  ~LentWork();

  // Returns once the work has run, running it here when no pool thread took it. Rethrows what
  // the work threw. Does nothing for work already joined, or none.
  void join();

  struct State;

private:
  friend LentWork LendToPool(std::function<void()> work);
  explicit LentWork(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Lends `work` to the process's worker pool. A pool thread takes it when one is free; the pool
// grows when none is, up to PoolThreadLimit() threads, which then stay until the process ends:
// a run of many small loops (a modpack's mods, each checked on every core) starts its threads
// once, not once per loop.
LentWork LendToPool(std::function<void()> work);

// Runs part(i) for every i in [0, parts), each part on a thread of its own where the pool has
// one free, the caller's among them, and returns once all have run. The first exception of a
// part is rethrown once all have ended. For work split into parts of a like size.
void RunInParts(std::size_t parts, const std::function<void(std::size_t)> &part);

// How many parts to split `count` items into for RunInParts: one per `least` items, at least one
// and at most one per core, so that small work stays on the calling thread.
std::size_t PartsFor(std::size_t count, std::size_t least);

// The most threads the pool keeps: one per core. Loops nested in others (mods side by side, each
// checked on every core) share them, and their steps' memory stays that of one thread per core.
unsigned PoolThreadLimit();

} // namespace brenvik
