// The process's worker pool: threads made on demand and kept, taking lent work first come, first
// served.
#include "platform/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brenvik {

struct LentWork::State {
  enum class Stage { Waiting, Running, Done };
  std::function<void()> work;
  std::exception_ptr error;
  Stage stage = Stage::Waiting;
};

namespace {

class WorkerPool {
public:
  static WorkerPool &shared() {
    // Never destroyed: its threads wait on it until the process ends, and a pool torn down by
    // the exit's destructors would be waited on after its end.
    static WorkerPool *const pool = new WorkerPool;
    return *pool;
  }

  void lend(const std::shared_ptr<LentWork::State> &state) {
    std::unique_lock lock(mutex_);
    queue_.push_back(state);
    ++waiting_;
    if (waiting_ <= idle_) {
      lock.unlock();
      workAdded_.notify_one();
      return;
    }
    if (threads_ < PoolThreadLimit()) {
      ++threads_;
      ++idle_; // it takes work as soon as it runs
      lock.unlock();
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error &) {
        // No thread to be had: the work waits for a busy thread, or runs when it is joined.
        lock.lock();
        --threads_;
        --idle_;
      }
    }
    // Otherwise every thread is busy: the work waits for the next free one, or for its join.
  }

  void join(LentWork::State &state) {
    std::unique_lock lock(mutex_);
    if (state.stage == LentWork::State::Stage::Waiting) {
      // No thread took it: it runs here, and the queue passes over it.
      state.stage = LentWork::State::Stage::Running;
      --waiting_;
      lock.unlock();
      run(state);
      lock.lock();
      state.stage = LentWork::State::Stage::Done;
      return;
    }
    workDone_.wait(lock, [&] { return state.stage == LentWork::State::Stage::Done; });
  }

private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      workAdded_.wait(lock, [this] { return waiting_ > 0; });
      --idle_;
      while (waiting_ > 0) {
        std::shared_ptr<LentWork::State> state = std::move(queue_.front());
        queue_.pop_front();
        if (state->stage != LentWork::State::Stage::Waiting)
          continue; // run by its join meanwhile
        state->stage = LentWork::State::Stage::Running;
        --waiting_;
        lock.unlock();
        run(*state);
        lock.lock();
        state->stage = LentWork::State::Stage::Done;
        workDone_.notify_all();
      }
      ++idle_;
      // Work joined before a thread took it leaves its place in the queue: shed it while idle.
      if (waiting_ == 0)
        queue_.clear();
    }
  }

  static void run(LentWork::State &state) {
    try {
      state.work();
    } catch (...) {
      state.error = std::current_exception();
    }
    state.work = nullptr; // what it holds goes with the run, not with the last handle
  }

  std::mutex mutex_;
  std::condition_variable workAdded_;
  std::condition_variable workDone_;
  // Lent work in order, with work already run by its join among it; `waiting_` counts the rest.
  std::deque<std::shared_ptr<LentWork::State>> queue_;
  std::size_t waiting_ = 0;
  unsigned threads_ = 0;
  unsigned idle_ = 0;
};

} // namespace

unsigned PoolThreadLimit() {
  static const unsigned limit = std::max(1u, std::thread::hardware_concurrency());
  return limit;
}

LentWork LendToPool(std::function<void()> work) {
  auto state = std::make_shared<LentWork::State>();
  state->work = std::move(work);
  WorkerPool::shared().lend(state);
  return LentWork(std::move(state));
}

std::size_t PartsFor(std::size_t count, std::size_t least) {
  return std::clamp<std::size_t>(count / std::max<std::size_t>(least, 1), 1, PoolThreadLimit());
}

void RunInParts(std::size_t parts, const std::function<void(std::size_t)> &part) {
  std::vector<LentWork> lent;
  lent.reserve(parts > 0 ? parts - 1 : 0);
  for (std::size_t i = 1; i < parts; ++i)
    lent.push_back(LendToPool([&part, i] { part(i); }));
  std::exception_ptr failure;
  const auto run = [&failure](const std::function<void()> &work) {
    try {
      work();
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  };
  if (parts > 0)
    run([&part] { part(0); });
  for (LentWork &work : lent)
    run([&work] { work.join(); });
  if (failure)
    std::rethrow_exception(failure);
}

void LentWork::join() {
  if (!state_)
    return;
  const std::shared_ptr<State> state = std::move(state_);
  WorkerPool::shared().join(*state);
  if (state->error)
    std::rethrow_exception(state->error);
}

LentWork &LentWork::operator=(LentWork &&other) noexcept {
  if (this != &other) {
    LentWork held(std::move(*this)); // joined as it goes
    state_ = std::move(other.state_);
  }
  return *this;
}

LentWork::~LentWork() {
  try {
    join();
  } catch (...) {
  }
}

} // namespace brenvik
