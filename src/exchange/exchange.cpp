// The exchange's entry points: a format chosen by the file's extension, files read and written.
#include "exchange/exchange.h"

#include "exchange/formats.h"
#include "langpack/langpack.h"
#include "platform/utf8.h"

#include <algorithm>

namespace brenvik {

namespace exchange {

// Builds the error without throwing it, so each parser writes the `throw` itself. The outer kind
// carries the place, and `what` travels inside it as the particular fault.
Error MalformedError(const QString &name, qsizetype line, ErrorCase what) {
  return Error(ErrorKind::MalformedLine, {name, QString::number(line)}, std::move(what));
}

Error MalformedEntryError(const QString &name, qsizetype entry, ErrorCase what) {
  return Error(ErrorKind::MalformedEntry, {name, QString::number(entry)}, std::move(what));
}

QString Excerpt(QStringView text) {
  constexpr qsizetype kLength = 80;
  if (text.size() <= kLength)
    return text.toString();
  // One unit is kept free for the "…": a text of 81 units keeps its first 79 and comes out 80
  // long, while one of exactly 80 was returned whole above.
  qsizetype cut = kLength - 1;
  if (text[cut - 1].isHighSurrogate())
    --cut; // not half a character
  return text.first(cut).toString() + u'…';
}

// The byte limit of 324 must stay above what the other overload keeps: well-formed UTF-8 of that
// length decodes to more than 80 units, so a longer text still gets its "…", and a character split
// at the limit lies beyond the 79 units shown.
QString Excerpt(QByteArrayView utf8) {
  // Four bytes at most per character: enough for the excerpt, without decoding all of it.
  return Excerpt(DecodeUtf8(utf8.first(std::min<qsizetype>(utf8.size(), 4 * 81))));
}

namespace {

// A text with every lone surrogate (which a JSON escape or a placeholder can name) made a U+FFFD,
// as a pack's UTF-8 cannot hold one.
void MakeWellFormed(QString &text) {
  // Leaves early because indexing a non-const QString, as the loop below does, detaches it from
  // shared data.
  if (QStringView(text).isValidUtf16())
    return;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Steps over both halves of a proper pair. For D83D D83D DE00 the first unit has no low half
    // after it and becomes U+FFFD; the next two are a pair and stay.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      text[i] = QChar::ReplacementCharacter;
  }
}

} // namespace

// All the parsers hand over their entries here. Duplicates are appended like any other entry, in
// the order of the calls.
void Take(ImportedEntries &imported, PackEntry entry) {
  MakeWellFormed(entry.section);
  MakeWellFormed(entry.key);
  MakeWellFormed(entry.value);
  if (entry.value.isEmpty())
    ++imported.untranslated;
  else
    imported.entries.append(std::move(entry));
}

} // namespace exchange

ExchangeFormat RequireExchangeFormat(const NativePath &path) {
  if (const auto format = ExchangeFormatOf(path))
    return *format;
  throw Error(ErrorKind::UnknownExchangeType, {DisplayPath(path)});
}

std::optional<ExchangeFormat> ExchangeFormatOf(const NativePath &path) {
  const NativePath name = FileNamePart(path);
  // The last dot decides: "pack.csv.po" is PO, and "pack." has an empty extension, which matches
  // no format.
  const qsizetype dot = name.lastIndexOf('.');
  if (dot < 0)
    return std::nullopt;
  return ExchangeFormatNamed(QString::fromUtf8(name.sliced(dot + 1)));
}

std::optional<ExchangeFormat> ExchangeFormatNamed(QStringView extension) {
  const auto is = [extension](QStringView name) {
    return extension.compare(name, Qt::CaseInsensitive) == 0;
  };
  if (is(u"json"))
    return ExchangeFormat::ParaTranzJson;
  if (is(u"csv"))
    return ExchangeFormat::Csv;
  if (is(u"xlf") || is(u"xliff"))
    return ExchangeFormat::Xliff;
  if (is(u"po"))
    return ExchangeFormat::Po;
  return std::nullopt;
}

const char *ExchangeExtension(ExchangeFormat format) {
  switch (format) {
  case ExchangeFormat::ParaTranzJson:
    return ".json";
  case ExchangeFormat::Csv:
    return ".csv";
  case ExchangeFormat::Xliff:
    return ".xlf";
  // Leaves the switch for the return below it, so the function ends in a return whatever value
  // comes in.
  case ExchangeFormat::Po:
    break;
  }
  return ".po";
}

QByteArray FormatExchange(const QList<PackEntry> &entries, ExchangeFormat format,
                          const ExchangeLanguages &languages, const ExchangeMarks &marks) {
  switch (format) {
  case ExchangeFormat::ParaTranzJson:
    return exchange::FormatParaTranz(entries, marks);
  case ExchangeFormat::Csv:
    return exchange::FormatCsv(entries);
  case ExchangeFormat::Xliff:
    return exchange::FormatXliff(entries, languages, marks);
  case ExchangeFormat::Po:
    return exchange::FormatPo(entries, languages, marks);
  }
  return {};
}

void WriteExchangeFile(const NativePath &path, const QList<PackEntry> &entries,
                       const ExchangeLanguages &languages, const ExchangeMarks &marks) {
  // The bytes are complete before the write begins, so an unknown extension or a text the format
  // cannot hold throws with `path` untouched.
  WriteFileInOneStep(path, FormatExchange(entries, RequireExchangeFormat(path), languages, marks));
}

bool CreateExchangeFile(const NativePath &path, const QList<PackEntry> &entries,
                        const ExchangeLanguages &languages) {
  // Formatting comes first here too: such an error is thrown even where a file already exists.
  return CreateFileInOneStep(path, FormatExchange(entries, RequireExchangeFormat(path), languages));
}

// Takes no languages or marks, so both branches write the default languages and flag no entry for
// review.
bool SaveExchangeFile(const NativePath &path, const QList<PackEntry> &entries, bool replace) {
  if (!replace)
    return CreateExchangeFile(path, entries);
  WriteExchangeFile(path, entries);
  return true;
}

ImportedEntries ParseExchange(const QByteArray &bytes, ExchangeFormat format,
                              const QString &displayName) {
  switch (format) {
  case ExchangeFormat::ParaTranzJson:
    return exchange::ParseParaTranz(bytes, displayName);
  case ExchangeFormat::Csv:
    return exchange::ParseCsv(bytes, displayName);
  case ExchangeFormat::Xliff:
    return exchange::ParseXliff(bytes, displayName);
  case ExchangeFormat::Po:
    return exchange::ParsePo(bytes, displayName);
  }
  return {};
}

ImportedEntries ReadExchangeFile(const NativePath &path) {
  // Settled before the disk is touched: an unknown extension is reported even when the file does
  // not exist.
  const ExchangeFormat format = RequireExchangeFormat(path);
  RequireFile(path); // a folder, a pipe or nothing at all: the system's word for it
  return ParseExchange(ReadWholeFile(path), format, DisplayPath(path));
}

} // namespace brenvik
