// Jar reading of our own: the central directory parsed once into compact arrays, entries read
// from the one open file with pread on any thread and inflated with libdeflate, zlib or libbz2.
#include "jar/jar.h"

#include "platform/error.h"
#include "platform/number_table.h"
#include "platform/thread_own.h"

#include <QHash>
#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <mutex>
#include <utility>
#include <vector>
#include <zlib.h>

namespace brenvik {
namespace {

// The reasons a jar or an entry cannot be read, worded as this tool has always shown them.
QString NotZip() { return QStringLiteral("Not a zip archive"); }
QString Inconsistent() { return QStringLiteral("Zip archive inconsistent"); }
QString ReadErrorText(int error) {
  return QStringLiteral("Read error: %1").arg(SystemErrorText(error));
}

[[noreturn]] void FailJar(const NativePath &jar, const QString &reason) {
  throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(DisplayPath(jar), reason));
}

[[noreturn]] void FailEntry(const NativePath &jar, const NativePath &entry, const QString &reason) {
  throw Error(QStringLiteral("Cannot read \"%1\" in \"%2\": %3")
                  .arg(DisplayPath(entry), DisplayPath(jar), reason));
}

// What one pass over an entry name finds in its parts.
struct NameParts {
  bool unsafe = false;  // absolute, or with a ".." part: it would land outside its folder
  bool unclean = false; // with empty or "." parts, which unpacking drops
};

NameParts ExamineName(QByteArrayView name) {
  NameParts found;
  const qsizetype size = name.size();
  for (qsizetype start = 0, end = 0; start <= size; start = end + 1) {
    end = start;
    while (end < size && name[end] != '/')
      ++end;
    const qsizetype length = end - start;
    if (length == 0 && end < size)
      (start == 0 ? found.unsafe : found.unclean) = true; // a leading "/", or "//"
    else if (length == 1 && name[start] == '.')
      found.unclean = true; // "." alone names the folder unpacked into, no file
    else if (length == 2 && name[start] == '.' && name[start + 1] == '.')
      found.unsafe = true;
  }
  return found;
}

// What tells one state of a jar file from another: a replaced or rewritten jar is reopened.
using Identity = FileStatus;

std::uint16_t Le16(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

std::uint32_t Le32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t{u[3]} << 24;
}

std::uint64_t Le64(const char *p) { return Le32(p) | std::uint64_t{Le32(p + 4)} << 32; }

// Where a jar's bytes lie: in a file on disk, read with pread from any thread, or in memory (a
// jar inside a jar). Bytes before the zip itself (a start script prepended to an executable
// jar, the offsets of the zip left as they were) are passed over: offsets count from `base`.
struct Source {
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
struct Record {
  std::uint64_t offset = 0; // of the local header, from the start of the zip
  std::uint64_t storedSize = 0;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

constexpr std::uint16_t kEncrypted = 1;

} // namespace

struct JarFile {
  NativePath path;
  Identity identity;
  FileDescriptor file; // read by every reader, with pread
  Source bytes;
  // The file entries, each once, in archive order: their names as unpacked, one after the
  // other in one block, and what the directory says of each (of its last copy).
  std::vector<char> names;
  std::vector<qsizetype> nameAt; // where each name begins in `names`, and where the last ends
  std::vector<Record> records;
  std::vector<std::uint8_t> kind; // of each entry: kLink, kRepeated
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
  void keepLastCopies(const std::vector<std::uint32_t> &hashes) {
    const size_t count = records.size();
    byName.reserve(count);
    // The table is too large for the caches: the slot of an entry a few places ahead is asked
    // for while this one is put in.
    constexpr size_t kAhead = 16;
    size_t kept = 0;
    qsizetype start = 0; // where name `i` begins, as read
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count)
        byName.prefetch(hashes[i + kAhead]);
      const qsizetype end = nameAt[i + 1];
      const QByteArrayView name(names.data() + start, end - start);
      const std::uint32_t first =
          byName.findOrAdd(hashes[i], static_cast<std::uint32_t>(kept),
                           [&](std::uint32_t place) { return this->name(place) == name; });
      if (first != kept) {
        records[first] = records[i];
        kind[first] = kind[i] | kRepeated;
      } else {
        if (kept != i) { // an earlier copy went: move this entry down into its place
          std::memmove(names.data() + nameAt[kept], name.data(), static_cast<size_t>(name.size()));
          records[kept] = records[i];
          kind[kept] = kind[i];
        }
        nameAt[kept + 1] = nameAt[kept] + name.size();
        ++kept;
      }
      start = end;
    }
    records.resize(kept);
    kind.resize(kept);
    nameAt.resize(kept + 1);
    names.resize(static_cast<size_t>(nameAt[kept]));
    names.shrink_to_fit();
  }
};

