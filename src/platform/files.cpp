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

bool FileExists(const NativePath &path) { return PlainFileSize(path) >= 0; }

std::int64_t PlainFileSize(const NativePath &path) {
  if (path.isEmpty())
    return -1;
  struct stat st;
  if (::stat(path.constData(), &st) == 0)
    return S_ISREG(st.st_mode) ? st.st_size : -1;
  // What exists on disk wins; only a path naming nothing there can be a jar entry.
  return EntryDeclaredSize(path);
}

InputFile::InputFile(const NativePath &path) {
  do {
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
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
