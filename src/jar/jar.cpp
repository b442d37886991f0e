// Jar reading through libzip alone: each jar is opened and checked once and shared by all
// threads; libzip's handles of it read the one open file without a file position of their own.
#include "jar/jar.h"

#include "platform/error.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zip.h>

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

// Where a jar's bytes lie: in a file on disk, read with pread, or in memory (a jar inside a
// jar). Bytes before the zip itself (a start script prepended to an executable jar, the
// offsets of the zip left as they were) are passed over: offsets count from `base`.
struct JarBytes {
  int fd = -1;       // the file, or -1 for `memory`
  QByteArray memory; // a nested jar's bytes
  zip_uint64_t base = 0;
  zip_uint64_t size = 0; // from `base` on
  time_t mtime = 0;

  // Reads until `length` bytes are in `to` or the bytes end; -1 with errno set when it fails.
  zip_int64_t readAt(char *to, zip_uint64_t length, zip_uint64_t at) const {
    if (fd < 0) {
      const zip_uint64_t available = at < size ? std::min(length, size - at) : 0;
      std::memcpy(to, memory.constData() + base + at, static_cast<size_t>(available));
      return static_cast<zip_int64_t>(available);
    }
    zip_uint64_t done = 0;
    while (done < length) {
      const ssize_t n = ::pread(fd, to + done, static_cast<size_t>(length - done),
                                static_cast<off_t>(base + at + done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        return -1;
      if (n == 0)
        break; // shorter than when it was opened: libzip sees the end
      done += static_cast<zip_uint64_t>(n);
    }
    return static_cast<zip_int64_t>(done);
  }
};

// What libzip reads a jar through: the jar's shared bytes, read at an offset of this source's
// own. libzip seeks before nearly every read it makes; over a file position each seek was a
// system call, and the position could not be shared between threads. Here a seek only moves
// the number, so several handles read the one descriptor at once.
class PositionalSource {
public:
  explicit PositionalSource(const JarBytes &bytes)
      : bytes_(bytes), size_(bytes.size), mtime_(bytes.mtime) {
    zip_error_init(&error_);
  }
  ~PositionalSource() { zip_error_fini(&error_); }
  PositionalSource(const PositionalSource &) = delete;
  PositionalSource &operator=(const PositionalSource &) = delete;

  // A libzip source over a new PositionalSource, which libzip frees with the source. `bytes`
  // must outlive it.
  static zip_source_t *Create(const JarBytes &bytes, zip_error_t *error) {
    auto *source = new PositionalSource(bytes);
    zip_source_t *created = zip_source_function_create(&PositionalSource::Call, source, error);
    if (!created)
      delete source;
    return created;
  }

private:
  static zip_int64_t Call(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<PositionalSource *>(self)->call(data, length, command);
  }

  zip_int64_t call(void *data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
    case ZIP_SOURCE_OPEN:
      offset_ = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return read(static_cast<char *>(data), length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      // The size and time the jar had when it was opened, as its identity records them.
      zip_stat_t *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
      if (!st)
        return -1;
      zip_stat_init(st);
      st->size = size_;
      st->mtime = mtime_;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(offset_, size_, data, length, &error_);
      if (to < 0)
        return -1;
      offset_ = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(offset_);
    case ZIP_SOURCE_FREE:
      delete this;
      return 0;
    case ZIP_SOURCE_ACCEPT_EMPTY:
      return 0; // an empty file is no zip archive, as libzip's own file source tells it
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_SEEKABLE |
             ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
    }
  }

  zip_int64_t read(char *to, zip_uint64_t length) {
    const zip_uint64_t wanted = offset_ < size_ ? std::min(length, size_ - offset_) : 0;
    zip_uint64_t done = 0;
    if (offset_ >= bufferAt_ && offset_ - bufferAt_ < bufferLength_) {
      done = std::min(wanted, bufferLength_ - (offset_ - bufferAt_));
      std::memcpy(to, buffer_.get() + (offset_ - bufferAt_), static_cast<size_t>(done));
    }
    if (done < wanted) {
      const zip_uint64_t at = offset_ + done;
      zip_int64_t n;
      if (wanted - done >= kBuffer) {
        n = bytes_.readAt(to + done, wanted - done, at);
      } else {
        if (!buffer_)
          buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
        bufferLength_ = 0;
        n = bytes_.readAt(buffer_.get(), std::min<zip_uint64_t>(kBuffer, size_ - at), at);
        if (n >= 0) {
          bufferAt_ = at;
          bufferLength_ = static_cast<zip_uint64_t>(n);
          n = std::min<zip_int64_t>(n, static_cast<zip_int64_t>(wanted - done));
          std::memcpy(to + done, buffer_.get(), static_cast<size_t>(n));
        }
      }
      if (n < 0) {
        zip_error_set(&error_, ZIP_ER_READ, errno);
        return -1;
      }
      done += static_cast<zip_uint64_t>(n);
    }
    offset_ += done;
    return static_cast<zip_int64_t>(done);
  }

  const JarBytes &bytes_;
  const zip_uint64_t size_;
  const time_t mtime_;
  zip_uint64_t offset_ = 0;
  zip_error_t error_;
  // libzip asks for a local header's few bytes, then for the entry that follows, and reads a
  // central directory it has not in memory a record at a time: small reads are served from a
  // block read ahead.
  static constexpr zip_uint64_t kBuffer = 16384;
  std::unique_ptr<char[]> buffer_;
  zip_uint64_t bufferAt_ = 0;
  zip_uint64_t bufferLength_ = 0;
};

// libzip's handle of a jar over its bytes, or null with libzip's reason in `reason`.
zip_t *OpenZip(const JarBytes &bytes, QString *reason) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t *zip = nullptr;
  if (zip_source_t *source = PositionalSource::Create(bytes, &error)) {
    zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip)
      zip_source_free(source);
  }
  if (!zip && reason)
    *reason = ZipErrorText(&error);
  zip_error_fini(&error);
  return zip;
}

