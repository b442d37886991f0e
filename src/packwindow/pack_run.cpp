// The pack window's run: the pack read and checked against the build on a worker thread.
#include "packwindow/pack_run.h"

#include "packcheck/pack_check.h"
#include "packwindow/pack_texts.h"
#include "platform/parallel.h"
#include "platform/worker_pool.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <optional>

namespace brenvik {

QList<EntryRow> EntryRowsOf(const PackEntries &read) {
  QList<EntryRow> entries;
  entries.reserve(read.size());
  for (const PackEntry &entry : read)
    entries.append({entry.section, entry.key, entry.value, RowStatus::Unchecked, {}, {}, {}});
  return entries;
}

namespace {

RowStatus RowStatusOf(EntryStatus status) {
  switch (status) {
  case EntryStatus::Applies:
    return RowStatus::Applies;
  case EntryStatus::Moved:
    return RowStatus::Moved;
  case EntryStatus::Gone:
    break;
  }
  return RowStatus::Gone;
}

QStringList DisplayPaths(const QList<NativePath> &paths) {
  QStringList shown;
  shown.reserve(paths.size());
  for (const NativePath &path : paths)
    shown.append(DisplayPath(path));
  return shown;
}

} // namespace

// Matched by key rather than by place: entries the window made alike (a gone entry re-keyed to a
// text another entry has) get the same answer. Rows read from a pack stand in the order of the
// checked entries, so most are matched by place first. The rows are taken on every core, some
// hundred at a time: the window shows none of them before all are done.
void ApplyChecks(QList<EntryRow> &rows, const CheckedEntries &checked) {
  const PackEntries &pack = checked.pack();
  QHash<QString, qsizetype> checks; // by entry key: the entry's place, made once one is asked
  std::once_flag checksMade;
  const auto checkByKey = [&](const EntryRow &entry) -> std::optional<EntryCheck> {
    std::call_once(checksMade, [&] {
      checks.reserve(checked.size());
      for (qsizetype e = 0; e < pack.size(); ++e)
        checks.insert(EntryKey(pack.section(e), pack.key(e)), e);
    });
    const auto found = checks.constFind(EntryKey(entry.section, entry.original));
    return found == checks.cend() ? std::nullopt : std::optional(checked[*found]);
  };
  const auto apply = [&](EntryRow &entry, qsizetype row) {
    std::optional<EntryCheck> check;
    if (row < checked.size())
      check = checked[row];
    const bool inPlace = check && check->entry.section == entry.section &&
                         check->entry.key == entry.original &&
                         check->entry.value == entry.translation;
    if (!inPlace)
      check = checkByKey(entry);
    // The problems found with the entry in place are this row's; others are worked out anew.
    entry.problems =
        inPlace ? EntryProblems(check->problems) : CheckEntry(entry.original, entry.translation);
    if (!check)
      return;
    entry.status = RowStatusOf(check->status);
    entry.classes = DisplayPaths(check->classes);
    entry.near = check->hasNear ? check->near : QString();
  };
  constexpr qsizetype kRowsAStep = 256;
  EntryRow *const shared = rows.data(); // made the list's own here, before the threads share it
  ForEachInOrder<bool>(
      static_cast<std::size_t>((rows.size() + kRowsAStep - 1) / kRowsAStep),
      [&](std::size_t step) {
        const qsizetype first = static_cast<qsizetype>(step) * kRowsAStep,
                        last = std::min(rows.size(), first + kRowsAStep);
        for (qsizetype row = first; row < last; ++row)
          apply(shared[row], row);
        return true;
      },
      [](std::size_t, bool &) {});
}

QList<WorkRow> WorkRowsOf(const QList<WorkItem> &items) {
  QList<WorkRow> rows;
  rows.reserve(items.size());
  // The texts of one class file come together: its name is made once.
  QString classFile;
  const NativePath *lastPath = nullptr;
  for (const WorkItem &item : items) {
    if (!lastPath || *lastPath != item.classPath) {
      classFile = DisplayPath(item.classPath);
      lastPath = &item.classPath;
    }
    rows.append({classFile, item.section, item.text, item.shared, item.likelyRead, -1});
  }
  return rows;
}

PackRunResult RunPackCheck(const PackRunInput &input, const PackRunObserver &observer) {
  auto report = [&observer](const QString &status) {
    if (observer.status)
      observer.status(status);
  };
  auto stopped = [&observer] { return observer.stop && observer.stop->load(); };

  PackRunResult result;
  // The window's rows of a pack read are made beside the check, which needs only the entries.
  LentWork rowsMade;
  // The entries as the check takes them; read while the build is listed, when there is one.
  const auto readEntries = [&]() -> PackEntries {
    PackEntries pack;
    if (input.packPath) {
      report(packtext::ReadingPack());
      LanguagePackContents read = ReadLanguagePack(*input.packPath);
      rowsMade =
          LendToPool([&result, entries = read.entries] { result.entries = EntryRowsOf(entries); });
      result.skippedLines = read.skippedLines;
      result.encoding = read.encoding;
      result.undecodedLines = std::move(read.undecodedLineNumbers);
      pack = std::move(read.entries);
    } else {
      result.entries = input.entries;
      for (const EntryRow &entry : result.entries)
        pack.append({entry.section, entry.original, entry.translation});
    }
    if (input.build)
      report(packtext::ListingBuild());
    return pack;
  };
  if (!input.build) {
    readEntries();
    rowsMade.join();
    result.completed = !stopped();
    return result;
  }

  PackCheckOptions options;
  options.worklist = true;
  // Every literal, each marked whether a player likely reads it, so the window's switch
  // between the two lists needs no second run.
  options.allLiterals = true;
  options.cancel = observer.stop;
  options.progress = [&](qsizetype done, qsizetype total) {
    if (done % 32 != 0 && done != total)
      return; // the window shows the bar every few hundredths of a second: no need to say more
    if (observer.progress)
      observer.progress(done, total);
    if (!observer.entriesChecked) {
      report(packtext::Checking(done, total));
      return;
    }
    const qsizetype classFiles = total / 2; // each is read in both passes
    report(done <= classFiles ? packtext::Checking(done, classFiles)
                              : packtext::ListingNewTexts(done - classFiles, classFiles));
  };
  if (observer.entriesChecked)
    options.entriesChecked = [&](const PackCheckResult &checked) {
      rowsMade.join();
      ApplyChecks(result.entries, checked.entries);
      PackRunResult shown = result;
      shown.classFiles = checked.classFiles;
      shown.checked = true;
      observer.entriesChecked(std::move(shown));
    };
  const PackCheckResult checked = ReadAndCheckPack(readEntries, *input.build, options);
  rowsMade.join();
  if (checked.cancelled || stopped())
    return result;

  result.classFiles = checked.classFiles;
  result.buildWarnings = checked.buildWarnings;
  result.unreadable = checked.unreadable;
  if (!observer.entriesChecked)
    ApplyChecks(result.entries, checked.entries);
  result.worklist = WorkRowsOf(checked.worklist);
  result.checked = true;
  result.completed = true;
  return result;
}

} // namespace brenvik
