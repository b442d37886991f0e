// The comparison run.
#include "compare/comparison_run.h"

#include "compare/same_file.h"
#include "platform/texts.h"

namespace brenvik {

ComparisonResult RunComparison(const FileList &first, const FileList &second,
                               const ComparisonObserver &observer) {
  ComparisonResult result;
  const qsizetype count = std::min(first.size(), second.size());
  for (qsizetype i = 0; i < count; ++i) {
    if (observer.stopRequested && observer.stopRequested())
      return result;
    const QString name = DisplayPath(FileNamePart(first[i]));
    if (observer.pairStarted)
      observer.pairStarted(i, first.size(), text::Comparing(i + 1, first.size(), name));
    const bool same =
        SameFileContent(first[i], second[i], CompareBlockSize, observer.stopRequested);
    if (observer.stopRequested && observer.stopRequested())
      return result; // the pair was abandoned, not answered
    if (!same) {
      result.rows.append({QString::number(result.rows.size() + 1), name, first[i], second[i]});
      if (observer.rowAdded)
        observer.rowAdded(result.rows.last());
    }
  }
  result.completed = true;
  result.status = text::ComparisonDone(result.rows.size());
  return result;
}

} // namespace brenvik
