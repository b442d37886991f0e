// Block-by-block file comparison with buffers no larger than the files need.
#include "compare/same_file.h"

#include "platform/archive.h"

#include "platform/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brenvik {

namespace {

// Compares two open files of `size` bytes (as seen at opening) block by block, in buffers of the
// block size, or of the file size when that is smaller. Reading goes on to the end of each
// file, so one that grew since it was opened is caught.
template <typename ReadA, typename ReadB>
bool SameByBlocks(std::int64_t size, std::int32_t blockSize,
                  const std::function<bool()> &stopRequested, ReadA readA, ReadB readB) {
  const std::int64_t capacity = std::min<std::int64_t>(blockSize, size);
  const auto bufferA = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  const auto bufferB = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  for (;;) {
    if (stopRequested && stopRequested())
      return false;
    const std::int64_t gotA = readA(bufferA.get(), capacity);
    const std::int64_t gotB = readB(bufferB.get(), capacity);
    if (gotA != gotB)
      return false;
    if (gotA == 0)
      return true;
    if (std::memcmp(bufferA.get(), bufferB.get(), static_cast<size_t>(gotA)) != 0)
      return false;
  }
}

// A file on disk opened for comparison, or why it was not.
struct DiskFile {
  enum Presence { Missing, Opened, Unopenable, NotOnDisk };
  Presence presence = Missing;
  int fd = -1;
  int error = 0;
  std::int64_t size = 0;

  DiskFile(const NativePath &path, FolderHandles *folders) {
    // Not blocking: a pipe that took a class file's place must not hang the run.
    const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;
    fd = folders ? folders->open(path, flags) : OpenPath(path, flags);
    if (fd >= 0) {
      struct stat st;
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        presence = Opened;
        size = st.st_size;
      }
      return; // a folder, pipe or device is no file to compare: Missing
    }
    error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      presence = NotOnDisk; // missing, or an entry of a jar
      return;
    }
    struct stat st;
    if (StatPath(path, &st) == 0 && S_ISREG(st.st_mode))
      presence = Unopenable;
  }
  ~DiskFile() {
    if (fd >= 0)
      ::close(fd);
  }
  DiskFile(const DiskFile &) = delete;
  DiskFile &operator=(const DiskFile &) = delete;
};

// Files up to this size are compared in buffers that each thread keeps between pairs.
constexpr std::int64_t kKeptBufferSize = 1 << 20;

} // namespace

bool SameFileContent(const NativePath &first, const NativePath &second, std::int32_t blockSize,
                     const std::function<bool()> &stopRequested, FolderHandles *folders) {
  if (blockSize <= 0)
    blockSize = CompareBlockSize;
  // Opening settles existence too, so a pair of files costs two opens and no separate look-ups.
  // A path that names nothing on disk may name an entry of a jar.
  const auto entrySize = [folders](const NativePath &path) {
    return folders ? folders->jars().declaredSize(path) : EntryDeclaredSize(path);
  };
  const auto openEntry = [folders](const DiskFile &file, const NativePath &path) {
    if (file.presence != DiskFile::NotOnDisk)
      return std::unique_ptr<EntryReader>();
    return folders ? folders->jars().open(path) : EntryReader::Open(path);
  };
  const DiskFile a(first, folders);
  if (a.presence == DiskFile::Missing ||
      (a.presence == DiskFile::NotOnDisk && entrySize(first) < 0))
    return false;
  const DiskFile b(second, folders);
  if (b.presence == DiskFile::Missing ||
      (b.presence == DiskFile::NotOnDisk && entrySize(second) < 0))
    return false;
  if (a.presence == DiskFile::Unopenable)
    throw OpenError(DisplayPath(first), a.error);
  if (b.presence == DiskFile::Unopenable)
    throw OpenError(DisplayPath(second), b.error);
  const auto entryA = openEntry(a, first);
  const auto entryB = openEntry(b, second);
  if ((a.presence == DiskFile::NotOnDisk && !entryA) ||
      (b.presence == DiskFile::NotOnDisk && !entryB))
    return false; // the jar went away since it was looked at
  const std::int64_t size = entryA ? entryA->size() : a.size;
  if (size != (entryB ? entryB->size() : b.size))
    return false;
  if (entryA && entryB) {
    // The jars' central directories settle most pairs; unchanged classes of two builds made by
    // the same packer are usually stored byte for byte alike, which spares inflating them.
    if (entryA->crc() != entryB->crc())
      return false;
    if (EntryReader::SameStoredBytes(*entryA, *entryB, stopRequested))
      return true;
  }
  if (size == 0)
    return true;
  if (!entryA && !entryB && size < blockSize && size < kKeptBufferSize) {
    thread_local std::vector<char> bufferA, bufferB;
    bufferA.resize(static_cast<size_t>(size + 1));
    bufferB.resize(static_cast<size_t>(size + 1));
    // Room for one byte more than the size: a file that grew since it was opened delivers it
    // and shows as different, and a file as long as it was ends with the first read.
    const std::int64_t gotA = ReadUpTo(a.fd, bufferA.data(), size + 1, size);
    const std::int64_t gotB = ReadUpTo(b.fd, bufferB.data(), size + 1, size);
    return gotA == size && gotB == size &&
           std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(size)) == 0;
  }

  const auto reader = [](const DiskFile &file, EntryReader *entry) {
    return [&file, entry](char *to, std::int64_t n) {
      return entry ? entry->readFull(to, n) : ReadUpTo(file.fd, to, n, n);
    };
  };
  return SameByBlocks(size, blockSize, stopRequested, reader(a, entryA.get()),
                      reader(b, entryB.get()));
}

} // namespace brenvik
