// The comparison run.
#include "compare/comparison_run.h"

#include "compare/same_file.h"
#include "platform/parallel.h"
#include "platform/texts.h"

#include <exception>

namespace brenvik {

ComparisonResult RunComparison(const FileList &first, const FileList &second,
                               const ComparisonObserver &observer) {
  ComparisonResult result;
  const qsizetype count = std::min(first.size(), second.size());
  const std::function<bool()> &stop = observer.stopRequested;
  // Pairs are compared on every core; their verdicts are taken in order, so the statuses and
  // rows come exactly as one pair after the other would give them.
  struct Verdict {
    bool same = false;
    std::exception_ptr error; // raised once the pair's status text is out, as in a plain loop
  };
  const bool completed = ForEachInOrder<Verdict>(
      static_cast<std::size_t>(count),
      [&](std::size_t i) {
        Verdict verdict;
        try {
          verdict.same = SameFileContent(first[i], second[i], CompareBlockSize, stop);
        } catch (...) {
          verdict.error = std::current_exception();
        }
        return verdict;
      },
      [&](std::size_t i, Verdict &verdict) {
        if (stop && stop())
          return; // the pair may have been abandoned, not answered
        const QString name = DisplayPath(FileNamePart(first[i]));
        if (observer.pairStarted)
          observer.pairStarted(i, first.size(), text::Comparing(i + 1, first.size(), name));
        if (verdict.error)
          std::rethrow_exception(verdict.error);
        if (!verdict.same) {
          result.rows.append({QString::number(result.rows.size() + 1), name, first[i], second[i]});
          if (observer.rowAdded)
            observer.rowAdded(result.rows.last());
        }
      },
      stop);
  if (!completed || (stop && stop()))
    return result;
  result.completed = true;
  result.status = text::ComparisonDone(result.rows.size());
  return result;
}

} // namespace brenvik
