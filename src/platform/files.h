// File services of the core: native paths, the existence test, reading files whole or in blocks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace brenvik {

// A path as the operating system knows it: raw bytes, so that names which are not valid
// UTF-8 still reach the file they name.
using NativePath = QByteArray;

// An ordered list of full class-file paths (one folder slot's listing).
using FileList = QList<NativePath>;

// The path as text for people: UTF-8, with every ill-formed part shown as U+FFFD.
QString DisplayPath(const NativePath &path);

// The path for a text that came from people or from Qt (a dialog, a command line).
NativePath ToNativePath(const QString &path);

// The part of `path` after its last "/" (the whole path when there is none).
NativePath FileNamePart(const NativePath &path);

// True for an existing regular file; a link counts by its target. Folders, devices, pipes and
// sockets are no files to read: a pipe or a device could block or never end.
bool FileExists(const NativePath &path);

// A file opened read-only; closed when the object goes. Opening throws OpenError on failure.
class InputFile {
public:
  explicit InputFile(const NativePath &path);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // The size the file had when it was opened.
  std::int64_t size() const { return size_; }

  // Starts reading again from the first byte.
  void rewind();

  // Reads until `capacity` bytes are in `buffer` or the file ends; returns the count.
  // A read error throws Error(kStreamReadError).
  std::int64_t readFull(char *buffer, std::int64_t capacity);

private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// The size of a regular file (after following links), or -1 for anything else.
std::int64_t PlainFileSize(const NativePath &path);

// The whole content of an existing file (empty when FileExists is false for `path`).
// Throws OpenError when the file exists but cannot be opened, and Error on a read failure.
QByteArray ReadWholeFile(const NativePath &path);

} // namespace brenvik
