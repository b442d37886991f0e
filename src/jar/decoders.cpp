// The decoders of a jar's entries, over libdeflate, zlib and libbz2.
#include "jar/decoders.h"

#include "platform/thread_own.h"

#include <algorithm>
#include <bzlib.h>
#include <cstring>
#include <libdeflate.h>
#include <zlib.h>

namespace brenvik {
namespace {

// Turns an entry's stored bytes into its contents, either whole through InflateWhole or piece by
// piece through an EntryDecoder. A reader first makes a decoder with one of the factory functions,
// then calls decode with the same StoredInput until it returns 0. The zlib and bzip2 decoders
// share a block buffer and an end flag, and keep their library's state between calls. The block
// decoders check no size or CRC-32; that is left to the reader, while InflateWhole checks both
// itself.
struct DecompressorFree {
  void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// This thread's whole-buffer inflater.
libdeflate_decompressor *Decompressor() {
  auto &decompressor =
      ThreadOwn<std::unique_ptr<libdeflate_decompressor, DecompressorFree>, DecompressorFree>();
  // Allocated on first use and kept for later entries; a failed allocation leaves the holder
  // empty, so a later call tries again.
  if (!decompressor)
    decompressor.reset(libdeflate_alloc_decompressor());
  if (!decompressor)
    throw Error(ErrorKind::OutOfMemory);
  return decompressor.get();
}

// A decoder that takes the stored bytes a block at a time into a buffer of its own.
class BlockDecoder : public EntryDecoder {
protected:
  // Reads the next block of stored bytes into `block_`; returns its length.
  unsigned nextBlock(StoredInput &input) {
    // With 150,000 bytes left, successive calls read 65,536, 65,536 and 18,928.
    const std::uint64_t n = std::min<std::uint64_t>(sizeof block_, input.left);
    input.read(block_, n);
    return static_cast<unsigned>(n);
  }
  // The library's next_in points into this buffer between calls, so it may be refilled only once
  // avail_in is 0.
  char block_[64 * 1024];
  // Set at the end of the stream and checked first in decode: libbz2 answers a call after its end
  // with an error, which would look like damage.
  bool ended_ = false;
};

// Why zlib stopped with `result`.
ErrorCase ZlibFailure(int result) {
  if (result == Z_DATA_ERROR)
    return {ErrorKind::ZlibDataError, {}};
  if (result == Z_MEM_ERROR)
    return {ErrorKind::ZlibOutOfMemory, {}};
  return {ErrorKind::ZlibOther, {QString::fromLatin1(zError(result))}};
}

class ZlibDecoder final : public BlockDecoder {
public:
  explicit ZlibDecoder(const StoredInput &input) {
    const int result = inflateInit2(&stream_, -15); // raw deflate, as zips hold it
    if (result != Z_OK)
      input.fail(ZlibFailure(result));
  }
  ~ZlibDecoder() override { inflateEnd(&stream_); }

  std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) override {
    if (ended_)
      return 0;
    // avail_out is narrower than `capacity`, so one call offers at most 1 GiB; the caller asks
    // again for the rest.
    const auto room = static_cast<uInt>(std::min<std::int64_t>(capacity, 1 << 30));
    stream_.next_out = reinterpret_cast<Bytef *>(to);
    stream_.avail_out = room;
    for (;;) {
      if (stream_.avail_in == 0 && input.left > 0) {
        stream_.avail_in = nextBlock(input);
        stream_.next_in = reinterpret_cast<Bytef *>(block_);
      }
      const int result = inflate(&stream_, Z_NO_FLUSH);
      const std::int64_t produced = room - stream_.avail_out;
      // Z_BUF_ERROR with no input anywhere means the stream was cut short. That counts as an end
      // here, and EntryReader's finish then reports the CRC-32 or the missing length.
      if (result == Z_STREAM_END ||
          (result == Z_BUF_ERROR && stream_.avail_in == 0 && input.left == 0)) {
        ended_ = true;
        return produced;
      }
      if (result != Z_OK)
        input.fail(ZlibFailure(result));
      // Z_OK without output, as when a block held only header data, goes round again: returning 0
      // would tell the caller that the stream had ended.
      if (produced > 0)
        return produced;
    }
  }

private:
  z_stream stream_ = {};
};

class Bzip2Decoder final : public BlockDecoder {
public:
  Bzip2Decoder() {
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK)
      throw Error(ErrorKind::OutOfMemory);
  }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }

