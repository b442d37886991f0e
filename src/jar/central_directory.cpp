// A jar's central directory: found from its end record, read a block at a time, each name
// checked and each entry kept once, as unpacking would leave it.
#include "jar/jar_file.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

namespace brenvik {
namespace {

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
    const JarBytes &source = jar_.bytes;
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
      FailJar(jar_.path, ReadFailed(errno));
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

bool HasSignature(const JarBytes &bytes, std::uint64_t at, const char *signature) {
  char found[4];
  return bytes.readAt(found, 4, at) == 4 && std::memcmp(found, signature, 4) == 0;
}

// The layout that the end record at `endAt` (whose bytes `end` points to, with `before` bytes of
// the jar's tail before it in memory) describes, or nothing: else the reason why it describes none.
std::optional<ErrorCase> LocateDirectory(const JarBytes &bytes, const char *end,
                                         std::uint64_t endAt, std::uint64_t before,
                                         Layout &layout) {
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
    return ErrorCase{ErrorKind::MultiDiskZip, {}, 0};
  if (size > directoryEnd || size / kDirectoryRecord < entries)
    return Inconsistent();
  const std::uint64_t start = directoryEnd - size; // where the directory really begins
  if (offset > start)
    return Inconsistent(); // it would run into the end record
  layout.offset = offset;
  layout.size = size;
  layout.entries = entries;
  if (size == 0 || HasSignature(bytes, offset, "PK\x01\x02"))
    return std::nullopt;
  // The offsets of a zip behind a prepended start script still count from the zip's start.
  if (start > offset && HasSignature(bytes, start, "PK\x01\x02")) {
    layout.base = start - offset;
    return std::nullopt;
  }
  return NotZip();
}

// The layout of the zip in `bytes`, found from its end record (the last one that describes a
// central directory). Throws Error naming `jar` when there is none.
Layout FindDirectory(const JarFile &jar) {
  const JarBytes &bytes = jar.bytes;
  if (bytes.size < kEndRecord)
    FailJar(jar.path, NotZip());
  const std::uint64_t tail = std::min<std::uint64_t>(bytes.size, kEndRecord + 0xFFFF + kLocator);
  QByteArray buffer(static_cast<qsizetype>(tail), Qt::Uninitialized);
  const std::uint64_t from = bytes.size - tail;
  const std::int64_t got = bytes.readAt(buffer.data(), tail, from);
  if (got < 0)
    FailJar(jar.path, ReadFailed(errno));
  if (static_cast<std::uint64_t>(got) != tail)
    FailJar(jar.path, Inconsistent());
  std::optional<ErrorCase> firstReason;
  for (qsizetype at = buffer.lastIndexOf("PK\x05\x06"); at >= 0;
       at = at > 0 ? buffer.lastIndexOf("PK\x05\x06", at - 1) : -1) {
    if (static_cast<std::uint64_t>(at) + kEndRecord > tail)
      continue;
    Layout layout;
    std::optional<ErrorCase> reason =
        LocateDirectory(bytes, buffer.constData() + at, from + static_cast<std::uint64_t>(at),
                        static_cast<std::uint64_t>(at), layout);
    if (!reason)
      return layout;
    if (!firstReason)
      firstReason = std::move(reason);
  }
  FailJar(jar.path, firstReason ? *firstReason : NotZip());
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

} // namespace

void JarFile::keepLastCopies(const std::vector<std::uint32_t> &hashes) {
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
  // The room was reserved for the names with their extra fields and comments, which most jars
  // leave out: copied to fit only when much of it went unused, as a jar's names run to megabytes.
  if (names.size() < names.capacity() - names.capacity() / 4)
    names.shrink_to_fit();
}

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
    EntryRecord record;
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
      FailEntry(path, name.toByteArray(), {ErrorKind::UnsafeEntryName, {}});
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

namespace {

std::shared_ptr<const JarFile> OpenArchive(const NativePath &path) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->file.fd = OpenToKeep(path); // kept among the open jars past the run
  FileStatus status;
  if (archive->file.fd < 0 || StatOpen(archive->file.fd, status) != 0)
    FailJar(path, {ErrorKind::JarCannotOpen, {}});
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

} // namespace

std::shared_ptr<const JarFile> GetArchive(const NativePath &path) {
  const FileStatus status = RequireFile(path);
  // Never destroyed: freeing the jars at exit would only delay the end of the process.
  static OpenJars &jars = *new OpenJars;
  return jars.get(path, status);
}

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

} // namespace brenvik
