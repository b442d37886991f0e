// Reading language packs: decoding, line rules and the writer's merge rules.
#include "langpack/pack_reader.h"

#include "langpack/pack_merge.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <cstdint>
#include <vector>

namespace brenvik {
namespace {

bool IsBlank(QByteArrayView line) {
  for (char c : line)
    if (c != ' ' && c != '\t')
      return false;
  return true;
}

} // namespace

LanguagePackContents ParseLanguagePack(const QByteArray &bytes) {
  LanguagePackContents result;
  const DetectedEncoding detected = DetectTextEncoding(bytes);
  result.encoding = detected.encoding;

  // The entries are kept as UTF-8, in the order of their first line, which is pack order unless
  // a section comes back after another began: then they are put in order at the end. The lines
  // are read as UTF-8 too: every character the rules look at is ASCII.
  PackEntries &entries = result.entries;
  PackMerge merge([&entries](std::uint32_t section) { return entries.sectionName(section); },
                  [&entries](std::uint32_t entry) { return entries.keyUtf8(entry); });
  bool inPackOrder = true;
  qsizetype current = -1; // the section's number
  qsizetype lineNumber = 0;
  QString decoded;    // a line of another encoding, or with bytes UTF-8 cannot decode
  QByteArray recoded; // that line as UTF-8
  for (qsizetype at = detected.bomSize; at < bytes.size();) {
    const QByteArrayView lineBytes = NextLine(bytes, at, detected.encoding);
    ++lineNumber;
    QByteArrayView line = lineBytes;
    if (detected.encoding != TextEncoding::Utf8 ||
        !(IsAscii(lineBytes) || IsWellFormedUtf8(lineBytes))) {
      decoded.resize(0); // keeps its room for the next line
      if (!AppendDecoded(decoded, lineBytes, detected.encoding))
        result.undecodedLineNumbers.append(lineNumber);
      recoded = decoded.toUtf8();
      line = recoded;
    }
    while (line.startsWith("\xEF\xBB\xBF")) // U+FEFF
      line = line.sliced(3);
    if (IsBlank(line) || line.startsWith(';'))
      continue;
    if (line.size() >= 2 && line.startsWith('[') && line.endsWith(']')) {
      const QByteArrayView name = line.sliced(1, line.size() - 2);
      const PackMerge::Place section =
          merge.section(name, static_cast<std::uint32_t>(entries.sectionCount()));
      if (section.added)
        entries.addSection(name);
      current = section.at;
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) {
      ++result.skippedLines;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    if (current < 0) {
      ++result.linesBeforeFirstSection;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    const QByteArrayView key = line.first(equals);
    const QByteArrayView value = line.sliced(equals + 1);
    const PackMerge::Place entry =
        merge.key(current, key, static_cast<std::uint32_t>(entries.size()));
    if (!entry.added) {
      entries.setValue(entry.at, value);
      continue;
    }
    inPackOrder =
        inPackOrder && (entries.isEmpty() || entries.sectionNumber(entries.size() - 1) <= current);
    entries.append(current, key, value);
  }
  if (!inPackOrder) {
    // Sections in the order of their first header, each one's entries in the order they came.
    std::vector<std::uint32_t> start(static_cast<size_t>(entries.sectionCount()) + 1, 0);
    for (qsizetype e = 0; e < entries.size(); ++e)
      ++start[static_cast<size_t>(entries.sectionNumber(e)) + 1];
    for (size_t s = 1; s < start.size(); ++s)
      start[s] += start[s - 1];
    std::vector<std::uint32_t> order(static_cast<size_t>(entries.size()));
    for (qsizetype e = 0; e < entries.size(); ++e)
      order[start[static_cast<size_t>(entries.sectionNumber(e))]++] = static_cast<std::uint32_t>(e);
    entries.reorder(order);
  }
  return result;
}

LanguagePackContents ReadLanguagePack(const NativePath &path) {
  RequireFile(path);
  return ParseLanguagePack(ReadWholeFile(path));
}

} // namespace brenvik
