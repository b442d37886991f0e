// What the parts of the jar reader share: an open jar's central directory in compact arrays, where
// its bytes lie, and the wording of its failures.
#pragma once

#include "jar/jar.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/large_array.h"
#include "platform/number_table.h"

#include <QHash>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace brenvik {

// The reasons a jar or an entry cannot be read that several parts give.
inline ErrorCase NotZip() { return {ErrorKind::NotZip, {}}; }
inline ErrorCase Inconsistent() { return {ErrorKind::ZipInconsistent, {}}; }
inline ErrorCase ReadFailed(int error) { return {ErrorKind::ReadFailed, {}, error}; }

[[noreturn]] inline void FailJar(const NativePath &jar, ErrorCase reason) {
  throw Error(ErrorKind::CannotReadJar, {DisplayPath(jar)}, std::move(reason));
}

[[noreturn]] inline void FailEntry(const NativePath &jar, const NativePath &entry,
                                   ErrorCase reason) {
  throw Error(ErrorKind::CannotReadEntry, {DisplayEntryName(entry), DisplayPath(jar)},
              std::move(reason));
}

// What tells one state of a jar file from another: a replaced or rewritten jar is reopened.
using Identity = FileStatus;

inline std::uint16_t Le16(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

inline std::uint32_t Le32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t{u[3]} << 24;
}

inline std::uint64_t Le64(const char *p) { return Le32(p) | std::uint64_t{Le32(p + 4)} << 32; }

// Where a jar's bytes lie: in a file on disk, read with pread from any thread, or in memory (a
// jar inside a jar). Bytes before the zip itself (a start script prepended to an executable
// jar, the offsets of the zip left as they were) are passed over: offsets count from `base`.
struct JarBytes {
  int fd = -1;       // the file, or -1 for `memory`
  QByteArray memory; // a nested jar's bytes
  std::uint64_t base = 0;
  std::uint64_t size = 0; // from `base` on

  // Reads until `length` bytes are in `to` or the bytes end; returns the count, or -1 with
  // errno set when a read fails.
  std::int64_t readAt(char *to, std::uint64_t length, std::uint64_t at) const {
    const std::uint64_t wanted = at < size ? std::min(length, size - at) : 0;
    if (wanted == 0)
      return 0;
    if (fd < 0) {
      std::memcpy(to, memory.constData() + base + at, static_cast<size_t>(wanted));
      return static_cast<std::int64_t>(wanted);
    }
    // Short when the file is shorter than when it was opened.
    return ReadAt(fd, to, static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(base + at));
  }
};

// Compression methods read.
constexpr std::uint16_t kStored = 0, kDeflated = 8, kBzip2 = 12;

// What the central directory says of a file entry.
struct EntryRecord {
  std::uint64_t offset = 0; // of the local header, from the start of the zip
  std::uint64_t storedSize = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

constexpr std::uint16_t kEncrypted = 1;

struct JarFile {
  NativePath path;
  Identity identity;
  FileDescriptor file; // read by every reader, with pread
  JarBytes bytes;
  // The file entries, each once, in archive order: their names as unpacked, one after the
  // other in one block, and what the directory says of each (of its last copy).
  LargeVector<char> names;
  LargeVector<qsizetype> nameAt; // where each name begins in `names`, and where the last ends
  LargeVector<EntryRecord> records;
  LargeVector<std::uint8_t> kind; // of each entry: kLink, kRepeated
  static constexpr std::uint8_t kLink = 1, kRepeated = 2;
  NumberTable byName; // the entries' places, by their names' qHash

  qsizetype size() const { return static_cast<qsizetype>(records.size()); }
  QByteArrayView name(qsizetype i) const {
    const auto at = static_cast<size_t>(i);
    return QByteArrayView(names.data() + nameAt[at], nameAt[at + 1] - nameAt[at]);
  }

  qsizetype find(QByteArrayView name) const {
    return byName.find(static_cast<std::uint32_t>(qHash(name)),
                       [&](std::uint32_t place) { return this->name(place) == name; });
  }
  // Makes the entries read so far, whose names have the qHash values `hashes`, each name once:
  // the last copy of a name takes the place of the first, as unpacking writes each copy over the
  // one before, and the others go. Builds the table.
  void keepLastCopies(const std::vector<std::uint32_t> &hashes);
};

// Reads the central directory of the jar in `archive.bytes` (set but for `base`) into `archive`.
// Throws Error naming the jar when it is no readable zip, and naming the entry for a name that is
// absolute or has a ".." part.
void ReadDirectory(JarFile &archive);

// The jar at `path` as it is on disk now, opened (or found open from a moment ago) with its
// central directory read. Throws as ReadDirectory, and when the file cannot be opened.
std::shared_ptr<const JarFile> GetArchive(const NativePath &path);

} // namespace brenvik
