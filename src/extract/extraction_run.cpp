// The extraction run.
#include "extract/extraction_run.h"

#include "extract/scanner.h"
#include "platform/texts.h"

namespace brenvik {

bool NeedsExchange(const QString &firstTextOne) {
  if (firstTextOne.isEmpty())
    return false;
  return firstTextOne.front().unicode() >= 127 || firstTextOne.back().unicode() >= 127;
}

ExtractionResult RunExtraction(const ChangedClassTable &changed,
                               const ExtractionObserver &observer) {
  ExtractionResult result;
  for (const TChangedClassRow &row : changed) {
    if (observer.stopRequested && observer.stopRequested())
      return result;
    const QStringList first = ScanClassFile(row.FirstFolderPath);
    const QStringList second = ScanClassFile(row.SecondFolderPath);
    if (first.size() != second.size())
      continue;
    const QString status = text::Extracting(row.ClassFileName);
    for (qsizetype i = 0; i < first.size(); ++i) {
      if (observer.status)
        observer.status(status);
      if (first[i] != second[i]) {
        result.rows.append(
            {QString::number(result.rows.size() + 1), row.ClassFileName, first[i], second[i]});
        if (observer.rowAdded)
          observer.rowAdded(result.rows.last());
      }
    }
  }
  if (!result.rows.isEmpty()) {
    if (observer.status)
      observer.status(text::AdjustingTexts());
    if (NeedsExchange(result.rows.first().TextOne)) {
      if (observer.exchanging)
        observer.exchanging();
      for (TTextRow &row : result.rows)
        std::swap(row.TextOne, row.TextTwo);
      result.exchanged = true;
    }
  }
  if (observer.status)
    observer.status(text::ExtractionDone());
  result.completed = true;
  return result;
}

} // namespace brenvik