namespace {

// The central directory of a jar, handed out a record at a time from blocks read ahead: a jar of
// 200,000 entries has a directory of about 17 MB, which need not be in memory at once.
class DirectoryReader {
public:
  DirectoryReader(const JarFile &jar, std::uint64_t at, std::uint64_t length)
      : jar_(jar), next_(at), left_(length) {}

  std::uint64_t left() const { return left_; }

  // The next `n` bytes of the directory, or null when fewer are left; valid until the next call.
  const char *take(std::uint64_t n) {
    if (n > left_)
      return nullptr;
    const Source &source = jar_.bytes;
    if (source.fd < 0) {
      const char *p = source.memory.constData() + source.base + next_;
      next_ += n;
      left_ -= n;
      return p;
    }
    if (end_ - pos_ < n)
      fill(n);
    const char *p = buffer_.data() + pos_;
    pos_ += n;
    left_ -= n;
    return p;
  }

private:
  static constexpr std::uint64_t kBlock = 256 * 1024;

  // Keeps what is buffered and reads on until `n` bytes are there (more when the block allows).
  void fill(std::uint64_t n) {
    const std::uint64_t kept = end_ - pos_;
    const std::uint64_t room = std::max(kBlock, n);
    if (buffer_.size() < room)
      buffer_.resize(static_cast<size_t>(room));
    std::memmove(buffer_.data(), buffer_.data() + pos_, static_cast<size_t>(kept));
    const std::uint64_t wanted = std::min(room, left_) - kept;
    const std::int64_t got = jar_.bytes.readAt(buffer_.data() + kept, wanted, next_);
    if (got < 0)
      FailJar(jar_.path, ReadErrorText(errno));
    if (static_cast<std::uint64_t>(got) < wanted)
      FailJar(jar_.path, Inconsistent()); // shorter than it was a moment ago
    next_ += wanted;
    pos_ = 0;
    end_ = kept + wanted;
  }

