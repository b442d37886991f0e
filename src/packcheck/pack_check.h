// A pack meets a build: which entries still apply, moved to other class files or are gone, and
// which texts of the build no entry covers yet (the worklist).
#pragma once

#include "checks/translation_checks.h"
#include "langpack/pack_reader.h"
#include "modbuild/build.h"
#include "packcheck/near_text.h"
#include "packcheck/player_text.h"
#include "platform/files.h"

#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace brenvik {

enum class EntryStatus {
  Applies, // a class file named like the section has the key among its candidates
  Moved,   // none of those has it, but other class files do
  Gone,    // no class file has it
};

// The check of one pack entry, made whole.
struct EntryCheck {
  PackEntry entry;
  EntryStatus status = EntryStatus::Gone;
  // Applies: the class files named like the section that have the key; Moved: the other class
  // files that have it; Gone: none. Paths as the build lists them, in listing order.
  QList<NativePath> classes;
  // Gone only: the candidate of the class files named like the section most like the key, when
  // one is like it enough (see NearText); the likely new wording of the text. Else empty.
  QString near;
  bool hasNear = false;
  TranslationProblems problems; // of the entry's value as the translation of its key
};

// The checks of a pack's entries, held compactly: an entry's EntryCheck is made when asked for,
// so that a pack of millions of entries is checked in little more memory than it is read in.
class CheckedEntries {
public:
  qsizetype size() const { return pack_.size(); }
  bool isEmpty() const { return pack_.isEmpty(); }
  // The check of entry i, in pack order.
  EntryCheck operator[](qsizetype i) const;
  EntryStatus status(qsizetype i) const { return status_[static_cast<size_t>(i)]; }
  // The entries checked.
  const PackEntries &pack() const { return pack_; }
  // The class files of entry i (see EntryCheck::classes), as numbers in the build's listing.
  std::span<const std::uint32_t> classNumbers(qsizetype i) const;
  // The class files of the build, as it lists them.
  const FileList &paths() const { return paths_; }

  using const_iterator = MadeItemIterator<CheckedEntries, EntryCheck>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

private:
  friend struct CheckedEntriesMaker;
  PackEntries pack_;
  FileList paths_;
  std::vector<EntryStatus> status_;
  std::vector<TranslationProblems> problems_; // by entry; empty when not judged
  // The class files of each entry that applies: entry i's are applies_[appliesStart_[i] …
  // appliesStart_[i + 1]); those of a moved entry are its key's, keyFiles_ likewise.
  std::vector<std::uint32_t> appliesStart_, applies_;
  std::vector<std::uint32_t> keyOf_; // by entry
  std::vector<std::uint32_t> keyFilesStart_, keyFiles_;
  std::vector<std::pair<std::uint32_t, QString>> near_; // by entry, for the few gone with one
};

// A text of the build that a pack could carry and that no entry covers.
struct WorkItem {
  NativePath classPath;    // the class file, as the build lists it
  QString section;         // its file name: the section a pack puts the text under
  QString text;            // as the scanner gives it, so a pack keyed by it applies
  bool shared = false;     // the literal is also a name in its class: replacing it changes both
  bool likelyRead = false; // LikelyPlayerText(text): a player likely reads it
};

struct PackCheckResult;

struct PackCheckOptions {
  bool entries = true; // check the pack's entries
  // With the entries: also their translations' problems, and the near texts of gone entries
  // (a caller that only carries the pack over needs neither).
  bool problems = true;
  bool nearTexts = true;
  bool worklist = false;    // list the texts no entry covers
  bool allLiterals = false; // the worklist holds every literal, not only those a player reads
  // Called on the checking thread after each class file, with the count done and the total.
  std::function<void(qsizetype done, qsizetype total)> progress;
  // Set from any thread to stop the check soon; the result then says `cancelled`.
  const std::atomic<bool> *cancel = nullptr;
  // With the entries and the worklist both asked for, of a build with class files: the entries
  // are checked in a pass of their own and handed to this (on the checking thread, worklist still
  // empty) before the worklist's pass begins, so that a caller can show them meanwhile. Progress
  // then counts the class files of both passes.
  std::function<void(const PackCheckResult &entriesChecked)> entriesChecked;
  // When set, the worklist is handed to it in parts, in listing order, once the whole build is
  // read, and not kept in the result.
  std::function<void(const QList<WorkItem> &items)> worklistFound;
};

struct PackCheckResult {
  CheckedEntries entries; // in pack order
  // The texts the carried pack would not cover (see CheckPack), in listing order, then file order;
  // each text once per class file.
  QList<WorkItem> worklist;
  qsizetype classFiles = 0; // class files of the build
  // Why the build lists none, when its path tells: for the caller to word.
  BuildProblem buildProblem = BuildProblem::None;
  // What the build read otherwise than its jar says, for the caller to show (see
  // Build::warnings): a class entry given twice, a symbolic link skipped.
  QList<BuildWarning> buildWarnings;
  // Folders of the build that could not be read: their entries may show as gone only for that.
  std::vector<UnreadableFolder> unreadable;
  // Class files whose bytes are not a well-formed class file: the worklist has nothing of them
  // (their candidates still count for the entries). Paths in listing order.
  QList<NativePath> notClassFiles;
  bool cancelled = false;
};

// Checks `pack` (entries as ReadLanguagePack gives them) against the build at `build` (a folder
// or a jar), reading each class file once, on every core. Sections and keys are matched without
// regard to letter case, as the pack merges them. A build without class files gives every entry
// as gone. The worklist leaves out the texts that an entry of the pack carries to their class
// file, applying there or moved there (see CarryPack), translated or not: an untranslated entry
// still stands for its text. Throws Error for a build or a class file that cannot be read.
PackCheckResult CheckPack(const PackEntries &pack, const NativePath &build,
                          const PackCheckOptions &options);

// CheckPack of the entries that `readPack` gives, called on the calling thread while the build
// is listed on another. An exception of `readPack` is rethrown, before any error of the build.
PackCheckResult ReadAndCheckPack(const std::function<PackEntries()> &readPack,
                                 const NativePath &build, const PackCheckOptions &options);

} // namespace brenvik
