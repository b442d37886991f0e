// Language-pack formatting and the atomic write.
#include "langpack/langpack.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSaveFile>
#include <sys/stat.h>
#include <vector>

namespace brenvik {
namespace {

struct Section {
  QString name;
  std::vector<std::pair<QString, QString>> entries;
  QHash<QString, size_t> index; // case-folded key -> entry
};

bool HasLineBreak(const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); }

bool Corrupts(const TTextRow &row) {
  return HasLineBreak(row.ClassFileName) || HasLineBreak(row.TextOne) ||
         HasLineBreak(row.TextTwo) || row.TextOne.startsWith(u'[') || row.TextOne.startsWith(u';');
}

// True for an existing file that nobody may write (mode bits, which hold for root as well).
bool IsReadOnlyFile(const NativePath &path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Error WriteError(const NativePath &path) {
  return Error(QStringLiteral("Unable to write to %1").arg(DisplayPath(path)));
}

} // namespace

QByteArray FormatLanguagePack(const TextTable &rows, qsizetype *leftOut) {
  std::vector<Section> sections;
  QHash<QString, size_t> sectionIndex;
  qsizetype skipped = 0;
  for (const TTextRow &row : rows) {
    if (Corrupts(row)) {
      ++skipped;
      continue;
    }
    const QString sectionKey = row.ClassFileName.toCaseFolded();
    auto found = sectionIndex.constFind(sectionKey);
    if (found == sectionIndex.cend()) {
      found = sectionIndex.insert(sectionKey, sections.size());
      sections.push_back({row.ClassFileName, {}, {}});
    }
    Section &section = sections[*found];
    const QString key = row.TextOne.toCaseFolded();
    const auto entry = section.index.constFind(key);
    if (entry == section.index.cend()) {
      section.index.insert(key, section.entries.size());
      section.entries.emplace_back(row.TextOne, row.TextTwo);
    } else {
      section.entries[*entry].second = row.TextTwo;
    }
  }
  if (leftOut)
    *leftOut = skipped;

  QString text;
  for (const Section &section : sections) {
    text += u'[' + section.name + QStringLiteral("]\r\n");
    for (const auto &[key, value] : section.entries)
      text += key + u'=' + value + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

qsizetype WriteLanguagePack(const NativePath &path, const TextTable &rows) {
  qsizetype leftOut = 0;
  const QByteArray content = FormatLanguagePack(rows, &leftOut);
  if (IsReadOnlyFile(path))
    throw WriteError(path);
  QSaveFile file(QString::fromUtf8(path));
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
    throw WriteError(path);
  return leftOut;
}

SaveResult SaveLanguagePack(const NativePath &path, const TextTable &rows,
                            const std::function<bool()> &confirmOverwrite) {
  SaveResult result;
  if (FileExists(path) && !confirmOverwrite()) {
    result.status = text::SaveDeclined();
    return result;
  }
  result.leftOut = WriteLanguagePack(path, rows);
  result.outcome = SaveOutcome::Saved;
  result.status = text::SaveSucceeded();
  return result;
}

} // namespace brenvik