std::uint32_t Le32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t{u[3]} << 24;
}

std::uint64_t Le64(const char *p) { return Le32(p) | std::uint64_t{Le32(p + 4)} << 32; }

// Where the zip begins in `bytes` when something stands before it that its offsets do not count
// (an executable jar with a start script prepended), found from where its central directory
// really ends against where the end record says it begins. 0 when nothing stands before it or
// no end record is found.
zip_uint64_t ZipStart(const JarBytes &bytes) {
  constexpr zip_uint64_t kEndRecord = 22, kLocator = 20, kEnd64 = 56;
  const zip_uint64_t tail =
      std::min<zip_uint64_t>(bytes.size, kEndRecord + 0xFFFF + kLocator + kEnd64);
  QByteArray buffer(static_cast<qsizetype>(tail), Qt::Uninitialized);
  const zip_uint64_t from = bytes.size - tail;
  if (bytes.readAt(buffer.data(), tail, from) != static_cast<zip_int64_t>(tail))
    return 0;
  for (qsizetype at = buffer.lastIndexOf("PK\x05\x06"); at >= 0;
       at = at > 0 ? buffer.lastIndexOf("PK\x05\x06", at - 1) : -1) {
    if (static_cast<zip_uint64_t>(at) + kEndRecord > tail)
      continue;
    const char *end = buffer.constData() + at;
    const zip_uint64_t endAt = from + static_cast<zip_uint64_t>(at);
    zip_uint64_t directorySize = Le32(end + 12), directoryOffset = Le32(end + 16),
                 directoryEnd = endAt;
    if (at >= static_cast<qsizetype>(kLocator + kEnd64) &&
        std::memcmp(end - kLocator, "PK\x06\x07", 4) == 0 &&
        std::memcmp(end - kLocator - kEnd64, "PK\x06\x06", 4) == 0) {
      const char *end64 = end - kLocator - kEnd64;
      directorySize = Le64(end64 + 40);
      directoryOffset = Le64(end64 + 48);
      directoryEnd = endAt - kLocator - kEnd64;
    }
    if (directoryEnd < directorySize + directoryOffset)
      return 0;
    return directoryEnd - directorySize - directoryOffset;
  }
  return 0;
}

} // namespace

struct JarFile {
  // A libzip handle of the jar. It serves one caller at a time, under its lock; a file opened
  // through it is read under the same lock, by whichever thread reads it next.
  struct Handle {
    std::mutex mutex;
    std::unique_ptr<zip_t, ZipDiscard> zip;
  };
  // About one handle per thread that reads: with fewer, threads comparing the same two jars wait
  // for each other at nearly every entry.
  static constexpr int kMaxHandles = 8;