  const JarFile &jar_;
  std::uint64_t next_; // the first byte not read into the buffer, from the start of the zip
  std::uint64_t left_; // bytes not handed out yet
  std::vector<char> buffer_;
  std::uint64_t pos_ = 0, end_ = 0;
};

// Where a zip's central directory lies, as an end record tells it.
struct Layout {
  std::uint64_t base = 0; // where the zip begins in its bytes
  std::uint64_t offset = 0, size = 0;
  std::uint64_t entries = 0;
  bool zip64 = false;
};

constexpr std::uint64_t kEndRecord = 22, kLocator = 20, kEnd64 = 56, kDirectoryRecord = 46;

bool HasSignature(const Source &bytes, std::uint64_t at, const char *signature) {
  char found[4];
  return bytes.readAt(found, 4, at) == 4 && std::memcmp(found, signature, 4) == 0;
}

// The layout that the end record at `endAt` (whose bytes `end` points to, with `before` bytes of
// the jar's tail before it in memory) describes, or an empty reason why it describes none.
QString LocateDirectory(const Source &bytes, const char *end, std::uint64_t endAt,
                        std::uint64_t before, Layout &layout) {
  std::uint64_t disk = Le16(end + 4), directoryDisk = Le16(end + 6);
  std::uint64_t diskEntries = Le16(end + 8), entries = Le16(end + 10);
  std::uint64_t size = Le32(end + 12), offset = Le32(end + 16);
  std::uint64_t directoryEnd = endAt;
  layout.zip64 = before >= kLocator && std::memcmp(end - kLocator, "PK\x06\x07", 4) == 0;
  if (layout.zip64) {
    // The zip64 end record stands right before its locator; the offset the locator gives does
    // not count bytes prepended to the zip.
    char record[kEnd64];
    const std::uint64_t recordAt = endAt >= kLocator + kEnd64 ? endAt - kLocator - kEnd64 : 0;
    if (endAt < kLocator + kEnd64 ||
        bytes.readAt(record, kEnd64, recordAt) != static_cast<std::int64_t>(kEnd64) ||
        std::memcmp(record, "PK\x06\x06", 4) != 0)
      return Inconsistent();
    disk = Le32(record + 16);
    directoryDisk = Le32(record + 20);
    diskEntries = Le64(record + 24);
    entries = Le64(record + 32);
    size = Le64(record + 40);
    offset = Le64(record + 48);
    directoryEnd = recordAt;
  }
  if (disk != 0 || directoryDisk != 0 || diskEntries != entries)
    return QStringLiteral("Multi-disk zip archives not supported");
  if (size > directoryEnd || size / kDirectoryRecord < entries)
    return Inconsistent();
  const std::uint64_t start = directoryEnd - size; // where the directory really begins
  if (offset > start)
    return Inconsistent(); // it would run into the end record
  layout.offset = offset;
  layout.size = size;
  layout.entries = entries;
  if (size == 0 || HasSignature(bytes, offset, "PK\x01\x02"))
    return {};
  // The offsets of a zip behind a prepended start script still count from the zip's start.
  if (start > offset && HasSignature(bytes, start, "PK\x01\x02")) {
    layout.base = start - offset;
    return {};
  }
  return NotZip();
}

// The layout of the zip in `bytes`, found from its end record (the last one that describes a
// central directory). Throws Error naming `jar` when there is none.
Layout FindDirectory(const JarFile &jar) {
  const Source &bytes = jar.bytes;
  if (bytes.size < kEndRecord)
    FailJar(jar.path, NotZip());
  const std::uint64_t tail = std::min<std::uint64_t>(bytes.size, kEndRecord + 0xFFFF + kLocator);
  QByteArray buffer(static_cast<qsizetype>(tail), Qt::Uninitialized);
  const std::uint64_t from = bytes.size - tail;
  const std::int64_t got = bytes.readAt(buffer.data(), tail, from);
  if (got < 0)
    FailJar(jar.path, ReadErrorText(errno));
  if (static_cast<std::uint64_t>(got) != tail)
    FailJar(jar.path, Inconsistent());
  QString firstReason;
  for (qsizetype at = buffer.lastIndexOf("PK\x05\x06"); at >= 0;
       at = at > 0 ? buffer.lastIndexOf("PK\x05\x06", at - 1) : -1) {
    if (static_cast<std::uint64_t>(at) + kEndRecord > tail)
      continue;
    Layout layout;
    const QString reason =
        LocateDirectory(bytes, buffer.constData() + at, from + static_cast<std::uint64_t>(at),
                        static_cast<std::uint64_t>(at), layout);
    if (reason.isEmpty())
      return layout;
    if (firstReason.isEmpty())
      firstReason = reason;
  }
  FailJar(jar.path, firstReason.isEmpty() ? NotZip() : firstReason);
}

// Reads the zip64 extra field of a directory record into the fields that hold their maximum
// (the sizes and the offset, in that order). False when a field it should hold is missing.
bool ReadZip64Extra(QByteArrayView extra, std::uint64_t &size, std::uint64_t &storedSize,
                    std::uint64_t &offset) {
  constexpr std::uint64_t kMax32 = 0xFFFFFFFF;
  for (qsizetype at = 0; at + 4 <= extra.size();) {
    const std::uint16_t id = Le16(extra.data() + at);
    const qsizetype length = Le16(extra.data() + at + 2);
    if (at + 4 + length > extra.size())
      break;
    if (id == 1) {
      const char *field = extra.data() + at + 4;
      qsizetype left = length;
      for (std::uint64_t *value : {&size, &storedSize, &offset}) {
        if (*value != kMax32)
          continue;
        if (left < 8)
          return false;
        *value = Le64(field);
        field += 8;
        left -= 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return size != kMax32 && storedSize != kMax32 && offset != kMax32;
}

// Reads the central directory of the jar in `archive.bytes` (set but for `base`) into `archive`.
// Throws Error naming the jar when it is no readable zip, and naming the entry for a name that is
// absolute or has a ".." part.
void ReadDirectory(JarFile &archive) {
  const NativePath &path = archive.path;
  const Layout layout = FindDirectory(archive);
  archive.bytes.base = layout.base;
  archive.bytes.size -= layout.base;

  // Every record takes 46 bytes and more, which bounds the count by the bytes there are; a
  // count past what any jar holds (a sparse file may claim anything) reserves no more.
  const auto count = static_cast<size_t>(std::min<std::uint64_t>(layout.entries, 1 << 24));
  archive.records.reserve(count);
  archive.kind.reserve(count);
  archive.nameAt.reserve(count + 1);
  archive.names.reserve(static_cast<size_t>(
      std::min<std::uint64_t>(layout.size - layout.entries * kDirectoryRecord, 1 << 30)));
  archive.nameAt.push_back(0);
  std::vector<std::uint32_t> hashes; // of each name, for keepLastCopies
  hashes.reserve(count);

  DirectoryReader directory(archive, layout.offset, layout.size);
  std::uint64_t read = 0;
  NativePath cleaned;
  while (directory.left() > 0) {
    const char *r = directory.take(kDirectoryRecord);
    if (!r)
      FailJar(path, Inconsistent());
    if (std::memcmp(r, "PK\x01\x02", 4) != 0)
      FailJar(path, NotZip());
    const std::uint8_t host = static_cast<std::uint8_t>(r[5]);
    Record record;
    record.flags = Le16(r + 8);
    record.method = Le16(r + 10);
    record.crc = Le32(r + 16);
    record.storedSize = Le32(r + 20);
    record.size = Le32(r + 24);
    const std::uint16_t nameLength = Le16(r + 28), extraLength = Le16(r + 30);
    const std::uint16_t commentLength = Le16(r + 32);
    const std::uint32_t attributes = Le32(r + 38);
    record.offset = Le32(r + 42);
    const char *rest = directory.take(std::uint64_t{nameLength} + extraLength + commentLength);
    if (!rest)
      FailJar(path, Inconsistent());
    ++read;
    if (!ReadZip64Extra(QByteArrayView(rest + nameLength, extraLength), record.size,
                        record.storedSize, record.offset))
      FailJar(path, Inconsistent());

    // Raw bytes: jars store UTF-8 names whether or not they carry the flag for it. A name ends
    // at a zero byte, as C strings do.
    QByteArrayView name(rest, nameLength);
    if (const void *zero = std::memchr(rest, 0, nameLength))
      name = name.first(static_cast<const char *>(zero) - rest);
    // "\\" is the separator in names written on MS-DOS.
    constexpr std::uint8_t kDosHost = 0, kUnixHost = 3;
    // A Unix host keeps the file's st_mode in the high half of the external attributes.
    constexpr std::uint32_t kUnixFileType = 0170000, kUnixLink = 0120000;
    if (host == kDosHost && name.contains('\\')) {
      cleaned = name.toByteArray().replace('\\', '/');
      name = cleaned;
    }
    const NameParts parts = ExamineName(name);
    if (parts.unsafe)
      FailEntry(path, name.toByteArray(),
                QStringLiteral("an entry name may not be absolute or contain \"..\""));
    if (parts.unclean) {
      cleaned = CleanEntryName(name.toByteArray());
      name = cleaned;
    }
    if (name.isEmpty() || name.endsWith('/'))
      continue;
    const bool link = host == kUnixHost && ((attributes >> 16) & kUnixFileType) == kUnixLink;
    const std::uint8_t kind = link ? JarFile::kLink : 0;
    archive.names.insert(archive.names.end(), name.begin(), name.end());
    archive.nameAt.push_back(static_cast<qsizetype>(archive.names.size()));
    archive.records.push_back(record);
    archive.kind.push_back(kind);
    hashes.push_back(static_cast<std::uint32_t>(qHash(name)));
  }
  // Some zippers count entries past 65,535 without zip64, keeping only the low 16 bits.
  if (read != layout.entries && (layout.zip64 || (read & 0xFFFF) != layout.entries))
    FailJar(path, Inconsistent());
  archive.keepLastCopies(hashes);
}

std::shared_ptr<const JarFile> OpenArchive(const NativePath &path) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->file.fd = OpenToRead(path);
  FileStatus status;
  if (archive->file.fd < 0 || StatOpen(archive->file.fd, status) != 0)
    FailJar(path, QStringLiteral("Can't open file"));
  archive->identity = status;
  archive->bytes.fd = archive->file.fd;
  archive->bytes.size = static_cast<std::uint64_t>(status.size);
  // What is checked here is the open file, which is what is read later, even when the path
  // names another file meanwhile.
  ReadDirectory(*archive);
  return archive;
}

// Jars opened lately, each as it was on disk when opened. A run, and the next one, find theirs
// open; a jar that changed on disk since is opened afresh, and the old one goes once no reader
// holds it.
class OpenJars {
public:
  std::shared_ptr<const JarFile> get(const NativePath &path, const FileStatus &identity) {
    {
      const std::lock_guard lock(mutex_);
      for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if ((*it)->path == path && (*it)->identity == identity) {
          std::shared_ptr<const JarFile> found = *it;
          kept_.erase(it);
          kept_.push_back(found);
          return found;
        }
      }
    }
    std::shared_ptr<const JarFile> opened = OpenArchive(path);
    std::shared_ptr<const JarFile> dropped; // closed once the lock is released
    const std::lock_guard lock(mutex_);
    kept_.push_back(opened);
    if (kept_.size() > kKept) {
      dropped = std::move(kept_.front());
      kept_.erase(kept_.begin());
    }
    return opened;
  }

private:
  static constexpr std::size_t kKept = 4; // two builds, and the two before them
  std::mutex mutex_;
  std::vector<std::shared_ptr<const JarFile>> kept_; // least recently used first
};

std::shared_ptr<const JarFile> GetArchive(const NativePath &path) {
  const FileStatus status = RequireFile(path);
  // Never destroyed: freeing the jars at exit would only delay the end of the process.
  static OpenJars &jars = *new OpenJars;
  return jars.get(path, status);
}

// Deflated entries up to these sizes are inflated whole, by libdeflate (a third faster than zlib
// on class files), into the caller's buffer or, when it is smaller, into the reader's own; larger
// ones a block at a time by zlib. Either way an entry reads alike however it is read: the two
// inflaters judge a few damaged streams otherwise.
constexpr std::uint64_t kWholeEntry = 4 << 20;
constexpr std::int64_t kWholeInflated = 64 << 20;

struct DecompressorFree {
  void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// This thread's whole-buffer inflater.
libdeflate_decompressor *Decompressor() {
  auto &decompressor =
      ThreadOwn<std::unique_ptr<libdeflate_decompressor, DecompressorFree>, DecompressorFree>();
  if (!decompressor)
    decompressor.reset(libdeflate_alloc_decompressor());
  if (!decompressor)
    throw Error(QString::fromUtf16(kOutOfMemory));
  return decompressor.get();
}

// The stored bytes of an entry, from where its local header says they begin.
struct StoredInput {
  const JarFile *archive = nullptr;
  qsizetype place = 0;
  std::uint64_t at = 0;   // the next byte to read, from the start of the zip
  std::uint64_t left = 0; // the bytes not read yet

  [[noreturn]] void fail(const QString &reason) const {
    FailEntry(archive->path, archive->name(place).toByteArray(), reason);
  }

  // Reads the next `n` (at most `left`) stored bytes into `to`.
  void read(char *to, std::uint64_t n) {
    const std::int64_t got = archive->bytes.readAt(to, n, at);
    if (got < 0)
      fail(ReadErrorText(errno));
    if (static_cast<std::uint64_t>(got) != n)
      fail(Inconsistent()); // the jar got shorter since it was opened
    at += n;
    left -= n;
  }
};

// Inflates an entry's stored bytes a block at a time.
class Decoder {
public:
  virtual ~Decoder() = default;
  // Up to `capacity` more inflated bytes into `to`, taking stored bytes from `input` as needed;
  // 0 once the stream ends (or the stored bytes do: the checks at the end tell what is missing).
  virtual std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) = 0;
};

// A decoder that takes the stored bytes a block at a time into a buffer of its own.
class BlockDecoder : public Decoder {
protected:
  // Reads the next block of stored bytes into `block_`; returns its length.
  unsigned nextBlock(StoredInput &input) {
    const std::uint64_t n = std::min<std::uint64_t>(sizeof block_, input.left);
    input.read(block_, n);
    return static_cast<unsigned>(n);
  }
  char block_[64 * 1024];
  bool ended_ = false;
};

class ZlibDecoder final : public BlockDecoder {
public:
  explicit ZlibDecoder(const StoredInput &input) {
    const int result = inflateInit2(&stream_, -15); // raw deflate, as zips hold it
    if (result != Z_OK)
      input.fail(QStringLiteral("Zlib error: %1").arg(QString::fromLatin1(zError(result))));
  }
  ~ZlibDecoder() override { inflateEnd(&stream_); }

  std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) override {
    if (ended_)
      return 0;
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
      if (result == Z_STREAM_END ||
          (result == Z_BUF_ERROR && stream_.avail_in == 0 && input.left == 0)) {
        ended_ = true;
        return produced;
      }
      if (result != Z_OK)
        input.fail(QStringLiteral("Zlib error: %1").arg(QString::fromLatin1(zError(result))));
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
      throw Error(QString::fromUtf16(kOutOfMemory));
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
      const bool inputLeft = stream_.avail_in > 0 || input.left > 0;
      const int result = BZ2_bzDecompress(&stream_);
      const std::int64_t produced = room - stream_.avail_out;
      if (result == BZ_STREAM_END || (result == BZ_OK && produced == 0 && !inputLeft)) {
        ended_ = true;
        return produced;
      }
      if (result != BZ_OK)
        input.fail(result == BZ_MEM_ERROR ? QStringLiteral("Malloc failure")
                                          : QStringLiteral("Compressed data invalid"));
      if (produced > 0)
        return produced;
    }
  }

private:
  bz_stream stream_ = {};
};

