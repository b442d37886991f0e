// Runs independent steps on every core while their results are taken in order on the caller.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace brenvik {

// Computes compute(i) for i in [0, count) on up to `threads` threads (the caller's included)
// and hands each result to consume(i, result) on the calling thread, in order of i. At most
// `window` results wait ahead of the consumer, which bounds the memory they hold. An exception
// of compute(i) is rethrown when the consumer reaches i, after every earlier result was consumed;
// an exception of consume, or stop() turning true, ends the whole loop: the steps already running
// finish, no new ones start. Returns false when stopped.
template <typename Result>
bool ForEachInOrder(std::size_t count, const std::function<Result(std::size_t)> &compute,
                    const std::function<void(std::size_t, Result &)> &consume,
                    const std::function<bool()> &stop = {}, unsigned threads = 0,
                    std::size_t window = 64) {
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
  window = std::max<std::size_t>(window, threads);

  struct Slot {
    std::optional<Result> value;
    std::exception_ptr error;
    bool ready = false;
  };
  std::vector<Slot> cells(window);
  std::mutex mutex;
  // Each waiter has a condition of its own and is woken only when that condition may hold: with
  // many cores and short steps, waking every thread at every step cost more than the steps.
  std::condition_variable roomMade;   // helpers wait here while the window is full
  std::condition_variable resultMade; // the consumer waits here for the step it takes next
  std::size_t next = 0;               // the next step to hand out
  std::size_t consumed = 0;           // steps consumed so far
  unsigned waitingHelpers = 0;
  bool consumerWaits = false;
  bool ending = false;

  // Takes the next step, computes it with the lock released and files its result.
  const auto takeStep = [&](std::unique_lock<std::mutex> &lock) {
    const std::size_t i = next++;
    lock.unlock();
    Slot done;
    try {
      done.value.emplace(compute(i));
    } catch (...) {
      done.error = std::current_exception();
    }
    done.ready = true;
    lock.lock();
    cells[i % window] = std::move(done);
    if (consumerWaits && i == consumed)
      resultMade.notify_one();
  };

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      while (!ending && next < count && next >= consumed + window) {
        ++waitingHelpers;
        roomMade.wait(lock);
        --waitingHelpers;
      }
      if (ending || next >= count)
        return;
      takeStep(lock);
    }
  };

  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t)
    helpers.emplace_back(work);
  const auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      ending = true;
    }
    roomMade.notify_all();
    for (std::thread &helper : helpers)
      helper.join();
  };

  try {
    for (std::size_t i = 0; i < count; ++i) {
      if (stop && stop()) {
        finish();
        return false;
      }
      Slot slot;
      {
        std::unique_lock lock(mutex);
        // While step i is not done, the caller works too: on the next step not yet taken.
        while (!cells[i % window].ready) {
          if (next < count && next < consumed + window) {
            takeStep(lock);
          } else {
            consumerWaits = true;
            resultMade.wait(lock);
            consumerWaits = false;
          }
        }
        slot = std::move(cells[i % window]);
        cells[i % window] = Slot{};
        ++consumed;
        if (waitingHelpers > 0) // one more step fits in the window
          roomMade.notify_one();
      }
      if (slot.error)
        std::rethrow_exception(slot.error);
      consume(i, *slot.value);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return true;
}

// ForEachInOrder for many short steps, such as reading small files: they go to the threads
// `batch` at a time, so that handing them over costs little beside the steps themselves. The same
// promises, step by step: an exception of compute(i) ends its batch and is rethrown when the
// consumer reaches i; stop() is asked before each step is consumed.
template <typename Result>
bool ForEachInOrderBatched(std::size_t count, std::size_t batch,
                           const std::function<Result(std::size_t)> &compute,
                           const std::function<void(std::size_t, Result &)> &consume,
                           const std::function<bool()> &stop = {}, unsigned threads = 0,
                           std::size_t window = 64) {
  batch = std::max<std::size_t>(batch, 1);
  struct Run {
    std::vector<Result> results; // of the batch's first steps
    std::exception_ptr error;    // of the step after them, if any
  };
  bool stopped = false;
  const bool completed =
      ForEachInOrder<Run>((count + batch - 1) / batch,
                          [&](std::size_t b) {
                            Run run;
                            const std::size_t first = b * batch,
                                              last = std::min(count, first + batch);
                            run.results.reserve(last - first);
                            try {
                              for (std::size_t i = first; i < last; ++i)
                                run.results.push_back(compute(i));
                            } catch (...) {
                              run.error = std::current_exception();
                            }
                            return run;
                          },
                          [&](std::size_t b, Run &run) {
                            for (std::size_t k = 0; k < run.results.size(); ++k) {
                              if (stop && stop()) {
                                stopped = true;
                                return;
                              }
                              consume(b * batch + k, run.results[k]);
                            }
                            if (run.error)
                              std::rethrow_exception(run.error);
                          },
                          [&] { return stopped || (stop && stop()); }, threads, window);
  return completed && !stopped;
}

} // namespace brenvik