  NativePath path;
  Identity identity;
  struct stat status = {};         // as the jar was when opened
  Descriptor file;                 // read by every handle, with pread
  JarBytes bytes;                  // what every handle reads
  FileList names;                  // file entries, each once, in archive order, as unpacked
  std::vector<zip_uint64_t> index; // libzip's index of each of `names` (of its last copy)
  std::vector<std::uint8_t> kind;  // of each of `names`: kLink, kRepeated
  static constexpr std::uint8_t kLink = 1, kRepeated = 2;
  QHash<NativePath, qsizetype> at; // name -> place in `names`
  std::vector<zip_stat_t> stats;   // by index, as libzip read the central directory

  // The first handle is opened with the jar, the others by take() when all are busy.
  mutable std::array<Handle, kMaxHandles> handles;
  mutable std::atomic<int> handleCount = 0;
  mutable std::atomic<int> handleLimit = static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(kMaxHandles)));
  mutable std::mutex growing;

  // A handle, locked for the caller: a free one, else a new one, else one waited for.
  std::unique_lock<std::mutex> take(Handle *&handle) const;
};

std::unique_lock<std::mutex> JarFile::take(Handle *&handle) const {
  const int count = handleCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    std::unique_lock lock(handles[i].mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      handle = &handles[i];
      return lock;
    }
  }
  // Another handle reads the central directory again (about 8 ms for 10,000 entries): one thread
  // at a time opens one, while the others wait for the handles there are. Opening it in the
  // background measured no faster: both cores are busy either way. A handle that does not read
  // the jar as the first one did (the file was rewritten in place) is not used, and no more are
  // opened.
  if (count < handleLimit.load(std::memory_order_relaxed)) {
    const std::unique_lock grow(growing, std::try_to_lock);
    const int now = handleCount.load(std::memory_order_relaxed);
    if (grow.owns_lock() && now < handleLimit.load(std::memory_order_relaxed)) {
      std::unique_ptr<zip_t, ZipDiscard> zip(OpenZip(bytes, nullptr));
      struct stat st;
      if (zip && zip_get_num_entries(zip.get(), 0) == static_cast<zip_int64_t>(stats.size()) &&
          (bytes.fd < 0 || (::fstat(bytes.fd, &st) == 0 && Identity(st) == identity))) {
        Handle &added = handles[now];
        std::unique_lock lock(added.mutex);
        added.zip = std::move(zip);
        handleCount.store(now + 1, std::memory_order_release);
        handle = &added;
        return lock;
      }
      handleLimit.store(now, std::memory_order_relaxed);
    }
  }
  static std::atomic<unsigned> turn = 0;
  const auto available = static_cast<unsigned>(handleCount.load(std::memory_order_acquire));
  handle = &handles[turn.fetch_add(1, std::memory_order_relaxed) % available];
  return std::unique_lock(handle->mutex);
}

