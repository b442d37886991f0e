// CSV as RFC 4180 has it: a header row, then section, original, translation; UTF-8 with a
// byte-order mark and CR LF, as spreadsheet programs open Chinese correctly.
#include "exchange/formats.h"

#include "text/text_encoding.h"

#include <array>

namespace brenvik::exchange {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr std::array<QStringView, 3> kColumns = {u"section", u"original", u"translation"};

void AppendField(QByteArray &out, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  // Quoted also at an outer blank, which some spreadsheet programs would otherwise trim.
  const bool quoted = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') ||
                      utf8.contains('\n') ||
                      (!utf8.isEmpty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quoted) {
    out += utf8;
    return;
  }
  out += '"';
  for (const char c : utf8) {
    if (c == '"')
      out += '"';
    out += c;
  }
  out += '"';
}

void AppendRecord(QByteArray &out, const QString &a, const QString &b, const QString &c) {
  AppendField(out, a);
  out += ',';
  AppendField(out, b);
  out += ',';
  AppendField(out, c);
  out += "\r\n";
}

// The text of a CSV file in the encoding the whole file shows: UTF-8 (a byte-order mark
// dropped), UTF-16 after its mark, or GB18030 as spreadsheet programs on Chinese Windows save
// CSV. Lines with bytes the encoding cannot decode are noted in `imported`.
QString DecodeCsv(const QByteArray &bytes, ImportedEntries &imported) {
  const DetectedEncoding detected = DetectTextEncoding(bytes);
  QString text;
  imported.encoding = EncodingName(detected.encoding);
  if (!AppendDecoded(text, QByteArrayView(bytes).sliced(detected.bomSize), detected.encoding))
    imported.undecodedLines = UndecodedLines(bytes, detected);
  return text;
}

// Splits a CSV text into records of fields, each with the line it begins on.
class CsvRecords {
public:
  CsvRecords(QString text, const QString &name) : text_(std::move(text)), name_(name) {}

  // The next record, false at the end. Blank lines give no record.
  bool next(QStringList &fields, qsizetype &line) {
    fields.clear();
    while (pos_ < text_.size() && IsBreak(text_[pos_]))
      skipBreak();
    if (pos_ >= text_.size())
      return false;
    line = line_;
    while (true) {
      fields.append(field());
      if (pos_ >= text_.size())
        return true;
      if (text_[pos_] == u',') {
        ++pos_;
        continue;
      }
      skipBreak();
      return true;
    }
  }

private:
  static bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

  void skipBreak() {
    if (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n')
      ++pos_;
    ++pos_;
    ++line_;
  }

  QString field() {
    if (pos_ >= text_.size() || text_[pos_] != u'"') {
      const qsizetype start = pos_;
      while (pos_ < text_.size() && text_[pos_] != u',' && !IsBreak(text_[pos_])) {
        if (text_[pos_] == u'"')
          throw MalformedError(name_, line_, {ErrorKind::CsvQuoteInsideField, {}});
        ++pos_;
      }
      return text_.mid(start, pos_ - start);
    }
    const qsizetype firstLine = line_;
    QString value;
    ++pos_;
    while (true) {
      const qsizetype quote = text_.indexOf(u'"', pos_);
      if (quote < 0)
        throw MalformedError(name_, firstLine, {ErrorKind::CsvQuoteNeverClosed, {}});
      const QStringView run = QStringView(text_).sliced(pos_, quote - pos_);
      line_ += run.count(u'\n') + run.count(u'\r') - run.count(u"\r\n");
      value += run;
      pos_ = quote + 1;
      if (pos_ < text_.size() && text_[pos_] == u'"') {
        value += u'"';
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] != u',' && !IsBreak(text_[pos_]))
        throw MalformedError(name_, line_, {ErrorKind::CsvTextAfterQuote, {}});
      return value;
    }
  }

  QString text_;
  const QString &name_;
  qsizetype pos_ = 0;
  qsizetype line_ = 1;
};

} // namespace

QByteArray FormatCsv(const QList<PackEntry> &entries) {
  QByteArray out = kBom;
  AppendRecord(out, kColumns[0].toString(), kColumns[1].toString(), kColumns[2].toString());
  for (const PackEntry &entry : entries)
    AppendRecord(out, entry.section, entry.key, entry.value);
  return out;
}

ImportedEntries ParseCsv(const QByteArray &bytes, const QString &name) {
  ImportedEntries imported;
  CsvRecords records(DecodeCsv(bytes, imported), name);
  QStringList fields;
  qsizetype line = 1;
  if (!records.next(fields, line))
    throw MalformedError(name, 1, {ErrorKind::CsvNoHeaderRow, {}});
  // The columns are found by their names, so a spreadsheet may reorder them or add others.
  std::array<qsizetype, 3> column;
  for (size_t c = 0; c < kColumns.size(); ++c) {
    column[c] = -1;
    for (qsizetype i = 0; i < fields.size() && column[c] < 0; ++i)
      if (QStringView(fields[i]).trimmed().compare(kColumns[c], Qt::CaseInsensitive) == 0)
        column[c] = i;
    if (column[c] < 0)
      throw MalformedError(name, line, {ErrorKind::CsvHeaderLacksColumn, {kColumns[c].toString()}});
  }
  const qsizetype needed = *std::max_element(column.begin(), column.end()) + 1;
  while (records.next(fields, line)) {
    if (fields.size() < needed)
      throw MalformedError(
          name, line,
          {ErrorKind::CsvTooFewFields, {QString::number(fields.size()), QString::number(needed)}});
    Take(imported, {fields[column[0]], fields[column[1]], fields[column[2]]});
  }
  return imported;
}

} // namespace brenvik::exchange
