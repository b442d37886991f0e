// The pack window's run: reading a pack and checking it against a build, off the window's thread.
#pragma once

#include "langpack/pack_reader.h"
#include "modbuild/listing.h"
#include "packcheck/pack_check.h"
#include "packwindow/pack_tables.h"
#include "platform/files.h"

#include <atomic>
#include <functional>
#include <optional>

namespace brenvik {

// What a run starts from: a pack to read, or the entries already open (kept with their edits
// when only the build changes), and the build to check them against, if any.
struct PackRunInput {
  std::optional<NativePath> packPath;
  QList<EntryRow> entries; // used when there is no packPath
  std::optional<NativePath> build;
};

struct PackRunResult {
  QList<EntryRow> entries;
  QList<WorkRow> worklist;
  qsizetype classFiles = 0;          // in the build
  qsizetype skippedLines = 0;        // of the pack read
  QList<BuildWarning> buildWarnings; // what the build read otherwise than its jar says
  TextEncoding encoding = TextEncoding::Utf8;
  std::vector<UnreadableFolder> unreadable; // folders of the build that could not be read
  QList<qsizetype> undecodedLines;          // of the pack read, 1-based
  bool checked = false;                     // the entries carry statuses from the build
  bool completed = false;                   // false when stopped
};

// What a run reports while it goes; every member may be left empty. Called on the run's thread.
struct PackRunObserver {
  std::function<void(const QString &status)> status;
  // `done` of `total` steps; total 0: no measure yet.
  std::function<void(qsizetype done, qsizetype total)> progress;
  // Set from any thread to end the run early.
  const std::atomic<bool> *stop = nullptr;
  // When set, the entries are checked first and handed here, with their statuses, before the
  // build's new texts are listed (the worklist still empty): a window shows them meanwhile.
  std::function<void(PackRunResult entriesChecked)> entriesChecked;
};

// The rows of a pack's entries as read, not checked yet.
QList<EntryRow> EntryRowsOf(const PackEntries &read);
// Gives each entry row what the check found for the entry of its section and original, and the
// problems of its translation.
void ApplyChecks(QList<EntryRow> &rows, const CheckedEntries &checked);
// The worklist of a check as the worklist table's rows, in its order, none linked to an entry.
QList<WorkRow> WorkRowsOf(const QList<WorkItem> &items);

// Reads the pack (when given), lists the build's class files and checks every entry against
// them: applies, moved or gone, and the build's texts that no entry covers. Errors (a pack or a
// build that cannot be read) throw Error.
PackRunResult RunPackCheck(const PackRunInput &input, const PackRunObserver &observer = {});

} // namespace brenvik
