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
// first place are kept, a later row's value wins, and a row of an existing section is appended to
// that section. A row that would corrupt or lose other entries or could not be read back (a line
// break in its section, key or value, a key that begins with "[" or ";", or a key that holds "=")
// is left out and counted in `leftOut`.
QByteArray FormatLanguagePack(const TextTable &rows, qsizetype *leftOut = nullptr);

// Why FormatLanguagePack leaves a row out.
enum class LeftOutReason {
  ClassNameHasLineBreak,
  TextOneHasLineBreak,
  TextTwoHasLineBreak,
  TextOneStartsWithBracketOrSemicolon, // the key would read as a section header or a comment
  TextOneStartsWithByteOrderMark,      // readers drop it where a line begins
  TextOneHoldsEquals,                  // every reader splits at the first "=": the key is lost
};

// Why FormatLanguagePack leaves `row` out, the first reason that holds, or nothing when the row
// is written.
std::optional<LeftOutReason> PackLeftOutReason(const TTextRow &row);
// The same for the entry `key`=`value` of section `section`.
std::optional<LeftOutReason> PackLeftOutReason(const QString &section, const QString &key,
                                               const QString &value);

// The rows of a pack of `entries`, numbered from 1 in their order, as the writer takes them.
TextTable PackRows(const QList<PackEntry> &entries);

// Writes the pack of `rows` to `path`, replacing any file there in one step: the whole pack is
// written to a temporary file in the same folder, then renamed over `path`, so a failure leaves
// an earlier file as it was. The new file keeps the earlier one's permissions, and its owner when
// run as root; a symbolic link at `path` has its target replaced. Returns the number of rows
// left out. A failure (a missing or read-only folder, a read-only existing file, a folder at
// `path`, a full disk) throws Error("Unable to write to <path>\n<the system's reason>").
qsizetype WriteLanguagePack(const NativePath &path, const TextTable &rows);

// As WriteLanguagePack, but only where nothing is at `path` yet: the check and the creation are
// one step, so of two programs creating the same pack at once, one gets nothing. Returns the
// rows left out, or nothing when an entry was at `path` (which stays as it was).
std::optional<qsizetype> CreateLanguagePack(const NativePath &path, const TextTable &rows);

// Saved; Declined: the overwrite question was answered No; Empty: every row was left out, so
// there was nothing to write.
enum class SaveOutcome { Saved, Declined, Empty };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Declined;
  qsizetype leftOut = 0;
};

// The save of a non-empty text table to a chosen path: when a file is there already,
// `confirmOverwrite` decides; No declines the save and leaves the file alone.
// When no row can go into a pack, nothing is written, nothing asked, and the outcome is Empty.
SaveResult SaveLanguagePack(const NativePath &path, const TextTable &rows,
                            const std::function<bool()> &confirmOverwrite);

// Writes `content` to `path` as WriteLanguagePack writes a pack: in one step, with its failures.
void WriteFileInOneStep(const NativePath &path, const QByteArray &content);

// As WriteFileInOneStep, but only where nothing is at `path` yet, as CreateLanguagePack: false
// when an entry was there (it stays as it was).
bool CreateFileInOneStep(const NativePath &path, const QByteArray &content);

} // namespace brenvik
