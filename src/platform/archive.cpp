// Jar reading: libzip opens and checks each jar once; its entries are then read straight from
// the file, so that every thread shares the one open jar.
#include "platform/archive.h"

#include "platform/error.h"

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace brenvik {
namespace {

struct ZipDiscard {
  void operator()(zip_t *zip) const { zip_discard(zip); }
};
struct ZipFileClose {
  void operator()(zip_file_t *file) const { zip_fclose(file); }
};

[[noreturn]] void FailJar(const NativePath &jar, const QString &reason) {
  throw Error(QStringLiteral("Cannot read \"%1\": %2").arg(DisplayPath(jar), reason));
}

[[noreturn]] void FailEntry(const NativePath &jar, const NativePath &entry, const QString &reason) {
  throw Error(QStringLiteral("Cannot read \"%1\" in \"%2\": %3")
                  .arg(DisplayPath(entry), DisplayPath(jar), reason));
}

QString ZipErrorText(zip_error_t *error) { return QString::fromUtf8(zip_error_strerror(error)); }

// libzip's text for one of its error codes (with errno, for the codes that carry it).
QString ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = ZipErrorText(&error);
  zip_error_fini(&error);
  return text;
}

// A name that would land outside the folder it is unpacked into.
bool UnsafeName(const NativePath &name) {
  if (name.startsWith('/'))
    return true;
  for (qsizetype at = name.indexOf(".."); at >= 0; at = name.indexOf("..", at + 1))
    if ((at == 0 || name[at - 1] == '/') && (at + 2 == name.size() || name[at + 2] == '/'))
      return true;
  return false;
}

// What tells one state of a jar file from another: a replaced or rewritten jar is reopened.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtimeNs = 0;

  Identity() = default;
  explicit Identity(const struct stat &st)
      : dev(st.st_dev), ino(st.st_ino), size(st.st_size),
        mtimeNs(std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec) {}
  bool operator==(const Identity &) const = default;
};

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Reads until `size` bytes are in `to` or the file ends; the count, or -1 with errno set.
std::int64_t ReadAt(int fd, void *to, std::int64_t size, std::int64_t at) {
  std::int64_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, static_cast<char *>(to) + done, static_cast<size_t>(size - done),
                              static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += n;
  }
  return done;
}

// Little-endian fields of the zip format.
std::uint16_t Le16(const unsigned char *p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const unsigned char *p) { return Le16(p) | std::uint32_t{Le16(p + 2)} << 16; }
std::uint64_t Le64(const unsigned char *p) { return Le32(p) | std::uint64_t{Le32(p + 4)} << 32; }

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryRecord = 0x02014b50;
constexpr std::uint32_t kDirectoryEnd = 0x06054b50;
constexpr std::uint32_t kDirectoryEnd64 = 0x06064b50;
constexpr std::uint32_t kDirectoryEnd64Locator = 0x07064b50;
constexpr std::int64_t kLocalHeaderSize = 30;

} // namespace

struct JarFile {
  NativePath path;
  Identity identity;
  Descriptor file; // entries are read from here with pread, by any thread
  std::int64_t fileSize = 0;
  FileList names;                     // file entries, each once, in archive order
  QHash<NativePath, zip_uint64_t> at; // name -> index of its first entry
  std::vector<zip_stat_t> stats;      // by index, as libzip read the central directory
  // By index, where each local header begins, from a reading of the central directory of our
  // own that agrees with libzip's on every entry; empty when it does not, and libzip reads all.
  std::vector<std::int64_t> headers;

  // libzip's handle, which serves one caller at a time: it reads what only it can read, and
  // tells why a read failed.
  mutable std::mutex zipMutex;
  std::unique_ptr<zip_t, ZipDiscard> zip;
};

