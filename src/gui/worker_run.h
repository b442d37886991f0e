// Work off the window's thread: a thread of its own, a beat that tells the window to take what
// the work reported, and its end with any failure.
#pragma once

#include "platform/error.h"

#include <QObject>
#include <functional>
#include <optional>

class QThread;
class QTimer;

namespace brenvik {

// One piece of work on a thread of its own, from the moment the object is made. What the work
// reports it keeps where its owner looks at each beat; the beat comes every 30 ms while it goes
// and once more when it ends, before `ended`.
class WorkerRun final : public QObject {
  Q_OBJECT
public:
  // Starts `work` at once. `requestStop` asks the work to end soon; called from this thread.
  WorkerRun(std::function<void()> work, std::function<void()> requestStop,
            QObject *parent = nullptr);
  // Asks the work to stop and waits for its thread; nothing is signalled after.
  ~WorkerRun() override;

signals:
  // Time to take what the work reported since the last beat.
  void beat();
  // The work ended, after its last beat: `failure` is the Error it threw (running out of memory
  // included), or null. The receiver may delete the run (later).
  void ended(const Error *failure);

private:
  void end();

  std::function<void()> requestStop_;
  std::optional<Error> failure_; // written by the worker before it ends
  QThread *thread_;
  QTimer *beatTimer_;
  bool ended_ = false;
};

} // namespace brenvik
