// Reading language packs: decoding, line rules and the writer's merge rules.
#include "langpack/pack_reader.h"

#include "langpack/pack_merge.h"
#include "platform/error.h"

#include <cerrno>
#include <cstdint>
#include <vector>

namespace brenvik {
namespace {

struct Section {
  QString name;
  std::vector<qsizetype> entries; // their places in the list of all entries
};

bool IsBlank(QStringView line) {
  for (QChar c : line)
    if (c != u' ' && c != u'\t')
      return false;
  return true;
}

} // namespace

LanguagePackContents ParseLanguagePack(const QByteArray &bytes) {
  LanguagePackContents result;
  const DetectedEncoding detected = DetectTextEncoding(bytes);
  result.encoding = detected.encoding;

  // The entries go straight into one list, in the order of their first line, which is pack order
  // unless a section comes back after another began: then they are put in order at the end.
  // (A list per section, joined at the end, would hold every entry twice for a moment.)
  QList<PackEntry> &entries = result.entries;
  std::vector<std::uint32_t> sectionOf; // by entry
  bool inPackOrder = true;
  std::vector<Section> sections; // numbered as `merge` numbers them
  PackMerge merge;
  Section *current = nullptr;
  qsizetype currentNumber = 0;
  qsizetype lineNumber = 0;
  QString decoded; // one line at a time: the whole text at once would double the memory
  for (qsizetype at = detected.bomSize; at < bytes.size();) {
    const QByteArrayView lineBytes = NextLine(bytes, at, detected.encoding);
    ++lineNumber;
    decoded.resize(0); // keeps its room for the next line
    if (!AppendDecoded(decoded, lineBytes, detected.encoding))
      result.undecodedLineNumbers.append(lineNumber);
    QStringView line = decoded;
    while (line.startsWith(QChar::ByteOrderMark))
      line = line.sliced(1);
    if (IsBlank(line) || line.startsWith(u';'))
      continue;
    if (line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = line.mid(1, line.size() - 2).toString();
      const PackMerge::Place section = merge.section(name);
      if (section.added)
        sections.push_back({name, {}});
      current = &sections[static_cast<size_t>(section.at)];
      currentNumber = section.at;
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      ++result.skippedLines;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    if (!current) {
      ++result.linesBeforeFirstSection;
      result.skippedLineNumbers.append(lineNumber);
      continue;
    }
    const QString key = line.left(equals).toString();
    const QString value = line.mid(equals + 1).toString();
    const PackMerge::Place entry = merge.key(currentNumber, key);
    if (!entry.added) {
      entries[current->entries[static_cast<size_t>(entry.at)]].value = value;
      continue;
    }
    inPackOrder = inPackOrder && (sectionOf.empty() || sectionOf.back() <= currentNumber);
    current->entries.push_back(entries.size());
    sectionOf.push_back(static_cast<std::uint32_t>(currentNumber));
    entries.append({current->name, key, value});
  }
  if (!inPackOrder) {
    QList<PackEntry> ordered;
    ordered.reserve(entries.size());
    for (const Section &section : sections)
      for (const qsizetype place : section.entries)
        ordered.append(std::move(entries[place]));
    entries = std::move(ordered);
  }
  return result;
}

LanguagePackContents ReadLanguagePack(const NativePath &path) {
  RequireFile(path);
  return ParseLanguagePack(ReadWholeFile(path));
}

} // namespace brenvik
