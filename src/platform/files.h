// File services of the core: native paths, the existence test, reading files whole or in blocks.
// One interface for every system; posix/ and win32/ hold the two sides.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

namespace brenvik {

// A path as the operating system knows it: raw bytes, so that names which are not valid
// UTF-8 still reach the file they name. Folders are separated by "/" on every system; on
// Windows the bytes are the UTF-16 name in UTF-8 (a lone surrogate kept in the same form), and
// "\\" and "/" are turned into each other at the system's border.
using NativePath = QByteArray;

// An ordered list of full class-file paths (one folder slot's listing).
using FileList = QList<NativePath>;

// The path as text for people: UTF-8, with every ill-formed part shown as U+FFFD; on Windows
// with the system's "\\" between the folders on disk (a jar's own entry names keep their "/").
QString DisplayPath(const NativePath &path);

// A jar entry's name as text for people: decoded as DisplayPath decodes, its "/" kept on every
// system, since it names no folder on disk.
QString DisplayEntryName(QByteArrayView name);

// The path's bytes as the system writes paths: on Windows with "\\" between the folders on disk
// (a jar's own entry names keep their "/"), elsewhere the path itself.
NativePath SystemPath(const NativePath &path);

// The part of a path as DisplayPath shows it after its last separator ("/", and on Windows "\\").
QStringView DisplayFileNamePart(QStringView shown);

// The path for a text that came from people or from Qt (a dialog, a command line).
NativePath ToNativePath(const QString &path);

// `path` made absolute against the current folder, with "." and ".." parts resolved and empty
// and trailing separators dropped; a root keeps its own ("/", and on Windows "D:/").
NativePath AbsolutePath(const NativePath &path);

// What a path names, links followed.
struct FileStatus {
  enum class Kind { File, Folder, Other };
  Kind kind = Kind::Other;
  std::int64_t size = 0;
  // Tell one file from another and one state of a file from the next.
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  std::int64_t modifiedNs = 0;

  bool isFile() const { return kind == Kind::File; }
  bool isFolder() const { return kind == Kind::Folder; }
  bool operator==(const FileStatus &) const = default;
};

// The part of `path` after its last "/" (the whole path when there is none).
NativePath FileNamePart(const NativePath &path);

// Opens a file on disk to read, also past the system's path-length limit, shared with other
// readers but not with writers; a pipe or device opens without blocking (and is then no regular
// file by StatOpen). Returns a descriptor for the calls below, or -1 with errno set.
int OpenToRead(const NativePath &path);

// As OpenToRead, for a file kept open from one run to the next: other programs may also replace
// or remove it meanwhile (not write it), as POSIX lets them, and the open file goes on reading
// what it held. On Windows a file held by OpenToRead can be neither replaced nor removed, so an
// idle program would stop a build that rewrites the file.
int OpenToKeep(const NativePath &path);

// What `path` names, reaching long paths as OpenToRead does. 0, or -1 with errno set.
int StatPath(const NativePath &path, FileStatus &status);

// What the open descriptor `fd` is. 0, or -1 with errno set.
int StatOpen(int fd, FileStatus &status);

// As StatOpen, but only the kind and the size: the rest of `status` is left as it was. All that
// reading a file needs, and far cheaper than its identity on some systems (under Wine, asking for
// a file's volume costs a call to another process).
int StatOpenToRead(int fd, FileStatus &status);

// Closes a descriptor of OpenToRead.
void CloseFile(int fd);

// How many threads a loop that opens and closes many small files runs on: every core, up to a
// few where the system keeps a process's open files in one table, each open and close taking its
// lock. Past that, threads wait on the lock longer than they read.
unsigned FileOpeningThreads();

// Reads up to `length` bytes at `offset` without moving the file's position, safe from any
// thread at once. Returns the count (short only at the end), or -1 with errno set.
std::int64_t ReadAt(int fd, char *buffer, std::int64_t length, std::int64_t offset);

// Moves the position of `fd` back to the start; false on failure.
bool RewindFile(int fd);

// Reads from `fd` until at least `enough` bytes (at most `capacity`) are in `buffer`, or the
// file ends. A regular file delivers all it has in one call, so room for one byte more than its
// size finds its end at once. Returns the count; a failed read throws Error(ErrorKind::StreamRead).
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

  // As OpenToRead.
  int open(const NativePath &path);

private:
  struct Held {
    NativePath folder;
    std::intptr_t handle = -1; // the system's handle of the folder; -1: it could not be opened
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

// What `path` names; throws OpenError with the system's reason when nothing can be seen there.
FileStatus RequireExisting(const NativePath &path);

// As RequireExisting, and a folder or anything but a regular file is refused by OpenError too.
FileStatus RequireFile(const NativePath &path);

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
