// Language-pack formatting and the atomic write.
#include "langpack/langpack.h"

#include "langpack/pack_merge.h"
#include "platform/place_file.h"

#include <vector>

namespace brenvik {
namespace {

struct Section {
  QString name;
  std::vector<std::pair<QString, QString>> entries;
};

bool HasLineBreak(const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); }

} // namespace

std::optional<LeftOutReason> PackLeftOutReason(const PackEntry &entry) {
  if (HasLineBreak(entry.section))
    return LeftOutReason::SectionHasLineBreak;
  if (HasLineBreak(entry.key))
    return LeftOutReason::KeyHasLineBreak;
  if (HasLineBreak(entry.value))
    return LeftOutReason::ValueHasLineBreak;
  if (entry.key.startsWith(u'[') || entry.key.startsWith(u';'))
    return LeftOutReason::KeyStartsWithBracketOrSemicolon;
  if (entry.key.startsWith(QChar::ByteOrderMark)) // readers drop it where a line begins
    return LeftOutReason::KeyStartsWithByteOrderMark;
  if (entry.key.contains(u'=')) // every reader splits at the first "=": it would lose the key
    return LeftOutReason::KeyHoldsEquals;
  return std::nullopt;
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

QByteArray FormatLanguagePack(const QList<PackEntry> &entries, qsizetype *leftOut) {
  std::vector<Section> sections; // numbered as `merge` numbers them
  PackMerge merge;
  qsizetype skipped = 0;
  qsizetype size = 0;
  // The entries of a section mostly come one after the other: its name is folded once a run.
  const QString *runName = nullptr;
  qsizetype number = -1;
  for (const PackEntry &entry : entries) {
    if (PackLeftOutReason(entry)) {
      ++skipped;
      continue;
    }
    if (!runName || entry.section != *runName) {
      const PackMerge::Place named = merge.section(entry.section);
      number = named.at;
      runName = &entry.section;
      if (named.added) {
        sections.push_back({entry.section, {}});
        size += entry.section.size() + 4;
      }
    }
    Section &section = sections[static_cast<size_t>(number)];
    const PackMerge::Place key = merge.key(number, entry.key);
    if (key.added)
      section.entries.emplace_back(entry.key, entry.value);
    else
      section.entries[static_cast<size_t>(key.at)].second = entry.value;
    size += entry.key.size() + entry.value.size() + 3;
  }
  if (leftOut)
    *leftOut = skipped;

  QString text;
  text.reserve(size); // an upper bound: a value replaced later counts twice
  constexpr QLatin1StringView kLineEnd("\r\n");
  for (const Section &section : sections) {
    text += u'[';
    text += section.name;
    text += u']';
    text += kLineEnd;
    for (const auto &[key, value] : section.entries) {
      text += key;
      text += u'=';
      text += value;
      text += kLineEnd;
    }
  }
  return text.toUtf8();
}

qsizetype WriteLanguagePack(const NativePath &path, const QList<PackEntry> &entries) {
  qsizetype leftOut = 0;
  PlaceFile(path, FormatLanguagePack(entries, &leftOut), true);
  return leftOut;
}

std::optional<qsizetype> CreateLanguagePack(const NativePath &path,
                                            const QList<PackEntry> &entries) {
  qsizetype leftOut = 0;
  if (!CreateFileInOneStep(path, FormatLanguagePack(entries, &leftOut)))
    return std::nullopt;
  return leftOut;
}

SaveResult SaveLanguagePack(const NativePath &path, const QList<PackEntry> &entries,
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