namespace {

// The name an entry unpacks to: "\\" taken for "/" in a name written on MS-DOS (where it is
// the separator), cleaned as CleanEntryName does. Throws, naming the entry, for a name that is
// absolute or has a ".." part.
NativePath UnpackedName(const NativePath &jar, NativePath raw, bool dosHost) {
  if (dosHost)
    raw.replace('\\', '/');
  if (UnsafeName(raw))
    FailEntry(jar, raw, QStringLiteral("an entry name may not be absolute or contain \"..\""));
  return CleanEntryName(raw);
}

// Reads the central directory of the jar in `archive->bytes` (set but for `base`) into
// `archive`, with its first handle.
void ReadDirectory(JarFile &archive) {
  const NativePath &path = archive.path;
  // libzip reads the open file, not the path: what it checks is what is read later, even when
  // the path names another file meanwhile.
  QString reason;
  zip_t *opened = OpenZip(archive.bytes, &reason);
  if (!opened) {
    // The offsets of a zip behind a prepended start script still count from the zip's start.
    const zip_uint64_t start = ZipStart(archive.bytes);
    if (start == 0 || start >= archive.bytes.size)
      FailJar(path, reason);
    archive.bytes.base = start;
    archive.bytes.size -= start;
    opened = OpenZip(archive.bytes, &reason);
    if (!opened)
      FailJar(path, reason);
  }
  archive.handles[0].zip.reset(opened);
  archive.handleCount = 1;

  const zip_int64_t count = zip_get_num_entries(opened, 0);
  archive.names.reserve(count);
  archive.index.reserve(static_cast<size_t>(count));
  archive.kind.reserve(static_cast<size_t>(count));
  archive.at.reserve(count);
  archive.stats.resize(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t &stat = archive.stats[static_cast<size_t>(i)];
    // Raw bytes: jars store UTF-8 names whether or not they carry the flag for it.
    if (zip_stat_index(opened, index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
      FailJar(path, ZipErrorText(zip_get_error(opened)));
    zip_uint8_t host = ZIP_OPSYS_DEFAULT;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(opened, index, 0, &host, &attributes);
    const NativePath name = UnpackedName(path, NativePath(stat.name), host == ZIP_OPSYS_DOS);
    stat.name = nullptr; // libzip's, and kept here for no later use
    stat.valid &= ~zip_uint64_t{ZIP_STAT_NAME};
    if (name.isEmpty() || name.endsWith('/'))
      continue;
    const bool link = host == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    const std::uint8_t kind = link ? JarFile::kLink : 0;
    const auto found = archive.at.constFind(name);
    if (found != archive.at.constEnd()) {
      // Unpacking writes every copy over the one before: the last one stays.
      const auto place = static_cast<size_t>(*found);
      archive.index[place] = index;
      archive.kind[place] = kind | JarFile::kRepeated;
      continue;
    }
    archive.at.insert(name, archive.names.size());
    archive.names.append(name);
    archive.index.push_back(index);
    archive.kind.push_back(kind);
  }
}

std::shared_ptr<const JarFile> OpenArchive(const NativePath &path) {
  auto archive = std::make_shared<JarFile>();
  archive->path = path;
  archive->file.fd = OpenPath(path, O_RDONLY);
  if (archive->file.fd < 0 || ::fstat(archive->file.fd, &archive->status) != 0)
    FailJar(path, ZipErrorText(ZIP_ER_OPEN));
  archive->identity = Identity(archive->status);
  archive->bytes.fd = archive->file.fd;
  archive->bytes.size = static_cast<zip_uint64_t>(archive->status.st_size);
  archive->bytes.mtime = archive->status.st_mtime;
  ReadDirectory(*archive);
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

std::shared_ptr<const JarFile> GetArchive(const NativePath &path) {
  struct stat st;
  if (StatPath(path, &st) != 0)
    throw OpenError(DisplayPath(path), errno);
  if (!S_ISREG(st.st_mode))
    throw OpenError(DisplayPath(path), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // Never destroyed: freeing the jars libzip holds at exit (two handles of 10,000 entries cost
  // about 20 M instructions) would only delay the end of the process.
  static OpenJars &jars = *new OpenJars;
  return jars.get(path, st);
}
} // namespace

NativePath CleanEntryName(const NativePath &raw) {
  if (!raw.startsWith("./") && !raw.contains("//") && !raw.contains("/./") && !raw.endsWith("/."))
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

Jar Jar::OpenNested(qsizetype i) const {
  auto archive = std::make_shared<JarFile>();
  archive->path = file_->path + kEntrySeparator + file_->names[i];
  const std::unique_ptr<EntryReader> entry = open(i);
  archive->bytes.memory =
      ReadToEnd(entry->size(), [&entry](char *to, std::int64_t capacity, std::int64_t) {
        return entry->readFull(to, capacity);
      });
  archive->bytes.size = static_cast<zip_uint64_t>(archive->bytes.memory.size());
  archive->bytes.mtime = file_->bytes.mtime;
  ReadDirectory(*archive);
  return Jar(archive);
}

const NativePath &Jar::path() const { return file_->path; }

qsizetype Jar::size() const { return file_->names.size(); }

const NativePath &Jar::name(qsizetype i) const { return file_->names[i]; }

qsizetype Jar::find(const NativePath &name) const { return file_->at.value(name, -1); }

bool Jar::isLink(qsizetype i) const { return file_->kind[static_cast<size_t>(i)] & JarFile::kLink; }

bool Jar::isRepeated(qsizetype i) const {
  return file_->kind[static_cast<size_t>(i)] & JarFile::kRepeated;
}

std::int64_t Jar::declaredSize(qsizetype i) const {
  const zip_stat_t &declared = file_->stats[file_->index[static_cast<size_t>(i)]];
  if (!(declared.valid & ZIP_STAT_SIZE))
    return -1;
  return static_cast<std::int64_t>(std::min<zip_uint64_t>(declared.size, INT64_MAX));
}

struct EntryReader::State {
  // Held for as long as `file` and `handle` are: both belong to it.
  std::shared_ptr<const JarFile> archive;
  NativePath entry;
  zip_uint64_t index = 0;
  const zip_stat_t *stat = nullptr;
  bool stored = false;
  std::int64_t size = 0;
  std::int64_t done = 0;
  bool ended = false; // read to its end and checked; `file` is closed

  // The entry opened by libzip, between reads; read and closed under the lock of the handle that
  // opened it.
  JarFile::Handle *handle = nullptr;
  std::unique_ptr<zip_file_t, ZipFileClose> file;

  State() = default;
  State(const State &) = delete;
  State &operator=(const State &) = delete;
  ~State() { close(); }

  // Looks the entry up and checks its declared sizes; nothing is read before the first read,
  // since a comparison settles most pairs from the sizes alone.
  void open(bool asStored);
  void close() {
    if (file) {
      const std::lock_guard lock(handle->mutex);
      file.reset();
    }
  }
  [[noreturn]] void fail(const QString &reason) const { FailEntry(archive->path, entry, reason); }
};

void EntryReader::State::open(bool asStored) {
  stored = asStored;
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
}

std::unique_ptr<EntryReader> Jar::open(qsizetype i) const {
  auto state = std::make_unique<EntryReader::State>();
  state->archive = file_;
  state->entry = file_->names[i];
  state->index = file_->index[static_cast<size_t>(i)];
  state->open(false);
  return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::EntryReader(const State &same, bool stored) : state_(std::make_unique<State>()) {
  state_->archive = same.archive;
  state_->entry = same.entry;
  state_->index = same.index;
  state_->open(stored);
}

EntryReader::~EntryReader() = default;

std::int64_t EntryReader::size() const { return state_->size; }

std::uint32_t EntryReader::crc() const { return state_->stat->crc; }

void EntryReader::rewind() {
  state_->close(); // reopened at the next read
  state_->done = 0;
  state_->ended = false;
}

std::int64_t EntryReader::readFull(char *buffer, std::int64_t capacity) {
  State &s = *state_;
  if (s.ended || capacity <= 0)
    return 0;
  // One lock for the whole call: libzip opens the entry, reads it and checks it (the CRC-32,
  // and for an entry kept as is, its size) as it ends.
  std::unique_lock<std::mutex> lock;
  if (s.file) {
    lock = std::unique_lock(s.handle->mutex);
  } else {
    lock = s.archive->take(s.handle);
    zip_t *zip = s.handle->zip.get();
    s.file.reset(zip_fopen_index(zip, s.index, s.stored ? ZIP_FL_COMPRESSED : 0));
    if (!s.file)
      s.fail(ZipErrorText(zip_get_error(zip)));
  }
  std::int64_t got = 0;
  while (got < capacity) {
    // Never more than one byte past the declared end: enough to see that the entry goes on.
    const std::int64_t want = std::min(capacity - got, s.size + 1 - s.done);
    const zip_int64_t n = zip_fread(s.file.get(), buffer + got, static_cast<zip_uint64_t>(want));
    if (n < 0)
      s.fail(ZipErrorText(zip_file_get_error(s.file.get())));
    if (n == 0) {
      // libzip checks the CRC-32 of an inflated entry, not its length.
      if (s.done < s.size)
        s.fail(QStringLiteral("the entry ends before its declared size of %1 bytes").arg(s.size));
      s.file.reset();
      s.ended = true;
      break;
    }
    got += n;
    s.done += n;
    if (s.done > s.size)
      s.fail(QStringLiteral("the entry inflates past its declared size of %1 bytes").arg(s.size));
  }
  return got;
}

bool EntryReader::StoredAlike(const EntryReader &a, const EntryReader &b) {
  const zip_stat_t &sa = *a.state_->stat;
  const zip_stat_t &sb = *b.state_->stat;
  constexpr zip_uint64_t kKnown = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  return (sa.valid & kKnown) == kKnown && (sb.valid & kKnown) == kKnown &&
         sa.encryption_method == ZIP_EM_NONE && sb.encryption_method == ZIP_EM_NONE &&
         sa.comp_method == sb.comp_method && sa.comp_size == sb.comp_size && sa.size == sb.size;
}

std::unique_ptr<EntryReader> EntryReader::openStored() const {
  return std::unique_ptr<EntryReader>(new EntryReader(*state_, true));
}

} // namespace brenvik
