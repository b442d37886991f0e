// The comparison run: pairs two file lists by position and collects the pairs that differ.
#pragma once

#include "modbuild/build.h"
#include "model/rows.h"

#include <functional>

namespace brenvik {

// What a comparison run reports while it goes. Every member may be left empty.
struct ComparisonObserver {
  // Before pair `index` (0-based) of `count` is compared, with the file name of the pair's first
  // file. Comes in order of index, once the pairs before it are answered.
  std::function<void(qsizetype index, qsizetype count, const QString &fileName)> pairStarted;
  // As the comparison of pair `index` begins, on the thread that compares it, with the same
  // name: pairs compared at once on several threads report in the order they begin, so a slow
  // pair can be named while it is compared however the pairs are handed out. Must be safe to call
  // from any thread.
  std::function<void(qsizetype index, qsizetype count, const QString &fileName)> pairBegun;
  // After a changed pair has been appended to the table.
  std::function<void(const ChangedClass &row)> rowAdded;
  // Asked between pairs; true ends the run early.
  std::function<bool()> stopRequested;
};

struct ComparisonResult {
  ChangedClassTable rows;
  bool completed = false; // false when stopped early
};

// Compares file i of `first` with file i of `second` for every i, in order, and returns the
// changed pairs numbered 1, 2, … in the order found. The builds should hold equally many files
// (the checks of ComparisonRefusal come first); the files past the shorter listing are not
// compared. Errors of SameContent leave the run; the rows found before them have already been
// reported through `rowAdded`.
ComparisonResult RunComparison(const std::shared_ptr<const Build> &first,
                               const std::shared_ptr<const Build> &second,
                               const ComparisonObserver &observer = {});

} // namespace brenvik
