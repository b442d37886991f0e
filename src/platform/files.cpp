// The system-independent part of the core's file services.
#include "platform/files.h"

#include "platform/error.h"
#include "platform/utf8.h"

#include <cerrno>

namespace brenvik {

QString DisplayEntryName(QByteArrayView name) { return DecodeUtf8(name); }

NativePath FileNamePart(const NativePath &path) {
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? path : path.mid(slash + 1);
}

FileStatus RequireExisting(const NativePath &path) {
  FileStatus status;
  if (StatPath(path, status) != 0)
    throw OpenError(DisplayPath(path), errno);
  return status;
}

FileStatus RequireFile(const NativePath &path) {
  const FileStatus status = RequireExisting(path);
  if (!status.isFile())
    throw OpenError(DisplayPath(path), status.isFolder() ? EISDIR : EINVAL);
  return status;
}

bool FileExists(const NativePath &path) {
  FileStatus status;
  return !path.isEmpty() && StatPath(path, status) == 0 && status.isFile();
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
    CloseFile(fd);
}

QByteArray ReadWholeFile(const NativePath &path) {
  const FileDescriptor file{OpenToRead(path)};
  FileStatus status;
  if (file.fd < 0) {
    const int err = errno;
    if (StatPath(path, status) == 0 && status.isFile())
      throw OpenError(DisplayPath(path), err);
    return {};
  }
  if (StatOpenToRead(file.fd, status) != 0 || !status.isFile())
    return {}; // a pipe or a device is no file to read: it could block or never end
  return ReadToEnd(status.size, [&file](char *to, std::int64_t capacity, std::int64_t enough) {
    return ReadUpTo(file.fd, to, capacity, enough);
  });
}

} // namespace brenvik
