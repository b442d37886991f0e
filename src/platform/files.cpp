// POSIX implementation of the core's file services.
#include "platform/files.h"

#include "platform/archive.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <cerrno>
#include <fcntl.h>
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

bool FileExists(const NativePath &path) { return PlainFileSize(path) >= 0; }

std::int64_t PlainFileSize(const NativePath &path) {
  if (path.isEmpty())
    return -1;
  struct stat st;
  if (StatPath(path, &st) == 0)
    return S_ISREG(st.st_mode) ? st.st_size : -1;
  // What exists on disk wins; only a path naming nothing there can be a jar entry.
  return EntryDeclaredSize(path);
}

InputFile::InputFile(const NativePath &path) {
  fd_ = OpenPath(path, O_RDONLY | O_NOCTTY);
  if (fd_ < 0) {
    const int err = errno;
    entry_ = EntryReader::Open(path);
    if (entry_) {
      size_ = entry_->size();
      return;
    }
    throw OpenError(DisplayPath(path), err);
  }
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
    size_ = st.st_size;
}

void InputFile::rewind() {
  if (entry_) {
    entry_->rewind();
    return;
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0)
    throw Error(QString::fromUtf16(kStreamReadError));
}

InputFile::~InputFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

std::int64_t InputFile::readFull(char *buffer, std::int64_t capacity) {
  if (entry_)
    return entry_->readFull(buffer, capacity);
  std::int64_t done = 0;
  while (done < capacity) {
    const ssize_t got = ::read(fd_, buffer + done, static_cast<size_t>(capacity - done));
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

QByteArray ReadWholeFile(const NativePath &path) {
  if (!FileExists(path))
    return {};
  InputFile file(path);
  // One byte more than the size seen at opening, so that the end shows in a single read;
  // a file that grew meanwhile is read on to its new end.
  QByteArray data;
  std::int64_t capacity = file.size() + 1;
  std::int64_t have = 0;
  for (;;) {
    data.resize(static_cast<qsizetype>(capacity));
    have += file.readFull(data.data() + have, capacity - have);
    if (have < capacity) {
      data.resize(static_cast<qsizetype>(have));
      return data;
    }
    capacity *= 2;
  }
}

} // namespace brenvik