namespace {

// The central directory's records, in order: where each local header begins, or nothing when
// a record is not as libzip read it (then offsets taken from here could lead anywhere).
std::vector<std::int64_t> LocalHeaders(const JarFile &archive) {
  const int fd = archive.file.fd;
  const std::int64_t count = static_cast<std::int64_t>(archive.stats.size());
  // The end record is within the last 22 bytes and the longest comment.
  const std::int64_t tailSize = std::min<std::int64_t>(archive.fileSize, 22 + 0xFFFF);
  std::vector<unsigned char> tail(static_cast<size_t>(tailSize));
  if (ReadAt(fd, tail.data(), tailSize, archive.fileSize - tailSize) != tailSize)
    return {};
  std::int64_t end = tailSize - 22;
  while (end >= 0 && Le32(&tail[end]) != kDirectoryEnd)
    --end;
  if (end < 0)
    return {};
  std::uint64_t records = Le16(&tail[end + 10]);
  std::uint64_t size = Le32(&tail[end + 12]);
  std::uint64_t offset = Le32(&tail[end + 16]);
  if (records == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
    // Zip64: a locator just before the end record gives where the larger end record is.
    unsigned char locator[20], end64[56];
    const std::int64_t locatorAt = archive.fileSize - tailSize + end - 20;
    if (locatorAt < 0 || ReadAt(fd, locator, 20, locatorAt) != 20 ||
        Le32(locator) != kDirectoryEnd64Locator ||
        Le64(locator + 8) > static_cast<std::uint64_t>(archive.fileSize) ||
        ReadAt(fd, end64, 56, static_cast<std::int64_t>(Le64(locator + 8))) != 56 ||
        Le32(end64) != kDirectoryEnd64)
      return {};
    records = Le64(end64 + 32);
    size = Le64(end64 + 40);
    offset = Le64(end64 + 48);
  }
  if (records != static_cast<std::uint64_t>(count) ||
      offset > static_cast<std::uint64_t>(archive.fileSize) ||
      size > static_cast<std::uint64_t>(archive.fileSize) - offset)
    return {};

  std::vector<unsigned char> directory(static_cast<size_t>(size));
  if (ReadAt(fd, directory.data(), static_cast<std::int64_t>(size),
             static_cast<std::int64_t>(offset)) != static_cast<std::int64_t>(size))
    return {};
  std::vector<std::int64_t> headers(static_cast<size_t>(count));
  std::size_t at = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    if (directory.size() - at < 46 || Le32(&directory[at]) != kDirectoryRecord)
      return {};
    const unsigned char *record = &directory[at];
    std::uint64_t storedSize = Le32(record + 20), fullSize = Le32(record + 24);
    std::uint64_t header = Le32(record + 42);
    const std::size_t nameLength = Le16(record + 28), extraLength = Le16(record + 30);
    const std::size_t recordSize = 46 + nameLength + extraLength + Le16(record + 32);
    if (directory.size() - at < recordSize)
      return {};
    // Zip64: the fields that overflowed follow in this order in their extra block.
    const unsigned char *extra = record + 46 + nameLength;
    for (std::size_t e = 0; e + 4 <= extraLength;) {
      const std::size_t blockSize = Le16(extra + e + 2);
      if (Le16(extra + e) == 0x0001) {
        const unsigned char *field = extra + e + 4;
        const unsigned char *blockEnd = field + std::min(blockSize, extraLength - e - 4);
        for (std::uint64_t *value : {&fullSize, &storedSize, &header}) {
          if (*value != 0xFFFFFFFF)
            continue;
          if (blockEnd - field < 8)
            return {};
          *value = Le64(field);
          field += 8;
        }
        break;
      }
      e += 4 + blockSize;
    }
    const zip_stat_t &known = archive.stats[static_cast<size_t>(i)];
    const QByteArrayView name(reinterpret_cast<const char *>(record + 46),
                              static_cast<qsizetype>(nameLength));
    if (!(known.valid & ZIP_STAT_NAME) || name != QByteArrayView(known.name) ||
        !(known.valid & ZIP_STAT_COMP_SIZE) || known.comp_size != storedSize ||
        !(known.valid & ZIP_STAT_SIZE) || known.size != fullSize ||
        header > static_cast<std::uint64_t>(archive.fileSize))
      return {};
    headers[static_cast<size_t>(i)] = static_cast<std::int64_t>(header);
    at += recordSize;
  }
  return headers;
}