// An entry inflated whole already, handed out from memory.
class HeldDecoder final : public Decoder {
public:
  HeldDecoder(std::unique_ptr<char[]> bytes, std::int64_t size)
      : bytes_(std::move(bytes)), size_(size) {}
  std::int64_t decode(StoredInput &, char *to, std::int64_t capacity) override {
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
class StoredDecoder final : public Decoder {
public:
  std::int64_t decode(StoredInput &input, char *to, std::int64_t capacity) override {
    const std::uint64_t n = std::min(static_cast<std::uint64_t>(capacity), input.left);
    input.read(to, n);
    return static_cast<std::int64_t>(n);
  }
};

} // namespace

NativePath CleanEntryName(const NativePath &raw) {
  if (!ExamineName(raw).unclean)
    return raw; // the usual name, as it is
  NativePath name;
  for (const QByteArray &part : raw.split('/')) {
    if (part.isEmpty() || part == ".")
      continue;
    if (!name.isEmpty())
      name += '/';
    name += part;
  }
  if (!name.isEmpty() && (raw.endsWith('/') || raw.endsWith("/.")))
    name += '/';
  return name;
}

Jar::Jar() = default;
Jar::~Jar() = default;
Jar::Jar(const Jar &) = default;
Jar &Jar::operator=(const Jar &) = default;
Jar::Jar(std::shared_ptr<const JarFile> file) : file_(std::move(file)) {}

Jar Jar::Open(const NativePath &path) { return Jar(GetArchive(path)); }

Jar Jar::FromBytes(const NativePath &path, QByteArray bytes) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->bytes.memory = std::move(bytes);
  archive->bytes.size = static_cast<std::uint64_t>(archive->bytes.memory.size());
  ReadDirectory(*archive);
  return Jar(archive);
}

