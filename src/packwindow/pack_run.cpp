// The pack window's run: the pack read and checked against the build on a worker thread.
#include "packwindow/pack_run.h"

#include "build/build.h"
#include "packwindow/pack_texts.h"

namespace brenvik {

namespace {

QList<EntryRow> EntriesOf(const QList<PackEntry> &read) {
  QList<EntryRow> entries;
  entries.reserve(read.size());
  for (const PackEntry &entry : read)
    entries.append({entry.section, entry.key, entry.value, RowStatus::Unchecked, {}, {}, {}});
  return entries;
}

} // namespace

PackRunResult RunPackCheck(const PackRunInput &input, const PackRunObserver &observer) {
  auto report = [&observer](const QString &status) {
    if (observer.status)
      observer.status(status);
  };
  auto stopped = [&observer] { return observer.stop && observer.stop->load(); };

  PackRunResult result;
  if (input.packPath) {
    report(packtext::ReadingPack());
    LanguagePackContents read = ReadLanguagePack(*input.packPath);
    result.entries = EntriesOf(read.entries);
    result.skippedLines = read.skippedLines;
    result.encoding = read.encoding;
  } else {
    result.entries = input.entries;
  }
  if (stopped())
    return result;
  if (input.build) {
    report(packtext::ListingBuild());
    result.classFiles = Build::Open(*input.build)->size();
  }
  result.completed = !stopped();
  return result;
}

} // namespace brenvik