std::shared_ptr<const JarFile> OpenArchive(const NativePath &path) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->file.fd = OpenPath(path, O_RDONLY);
  struct stat st;
  if (archive->file.fd < 0 || ::fstat(archive->file.fd, &st) != 0)
    FailJar(path, ZipErrorText(ZIP_ER_OPEN));
  archive->identity = Identity(st);
  archive->fileSize = st.st_size;

  // libzip reads a descriptor of the same open file: what it checks is what is read here, even
  // when the path names another file meanwhile. It only ever reads under the lock, and reads
  // here take no file position, so the two never disturb each other.
  int code = 0;
  const int own = ::fcntl(archive->file.fd, F_DUPFD_CLOEXEC, 0);
  zip_t *opened = own < 0 ? nullptr : zip_fdopen(own, ZIP_RDONLY, &code);
  if (!opened) {
    if (own >= 0)
      ::close(own);
    FailJar(path, ZipErrorText(own < 0 ? ZIP_ER_OPEN : code));
  }
  archive->zip.reset(opened);

  const zip_int64_t count = zip_get_num_entries(opened, 0);
  archive->names.reserve(count);
  archive->at.reserve(count);
  archive->stats.resize(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t &stat = archive->stats[static_cast<size_t>(i)];
    // Raw bytes: jars store UTF-8 names whether or not they carry the flag for it.
    if (zip_stat_index(opened, index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      FailJar(path, ZipErrorText(zip_get_error(opened)));
    const NativePath name(stat.name);
    if (UnsafeName(name))
      FailEntry(path, name, QStringLiteral("an entry name may not be absolute or contain \"..\""));
    if (name.isEmpty() || name.endsWith('/') || archive->at.contains(name))
      continue;
    archive->at.insert(name, index);
    archive->names.append(name);
  }
  archive->headers = LocalHeaders(*archive);
  return archive;
}

// Jars opened lately, each as it was on disk when opened. A run, and the next one, find theirs
// open; a jar that changed on disk since is opened afresh, and the old one goes once no reader
// holds it.
class OpenJars {
public:
  std::shared_ptr<const JarFile> get(const NativePath &path, const struct stat &st) {
    const Identity identity(st);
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

std::shared_ptr<const JarFile> GetArchive(const NativePath &path, const struct stat &st) {
  static OpenJars jars;
  return jars.get(path, st);
}

std::shared_ptr<const JarFile> GetArchive(const NativePath &path) {
  struct stat st;
  if (::stat(path.constData(), &st) != 0)
    throw OpenError(DisplayPath(path), errno);
  if (!S_ISREG(st.st_mode))
    throw OpenError(DisplayPath(path), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  return GetArchive(path, st);
}

bool StatRegular(const NativePath &path, struct stat &st) {
  return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// SplitEntryPath, also giving the status of the jar, so that it needs no second look.
std::optional<EntryPath> Split(const NativePath &path, struct stat &st) {
  for (qsizetype at = path.indexOf(kEntrySeparator); at > 0;
       at = path.indexOf(kEntrySeparator, at + 1)) {
    NativePath archive = path.left(at);
    if (StatRegular(archive, st))
      return EntryPath{std::move(archive), path.mid(at + 2)};
  }
  return std::nullopt;
}

} // namespace

// A jar a run holds, and the "<jar>!/" that begins the paths of its entries.
struct JarHandles::Held {
  NativePath prefix;
  std::shared_ptr<const JarFile> archive;
};

namespace {

struct Located {
  std::shared_ptr<const JarFile> archive;
  NativePath entry;
};

// The jar and entry that `path` names, the jar taken from `held` when it is there (and kept
// there when it was not). Nothing when `path` names no entry of a jar.
std::optional<Located> Locate(const NativePath &path, std::vector<JarHandles::Held> *held) {
  if (held) {
    for (const JarHandles::Held &jar : *held)
      if (path.startsWith(jar.prefix))
        return Located{jar.archive, path.mid(jar.prefix.size())};
  }
  struct stat st;
  std::optional<EntryPath> split = Split(path, st);
  if (!split)
    return std::nullopt;
  Located located{GetArchive(split->archive, st), std::move(split->entry)};
  if (held) {
    constexpr std::size_t kHeld = 4; // a run reads two jars
    if (held->size() == kHeld)
      held->erase(held->begin());
    held->push_back({split->archive + kEntrySeparator, located.archive});
  }
  return located;
}

std::int64_t DeclaredSize(const std::optional<Located> &located) {
  if (!located)
    return -1;
  const auto found = located->archive->at.constFind(located->entry);
  if (found == located->archive->at.constEnd())
    return -1;
  const zip_stat_t &declared = located->archive->stats[*found];
  if (!(declared.valid & ZIP_STAT_SIZE))
    return -1;
  return static_cast<std::int64_t>(std::min<zip_uint64_t>(declared.size, INT64_MAX));
}

} // namespace

std::optional<EntryPath> SplitEntryPath(const NativePath &path) {
  struct stat st;
  return Split(path, st);
}

FileList ArchiveEntryNames(const NativePath &archive) { return GetArchive(archive)->names; }

std::int64_t EntryDeclaredSize(const NativePath &path) {
  return DeclaredSize(Locate(path, nullptr));
}

struct EntryReader::State {
  // Declared before the libzip file, so that the file is closed before its archive can go.
  std::shared_ptr<const JarFile> archive;
  NativePath entry;
  zip_uint64_t index = 0;
  const zip_stat_t *stat = nullptr;
  bool stored = false;
  std::int64_t size = 0;
  std::int64_t done = 0;

  // Read straight from the file: stored or deflated entries of a jar whose directory was read
  // alike here and by libzip. Anything else is read through libzip.
  bool direct = false;
  std::int64_t data = -1; // where the stored bytes begin, once the local header was read
  std::int64_t taken = 0; // stored bytes read so far
  bool inflating = false; // inflated here (and checked against the declared CRC-32)
  bool inflaterOpen = false;
  bool ended = false; // the deflated stream has ended
  z_stream inflater{};
  std::unique_ptr<unsigned char[]> input;
  uLong crc = 0;

  std::unique_ptr<zip_file_t, ZipFileClose> file; // through libzip, under its lock

  State() = default;
  State(const State &) = delete;
  State &operator=(const State &) = delete;
  ~State() {
    if (inflaterOpen)
      inflateEnd(&inflater);
    if (file) {
      const std::lock_guard lock(archive->zipMutex);
      file.reset();
    }
  }

  // Looks the entry up and checks its declared sizes; nothing is read before the first read,
  // since a comparison settles most pairs from the sizes alone.
  void open(bool asStored);
  void rewind();
  std::int64_t readDirect(char *to, std::int64_t want);
  std::int64_t readThroughLibzip(char *to, std::int64_t want);
  [[noreturn]] void fail(const QString &reason) const { FailEntry(archive->path, entry, reason); }
  [[noreturn]] void failAsLibzip(const QString &reason) const;
};

void EntryReader::State::open(bool asStored) {
  stored = asStored;
  const auto found = archive->at.constFind(entry);
  if (found == archive->at.constEnd())
    fail(QStringLiteral("no such entry"));
  index = *found;
  stat = &archive->stats[index];
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
  if ((stat->valid & kNeeded) != kNeeded)
    fail(QStringLiteral("the archive does not declare the entry's sizes"));
  // The declared sizes settle most bombs before a byte is inflated; readFull stops the rest.
  if (stat->size > static_cast<zip_uint64_t>(kMaxEntrySize))
    fail(QStringLiteral("the entry would inflate to %1 bytes, more than the limit of %2")
             .arg(stat->size)
             .arg(kMaxEntrySize));
  if (stat->comp_size < static_cast<zip_uint64_t>(kMaxEntrySize) &&
      stat->size > stat->comp_size * kMaxInflationRatio)
    fail(QStringLiteral("the entry would inflate to more than %1 times its stored size")
             .arg(kMaxInflationRatio));
  size = static_cast<std::int64_t>(stored ? stat->comp_size : stat->size);

  constexpr zip_uint64_t kKnown = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  const bool plain = (stat->valid & kKnown) == kKnown && stat->encryption_method == ZIP_EM_NONE;
  inflating = !stored && stat->comp_method == ZIP_CM_DEFLATE;
  direct = !archive->headers.empty() && plain &&
           (stored || stat->comp_method == ZIP_CM_STORE || inflating);
}

void EntryReader::State::rewind() {
  done = 0;
  taken = 0;
  ended = false;
  crc = crc32(0, nullptr, 0);
  if (inflaterOpen) {
    inflateEnd(&inflater);
    inflaterOpen = false;
  }
  if (file) { // reopened at the next read
    const std::lock_guard lock(archive->zipMutex);
    file.reset();
  }
}

void EntryReader::State::failAsLibzip(const QString &reason) const {
  // libzip opened and checked the jar, so a read it fails too is told in its words; `reason`
  // stands when it reads the entry without fault.
  const std::lock_guard lock(archive->zipMutex);
  zip_t *zip = archive->zip.get();
  const std::unique_ptr<zip_file_t, ZipFileClose> again(
      zip_fopen_index(zip, index, stored ? ZIP_FL_COMPRESSED : 0));
  if (!again)
    fail(ZipErrorText(zip_get_error(zip)));
  constexpr std::int64_t kBlock = 1 << 16;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  for (std::int64_t read = 0; read <= size;) {
    const zip_int64_t n = zip_fread(again.get(), buffer.get(), kBlock);
    if (n < 0)
      fail(ZipErrorText(zip_file_get_error(again.get())));
    if (n == 0)
      break;
    read += n;
  }
  fail(reason);
}

std::int64_t EntryReader::State::readDirect(char *to, std::int64_t want) {
  const int fd = archive->file.fd;
  const auto storedSize = static_cast<std::int64_t>(stat->comp_size);
  if (data < 0) {
    const std::int64_t header = archive->headers[index];
    unsigned char fields[kLocalHeaderSize];
    const bool read = ReadAt(fd, fields, kLocalHeaderSize, header) == kLocalHeaderSize &&
                      Le32(fields) == kLocalHeader;
    const std::int64_t start =
        read ? header + kLocalHeaderSize + Le16(fields + 26) + Le16(fields + 28) : -1;
    if (!read || start > archive->fileSize - storedSize) {
      // Not as a local header looks: libzip reads the entry, so that what comes of it (its
      // bytes, or its message) is what it always was.
      direct = false;
      return readThroughLibzip(to, want);
    }
    data = start;
  }
  if (!inflating) {
    // libzip takes the bytes of an entry stored as they are for unpacked bytes, however they
    // are asked for, and checks them at their end as it does there: the CRC-32 and the size.
    const bool checked = stat->comp_method == ZIP_CM_STORE;
    const std::int64_t n = std::min(want, storedSize - taken);
    if (n == 0) {
      if (checked && crc != stat->crc)
        failAsLibzip(ZipErrorText(ZIP_ER_CRC));
      if (checked && static_cast<zip_uint64_t>(taken) != stat->size)
        failAsLibzip(ZipErrorText(ZIP_ER_INCONS));
      return 0;
    }
    if (ReadAt(fd, to, n, data + taken) != n)
      failAsLibzip(ZipErrorText(ZIP_ER_READ));
    taken += n;
    if (checked)
      crc = crc32_z(crc, reinterpret_cast<const Bytef *>(to), static_cast<z_size_t>(n));
    return n;
  }

  constexpr std::int64_t kInput = 1 << 16;
  if (!inflaterOpen) {
    inflater = z_stream{};
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
      failAsLibzip(ZipErrorText(ZIP_ER_MEMORY));
    inflaterOpen = true;
    if (!input)
      input = std::make_unique_for_overwrite<unsigned char[]>(kInput);
  }
  inflater.next_out = reinterpret_cast<Bytef *>(to);
  inflater.avail_out = static_cast<uInt>(std::min<std::int64_t>(want, UINT_MAX));
  const uInt asked = inflater.avail_out;
  while (inflater.avail_out > 0 && !ended) {
    if (inflater.avail_in == 0 && taken < storedSize) {
      const std::int64_t n = std::min(kInput, storedSize - taken);
      if (ReadAt(fd, input.get(), n, data + taken) != n)
        failAsLibzip(ZipErrorText(ZIP_ER_READ));
      taken += n;
      inflater.next_in = input.get();
      inflater.avail_in = static_cast<uInt>(n);
    }
    const int result = inflate(&inflater, Z_NO_FLUSH);
    if (result == Z_STREAM_END)
      ended = true;
    else if (result != Z_OK) // a spoilt stream, or one cut short
      failAsLibzip(ZipErrorText(ZIP_ER_COMPRESSED_DATA));
  }
  // At the end of a deflated entry libzip checks the CRC-32 only.
  const std::int64_t produced = asked - inflater.avail_out;
  crc = crc32_z(crc, reinterpret_cast<const Bytef *>(to), static_cast<z_size_t>(produced));
  if (produced == 0 && crc != stat->crc)
    failAsLibzip(ZipErrorText(ZIP_ER_CRC));
  return produced;
}

std::int64_t EntryReader::State::readThroughLibzip(char *to, std::int64_t want) {
  const std::lock_guard lock(archive->zipMutex);
  zip_t *zip = archive->zip.get();
  if (!file) {
    file.reset(zip_fopen_index(zip, index, stored ? ZIP_FL_COMPRESSED : 0));
    if (!file)
      fail(ZipErrorText(zip_get_error(zip)));
  }
  const zip_int64_t n = zip_fread(file.get(), to, static_cast<zip_uint64_t>(want));
  if (n < 0)
    fail(ZipErrorText(zip_file_get_error(file.get())));
  return n;
}

std::unique_ptr<EntryReader> EntryReader::OpenIn(std::shared_ptr<const JarFile> jar,
                                                 NativePath entry) {
  auto state = std::make_unique<State>();
  state->archive = std::move(jar);
  state->entry = std::move(entry);
  state->open(false);
  return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

std::unique_ptr<EntryReader> EntryReader::Open(const NativePath &path) {
  std::optional<Located> located = Locate(path, nullptr);
  return located ? OpenIn(std::move(located->archive), std::move(located->entry)) : nullptr;
}

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::EntryReader(const State &same, bool stored) : state_(std::make_unique<State>()) {
  state_->archive = same.archive;
  state_->entry = same.entry;
  state_->open(stored);
}

EntryReader::~EntryReader() = default;

std::int64_t EntryReader::size() const { return state_->size; }

std::uint32_t EntryReader::crc() const { return state_->stat->crc; }

void EntryReader::rewind() { state_->rewind(); }

std::int64_t EntryReader::readFull(char *buffer, std::int64_t capacity) {
  State &s = *state_;
  std::int64_t got = 0;
  while (got < capacity) {
    // Never more than one byte past the declared end: enough to see that the entry goes on.
    const std::int64_t want = std::min(capacity - got, s.size + 1 - s.done);
    const std::int64_t n =
        s.direct ? s.readDirect(buffer + got, want) : s.readThroughLibzip(buffer + got, want);
    if (n == 0)
      break;
    got += n;
    s.done += n;
    if (s.done > s.size)
      s.fail(QStringLiteral("the entry inflates past its declared size of %1 bytes").arg(s.size));
  }
  return got;
}

bool EntryReader::SameStoredBytes(const EntryReader &a, const EntryReader &b,
                                  const std::function<bool()> &stopRequested) {
  const zip_stat_t &sa = *a.state_->stat;
  const zip_stat_t &sb = *b.state_->stat;
  constexpr zip_uint64_t kKnown = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  if ((sa.valid & kKnown) != kKnown || (sb.valid & kKnown) != kKnown ||
      sa.encryption_method != ZIP_EM_NONE || sb.encryption_method != ZIP_EM_NONE ||
      sa.comp_method != sb.comp_method || sa.comp_size != sb.comp_size || sa.size != sb.size ||
      sa.crc != sb.crc)
    return false;

  EntryReader storedA(*a.state_, true);
  EntryReader storedB(*b.state_, true);
  constexpr std::int64_t kBlock = 1 << 20;
  const std::int64_t capacity = std::min<std::int64_t>(kBlock, storedA.size() + 1);
  const auto bufferA = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  const auto bufferB = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity));
  for (;;) {
    if (stopRequested && stopRequested())
      return false;
    const std::int64_t gotA = storedA.readFull(bufferA.get(), capacity);
    const std::int64_t gotB = storedB.readFull(bufferB.get(), capacity);
    if (gotA != gotB || std::memcmp(bufferA.get(), bufferB.get(), static_cast<size_t>(gotA)) != 0)
      return false;
    if (gotA < capacity)
      return true;
  }
}

JarHandles::JarHandles() = default;

JarHandles::~JarHandles() = default;

std::int64_t JarHandles::declaredSize(const NativePath &path) {
  return DeclaredSize(Locate(path, &held_));
}

std::unique_ptr<EntryReader> JarHandles::open(const NativePath &path) {
  std::optional<Located> located = Locate(path, &held_);
  return located ? EntryReader::OpenIn(std::move(located->archive), std::move(located->entry))
                 : nullptr;
}

} // namespace brenvik
