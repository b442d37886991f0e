// Holds a run's threads at chosen steps, one at a time, until the test lets each go on.
#pragma once

#include "app/run_controller.h"

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace brenvik::test {

class RunGate {
public:
  // Where a step is held: as its work begins, on the thread that does it, or (comparisons only)
  // as its result is taken in order, once the rows of every earlier pair have been reported.
  enum class Where { Begun, InOrder };

  // `holds` picks the steps (pairs or changed-class rows) to hold.
  explicit RunGate(std::function<bool(qsizetype)> holds, Where where = Where::Begun)
      : holds_(std::move(holds)), where_(where) {}

  // The core's runs, each holding at the chosen steps right after the window was told. One
  // thread at a time reports and is held, so the report of the step held is the last one the
  // window got.
  Runners runners() {
    Runners runners;
    runners.compare = [this](const Runners::BuildPtr &first, const Runners::BuildPtr &second,
                             const ComparisonObserver &observer) {
      ComparisonObserver gated = observer;
      auto &report = where_ == Where::Begun ? gated.pairBegun : gated.pairStarted;
      report = [this, &observer](qsizetype index, qsizetype count, const QString &name) {
        const auto &told = where_ == Where::Begun ? observer.pairBegun : observer.pairStarted;
        pass(index, [&] { told(index, count, name); });
      };
      return RunComparison(first, second, gated);
    };
    runners.extract = [this](const ChangedClassTable &changed, const ExtractionObserver &observer) {
      ExtractionObserver gated = observer;
      gated.rowBegun = [this, &observer](qsizetype index, const QString &name) {
        pass(index, [&] { observer.rowBegun(index, name); });
      };
      return RunExtraction(changed, gated);
    };
    return runners;
  }

  // The step held now, if any.
  std::optional<qsizetype> held() {
    const std::lock_guard lock(mutex_);
    return held_;
  }
  // Lets the step held now go on.
  void release() {
    const std::lock_guard lock(mutex_);
    held_.reset();
    changed_.notify_all();
  }
  // Lets every step through from now on: a run must not stay held when a test ends early.
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    held_.reset();
    changed_.notify_all();
  }
  // Holds the chosen steps again, from the next one that begins.
  void close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }

private:
  void pass(qsizetype index, const std::function<void()> &report) {
    const std::lock_guard turn(turn_);
    std::unique_lock lock(mutex_);
    report();
    if (open_ || !holds_(index))
      return;
    held_ = index;
    changed_.wait(lock, [this] { return !held_; });
  }

  std::function<bool(qsizetype)> holds_;
  Where where_;
  std::mutex turn_; // one step at a time reports and waits
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<qsizetype> held_;
  bool open_ = false;
};

} // namespace brenvik::test
