// The language pack: the text table as an INI file of sections (class names) and key=value lines.
#pragma once

#include "langpack/pack_reader.h"
#include "model/rows.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace brenvik {

// The pack's lines, CR LF ended, UTF-8 without a byte-order mark. One section per class file
// name and one entry per key, both matched without regard to letter case: the first spelling and
// first place are kept, a later entry's value wins, and an entry of an existing section is appended
// to that section. An entry that would corrupt or lose other entries or could not be read back (a
// line break in its section, key or value, a key that begins with "[" or ";", or a key that holds
// "=") is left out and counted in `leftOut`.
QByteArray FormatLanguagePack(const PackEntries &entries, qsizetype *leftOut = nullptr);

// Why FormatLanguagePack leaves an entry out.
enum class LeftOutReason {
  SectionHasLineBreak,
  KeyHasLineBreak,
  ValueHasLineBreak,
  KeyStartsWithBracketOrSemicolon, // the key would read as a section header or a comment
  KeyStartsWithByteOrderMark,      // readers drop it where a line begins
  KeyHoldsEquals,                  // every reader splits at the first "=": the key is lost
};

// Why FormatLanguagePack leaves `entry` out, the first reason that holds, or nothing when it is
// written.
std::optional<LeftOutReason> PackLeftOutReason(const PackEntry &entry);
// The same for an entry of these texts.
std::optional<LeftOutReason> PackLeftOutReason(QStringView section, QStringView key,
                                               QStringView value);

// The pack entry a row of the text table makes: its class file's section, its original as the
// key and its translation as the value.
PackEntry PackEntryOf(const TextPair &row);
// PackEntryOf of every row, in table order.
QList<PackEntry> PackEntriesOf(const TextTable &rows);

// Writes the pack of `entries` to `path`, replacing any file there in one step: the whole pack is
// written to a temporary file in the same folder, then renamed over `path`, so a failure leaves
// an earlier file as it was. The new file keeps the earlier one's permissions, and its owner when
// run as root; a symbolic link at `path` has its target replaced. Returns the number of
// entries left out. A failure (a missing or read-only folder, a read-only existing file, a folder
// at `path`, a full disk) throws Error("Unable to write to <path>\n<the system's reason>").
qsizetype WriteLanguagePack(const NativePath &path, const PackEntries &entries);

// As WriteLanguagePack, but only where nothing is at `path` yet: the check and the creation are
// one step, so of two programs creating the same pack at once, one gets nothing. Returns the
// entries left out, or nothing when an entry was at `path` (which stays as it was).
std::optional<qsizetype> CreateLanguagePack(const NativePath &path, const PackEntries &entries);

// Saved; Declined: the overwrite question was answered No; Empty: every entry was left out, so
// there was nothing to write.
enum class SaveOutcome { Saved, Declined, Empty };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Declined;
  qsizetype leftOut = 0;
};

// The save of a pack of `entries` to a chosen path: when a file is there already,
// `confirmOverwrite` decides; No declines the save and leaves the file alone.
// When no entry can go into a pack, nothing is written, nothing asked, and the outcome is Empty.
SaveResult SaveLanguagePack(const NativePath &path, const PackEntries &entries,
                            const std::function<bool()> &confirmOverwrite);

// Writes `content` to `path` as WriteLanguagePack writes a pack: in one step, with its failures.
void WriteFileInOneStep(const NativePath &path, const QByteArray &content);

// As WriteFileInOneStep, but only where nothing is at `path` yet, as CreateLanguagePack: false
// when an entry was there (it stays as it was).
bool CreateFileInOneStep(const NativePath &path, const QByteArray &content);

} // namespace brenvik