Jar Jar::OpenNested(qsizetype i) const {
  const std::unique_ptr<EntryReader> entry = open(i);
  QByteArray bytes =
      ReadToEnd(entry->size(), [&entry](char *to, std::int64_t capacity, std::int64_t) {
        return entry->readFull(to, capacity);
      });
  NativePath nested = file_->path;
  nested.append(kEntrySeparator).append(file_->name(i));
  return FromBytes(nested, std::move(bytes));
}

const NativePath &Jar::path() const { return file_->path; }

qsizetype Jar::size() const { return file_->size(); }

QByteArrayView Jar::name(qsizetype i) const { return file_->name(i); }

qsizetype Jar::find(QByteArrayView name) const { return file_->find(name); }

bool Jar::isLink(qsizetype i) const { return file_->kind[static_cast<size_t>(i)] & JarFile::kLink; }

bool Jar::isRepeated(qsizetype i) const {
  return file_->kind[static_cast<size_t>(i)] & JarFile::kRepeated;
}

struct EntryReader::State {
  // Held for as long as the reader is: `record` belongs to it.
  std::shared_ptr<const JarFile> archive;
  qsizetype place = 0;
  const Record *record = nullptr;
  bool stored = false;
  std::int64_t size = 0;
  std::int64_t done = 0;
  bool ended = false; // read to its end and checked

