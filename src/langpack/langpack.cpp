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

std::optional<LeftOutReason> PackLeftOutReason(const TTextRow &row) {
  return PackLeftOutReason(row.ClassFileName, row.TextOne, row.TextTwo);
}

std::optional<LeftOutReason> PackLeftOutReason(const QString &section, const QString &key,
                                               const QString &value) {
  if (HasLineBreak(section))
    return LeftOutReason::ClassNameHasLineBreak;
  if (HasLineBreak(key))
    return LeftOutReason::TextOneHasLineBreak;
  if (HasLineBreak(value))
    return LeftOutReason::TextTwoHasLineBreak;
  if (key.startsWith(u'[') || key.startsWith(u';'))
    return LeftOutReason::TextOneStartsWithBracketOrSemicolon;
  if (key.startsWith(QChar::ByteOrderMark)) // readers drop it where a line begins
    return LeftOutReason::TextOneStartsWithByteOrderMark;
  if (key.contains(u'=')) // every reader splits at the first "=": it would lose the key
    return LeftOutReason::TextOneHoldsEquals;
  return std::nullopt;
}

TextTable PackRows(const QList<PackEntry> &entries) {
  TextTable rows;
  rows.reserve(entries.size());
  for (const PackEntry &entry : entries)
    rows.append({QString::number(rows.size() + 1), entry.section, entry.key, entry.value});
  return rows;
}

QByteArray FormatLanguagePack(const TextTable &rows, qsizetype *leftOut) {
  std::vector<Section> sections; // numbered as `merge` numbers them
  PackMerge merge;
  qsizetype skipped = 0;
  qsizetype size = 0;
  // The rows of a section mostly come one after the other: its name is folded once a run.
  const QString *runName = nullptr;
  qsizetype number = -1;
  for (const TTextRow &row : rows) {
    if (PackLeftOutReason(row)) {
      ++skipped;
      continue;
    }
    if (!runName || row.ClassFileName != *runName) {
      const PackMerge::Place named = merge.section(row.ClassFileName);
      number = named.at;
      runName = &row.ClassFileName;
      if (named.added) {
        sections.push_back({row.ClassFileName, {}});
        size += row.ClassFileName.size() + 4;
      }
    }
    Section &section = sections[static_cast<size_t>(number)];
    const PackMerge::Place entry = merge.key(number, row.TextOne);
    if (entry.added)
      section.entries.emplace_back(row.TextOne, row.TextTwo);
    else
      section.entries[static_cast<size_t>(entry.at)].second = row.TextTwo;
    size += row.TextOne.size() + row.TextTwo.size() + 3;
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

qsizetype WriteLanguagePack(const NativePath &path, const TextTable &rows) {
  qsizetype leftOut = 0;
  PlaceFile(path, FormatLanguagePack(rows, &leftOut), true);
  return leftOut;
}

std::optional<qsizetype> CreateLanguagePack(const NativePath &path, const TextTable &rows) {
  qsizetype leftOut = 0;
  if (!CreateFileInOneStep(path, FormatLanguagePack(rows, &leftOut)))
    return std::nullopt;
  return leftOut;
}

SaveResult SaveLanguagePack(const NativePath &path, const TextTable &rows,
                            const std::function<bool()> &confirmOverwrite) {
  SaveResult result;
  const QByteArray pack = FormatLanguagePack(rows, &result.leftOut);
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
