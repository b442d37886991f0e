// File services of the core: native paths, the existence test, reading files whole or in blocks.
// A path "<jar>!/<entry>" names an entry of a jar and is read as a file (see archive.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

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

class EntryReader;
class JarHandles;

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
// files of a folder that is not there (as the paths of jar entries name) cost no look at all.
// The handles name the folders as they were when first used: keep an object for one run only.
class FolderHandles {
public:
  FolderHandles();
  ~FolderHandles();
  FolderHandles(const FolderHandles &) = delete;
  FolderHandles &operator=(const FolderHandles &) = delete;

  // As OpenPath.
  int open(const NativePath &path, int flags);

  // The jars of the same run, for the paths that name nothing on disk.
  JarHandles &jars();

private:
  struct Held {
    NativePath folder;
    int fd = -1;    // -1: the folder could not be opened
    int absent = 0; // ENOENT or ENOTDIR: there is no such folder; else whole paths are used
  };
  Held held_[4]; // two builds, and a folder of each left behind at a border
  int next_ = 0;
  int used_ = 0;
  std::unique_ptr<JarHandles> jars_;
};

// True for an existing regular file; a link counts by its target. Folders, devices, pipes and
// sockets are no files to read: a pipe or a device could block or never end. A path that names
// nothing on disk is a file when it names a file entry of a jar; a jar that cannot be read
// throws Error.
bool FileExists(const NativePath &path);

// A file or jar entry opened read-only; closed when the object goes. Opening throws OpenError
// on failure, and Error naming the jar and the entry for an entry that cannot be opened.
class InputFile {
public:
  explicit InputFile(const NativePath &path);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // The size the file had when it was opened; an entry's size as its jar declares it.
  std::int64_t size() const { return size_; }

  // The open jar entry, or null for a file on disk.
  const EntryReader *entry() const { return entry_.get(); }

  // Starts reading again from the first byte.
  void rewind();

  // Reads until `capacity` bytes are in `buffer` or the file ends; returns the count.
  // A read error throws Error(kStreamReadError); a failing entry throws as EntryReader does.
  std::int64_t readFull(char *buffer, std::int64_t capacity);

private:
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::unique_ptr<EntryReader> entry_;
};

// The size of a regular file (after following links), or of a jar entry as its jar declares
// it, or -1 for anything else. Throws as FileExists does.
std::int64_t PlainFileSize(const NativePath &path);

// The whole content of an existing file or jar entry (empty when FileExists is false for
// `path`). Throws OpenError when the file exists but cannot be opened, and Error on a read
// failure (for an entry, also a bad checksum or an entry past the size limits).
QByteArray ReadWholeFile(const NativePath &path);

// ReadWholeFile for a file of at most `limit` bytes; for a larger one `*larger` turns true and
// nothing is read (the caller streams it instead). A file on disk costs one open and one read.
QByteArray ReadWholeFile(const NativePath &path, std::int64_t limit, bool *larger);

} // namespace brenvik
