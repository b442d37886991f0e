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

#include "platform/worker_pool.h"

namespace brenvik {

// A bound on the memory of the steps ahead of the consumer when steps differ in what they hold:
// the steps handed out and not yet consumed weigh at most `limit` together, save that a step
// heavier than that still runs when it is the only one.
struct StepWeights {
  std::function<std::size_t(std::size_t)> weight; // of step i
  std::size_t limit = 0;
};

// Computes compute(i) for i in [0, count) on up to `threads` threads (the caller's included,
// the others lent by the worker pool) and hands each result to consume(i, result) on the calling
// thread, in order of i. At most `window` results wait ahead of the consumer, which bounds the
// memory they hold. An exception of compute(i) is rethrown when the consumer reaches i, after
// every earlier result was consumed; an exception of consume, or stop() turning true, ends the
// whole loop: the steps already running finish, no new ones start. Returns false when stopped.
// With `weights`, the steps ahead are bounded by their weight as well.
template <typename Result>
bool ForEachInOrder(std::size_t count, const std::function<Result(std::size_t)> &compute,
                    const std::function<void(std::size_t, Result &)> &consume,
                    const std::function<bool()> &stop = {}, unsigned threads = 0,
                    std::size_t window = 64, const StepWeights *weights = nullptr) {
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
  // The consumer waits here for the step it takes next, and is woken only for that one: with
  // many cores and short steps, waking every thread at every step cost more than the steps.
  std::condition_variable resultMade;
  std::size_t next = 0;        // the next step to hand out
  std::size_t consumed = 0;    // steps consumed so far
  std::size_t weightAhead = 0; // of the steps handed out and not yet consumed
  bool consumerWaits = false;
  bool ending = false;

  // The helpers. One that finds no step it may take ends and gives its thread back to the pool,
  // rather than wait for room: a thread waiting there would be kept from the loops that the
  // running steps start in their turn. Another is lent as soon as a step may be taken again.
  struct Helper {
    LentWork work;
    bool lent = false; // lent and not yet ended
  };
  std::vector<Helper> helpers(threads - 1);
  unsigned helpersLent = 0;

  // True when the next step may be handed out now.
  const auto nextFits = [&] {
    if (next >= count || next >= consumed + window)
      return false;
    return !weights || weightAhead == 0 || weightAhead + weights->weight(next) <= weights->limit;
  };

  std::function<void(std::size_t)> help;
  // Lends helpers, with the lock held, for the steps that may be taken now: one for each, up to
  // the threads asked for, once a quarter of the window is free; else one, if none is at work. A
  // consumer slower than the steps would otherwise lend one for each step it takes, and wake a
  // thread each time. The helper that held a place has ended: joining it waits for nothing of
  // this loop's.
  const std::size_t lendingRoom = std::max<std::size_t>(1, window / 4);
  const auto lendHelpers = [&] {
    if (ending || !nextFits())
      return;
    const std::size_t room = consumed + window - next;
    const std::size_t wanted = room >= lendingRoom ? std::min(room, helpers.size())
                                                   : std::max<std::size_t>(helpersLent, 1);
    for (std::size_t h = 0; h < helpers.size() && helpersLent < wanted; ++h) {
      if (helpers[h].lent)
        continue;
      try {
        helpers[h].work = LendToPool([&help, h] { help(h); });
      } catch (...) {
        return; // no more help: the steps are taken by those already at work, the caller's too
      }
      helpers[h].lent = true;
      ++helpersLent;
    }
  };

  // Takes the next step, computes it with the lock released and files its result.
  const auto takeStep = [&](std::unique_lock<std::mutex> &lock) {
    if (weights)
      weightAhead += weights->weight(next);
    const std::size_t i = next++;
    lendHelpers(); // for the steps after this one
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

  help = [&](std::size_t h) {
    std::unique_lock lock(mutex);
    while (!ending && nextFits())
      takeStep(lock);
    helpers[h].lent = false;
    --helpersLent;
  };

  const auto finish = [&] {
    {
      std::lock_guard lock(mutex);
      ending = true;
    }
    for (Helper &helper : helpers)
      helper.work.join(); // one that no thread took runs here, finds the loop ended and returns
  };

  try {
    {
      std::lock_guard lock(mutex);
      lendHelpers();
    }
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
          if (nextFits()) {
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
        lendHelpers(); // room for one more step
      }
      if (slot.error)
        std::rethrow_exception(slot.error);
      consume(i, *slot.value);
      if (weights) {
        // Its weight is given back once consumed: the result may be kept until then.
        slot = Slot{};
        std::lock_guard lock(mutex);
        weightAhead -= weights->weight(i);
        lendHelpers(); // maybe for several lighter steps
      }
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
