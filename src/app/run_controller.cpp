// The run controller: a worker run per comparison or extraction, and an inbox that the window
// empties at each of its beats.
#include "app/run_controller.h"

#include "gui/error_text.h"
#include "gui/worker_run.h"
#include "messages/texts.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace brenvik {

// What a run has reported and the window has not taken yet. The run's threads post into it; the
// controller takes all of it at once.
class RunController::Inbox {
public:
  struct Post {
    std::optional<QString> status;
    std::optional<qsizetype> begun;
    ChangedClassTable classRows;
    TextTable textRows;
  };
  struct Outcome {
    std::optional<ComparisonResult> comparison;
    std::optional<ExtractionResult> extraction;
    QString failingStatus;
  };

  void pairBegun(const QString &status) {
    const std::lock_guard lock(mutex_);
    post_.begun = ++begun_;
    post_.status = status;
  }
  // The in-order report of a pair: shown only should the pair fail, since by then later pairs
  // may have begun on other threads.
  void pairStarted(const QString &status) {
    const std::lock_guard lock(mutex_);
    outcome_.failingStatus = status;
  }
  void status(const QString &status) {
    const std::lock_guard lock(mutex_);
    post_.status = status;
  }
  void changedClass(const ChangedClass &row) {
    const std::lock_guard lock(mutex_);
    post_.classRows.append(row);
  }
  void text(const TextPair &row) {
    const std::lock_guard lock(mutex_);
    post_.textRows.append(row);
  }
  void completed(ComparisonResult result) {
    const std::lock_guard lock(mutex_);
    if (result.completed)
      outcome_.comparison = std::move(result);
  }
  void completed(ExtractionResult result) {
    const std::lock_guard lock(mutex_);
    if (result.completed)
      outcome_.extraction = std::move(result);
  }
  void requestStop() { stop_ = true; }
  bool stopRequested() const { return stop_; }

  Post take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(post_, {});
  }
  // Once the worker has ended.
  Outcome outcome() {
    const std::lock_guard lock(mutex_);
    return std::move(outcome_);
  }

private:
  std::mutex mutex_;
  Post post_;
  Outcome outcome_;
  qsizetype begun_ = 0;
  std::atomic<bool> stop_{false};
};

RunController::RunController(QObject *parent) : QObject(parent) {}

RunController::~RunController() { stop(); }

void RunController::startComparison(std::shared_ptr<const Build> first,
                                    std::shared_ptr<const Build> second) {
  start([compare = runners_.compare, first = std::move(first),
         second = std::move(second)](Inbox &inbox) {
    ComparisonObserver observer;
    observer.pairBegun = [&inbox](qsizetype index, qsizetype count, const QString &name) {
      inbox.pairBegun(text::Comparing(index + 1, count, name));
    };
    observer.pairStarted = [&inbox](qsizetype index, qsizetype count, const QString &name) {
      inbox.pairStarted(text::Comparing(index + 1, count, name));
    };
    observer.rowAdded = [&inbox](const ChangedClass &row) { inbox.changedClass(row); };
    observer.stopRequested = [&inbox] { return inbox.stopRequested(); };
    inbox.completed(compare(first, second, observer));
  });
}

void RunController::startExtraction(ChangedClassTable changed) {
  start([extract = runners_.extract, changed = std::move(changed)](Inbox &inbox) {
    ExtractionObserver observer;
    // The status names the class whose scan began last; the in-order texts of each string pair
    // would name earlier classes again while later ones are being read.
    observer.rowBegun = [&inbox](qsizetype, const QString &name) {
      inbox.status(text::Extracting(name));
    };
    observer.rowAdded = [&inbox](const TextPair &row) { inbox.text(row); };
    observer.stopRequested = [&inbox] { return inbox.stopRequested(); };
    inbox.completed(extract(changed, observer));
  });
}

void RunController::start(std::function<void(Inbox &)> work) {
  if (isRunning())
    return;
  inbox_ = std::make_shared<Inbox>();
  run_ = new WorkerRun([inbox = inbox_, work = std::move(work)] { work(*inbox); },
                       [inbox = inbox_] { inbox->requestStop(); }, this);
  connect(run_, &WorkerRun::beat, this, &RunController::deliver);
  connect(run_, &WorkerRun::ended, this, &RunController::end);
}

void RunController::deliver() {
  if (!inbox_)
    return;
  const Inbox::Post post = inbox_->take();
  if (post.begun)
    emit pairsBegun(*post.begun);
  if (post.status)
    emit statusChanged(*post.status);
  if (!post.classRows.isEmpty())
    emit changedClassesFound(post.classRows);
  if (!post.textRows.isEmpty())
    emit textsFound(post.textRows);
}

void RunController::end(const Error *failure) {
  if (!run_)
    return;
  std::exchange(run_, nullptr)->deleteLater();
  const Inbox::Outcome outcome = std::exchange(inbox_, nullptr)->outcome();
  if (failure)
    emit failed(text::ErrorText(*failure, text::GivenTexts::Kept), outcome.failingStatus);
  else if (outcome.comparison)
    emit comparisonCompleted(outcome.comparison->rows,
                             text::ComparisonDone(outcome.comparison->rows.size()));
  else if (outcome.extraction)
    emit extractionCompleted(outcome.extraction->rows);
  emit finished();
}

void RunController::stop() {
  delete std::exchange(run_, nullptr); // asks the run to stop and waits for it
  inbox_.reset();
}

} // namespace brenvik
