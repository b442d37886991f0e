// Block-by-block file comparison with buffers no larger than the files need.
#include "compare/same_file.h"

#include "jar/jar.h"
#include "platform/error.h"
#include "platform/thread_own.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace brenvik {

namespace {

// Compares two open files of `size` bytes (as seen at opening) block by block, in buffers of the
// block size, or of the file size when that is smaller. Reading goes on to the end of each
// file, so one that grew since it was opened is caught.
// `readA` and `readB` read as ClassFile::readFull does.
template <typename ReadA, typename ReadB>
bool SameByBlocks(ReadA &&readA, ReadB &&readB, std::int64_t size, std::int32_t blockSize,
                  const std::function<bool()> &stopRequested) {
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

// Files up to this size are compared in buffers that each thread keeps between pairs.
constexpr std::int64_t kKeptBufferSize = 1 << 20;

// File `i` of `build` opened, or why not: null when it is gone; an error of opening is kept in
// `error` for the caller to raise once the other side of the pair has been looked at.
std::unique_ptr<ClassFile> TryOpen(const Build &build, qsizetype i, FolderHandles *folders,
                                   std::exception_ptr &error) {
  try {
    return build.open(i, folders);
  } catch (const Error &) {
    error = std::current_exception();
    return nullptr;
  }
}

// Whether two open files hold the same bytes. A "no" may come from a damaged jar entry rather
// than from a change: SamePair reads the entries to their end before it believes it.
bool SameOpened(ClassFile &a, ClassFile &b, std::int32_t blockSize,
                const std::function<bool()> &stopRequested) {
  const EntryReader *entryA = a.entry();
  const EntryReader *entryB = b.entry();
  // Two entries whose declared checksums differ hold different bytes, or one of them is damaged.
  const bool crcDiffers = entryA && entryB && entryA->crc() != entryB->crc();
  const std::int64_t size = a.size();
  if (size != b.size())
    return false;
  if (entryA && entryB && EntryReader::StoredAlike(*entryA, *entryB)) {
    // Unchanged classes of two builds made by the same packer are usually stored byte for byte
    // alike, which spares inflating them.
    const std::unique_ptr<EntryReader> storedA = entryA->openStored();
    const std::unique_ptr<EntryReader> storedB = entryB->openStored();
    // A byte of room past the size lets the first read of an entry find its end as well.
    constexpr std::int32_t kStoredBlock = 1 << 20;
    if (SameByBlocks([&](char *to, std::int64_t n) { return storedA->readFull(to, n); },
                     [&](char *to, std::int64_t n) { return storedB->readFull(to, n); },
                     storedA->size() + 1, kStoredBlock, stopRequested))
      return !crcDiffers; // the same bytes, declared otherwise: one of them is damaged
    // else settled nothing: the same bytes may be stored otherwise
  }
  if (crcDiffers)
    return false;
  if (size == 0)
    return true;
  if (!entryA && !entryB && size < blockSize && size < kKeptBufferSize) {
    std::vector<char> &bufferA = ThreadOwn<std::vector<char>, struct BufferA>();
    std::vector<char> &bufferB = ThreadOwn<std::vector<char>, struct BufferB>();
    bufferA.resize(static_cast<size_t>(size + 1));
    bufferB.resize(static_cast<size_t>(size + 1));
    // Room for one byte more than the size: a file that grew since it was opened delivers it
    // and shows as different, and a file as long as it was ends with the first read.
    const std::int64_t gotA = a.read(bufferA.data(), size + 1, size);
    const std::int64_t gotB = b.read(bufferB.data(), size + 1, size);
    return gotA == size && gotB == size &&
           std::memcmp(bufferA.data(), bufferB.data(), static_cast<size_t>(size)) == 0;
  }
  return SameByBlocks([&a](char *to, std::int64_t n) { return a.readFull(to, n); },
                      [&b](char *to, std::int64_t n) { return b.readFull(to, n); }, size, blockSize,
                      stopRequested);
}

// SameContent of file `i` of `first` and file `j` of `second`.
bool SamePair(const Build &first, qsizetype i, const Build &second, qsizetype j,
              std::int32_t blockSize, const std::function<bool()> &stopRequested,
              FolderHandles *folders) {
  if (blockSize <= 0)
    blockSize = CompareBlockSize;
  // Opening settles existence too, so a pair of files costs two opens and no separate look-ups.
  std::exception_ptr errorA, errorB;
  const std::unique_ptr<ClassFile> a = TryOpen(first, i, folders, errorA);
  if (!a && !errorA)
    return false;
  const std::unique_ptr<ClassFile> b = TryOpen(second, j, folders, errorB);
  if (!b && !errorB)
    return false;
  if (errorA)
    std::rethrow_exception(errorA);
  if (errorB)
    std::rethrow_exception(errorB);
  if (SameOpened(*a, *b, blockSize, stopRequested))
    return true;
  // A pair is only called changed once each jar entry in it is known to read as its jar says.
  if (!stopRequested || !stopRequested()) {
    a->checkToEnd();
    b->checkToEnd();
  }
  return false;
}

} // namespace

bool SameContent(const Build &first, const Build &second, qsizetype i, std::int32_t blockSize,
                 const std::function<bool()> &stopRequested, FolderHandles *folders) {
  return SamePair(first, i, second, i, blockSize, stopRequested, folders);
}

bool SameFileContent(const NativePath &first, const NativePath &second, std::int32_t blockSize,
                     const std::function<bool()> &stopRequested) {
  const std::shared_ptr<const Build> a = Build::OpenFile(first);
  if (a->size() == 0)
    return false;
  const std::shared_ptr<const Build> b = Build::OpenFile(second);
  if (b->size() == 0)
    return false;
  return SamePair(*a, 0, *b, 0, blockSize, stopRequested, nullptr);
}

} // namespace brenvik
