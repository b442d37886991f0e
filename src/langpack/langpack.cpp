// Language-pack formatting and the atomic write.
#include "langpack/langpack.h"

#include "langpack/pack_merge.h"
#include "platform/place_file.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace brenvik {
namespace {

// PackLeftOutReason of an entry's texts, in UTF-8 (QByteArrayView) or as they are (QStringView):
// the characters looked for are ASCII and U+FEFF, which either form tells alike, so the windows
// ask without making UTF-8 of every row.
template <typename Text>
std::optional<LeftOutReason> LeftOutReasonOf(Text section, Text key, Text value) {
  const auto hasLineBreak = [](Text text) { return text.contains('\n') || text.contains('\r'); };
  if (hasLineBreak(section))
    return LeftOutReason::SectionHasLineBreak;
  if (hasLineBreak(key))
    return LeftOutReason::KeyHasLineBreak;
  if (hasLineBreak(value))
    return LeftOutReason::ValueHasLineBreak;
  if (key.startsWith('[') || key.startsWith(';'))
    return LeftOutReason::KeyStartsWithBracketOrSemicolon;
  // U+FEFF: readers drop it where a line begins.
  if constexpr (std::is_same_v<Text, QStringView>) {
    if (key.startsWith(QChar(0xFEFF)))
      return LeftOutReason::KeyStartsWithByteOrderMark;
  } else if (key.startsWith("\xEF\xBB\xBF")) {
    return LeftOutReason::KeyStartsWithByteOrderMark;
  }
  if (key.contains('=')) // every reader splits at the first "=": it would lose the key
    return LeftOutReason::KeyHoldsEquals;
  return std::nullopt;
}

} // namespace

std::optional<LeftOutReason> PackLeftOutReason(QStringView section, QStringView key,
                                               QStringView value) {
  return LeftOutReasonOf(section, key, value);
}

std::optional<LeftOutReason> PackLeftOutReason(const PackEntry &entry) {
  return PackLeftOutReason(entry.section, entry.key, entry.value);
}

PackEntry PackEntryOf(const TextPair &row) {
  return {row.classFileName, row.original, row.translation};
}

QList<PackEntry> PackEntriesOf(const TextTable &rows) {
  QList<PackEntry> entries;
  entries.reserve(rows.size());
  for (const TextPair &row : rows)
    entries.append(PackEntryOf(row));
  return entries;
}

QByteArray FormatLanguagePack(const PackEntries &entries, qsizetype *leftOut) {
  PackMerge merge([&entries](std::uint32_t section) { return entries.sectionName(section); },
                  [&entries](std::uint32_t entry) { return entries.keyUtf8(entry); });
  // Each entry written, as the first entry of its key in its section, and that key's section
  // (as merged) and latest value; in the order they first come.
  std::vector<std::uint32_t> written, sectionOf;
  std::vector<std::uint32_t> valueOf(static_cast<size_t>(entries.size()));
  std::vector<std::uint32_t> sectionNames; // by section as merged: a store section naming it
  qsizetype skipped = 0;
  qsizetype size = 0;
  // The entries of a section mostly come one after the other: its name is folded once a run.
  qsizetype runSection = -1;
  qsizetype number = -1;
  for (qsizetype e = 0; e < entries.size(); ++e) {
    const QByteArrayView key = entries.keyUtf8(e);
    const QByteArrayView value = entries.valueUtf8(e);
    if (LeftOutReasonOf(entries.sectionUtf8(e), key, value)) {
      ++skipped;
      continue;
    }
    if (entries.sectionNumber(e) != runSection) {
      runSection = entries.sectionNumber(e);
      const PackMerge::Place named =
          merge.section(entries.sectionName(runSection), static_cast<std::uint32_t>(runSection));
      number = named.at;
      if (named.added) {
        sectionNames.push_back(static_cast<std::uint32_t>(runSection));
        size += entries.sectionName(runSection).size() + 4;
      }
    }
    const PackMerge::Place first = merge.key(number, key, static_cast<std::uint32_t>(e));
    if (first.added) {
      written.push_back(static_cast<std::uint32_t>(e));
      sectionOf.push_back(static_cast<std::uint32_t>(number));
    }
    valueOf[static_cast<size_t>(first.at)] = static_cast<std::uint32_t>(e);
    size += key.size() + value.size() + 3;
  }
  if (leftOut)
    *leftOut = skipped;

  // Sections in the order they first come, each one's entries in the order they first come.
  std::vector<std::uint32_t> start(sectionNames.size() + 1, 0);
  for (std::uint32_t section : sectionOf)
    ++start[section + 1];
  for (size_t s = 1; s < start.size(); ++s)
    start[s] += start[s - 1];
  std::vector<std::uint32_t> ordered(written.size());
  {
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (size_t w = 0; w < written.size(); ++w)
      ordered[filled[sectionOf[w]]++] = written[w];
  }
  QByteArray text;
  text.reserve(size); // an upper bound: a value replaced later counts twice
  for (size_t section = 0; section < sectionNames.size(); ++section) {
    text += '[';
    text += entries.sectionName(sectionNames[section]);
    text += "]\r\n";
    for (std::uint32_t w = start[section]; w < start[section + 1]; ++w) {
      text += entries.keyUtf8(ordered[w]);
      text += '=';
      text += entries.valueUtf8(valueOf[ordered[w]]);
      text += "\r\n";
    }
  }
  return text;
}

qsizetype WriteLanguagePack(const NativePath &path, const PackEntries &entries) {
  qsizetype leftOut = 0;
  PlaceFile(path, FormatLanguagePack(entries, &leftOut), true);
  return leftOut;
}

std::optional<qsizetype> CreateLanguagePack(const NativePath &path, const PackEntries &entries) {
  qsizetype leftOut = 0;
  if (!CreateFileInOneStep(path, FormatLanguagePack(entries, &leftOut)))
    return std::nullopt;
  return leftOut;
}

SaveResult SaveLanguagePack(const NativePath &path, const PackEntries &entries,
                            const std::function<bool()> &confirmOverwrite) {
  SaveResult result;
  const QByteArray pack = FormatLanguagePack(entries, &result.leftOut);
  if (pack.isEmpty()) {
    // An empty file in place of a translator's pack would lose it all, and ask for nothing.
    result.outcome = SaveOutcome::Empty;
    return result;
  }
  // Created only where nothing is; a file that another program put there first, even between a
  // look and the write, is replaced only after the question.
  const bool created = !FileExists(path) && CreateFileInOneStep(path, pack);
  if (!created && !confirmOverwrite())
    return result;
  if (!created)
    WriteFileInOneStep(path, pack);
  result.outcome = SaveOutcome::Saved;
  return result;
}

void WriteFileInOneStep(const NativePath &path, const QByteArray &content) {
  PlaceFile(path, content, true);
}

bool CreateFileInOneStep(const NativePath &path, const QByteArray &content) {
  return PlaceFile(path, content, false) == PlaceOutcome::Written;
}

} // namespace brenvik
