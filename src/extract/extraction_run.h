// The extraction run: the differing string pairs of every changed class, oriented for the pack.
#pragma once

#include "modbuild/build.h"
#include "model/rows.h"

#include <functional>

namespace brenvik {

// What an extraction run reports while it goes. Every member may be left empty.
struct ExtractionObserver {
  // Before each string pair of a changed class is compared, in table order, with the class's
  // file name.
  std::function<void(const QString &classFileName)> pairReached;
  // As the scan of changed-class row `index` begins, on the thread that scans it, with its
  // class's file name: rows scanned at once on several threads report in the order they begin.
  // Must be safe to call from any thread.
  std::function<void(qsizetype index, const QString &classFileName)> rowBegun;
  // Every row is found: the run decides the orientation of the texts next (only when there is a
  // row).
  std::function<void()> orienting;
  // After a differing pair has been appended to the table.
  std::function<void(const TextPair &row)> rowAdded;
  // When the run has decided to exchange the two texts of every row (before it does).
  std::function<void()> exchanging;
  // Asked between rows of the changed-class table; true ends the run early.
  std::function<bool()> stopRequested;
};

struct ExtractionResult {
  TextTable rows;         // oriented when `completed`
  bool exchanged = false; // the two texts of every row were exchanged
  bool completed = false; // false when stopped early
};

// True when the first row's first text calls for the exchange: its first code unit, else its last,
// is 127 or more. An empty text calls for none.
bool NeedsExchange(const QString &firstText);

// Scans both files of every changed-class row (read through the row's builds), in table order;
// where both candidate lists are equally long, every position whose strings differ becomes a row,
// numbered across the run. Afterwards the two text columns are oriented by NeedsExchange on row 1.
// Errors of the scanner leave the run; the rows found before them have already been reported
// through `rowAdded`.
ExtractionResult RunExtraction(const ChangedClassTable &changed,
                               const ExtractionObserver &observer = {});

} // namespace brenvik
