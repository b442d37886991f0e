// Block-by-block file comparison with buffers no larger than the files need.
#include "compare/same_file.h"

#include "platform/archive.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace brenvik {

bool SameFileContent(const NativePath &first, const NativePath &second, std::int32_t blockSize,
                     const std::function<bool()> &stopRequested) {
  if (!FileExists(first) || !FileExists(second))
    return false;
  if (blockSize <= 0)
    blockSize = CompareBlockSize;

  InputFile a(first);
  InputFile b(second);
  if (a.size() != b.size())
    return false;
  if (a.entry() && b.entry()) {
    // The jars' central directories settle most pairs; unchanged classes of two builds made by
    // the same packer are usually stored byte for byte alike, which spares inflating them.
    if (a.entry()->crc() != b.entry()->crc())
      return false;
    if (EntryReader::SameStoredBytes(*a.entry(), *b.entry(), stopRequested))
      return true;
  }
  const std::int64_t size = a.size();
  if (size == 0)
    return true;

  // Block-size buffers for anything at least a block long; no more than the file needs below.
  // Reading goes on to the end of each file, so one that grew since it was opened is caught.
  const std::int64_t capacity = std::min<std::int64_t>(blockSize, size);
  const auto bufferA = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  const auto bufferB = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  for (;;) {
    if (stopRequested && stopRequested())
      return false;
    const std::int64_t gotA = a.readFull(bufferA.get(), capacity);
    const std::int64_t gotB = b.readFull(bufferB.get(), capacity);
    if (gotA != gotB)
      return false;
    if (gotA == 0)
      return true;
    if (std::memcmp(bufferA.get(), bufferB.get(), static_cast<size_t>(gotA)) != 0)
      return false;
  }
}

} // namespace brenvik