  // Once reading has begun: the stored bytes not read yet, and the CRC-32 of what was inflated.
  bool begun = false;
  StoredInput input;
  std::uint32_t crc = 0;
  std::unique_ptr<Decoder> decoder;

  State() = default;
  State(const State &) = delete;
  State &operator=(const State &) = delete;

  // Looks the entry up and checks its declared sizes; nothing is read before the first read,
  // since a comparison settles most pairs from the sizes alone.
  void open(bool asStored);
  // Checks what reading needs and finds the stored bytes behind the local header.
  void begin();
  // True when the entry is inflated whole (see kWholeEntry).
  bool inflatesWhole() const {
    return !stored && record->method == kDeflated && record->storedSize <= kWholeEntry &&
           size <= kWholeInflated;
  }
  // Inflates the whole entry into `to` (room for size bytes) at once; true when it gives the
  // declared size and CRC-32, else false with nothing read (zlib then tells what is wrong).
  bool readWhole(char *to);
  // The checks at the end of the inflated bytes.
  void finish();
  void reset() {
    done = 0;
    ended = false;
    begun = false;
    crc = 0;
    decoder.reset();
  }
  [[noreturn]] void fail(const QString &reason) const {
    FailEntry(archive->path, archive->name(place).toByteArray(), reason);
  }
};

