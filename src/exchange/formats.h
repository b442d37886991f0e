// The four file formats of the exchange, each a writer and a reader over pack entries.
#pragma once

#include "exchange/exchange.h"
#include "platform/error.h"

namespace brenvik::exchange {

QByteArray FormatParaTranz(const QList<PackEntry> &entries, const ExchangeMarks &marks);
ImportedEntries ParseParaTranz(const QByteArray &bytes, const QString &name);

QByteArray FormatCsv(const QList<PackEntry> &entries);
ImportedEntries ParseCsv(const QByteArray &bytes, const QString &name);

QByteArray FormatXliff(const QList<PackEntry> &entries, const ExchangeLanguages &languages,
                       const ExchangeMarks &marks);
ImportedEntries ParseXliff(const QByteArray &bytes, const QString &name);
// The encoding that an XML declaration at the start of `bytes` (ASCII-compatible, perhaps after
// a UTF-8 byte-order mark) names: the value of its first blank-led encoding="…" or '…', as
// Latin-1; empty when there is no declaration or it names none. Read before the XML reader
// sees the file, since that reader stops at an encoding its system has no converter for, in
// words of its own: Windows has fewer converters than Linux.
QString DeclaredXmlEncoding(QByteArrayView bytes);

QByteArray FormatPo(const QList<PackEntry> &entries, const ExchangeLanguages &languages,
                    const ExchangeMarks &marks);
ImportedEntries ParsePo(const QByteArray &bytes, const QString &name);

// The error for a file that is not what its format requires: names the file, the line (from 1)
// and what is wrong.
Error MalformedError(const QString &name, qsizetype line, ErrorCase what);
// The same for the entry (from 1) of a file of entries.
Error MalformedEntryError(const QString &name, qsizetype entry, ErrorCase what);

// At most about 80 characters of `text` for a message, "…" after a cut: a message quotes the
// input at fault, never all of a huge one. The bytes are taken as UTF-8.
QString Excerpt(QStringView text);
QString Excerpt(QByteArrayView utf8);

// Adds an imported entry, counting it as untranslated when its translation is empty.
void Take(ImportedEntries &imported, PackEntry entry);

} // namespace brenvik::exchange
