// The extraction run.
#include "extract/extraction_run.h"

#include "extract/scanner.h"
#include "platform/parallel.h"

#include <algorithm>

namespace brenvik {

bool NeedsExchange(const QString &firstText) {
  if (firstText.isEmpty())
    return false;
  return firstText.front().unicode() >= 127 || firstText.back().unicode() >= 127;
}

namespace {

// The candidates of a row's file; none when it is gone since the comparison.
CandidateCuts ScanRowFile(const BuildFile &file) {
  const std::unique_ptr<ClassFile> opened = file.build->open(file.index);
  return ScanClassFileCuts(opened.get());
}

} // namespace

ExtractionResult RunExtraction(const ChangedClassTable &changed,
                               const ExtractionObserver &observer) {
  ExtractionResult result;
  using Lists = std::pair<CandidateCuts, CandidateCuts>;
  // The rows' files are those of the two builds compared.
  const unsigned threads = changed.isEmpty()
                               ? 1
                               : std::min(changed.first().first.build->readingThreads(),
                                          changed.first().second.build->readingThreads());
  // Rows are scanned on every core, a few ahead of the one whose strings are being paired;
  // the pairing itself stays in table order.
  const bool completed = ForEachInOrder<Lists>(
      static_cast<std::size_t>(changed.size()),
      [&](std::size_t r) {
        if (observer.rowBegun)
          observer.rowBegun(r, changed[r].classFileName);
        return Lists(ScanRowFile(changed[r].first), ScanRowFile(changed[r].second));
      },
      [&](std::size_t r, Lists &lists) {
        const auto &[first, second] = lists;
        if (first.size() != second.size())
          return;
        const ChangedClass &row = changed[r];
        for (qsizetype i = 0; i < first.size(); ++i) {
          if (observer.pairReached)
            observer.pairReached(row.classFileName);
          // Equal bytes decode to equal strings; only differing bytes need the strings, and
          // may still give equal ones (two ill-formed parts both become U+FFFD).
          if (first.bytes(i) == second.bytes(i))
            continue;
          QString one = first.text(i);
          QString two = second.text(i);
          if (one != two) {
            result.rows.append(
                {result.rows.size() + 1, row.classFileName, std::move(one), std::move(two)});
            if (observer.rowAdded)
              observer.rowAdded(result.rows.last());
          }
        }
      },
      observer.stopRequested, threads, 8);
  if (!completed)
    return result;
  if (!result.rows.isEmpty()) {
    if (observer.orienting)
      observer.orienting();
    if (NeedsExchange(result.rows.first().original)) {
      if (observer.exchanging)
        observer.exchanging();
      for (TextPair &row : result.rows)
        std::swap(row.original, row.translation);
      result.exchanged = true;
    }
  }
  result.completed = true;
  return result;
}

} // namespace brenvik
