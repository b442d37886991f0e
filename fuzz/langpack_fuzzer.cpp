// Fuzzes the language pack: the bytes written for any rows, and those bytes read back, are
// exactly the pack the rows should give.
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "platform/utf8.h"
#include "support/pack_model.h"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Turns fuzz input into at most 64 rows of three short texts and holds the pack writer and reader
// against the model in ExpectedPackOf. The expected file is spelled out here from the model's
// entries, compared byte for byte with FormatLanguagePack's output, and that output is then parsed
// back. Any mismatch aborts, which the fuzzer reports as a crash. Text joins up to six parts, each
// a listed piece or one raw byte, so it can be empty or start from ill-formed UTF-8.
QString Text(FuzzedDataProvider &input) {
  // A small alphabet makes case-only differences, separators and line breaks common.
  static const char *const pieces[] = {"a", "A", "b", "B",        "=",  "[",
                                       "]", ";", " ", "\r",       "\n", "中",
                                       "é", "É", "ß", "\xC3\x9F", "x",  "\xEF\xBB\xBF"};
  QByteArray bytes;
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i)
    bytes +=
        input.ConsumeBool()
            ? QByteArray(pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)])
            : QByteArray::fromStdString(input.ConsumeBytesAsString(1));
  return brenvik::DecodeUtf8(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider input(data, size);
  QList<brenvik::PackEntry> rows;
  // Braces evaluate the three calls left to right, so an input always gives the same rows. Input
  // that runs out inside a row leaves its remaining texts empty.
  while (input.remaining_bytes() > 0 && rows.size() < 64)
    rows.append({Text(input), Text(input), Text(input)});

  const brenvik::test::ExpectedPack expected = brenvik::test::ExpectedPackOf(rows);
  QString expectedText;
  QString section;
  for (const brenvik::PackEntry &entry : expected.entries) {
    // A header is due when the section changes: a, a, b gives [a], two lines, [b]. The isEmpty
    // test forces the first header even for an empty section name, which equals the initial value
    // of section.
    if (expectedText.isEmpty() || entry.section != section)
      expectedText += u'[' + entry.section + QStringLiteral("]\r\n");
    section = entry.section;
    expectedText += entry.key + u'=' + entry.value + QStringLiteral("\r\n");
  }

  qsizetype leftOut = -1;
  const QByteArray pack = brenvik::FormatLanguagePack(rows, &leftOut);
  if (pack != expectedText.toUtf8() || leftOut != expected.leftOut)
    std::abort();
  const brenvik::LanguagePackContents read = brenvik::ParseLanguagePack(pack);
  if (read.entries != expected.entries || !read.skippedLineNumbers.isEmpty())
    std::abort();
  return 0;
}
