// Language-pack formatting and the atomic write.
#include "langpack/langpack.h"

#include "langpack/pack_merge.h"
#include "model/texts.h"
#include "platform/error.h"
#include "platform/interrupt_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brenvik {
namespace {

struct Section {
  QString name;
  std::vector<std::pair<QString, QString>> entries;
};

bool HasLineBreak(const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); }

// "Unable to write to <path>", and on a second line the system's reason.
Error WriteError(const NativePath &path, int err) {
  return Error(QStringLiteral("Unable to write to %1\n%2")
                   .arg(DisplayPath(path), QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace

std::optional<QString> PackLeftOutReason(const TTextRow &row) {
  if (HasLineBreak(row.ClassFileName))
    return text::ClassNameHasLineBreak();
  if (HasLineBreak(row.TextOne))
    return text::TextOneHasLineBreak();
  if (HasLineBreak(row.TextTwo))
    return text::TextTwoHasLineBreak();
  if (row.TextOne.startsWith(u'[') || row.TextOne.startsWith(u';'))
    return text::TextOneStartsWith(row.TextOne.front());
  if (row.TextOne.contains(u'=')) // every reader splits at the first "=": it would lose the key
    return text::TextOneHoldsEquals();
  return std::nullopt;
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

namespace {

// The file that `path` names once symbolic links at its last part are followed, also when the
// last link points at nothing yet: the pack replaces (or creates) the link's target, never the
// link itself.
NativePath FollowLinks(NativePath path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
      return path;
    QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    if (n < 0 || n >= target.size())
      return path;
    target.truncate(n);
    const qsizetype slash = path.lastIndexOf('/');
    path = target.startsWith('/') || slash < 0 ? target : path.left(slash + 1) + target;
  }
  return path; // a loop: the system call on it reports ELOOP
}

// Six letters or digits, as mkstemp makes them, for a temporary file's name.
NativePath RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  NativePath suffix(6, Qt::Uninitialized);
  for (char &c : suffix)
    c = kChars[random() % (sizeof kChars - 1)];
  return suffix;
}

enum class Outcome { Written, Exists };

// Writes `content` whole to a new file beside `path` and moves it to `path` in one step, so that
// readers see the earlier file or the new one, never a part. With `replace`, an earlier file is
// replaced and its owner (where the system lets us) and permissions carried over; without it,
// an existing entry at `path` is left alone and the result is Exists, with no moment in which
// another writer's file could be overwritten. Works on the raw path bytes, so a name that is not
// UTF-8 is written as given. Throws WriteError, with no temporary file left.
Outcome PlaceFile(const NativePath &target, const QByteArray &content, bool replace) {
  const NativePath path = FollowLinks(target);
  struct stat earlier;
  const bool existed = ::stat(path.constData(), &earlier) == 0;
  if (existed && S_ISDIR(earlier.st_mode))
    throw WriteError(target, EISDIR);
  if (existed && replace && !S_ISREG(earlier.st_mode))
    throw WriteError(target, EINVAL);
  // Mode bits hold for root as well: a read-only pack stays as it is.
  if (existed && replace && (earlier.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw WriteError(target, EACCES);
  const qsizetype slash = path.lastIndexOf('/');
  // A save ended by Ctrl+C or a kill leaves no temporary behind: each name is covered before
  // the file exists, so there is no moment in which it is there uncovered.
  InterruptCleanup cleanup;
  NativePath temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = path.left(slash + 1) + '.' + path.mid(slash + 1) + '.' + RandomSuffix();
    cleanup.cover(temporary);
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt == 100))
      throw WriteError(target, errno);
  }
  int err = 0;
  for (qsizetype done = 0; err == 0 && done < content.size();) {
    const ssize_t wrote = ::write(fd, content.constData() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      err = wrote < 0 ? errno : EIO;
    done += wrote > 0 ? wrote : 0;
  }
  mode_t mode;
  if (existed && replace) {
    mode = earlier.st_mode & 07777;
    // Root keeps another user's pack theirs; others cannot give files away, and keep the group
    // where they may. Ownership goes first, since a change of owner clears set-id bits.
    if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
  } else {
    const mode_t mask = ::umask(0); // the only way to read it; set back at once
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (err == 0 && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0))
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  Outcome outcome = Outcome::Written;
  if (err == 0 && replace) {
    if (::rename(temporary.constData(), path.constData()) != 0)
      err = errno;
  } else if (err == 0) {
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(),
                    RENAME_NOREPLACE) != 0) {
      err = errno;
      if (err == EINVAL || err == ENOSYS) // a file system without it: a hard link, as atomic
        err = ::link(temporary.constData(), path.constData()) == 0 ? 0 : errno;
    }
    if (err == EEXIST) {
      err = 0;
      outcome = Outcome::Exists;
    }
  }
  ::unlink(temporary.constData()); // gone already after a rename; after a link, the spare name
  if (err != 0)
    throw WriteError(target, err);
  return outcome;
}

} // namespace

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
    result.status = text::NothingToSave();
    return result;
  }
  // Created only where nothing is; a file that another program put there first, even between a
  // look and the write, is replaced only after the question.
  const bool created = !FileExists(path) && CreateFileInOneStep(path, pack);
  if (!created && !confirmOverwrite()) {
    result.status = text::SaveDeclined();
    return result;
  }
  if (!created)
    WriteFileInOneStep(path, pack);
  result.outcome = SaveOutcome::Saved;
  result.status = text::SaveSucceeded();
  return result;
}

void WriteFileInOneStep(const NativePath &path, const QByteArray &content) {
  PlaceFile(path, content, true);
}

bool CreateFileInOneStep(const NativePath &path, const QByteArray &content) {
  return PlaceFile(path, content, false) == Outcome::Written;
}

} // namespace brenvik
