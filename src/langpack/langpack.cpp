// Language-pack formatting and the atomic write.
#include "langpack/langpack.h"

#include "model/texts.h"
#include "platform/error.h"

#include <QHash>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
         HasLineBreak(row.TextTwo) || row.TextOne.startsWith(u'[') ||
         row.TextOne.startsWith(u';') ||
         row.TextOne.contains(u'='); // every reader splits at the first "=": it would lose the key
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

namespace {

// Writes `content` whole to a new file beside `target` and renames it over `target`, so that
// readers see the earlier file or the new one, never a part. The new file takes the earlier
// file's permissions; a link is replaced at its target. Works on the raw path bytes, so a name
// that is not UTF-8 is written as given. False on any failure, with no temporary file left.
bool ReplaceFile(const NativePath &target, const QByteArray &content) {
  NativePath path = target;
  if (char *real = ::realpath(target.constData(), nullptr)) {
    path = real; // an existing file, possibly behind links
    std::free(real);
  }
  struct stat earlier;
  const bool existed = ::stat(path.constData(), &earlier) == 0;
  if (existed && !S_ISREG(earlier.st_mode))
    return false;
  const qsizetype slash = path.lastIndexOf('/');
  NativePath temporary = path.left(slash + 1) + '.' + path.mid(slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = true;
  for (qsizetype done = 0; ok && done < content.size();) {
    const ssize_t wrote = ::write(fd, content.constData() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    ok = wrote > 0;
    done += ok ? wrote : 0;
  }
  mode_t mode = existed ? earlier.st_mode & 07777 : 0;
  if (!existed) {
    const mode_t mask = ::umask(0); // the only way to read it; set back at once
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.constData(), path.constData()) == 0;
  if (!ok)
    ::unlink(temporary.constData());
  return ok;
}

} // namespace

qsizetype WriteLanguagePack(const NativePath &path, const TextTable &rows) {
  qsizetype leftOut = 0;
  const QByteArray content = FormatLanguagePack(rows, &leftOut);
  if (IsReadOnlyFile(path) || !ReplaceFile(path, content))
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

void WriteFileInOneStep(const NativePath &path, const QByteArray &content) {
  if (IsReadOnlyFile(path) || !ReplaceFile(path, content))
    throw WriteError(path);
}

} // namespace brenvik
