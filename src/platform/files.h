// File services of the core: native paths, the existence test, reading files whole or in blocks.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

struct stat;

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

// open(2) of a path on disk (O_CLOEXEC added) that also reaches paths longer than the system's
// limit, by walking them one folder at a time. Returns the descriptor, or -1 with errno set.
int OpenPath(const NativePath &path, int flags);

// stat(2) of a path on disk, reaching long paths as OpenPath does. 0, or -1 with errno set.
int StatPath(const NativePath &path, struct stat *st);

// Reads from `fd` until at least `enough` bytes (at most `capacity`) are in `buffer`, or the
// file ends. A regular file delivers all it has in one call, so room for one byte more than its
// size finds its end at once. Returns the count; a failed read throws Error(kStreamReadError).
std::int64_t ReadUpTo(int fd, char *buffer, std::int64_t capacity, std::int64_t enough);

// Opens files through handles of the folders that hold them, kept while the object lives, so
// that opening many files of a few folders looks up one name each instead of whole paths, and
// files of a folder that is not there cost no look at all.
// The handles name the folders as they were when first used: keep an object for one run only.
class FolderHandles {
public:
  FolderHandles();
  ~FolderHandles();
  FolderHandles(const FolderHandles &) = delete;
  FolderHandles &operator=(const FolderHandles &) = delete;

  // As OpenPath.
  int open(const NativePath &path, int flags);

private:
  struct Held {
    NativePath folder;
    int fd = -1;    // -1: the folder could not be opened
    int absent = 0; // ENOENT or ENOTDIR: there is no such folder; else whole paths are used
  };
  Held held_[4]; // two builds, and a folder of each left behind at a border
  int next_ = 0;
  int used_ = 0;
};

// An open file descriptor (-1: none), closed when this goes.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int open = -1) : fd(open) {}
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  ~FileDescriptor();
};

// True for an existing regular file; a link counts by its target. Folders, devices, pipes and
// sockets are no files to read: a pipe or a device could block or never end.
bool FileExists(const NativePath &path);

// Reads a whole file through `read`, which behaves as ReadUpTo on an open file of `size` bytes
// (as seen at opening): one call fetches that much and finds the end, and a file that grew
// since is read on to its new end. `read` throws on failure.
QByteArray ReadToEnd(std::int64_t size,
                     const std::function<std::int64_t(char *buffer, std::int64_t capacity,
                                                      std::int64_t enough)> &read);
// ReadToEnd into `data`, whose room is used again: a caller that reads many files one after
// the other needs no new memory for each.
void ReadToEnd(QByteArray &data, std::int64_t size,
               const std::function<std::int64_t(char *buffer, std::int64_t capacity,
                                                std::int64_t enough)> &read);

// The whole content of an existing file (empty when FileExists is false for `path`). Throws
// OpenError when the file exists but cannot be opened, and Error on a read failure.
QByteArray ReadWholeFile(const NativePath &path);

} // namespace brenvik
