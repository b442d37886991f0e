// Translation platforms' files: a pack's entries out to ParaTranz JSON, CSV, XLIFF 1.2 and gettext
// PO, and back in.
#pragma once

#include "langpack/pack_reader.h"
#include "platform/files.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace brenvik {

enum class ExchangeFormat { ParaTranzJson, Csv, Xliff, Po };

// The format that the extension of `path` names, letter case aside: .json, .csv, .xlf or .xliff,
// .po. Nothing for any other name.
std::optional<ExchangeFormat> ExchangeFormatOf(const NativePath &path);

// The format that an extension without its dot names ("json", "csv", "xlf" or "xliff", "po"),
// letter case aside, as ExchangeFormatOf reads it from a file name. Nothing for any other.
std::optional<ExchangeFormat> ExchangeFormatNamed(QStringView extension);

// The extension, with its dot, of the files Brenvik writes in `format`: ".json", ".csv", ".xlf",
// ".po".
const char *ExchangeExtension(ExchangeFormat format);

// ExchangeFormatOf, or for any other name an Error naming the file and the known extensions.
ExchangeFormat RequireExchangeFormat(const NativePath &path);

// The languages that XLIFF (the file's languages) and PO (the Language header) name.
struct ExchangeLanguages {
  QString source = QStringLiteral("en");
  QString target = QStringLiteral("zh-CN");
};

// Marks on the entries given to a writer, by their place in the list.
struct ExchangeMarks {
  // Translations that want a look (kept, though the original changed): PO "fuzzy", XLIFF
  // "needs-review-translation", ParaTranz stage 2 (有疑问). CSV has no place for it.
  QSet<qsizetype> needsReview;
};

// The entries as a file of `format`, in their order (XLIFF: one <file> per section, in the order
// of each section's first entry). An entry with an empty value is written untranslated, so a list
// of texts without values is a template to fill in. Every text survives ParseExchange unchanged,
// line breaks and control characters included. Throws Error for a text the format cannot hold:
// in PO a U+0000, in XLIFF a section name with a character that XML forbids.
QByteArray FormatExchange(const QList<PackEntry> &entries, ExchangeFormat format,
                          const ExchangeLanguages &languages = {}, const ExchangeMarks &marks = {});

// Writes FormatExchange in the format of `path`'s extension to `path`, replacing any file there
// in one step. Throws Error for an unknown extension and "Unable to write to <path>" on failure.
void WriteExchangeFile(const NativePath &path, const QList<PackEntry> &entries,
                       const ExchangeLanguages &languages = {}, const ExchangeMarks &marks = {});

// As WriteExchangeFile, but only where nothing is at `path` yet, the check and the creation one
// step: false when an entry was there (it stays as it was).
bool CreateExchangeFile(const NativePath &path, const QList<PackEntry> &entries,
                        const ExchangeLanguages &languages = {});

// WriteExchangeFile when `replace`, else CreateExchangeFile: false when a file was there (even one
// that appeared a moment ago), which stays as it was.
bool SaveExchangeFile(const NativePath &path, const QList<PackEntry> &entries, bool replace);

// What a file held.
struct ImportedEntries {
  QList<PackEntry> entries;   // the translated entries, in file order
  qsizetype untranslated = 0; // entries left out: empty translation (in PO also fuzzy ones)
  // 1-based numbers of the lines holding bytes that the file's encoding could not decode (read
  // as U+FFFD), and that encoding's name: entries from them are not the translator's texts.
  QList<qsizetype> undecodedLines;
  QString encoding;
};

// The entries of a file's bytes in `format`. A malformed file throws Error naming `displayName`
// and the line (JSON: also the entry) at fault.
ImportedEntries ParseExchange(const QByteArray &bytes, ExchangeFormat format,
                              const QString &displayName);

// ParseExchange of the file at `path`, in the format its extension names. Throws Error for an
// unknown extension, a file that cannot be read and a malformed one.
ImportedEntries ReadExchangeFile(const NativePath &path);

} // namespace brenvik
