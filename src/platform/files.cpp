// POSIX implementation of the core's file services.
#include "platform/files.h"

#include "platform/error.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {

QString DisplayPath(const NativePath &path) { return DecodeUtf8(path); }

NativePath ToNativePath(const QString &path) { return path.toUtf8(); }

NativePath FileNamePart(const NativePath &path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.mid(slash + 1);
}

namespace {

// The folder that holds the last part of a path too long for one system call, opened by
// walking the path one folder at a time; `leaf` gets the last part. -1 with errno on failure.
int OpenLongParent(const NativePath &path, NativePath &leaf) {
  int fd = path.startsWith('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD;
  const QList<QByteArray> parts = path.split('/');
  qsizetype last = parts.size() - 1;
  while (last > 0 && parts[last].isEmpty())
    --last; // "a/b/" names b
  for (qsizetype i = 0; i < last; ++i) {
    if (parts[i].isEmpty())
      continue;
    const int next = ::openat(fd, parts[i].constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int err = errno;
    if (fd != AT_FDCWD)
      ::close(fd);
    if (next < 0) {
      errno = err;
      return -1;
    }
    fd = next;
  }
  leaf = parts.value(last);
  if (leaf.isEmpty())
    leaf = ".";
  return fd;
}

} // namespace

int OpenPath(const NativePath &path, int flags) {
  int fd;
  do {
    fd = ::open(path.constData(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != ENAMETOOLONG)
    return fd;
  NativePath leaf;
  const int parent = OpenLongParent(path, leaf);
  if (parent < 0)
    return -1;
  do {
    fd = ::openat(parent, leaf.constData(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  const int err = errno;
  if (parent != AT_FDCWD)
    ::close(parent);
  errno = err;
  return fd;
}

int StatPath(const NativePath &path, struct stat *st) {
  if (::stat(path.constData(), st) == 0)
    return 0;
  if (errno != ENAMETOOLONG)
    return -1;
  NativePath leaf;
  const int parent = OpenLongParent(path, leaf);
  if (parent < 0)
    return -1;
  const int result = ::fstatat(parent, leaf.constData(), st, 0);
  const int err = errno;
  if (parent != AT_FDCWD)
    ::close(parent);
  errno = err;
  return result;
}

FolderHandles::FolderHandles() = default;

FolderHandles::~FolderHandles() {
  for (const Held &held : held_)
    if (held.fd >= 0)
      ::close(held.fd);
}

int FolderHandles::open(const NativePath &path, int flags) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0 || slash + 1 == path.size())
    return OpenPath(path, flags);
  const QByteArrayView folder(path.constData(), slash == 0 ? 1 : slash);
  const Held *found = nullptr;
  for (int i = 0; i < used_ && !found; ++i)
    if (held_[i].folder == folder)
      found = &held_[i];
  if (!found) {
    Held &slot = held_[next_];
    next_ = (next_ + 1) % std::size(held_);
    used_ = std::max(used_, next_ == 0 ? int(std::size(held_)) : next_);
    if (slot.fd >= 0)
      ::close(slot.fd);
    slot.folder = folder.toByteArray();
    slot.fd = OpenPath(slot.folder, O_PATH | O_DIRECTORY);
    slot.absent = slot.fd < 0 && (errno == ENOENT || errno == ENOTDIR) ? errno : 0;
    found = &slot;
  }
  if (found->absent) {
    errno = found->absent; // what opening the whole path would say
    return -1;
  }
  if (found->fd < 0)
    return OpenPath(path, flags);
  int fd;
  do {
    fd = ::openat(found->fd, path.constData() + slash + 1, flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool FileExists(const NativePath &path) {
  struct stat st;
  return !path.isEmpty() && StatPath(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t ReadUpTo(int fd, char *buffer, std::int64_t capacity, std::int64_t enough) {
  std::int64_t done = 0;
  while (done < enough) {
    const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(capacity - done));
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      throw Error(QString::fromUtf16(kStreamReadError));
    }
    done += got;
  }
  return done;
}

QByteArray ReadToEnd(std::int64_t size,
                     const std::function<std::int64_t(char *, std::int64_t, std::int64_t)> &read) {
  QByteArray data;
  ReadToEnd(data, size, read);
  return data;
}

void ReadToEnd(QByteArray &data, std::int64_t size,
               const std::function<std::int64_t(char *, std::int64_t, std::int64_t)> &read) {
  std::int64_t capacity = size + 1;
  std::int64_t have = 0;
  for (;;) {
    data.resize(static_cast<qsizetype>(capacity));
    // The size seen at opening comes in one read; a file that grew fills the room and goes on.
    const std::int64_t enough = have < size ? size - have : capacity - have;
    have += read(data.data() + have, capacity - have, enough);
    if (have < capacity) {
      data.resize(static_cast<qsizetype>(have));
      return;
    }
    capacity *= 2;
  }
}

FileDescriptor::~FileDescriptor() {
  if (fd >= 0)
    ::close(fd);
}

QByteArray ReadWholeFile(const NativePath &path) {
  // Not blocking: a pipe in a file's place must not hang the caller; it is no file to read.
  const FileDescriptor file{OpenPath(path, O_RDONLY | O_NOCTTY | O_NONBLOCK)};
  struct stat st;
  if (file.fd < 0) {
    const int err = errno;
    if (StatPath(path, &st) == 0 && S_ISREG(st.st_mode))
      throw OpenError(DisplayPath(path), err);
    return {};
  }
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  return ReadToEnd(st.st_size, [&file](char *to, std::int64_t capacity, std::int64_t enough) {
    return ReadUpTo(file.fd, to, capacity, enough);
  });
}

} // namespace brenvik
