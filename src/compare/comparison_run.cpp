// The comparison run.
#include "compare/comparison_run.h"

#include "compare/same_file.h"
#include "platform/parallel.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace brenvik {

ComparisonResult RunComparison(const std::shared_ptr<const Build> &firstBuild,
                               const std::shared_ptr<const Build> &secondBuild,
                               const ComparisonObserver &observer) {
  ComparisonResult result;
  const FileList &first = firstBuild->files();
  const FileList &second = secondBuild->files();
  const qsizetype count = std::min(first.size(), second.size());
  const std::function<bool()> &stop = observer.stopRequested;
  // Pairs are compared on every core; their verdicts are taken in order, so the statuses and
  // rows come exactly as one pair after the other would give them.
  struct Verdict {
    bool same = false;
    std::exception_ptr error; // raised once the pair's status text is out, as in a plain loop
  };
  // Pairs go to the threads in batches, so that handing them over costs little beside the
  // two opens and reads of a pair of small files.
  constexpr std::size_t kBatch = 32;
  const std::size_t pairs = static_cast<std::size_t>(count);
  const bool completed = ForEachInOrder<std::vector<Verdict>>(
      (pairs + kBatch - 1) / kBatch,
      [&](std::size_t batch) {
        std::vector<Verdict> verdicts(std::min(kBatch, pairs - batch * kBatch));
        FolderHandles folders;
        for (std::size_t k = 0; k < verdicts.size(); ++k) {
          const std::size_t i = batch * kBatch + k;
          if (observer.pairBegun)
            observer.pairBegun(i, first.size(), DisplayPath(FileNamePart(first[i])));
          try {
            verdicts[k].same = SameContent(*firstBuild, *secondBuild, static_cast<qsizetype>(i),
                                           CompareBlockSize, stop, &folders);
          } catch (...) {
            verdicts[k].error = std::current_exception();
            break; // the run ends at this pair
          }
        }
        return verdicts;
      },
      [&](std::size_t batch, std::vector<Verdict> &verdicts) {
        for (std::size_t k = 0; k < verdicts.size(); ++k) {
          if (stop && stop())
            return; // the pair may have been abandoned, not answered
          const std::size_t i = batch * kBatch + k;
          const QString name = DisplayPath(FileNamePart(first[i]));
          if (observer.pairStarted)
            observer.pairStarted(i, first.size(), name);
          if (verdicts[k].error)
            std::rethrow_exception(verdicts[k].error);
          if (!verdicts[k].same) {
            const auto index = static_cast<qsizetype>(i);
            result.rows.append({result.rows.size() + 1,
                                name,
                                first[i],
                                second[i],
                                {firstBuild, index},
                                {secondBuild, index}});
            if (observer.rowAdded)
              observer.rowAdded(result.rows.last());
          }
        }
      },
      stop, std::min(firstBuild->readingThreads(), secondBuild->readingThreads()));
  if (!completed || (stop && stop()))
    return result;
  result.completed = true;
  return result;
}

} // namespace brenvik
