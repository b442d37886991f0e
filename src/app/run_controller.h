// Runs a comparison or an extraction on a worker thread and hands its reports to the window.
#pragma once

#include "compare/comparison_run.h"
#include "extract/extraction_run.h"
#include "platform/error.h"

#include <QObject>
#include <functional>
#include <memory>

namespace brenvik {

class WorkerRun;

// The runs the controller starts: the core's by default. A test puts in its own, for example
// to hold a run at a chosen pair while it looks at the window.
struct Runners {
  using BuildPtr = std::shared_ptr<const Build>;
  std::function<ComparisonResult(const BuildPtr &, const BuildPtr &, const ComparisonObserver &)>
      compare =
          [](const BuildPtr &first, const BuildPtr &second, const ComparisonObserver &observer) {
            return RunComparison(first, second, observer);
          };
  std::function<ExtractionResult(const ChangedClassTable &, const ExtractionObserver &)> extract =
      [](const ChangedClassTable &changed, const ExtractionObserver &observer) {
        return RunExtraction(changed, observer);
      };
};

// One run at a time. What the worker reports is gathered and given out through the signals on
// the thread that owns the controller, at most every 30 ms while the run goes and once more when
// it ends: rows keep their order and none is lost, while status texts in between may be skipped.
class RunController final : public QObject {
  Q_OBJECT

public:
  explicit RunController(QObject *parent = nullptr);
  // Stops a run that is still going.
  ~RunController() override;

  void setRunners(Runners runners) { runners_ = std::move(runners); }

  bool isRunning() const { return run_ != nullptr; }

  // Compares the class files of `first` with those of `second` pair by pair. Ignored while a
  // run goes.
  void startComparison(std::shared_ptr<const Build> first, std::shared_ptr<const Build> second);
  // Extracts the differing texts of the `changed` classes. Ignored while a run goes.
  void startExtraction(ChangedClassTable changed);
  // Ends a run that is still going and waits for its worker; nothing more of it is signalled.
  void stop();

signals:
  // The status text to show while the run goes: the pair or class whose work began last.
  void statusChanged(const QString &status);
  // The number of pairs whose comparison has begun.
  void pairsBegun(qsizetype count);
  // Rows found since the last signal, in table order.
  void changedClassesFound(const ChangedClassTable &rows);
  void textsFound(const TextTable &rows);
  // A run that went to its end: its whole table, and for a comparison its closing text. The
  // extraction's rows are oriented by then; its closing text is text::ExtractionDone.
  void comparisonCompleted(const ChangedClassTable &rows, const QString &status);
  void extractionCompleted(const TextTable &rows);
  // A run ended by an error; for a comparison `status` names the pair that failed.
  void failed(const QString &message, const QString &status);
  // Any run has ended (after the signals above), unless it was stopped.
  void finished();

private:
  class Inbox;

  void start(std::function<void(Inbox &)> work);
  void deliver();
  void end(const Error *failure);

  Runners runners_;
  WorkerRun *run_ = nullptr;
  std::shared_ptr<Inbox> inbox_;
};

} // namespace brenvik