void EntryReader::State::open(bool asStored) {
  record = &archive->records[static_cast<size_t>(place)];
  // An entry kept as is reads as stored just as inflated, its checksum checked all the same.
  stored = asStored && record->method != kStored;
  // The declared sizes settle most bombs before a byte is inflated; readFull stops the rest.
  if (record->size > static_cast<std::uint64_t>(kMaxEntrySize))
    fail(QStringLiteral("the entry would inflate to %1 bytes, more than the limit of %2")
             .arg(record->size)
             .arg(kMaxEntrySize));
  if (record->storedSize < static_cast<std::uint64_t>(kMaxEntrySize) &&
      record->size > record->storedSize * kMaxInflationRatio)
    fail(QStringLiteral("the entry would inflate to more than %1 times its stored size")
             .arg(kMaxInflationRatio));
  // Stored bytes that the jar cannot hold: nothing is allocated for what they would inflate to.
  const std::uint64_t jarSize = archive->bytes.size;
  if (record->offset > jarSize || record->storedSize > jarSize - record->offset)
    fail(Inconsistent());
  size = static_cast<std::int64_t>(
      std::min<std::uint64_t>(stored ? record->storedSize : record->size, INT64_MAX));
}

void EntryReader::State::begin() {
  if (!stored) {
    if (record->flags & kEncrypted)
      fail(QStringLiteral("No password provided"));
    if (record->method != kStored && record->method != kDeflated && record->method != kBzip2)
      fail(QStringLiteral("Compression method not supported"));
    if (record->method == kStored && record->storedSize != record->size)
      fail(Inconsistent());
  }
  // The local header's own name and extra field lengths tell where the stored bytes begin; its
  // other fields repeat the central directory's, which rules.
  constexpr std::uint64_t kLocalHeader = 30;
  char header[kLocalHeader];
  const Source &bytes = archive->bytes;
  const std::int64_t got = bytes.readAt(header, kLocalHeader, record->offset);
  if (got < 0)
    fail(ReadErrorText(errno));
  if (got != static_cast<std::int64_t>(kLocalHeader))
    fail(Inconsistent());
  input.archive = archive.get();
  input.place = place;
  input.at = record->offset + kLocalHeader + Le16(header + 26) + Le16(header + 28);
  if (input.at > bytes.size || record->storedSize > bytes.size - input.at)
    fail(Inconsistent());
  input.left = record->storedSize;
  begun = true;
}

