// The pack window's run: the pack read and checked against the build on a worker thread.
#include "packwindow/pack_run.h"

#include "packcheck/pack_check.h"
#include "packwindow/pack_texts.h"

#include <QHash>
#include <QSet>

namespace brenvik {

namespace {

QList<EntryRow> EntriesOf(const QList<PackEntry> &read) {
  QList<EntryRow> entries;
  entries.reserve(read.size());
  for (const PackEntry &entry : read)
    entries.append({entry.section, entry.key, entry.value, RowStatus::Unchecked, {}, {}, {}});
  return entries;
}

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
  if (!input.build) {
    result.completed = true;
    return result;
  }

  report(packtext::ListingBuild());
  QList<PackEntry> pack;
  pack.reserve(result.entries.size());
  for (const EntryRow &entry : result.entries)
    pack.append({entry.section, entry.original, entry.translation});
  PackCheckOptions options;
  options.worklist = true;
  // Every literal, each marked whether a player likely reads it, so the window's switch
  // between the two lists needs no second run.
  options.allLiterals = true;
  options.cancel = observer.stop;
  options.progress = [&](qsizetype done, qsizetype total) {
    if (observer.progress)
      observer.progress(done, total);
    report(packtext::Checking(done, total));
  };
  const PackCheckResult checked = CheckPack(pack, *input.build, options);
  if (checked.cancelled || stopped())
    return result;

  result.classFiles = checked.classFiles;
  // Matched by key rather than by place: entries the window made alike (a gone entry re-keyed
  // to a text another entry has) get the same answer.
  QHash<QString, const EntryCheck *> checks;
  checks.reserve(checked.entries.size());
  for (const EntryCheck &check : checked.entries)
    checks.insert(EntryKey(check.entry.section, check.entry.key), &check);
  for (EntryRow &entry : result.entries) {
    const EntryCheck *check = checks.value(EntryKey(entry.section, entry.original));
    if (!check)
      continue;
    entry.status = RowStatusOf(check->status);
    entry.classes = DisplayPaths(check->classes);
    entry.near = check->hasNear ? check->near : QString();
  }
  // A moved entry is saved under each class file that has its text, so those texts are not new.
  QSet<QString> carried;
  for (const EntryRow &entry : result.entries)
    if (entry.status == RowStatus::Moved)
      for (const QString &file : entry.classes)
        carried.insert(EntryKey(SectionOfClassFile(file), entry.original));
  result.worklist.reserve(checked.worklist.size());
  for (const WorkItem &item : checked.worklist)
    if (!carried.contains(EntryKey(item.section, item.text)))
      result.worklist.append({DisplayPath(item.classPath), item.section, item.text, item.shared,
                              LikelyPlayerText(item.text), -1});
  result.checked = true;
  result.completed = true;
  return result;
}

} // namespace brenvik
