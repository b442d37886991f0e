// Fuzzes the pack reader on any bytes: it never fails, and what it reads, written again by the
// writer, reads back the same.
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const brenvik::LanguagePackContents read = brenvik::ParseLanguagePack(bytes);
  if (read.skippedLineNumbers.size() != read.skippedLines + read.linesBeforeFirstSection)
    std::abort();
  for (qsizetype i = 1; i < read.skippedLineNumbers.size(); ++i)
    if (read.skippedLineNumbers[i] <= read.skippedLineNumbers[i - 1])
      std::abort();

  qsizetype leftOut = -1;
  const brenvik::LanguagePackContents again =
      brenvik::ParseLanguagePack(brenvik::FormatLanguagePack(read.entries, &leftOut));
  // Entries the writer cannot hold (a key beginning with "[", as "[x=y" reads) are left out; the
  // rest must come back as they were, in their order.
  QList<brenvik::PackEntry> kept;
  for (const brenvik::PackEntry &entry : read.entries)
    if (!entry.key.startsWith(u'['))
      kept.append(entry);
  if (again.entries != kept || leftOut != read.entries.size() - kept.size())
    std::abort();
  return 0;
}
