// A run of the pack window as an object: reading and checking on a thread of its own from the
// moment it is made, reporting through signals on the thread that made it.
#pragma once

#include "packwindow/pack_run.h"
#include "platform/error.h"

#include <QObject>
#include <memory>

namespace brenvik {

struct PackRunChannel;
class WorkerRun;

class PackRunJob final : public QObject {
  Q_OBJECT
public:
  // Starts reading and checking `input` at once. A job may start before any window exists (the
  // command line's pack and build) and be shown by one later: nothing is lost meanwhile.
  explicit PackRunJob(PackRunInput input, QObject *parent = nullptr);
  // Stops the run and waits for its thread; nothing is reported after.
  ~PackRunJob() override;

  const std::optional<NativePath> &packPath() const { return packPath_; }
  const std::optional<NativePath> &build() const { return build_; }

  // Asks the run to end soon; `finished` follows, without a result.
  void requestStop();

signals:
  void statusChanged(const QString &status);
  void progressed(qsizetype done, qsizetype total);
  // The checked entries of a run against a build. The build's new texts are listed once the
  // receivers have taken them and the windows they changed are drawn. The receiver may take the
  // result's contents.
  void entriesChecked(PackRunResult &result);
  // The run ended, with its result (null when stopped or failed) or the failure's message (null
  // unless it failed). The receiver may take the result's contents.
  void finished(PackRunResult *result, const Error *failure);

protected:
  bool event(QEvent *event) override;

private:
  // Passes on what the run reported since the last time, as signals.
  void flush();
  void end(const Error *failure);

  std::optional<NativePath> packPath_, build_;
  std::shared_ptr<PackRunChannel> channel_;
  WorkerRun *run_;
  bool ended_ = false;
};

} // namespace brenvik
