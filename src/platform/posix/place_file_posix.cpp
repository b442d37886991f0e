// Writing a whole file in one step over POSIX calls.
#include "platform/place_file.h"

#include "platform/error.h"
#include "platform/interrupt_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {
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

} // namespace

// Works on the raw path bytes, so a name that is not UTF-8 is written as given.
PlaceOutcome PlaceFile(const NativePath &target, const QByteArray &content, bool replace) {
  const NativePath path = FollowLinks(target);
  struct stat earlier;
  const bool existed = ::stat(path.constData(), &earlier) == 0;
  if (existed && S_ISDIR(earlier.st_mode))
    throw WriteError(DisplayPath(target), EISDIR);
  if (existed && replace && !S_ISREG(earlier.st_mode))
    throw WriteError(DisplayPath(target), EINVAL);
  // Mode bits hold for root as well: a read-only pack stays as it is.
  if (existed && replace && (earlier.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    throw WriteError(DisplayPath(target), EACCES);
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
      throw WriteError(DisplayPath(target), errno);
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
  PlaceOutcome outcome = PlaceOutcome::Written;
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
      outcome = PlaceOutcome::Exists;
    }
  }
  ::unlink(temporary.constData()); // gone already after a rename; after a link, the spare name
  if (err != 0)
    throw WriteError(DisplayPath(target), err);
  return outcome;
}

} // namespace brenvik
