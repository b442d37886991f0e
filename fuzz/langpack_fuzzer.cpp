// Fuzzes the language pack: every row written must read back under its section with its value.
#include "langpack/langpack.h"
#include "platform/utf8.h"
#include "support/ini_reader.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString Text(FuzzedDataProvider &input) {
  // A small alphabet makes case-only differences, separators and line breaks common.
  static const char *const pieces[] = {"a",  "A",  "b",  "B", "=", "[", "]",        ";", " ",
                                       "\r", "\n", "中", "é", "É", "ß", "\xC3\x9F", "x"};
  QByteArray bytes;
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i)
    bytes +=
        input.ConsumeBool()
            ? QByteArray(pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)])
            : QByteArray::fromStdString(input.ConsumeBytesAsString(1));
  return brenvik::DecodeUtf8(bytes);
}

bool SameIgnoringCase(const QString &a, const QString &b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  brenvik::TextTable rows;
  while (input.remaining_bytes() > 0 && rows.size() < 64)
    rows.append({QString::number(rows.size() + 1), Text(input), Text(input), Text(input)});

  qsizetype leftOut = -1;
  const auto read = brenvik::test::ReadIni(brenvik::FormatLanguagePack(rows, &leftOut));
  if (!read)
    std::abort(); // a line that is neither a section nor an entry: the file is corrupt

  qsizetype expectedLeftOut = 0;
  for (const brenvik::TTextRow &row : rows) {
    const auto breaks = [](const QString &s) { return s.contains(u'\r') || s.contains(u'\n'); };
    if (breaks(row.ClassFileName) || breaks(row.TextOne) || breaks(row.TextTwo) ||
        row.TextOne.startsWith(u'[') || row.TextOne.startsWith(u';')) {
      ++expectedLeftOut;
      continue;
    }
    // The value that the last row with this section and key gave.
    QString value;
    for (const brenvik::TTextRow &later : rows)
      if (SameIgnoringCase(later.ClassFileName, row.ClassFileName) &&
          SameIgnoringCase(later.TextOne, row.TextOne) && !breaks(later.ClassFileName) &&
          !breaks(later.TextOne) && !breaks(later.TextTwo))
        value = later.TextTwo;
    int sectionsFound = 0;
    int entriesFound = 0;
    for (const brenvik::test::IniSection &section : *read) {
      if (!SameIgnoringCase(section.name, row.ClassFileName))
        continue;
      ++sectionsFound;
      for (const auto &[key, written] : section.entries) {
        // A key holding "=" is written as it stands; a reader splits it at its first "=".
        const QString line = key + u'=' + written;
        if (row.TextOne.contains(u'=')
                ? line.compare(row.TextOne + u'=' + value, Qt::CaseInsensitive) == 0 &&
                      line.endsWith(u'=' + value)
                : SameIgnoringCase(key, row.TextOne)) {
          ++entriesFound;
          if (!row.TextOne.contains(u'=') && written != value)
            std::abort(); // the last value must win
        }
      }
    }
    if (sectionsFound != 1 || entriesFound < 1)
      std::abort();
    if (!row.TextOne.contains(u'=') && entriesFound != 1)
      std::abort(); // one entry per key
  }
  if (leftOut != expectedLeftOut)
    std::abort();
  return 0;
}
