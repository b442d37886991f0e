// The worker thread of a run, its beat and its end.
#include "gui/worker_run.h"

#include "gui/failure.h"

#include <QThread>
#include <QTimer>

namespace brenvik {
namespace {

// What a run reports reaches the window at most this often while it goes.
constexpr int kBeatIntervalMs = 30;

} // namespace

WorkerRun::WorkerRun(std::function<void()> work, std::function<void()> requestStop, QObject *parent)
    : QObject(parent), requestStop_(std::move(requestStop)), beatTimer_(new QTimer(this)) {
  thread_ = QThread::create([this, work = std::move(work)] { failure_ = FailureOf(work); });
  connect(thread_, &QThread::finished, this, &WorkerRun::end);
  beatTimer_->setInterval(kBeatIntervalMs);
  connect(beatTimer_, &QTimer::timeout, this, &WorkerRun::beat);
  beatTimer_->start();
  thread_->start();
}

WorkerRun::~WorkerRun() {
  if (!ended_)
    requestStop_();
  disconnect(thread_, nullptr, this, nullptr);
  thread_->wait();
  delete thread_;
}

void WorkerRun::end() {
  beatTimer_->stop();
  thread_->wait();
  ended_ = true;
  emit beat();
  emit ended(failure_ ? &*failure_ : nullptr);
}

} // namespace brenvik
