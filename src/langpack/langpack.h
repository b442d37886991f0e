// The language pack: the text table as an INI file of sections (class names) and key=value lines.
#pragma once

#include "model/rows.h"

#include <QByteArray>
#include <functional>

namespace brenvik {

// The pack's lines, CR LF ended, UTF-8 without a byte-order mark. One section per class file
// name and one entry per key, both matched without regard to letter case: the first spelling and
// first place are kept, a later row's value wins, and a row of an existing section is appended to
// that section. A row that would corrupt or lose other entries or could not be read back (a line
// break in its section, key or value, a key that begins with "[" or ";", or a key that holds "=")
// is left out and counted in `leftOut`.
QByteArray FormatLanguagePack(const TextTable &rows, qsizetype *leftOut = nullptr);

// Writes the pack of `rows` to `path`, replacing any file there in one step: the whole pack is
// written to a temporary file in the same folder, then renamed over `path`, so a failure leaves
// an earlier file as it was. Returns the number of rows left out. A failure (a missing or
// read-only folder, a read-only existing file, a folder at `path`, a full disk) throws
// Error("Unable to write to <path>").
qsizetype WriteLanguagePack(const NativePath &path, const TextTable &rows);

enum class SaveOutcome { Saved, Declined };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Declined;
  qsizetype leftOut = 0;
  QString status; // the status text to show
};

// The save of a non-empty text table to a chosen path: when a file is there already,
// `confirmOverwrite` decides; No gives the status "保存语言包失败" and leaves the file alone.
SaveResult SaveLanguagePack(const NativePath &path, const TextTable &rows,
                            const std::function<bool()> &confirmOverwrite);

// Writes `content` to `path` as WriteLanguagePack writes a pack: in one step, with its failures.
void WriteFileInOneStep(const NativePath &path, const QByteArray &content);

} // namespace brenvik