bool EntryReader::State::readWhole(char *to) {
  std::vector<char> &whole = ThreadOwn<std::vector<char>, struct WholeEntry>();
  if (whole.size() < record->storedSize)
    whole.resize(static_cast<size_t>(record->storedSize));
  const std::uint64_t from = input.at;
  input.read(whole.data(), record->storedSize);
  size_t actual = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      Decompressor(), whole.data(), record->storedSize, to, static_cast<size_t>(size), &actual);
  const auto sum = [&] { return static_cast<std::uint32_t>(libdeflate_crc32(0, to, actual)); };
  if (result != LIBDEFLATE_SUCCESS || actual != static_cast<size_t>(size) || sum() != record->crc) {
    // Damaged: zlib reads it again a block at a time and tells how, as it would have read it
    // in blocks to begin with (the two libraries find some faults in another order).
    input.at = from;
    input.left = record->storedSize;
    return false;
  }
  return true;
}

void EntryReader::State::finish() {
  if (!stored && crc != record->crc)
    fail(QStringLiteral("CRC error"));
  if (done < size)
    fail(QStringLiteral("the entry ends before its declared size of %1 bytes").arg(size));
  ended = true;
  decoder.reset();
}

std::unique_ptr<EntryReader> Jar::open(qsizetype i) const {
  auto state = std::make_unique<EntryReader::State>();
  state->archive = file_;
  state->place = i;
  state->open(false);
  return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::EntryReader(const State &same, bool stored) : state_(std::make_unique<State>()) {
  state_->archive = same.archive;
  state_->place = same.place;
  state_->open(stored);
}

EntryReader::~EntryReader() = default;

std::int64_t EntryReader::size() const { return state_->size; }

std::uint32_t EntryReader::crc() const { return state_->record->crc; }

void EntryReader::rewind() { state_->reset(); }

std::int64_t EntryReader::readFull(char *buffer, std::int64_t capacity) {
  State &s = *state_;
  if (s.ended || capacity <= 0)
    return 0;
  if (!s.begun) {
    s.begin();
    // A class file is usually asked for whole: inflated in one go, without a stream's state.
    if (s.inflatesWhole() && capacity >= s.size && s.readWhole(buffer)) {
      s.crc = s.record->crc;
      s.done = s.size;
      s.finish();
      return s.size;
    }
    std::unique_ptr<char[]> whole;
    if (s.inflatesWhole() && capacity < s.size) {
      whole = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(s.size));
      if (!s.readWhole(whole.get()))
        whole.reset();
    }
    if (whole)
      s.decoder = std::make_unique<HeldDecoder>(std::move(whole), s.size);
    else if (s.stored || s.record->method == kStored)
      s.decoder = std::make_unique<StoredDecoder>();
    else if (s.record->method == kDeflated)
      s.decoder = std::make_unique<ZlibDecoder>(s.input);
    else
      s.decoder = std::make_unique<Bzip2Decoder>();
  }
  std::int64_t got = 0;
  while (got < capacity) {
    // Never more than one byte past the declared end: enough to see that the entry goes on.
    const std::int64_t want = std::min(capacity - got, s.size + 1 - s.done);
    const std::int64_t n = s.decoder->decode(s.input, buffer + got, want);
    if (n == 0) {
      s.finish();
      break;
    }
    if (!s.stored)
      s.crc = static_cast<std::uint32_t>(libdeflate_crc32(s.crc, buffer + got, n));
    got += n;
    s.done += n;
    if (s.done > s.size)
      s.fail(QStringLiteral("the entry inflates past its declared size of %1 bytes").arg(s.size));
  }
  return got;
}

void EntryReader::checkToEnd() {
  if (state_->ended)
    return;
  // Room for the whole rest, up to a limit, lets a small entry be read in one go.
  const std::int64_t chunk =
      std::clamp<std::int64_t>(state_->size - state_->done + 1, 1, kWholeEntry);
  std::vector<char> &scratch = ThreadOwn<std::vector<char>, struct SkippedBytes>();
  if (scratch.size() < static_cast<size_t>(chunk))
    scratch.resize(static_cast<size_t>(chunk));
  while (readFull(scratch.data(), chunk) == chunk) {
  }
}

bool EntryReader::StoredAlike(const EntryReader &a, const EntryReader &b) {
  const Record &ra = *a.state_->record;
  const Record &rb = *b.state_->record;
  return !(ra.flags & kEncrypted) && !(rb.flags & kEncrypted) && ra.method == rb.method &&
         ra.storedSize == rb.storedSize && ra.size == rb.size;
}

std::unique_ptr<EntryReader> EntryReader::openStored() const {
  return std::unique_ptr<EntryReader>(new EntryReader(*state_, true));
}

} // namespace brenvik
