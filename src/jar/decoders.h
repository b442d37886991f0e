// The decoders of a jar's entries: stored bytes read as they are, deflate inflated whole by
// libdeflate or a block at a time by zlib, bzip2 by libbz2.
#pragma once

#include "jar/jar_file.h"

#include <cstdint>
#include <memory>

namespace brenvik {

// Deflated entries up to these sizes are inflated whole, by libdeflate (a third faster than zlib
// on class files), into the caller's buffer or, when it is smaller, into the reader's own; larger
// ones a block at a time by zlib. Either way an entry reads alike however it is read: the two
// inflaters judge a few damaged streams otherwise.
constexpr std::uint64_t kWholeEntry = 4 << 20;
constexpr std::int64_t kWholeInflated = 64 << 20;

// The stored bytes of an entry, from where its local header says they begin.
struct StoredInput {
  const JarFile *archive = nullptr;
  qsizetype place = 0;
  std::uint64_t at = 0;   // the next byte to read, from the start of the zip
  std::uint64_t left = 0; // the bytes not read yet

  [[noreturn]] void fail(ErrorCase reason) const {
    FailEntry(archive->path, archive->name(place).toByteArray(), reason);
  }

  // Reads the next `n` (at most `left`) stored bytes into `to`.
  void read(char *to, std::uint64_t n) {
    const std::int64_t got = archive->bytes.readAt(to, n, at);
    if (got < 0)
      fail(ReadFailed(errno));
    if (static_cast<std::uint64_t>(got) != n)
      fail(Inconsistent()); // the jar got shorter since it was opened
    at += n;
    left -= n;
  }
};

// Inflates an entry's stored bytes a block at a time.
class EntryDecoder {
public:
  virtual ~EntryDecoder() = default;
  // Up to `capacity` more inflated bytes into `to`, taking stored bytes from `input` as needed;
  // 0 once the stream ends (or the stored bytes do: the checks at the end tell what is missing).
  virtual std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) = 0;
};

// An entry inflated whole already, handed out from memory.
std::unique_ptr<EntryDecoder> HeldBytes(std::unique_ptr<char[]> bytes, std::int64_t size);
// Stored bytes read as they are.
std::unique_ptr<EntryDecoder> StoredBytes();
// Deflate inflated a block at a time; fails the entry of `input` when zlib cannot start.
std::unique_ptr<EntryDecoder> DeflateBlocks(const StoredInput &input);
// Bzip2 decoded a block at a time.
std::unique_ptr<EntryDecoder> Bzip2Blocks();

// Inflates the whole raw deflate stream `in` (`inSize` bytes) into `to`, which has room for
// `size` bytes, on this thread's own inflater; true when it gives exactly that many bytes, with
// the CRC-32 `crc`.
bool InflateWhole(const char *in, std::uint64_t inSize, char *to, std::int64_t size,
                  std::uint32_t crc);

// The CRC-32 `crc` carried on over the `n` bytes at `data`.
std::uint32_t Crc32(std::uint32_t crc, const char *data, std::int64_t n);

} // namespace brenvik