  std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) override {
    if (ended_)
      return 0;
    const auto room = static_cast<unsigned>(std::min<std::int64_t>(capacity, 1 << 30));
    stream_.next_out = to;
    stream_.avail_out = room;
    for (;;) {
      if (stream_.avail_in == 0 && input.left > 0) {
        stream_.avail_in = nextBlock(input);
        stream_.next_in = block_;
      }
      // Taken before the call, which may use up the last input. libbz2 returns BZ_OK even when it
      // is starved, so only a call that began without input and produced nothing proves a cut
      // stream.
      const bool inputLeft = stream_.avail_in > 0 || input.left > 0;
      const int result = BZ2_bzDecompress(&stream_);
      const std::int64_t produced = room - stream_.avail_out;
      if (result == BZ_STREAM_END || (result == BZ_OK && produced == 0 && !inputLeft)) {
        ended_ = true;
        return produced;
      }
      if (result != BZ_OK)
        input.fail(
            {result == BZ_MEM_ERROR ? ErrorKind::Bzip2OutOfMemory : ErrorKind::Bzip2DataInvalid,
             {}});
      if (produced > 0)
        return produced;
    }
  }

private:
  bz_stream stream_ = {};
};

// An entry inflated whole already, handed out from memory.
class HeldDecoder final : public EntryDecoder {
public:
  HeldDecoder(std::unique_ptr<char[]> bytes, std::int64_t size)
      : bytes_(std::move(bytes)), size_(size) {}
  std::int64_t decode(StoredInput &, char *to, std::int64_t capacity) override {
    // 100 bytes read with a capacity of 64 come as 64, 36, then 0.
    const std::int64_t n = std::min(capacity, size_ - at_);
    std::memcpy(to, bytes_.get() + at_, static_cast<size_t>(n));
    at_ += n;
    return n;
  }

private:
  std::unique_ptr<char[]> bytes_;
  std::int64_t size_;
  std::int64_t at_ = 0;
};

// Stored bytes read as they are.
class StoredDecoder final : public EntryDecoder {
public:
  std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) override {
    const std::uint64_t n = std::min(static_cast<std::uint64_t>(capacity), input.left);
    input.read(to, n);
    return static_cast<std::int64_t>(n);
  }
};

} // namespace

std::unique_ptr<EntryDecoder> HeldBytes(std::unique_ptr<char[]> bytes, std::int64_t size) {
  return std::make_unique<HeldDecoder>(std::move(bytes), size);
}

std::unique_ptr<EntryDecoder> StoredBytes() { return std::make_unique<StoredDecoder>(); }

// `input` only names the entry if zlib cannot start; no stored bytes are taken from it here.
std::unique_ptr<EntryDecoder> DeflateBlocks(const StoredInput &input) {
  return std::make_unique<ZlibDecoder>(input);
}

std::unique_ptr<EntryDecoder> Bzip2Blocks() { return std::make_unique<Bzip2Decoder>(); }

bool InflateWhole(const char *in, std::uint64_t inSize, char *to, std::int64_t size,
                  std::uint32_t crc) {
  size_t actual = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      Decompressor(), in, static_cast<size_t>(inSize), to, static_cast<size_t>(size), &actual);
  // libdeflate also reports success for a stream shorter than `size` when given `actual`, so the
  // length is compared too. On false, `to` may hold partial output.
  return result == LIBDEFLATE_SUCCESS && actual == static_cast<size_t>(size) &&
         Crc32(0, to, size) == crc;
}

// Start from 0 and pass each result into the next call; the pieces then give the same value as one
// call over all the bytes.
std::uint32_t Crc32(std::uint32_t crc, const char *data, std::int64_t n) {
  return static_cast<std::uint32_t>(libdeflate_crc32(crc, data, static_cast<size_t>(n)));
}

} // namespace brenvik
