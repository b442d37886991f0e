// The pack window's run on its worker thread, and what it reports brought to the window's.
#include "packwindow/pack_job.h"

#include "gui/worker_run.h"

#include <QCoreApplication>
#include <QEvent>
#include <condition_variable>
#include <mutex>

namespace brenvik {

// What the worker has reported and the job has not passed on yet.
struct PackRunChannel {
  std::mutex mutex;
  std::optional<QString> status;
  std::optional<std::pair<qsizetype, qsizetype>> progress;
  std::optional<PackRunResult> entriesChecked;
  bool entriesShown = false; // the window has taken the checked entries
  std::condition_variable shown;
  std::optional<PackRunResult> result;
  std::atomic<bool> stop{false};

  // Stops the run, also while it waits for the entries to be shown.
  void requestStop() {
    {
      const std::lock_guard lock(mutex);
      stop = true;
    }
    shown.notify_all();
  }
};

namespace {

// Posted once the checked entries are passed on, behind the requests to draw what they changed.
const QEvent::Type kEntriesShown = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

PackRunJob::PackRunJob(PackRunInput input, QObject *parent)
    : QObject(parent), packPath_(input.packPath), build_(input.build),
      channel_(std::make_shared<PackRunChannel>()) {
  // The job outlives its worker (its destructor waits), so the worker may ask it to pass the
  // checked entries on as soon as they are there, without waiting for the beat.
  // The input is shared rather than moved into the worker: GCC 12 takes a moved-from optional
  // member for uninitialised in the closure's inlined destructor and warns.
  const auto work = [this, run = channel_,
                     input = std::make_shared<const PackRunInput>(std::move(input))] {
    PackRunObserver observer;
    observer.status = [&run](const QString &status) {
      const std::lock_guard lock(run->mutex);
      run->status = status;
    };
    observer.progress = [&run](qsizetype done, qsizetype total) {
      const std::lock_guard lock(run->mutex);
      run->progress = {done, total};
    };
    observer.stop = &run->stop;
    observer.entriesChecked = [this, &run](PackRunResult checked) {
      std::unique_lock lock(run->mutex);
      run->entriesChecked = std::move(checked);
      lock.unlock();
      QMetaObject::invokeMethod(this, &PackRunJob::flush, Qt::QueuedConnection);
      // The new texts are listed once the window shows the entries: listing them on every core
      // meanwhile would keep the window's thread from drawing what the translator waits for.
      lock.lock();
      run->shown.wait(lock, [&run] { return run->entriesShown || run->stop; });
    };
    PackRunResult result = RunPackCheck(*input, observer);
    const std::lock_guard lock(run->mutex);
    run->result = std::move(result);
  };
  run_ = new WorkerRun(
      work, [run = channel_] { run->requestStop(); }, this);
  connect(run_, &WorkerRun::beat, this, &PackRunJob::flush);
  connect(run_, &WorkerRun::ended, this, &PackRunJob::end);
}

PackRunJob::~PackRunJob() { delete run_; }

void PackRunJob::requestStop() { channel_->requestStop(); }

void PackRunJob::flush() {
  if (ended_)
    return;
  std::optional<QString> status;
  std::optional<std::pair<qsizetype, qsizetype>> progress;
  std::optional<PackRunResult> checked;
  {
    const std::lock_guard lock(channel_->mutex);
    status.swap(channel_->status);
    progress.swap(channel_->progress);
    checked.swap(channel_->entriesChecked);
  }
  if (status)
    emit statusChanged(*status);
  if (progress)
    emit progressed(progress->first, progress->second);
  if (!checked)
    return;
  emit entriesChecked(*checked);
  // Windows are drawn on requests posted at low priority; this comes after those of the entries.
  QCoreApplication::postEvent(this, new QEvent(kEntriesShown), Qt::LowEventPriority);
}

bool PackRunJob::event(QEvent *event) {
  if (event->type() != kEntriesShown)
    return QObject::event(event);
  {
    const std::lock_guard lock(channel_->mutex);
    channel_->entriesShown = true;
  }
  channel_->shown.notify_all();
  return true;
}

void PackRunJob::end(const Error *failure) {
  ended_ = true;
  std::optional<PackRunResult> result;
  {
    const std::lock_guard lock(channel_->mutex);
    result.swap(channel_->result);
  }
  const bool completed = result && result->completed && !failure;
  emit finished(completed ? &*result : nullptr, failure);
}

} // namespace brenvik
