// Jar reading over libzip, with the pool of open archives shared by all threads.
#include "platform/archive.h"

#include "platform/error.h"

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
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

  explicit Identity(const struct stat &st)
      : dev(st.st_dev), ino(st.st_ino), size(st.st_size),
        mtimeNs(std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec) {}
  bool operator==(const Identity &) const = default;
};

struct Archive {
  NativePath path;
  Identity identity;
  std::unique_ptr<zip_t, ZipDiscard> zip;
  FileList names;                     // file entries, each once, in archive order
  QHash<NativePath, zip_uint64_t> at; // name -> index of its first entry
};

std::unique_ptr<Archive> OpenArchive(const NativePath &path, const struct stat &st) {
  int code = 0;
  zip_t *opened = zip_open(path.constData(), ZIP_RDONLY, &code);
  if (!opened) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = ZipErrorText(&error);
    zip_error_fini(&error);
    FailJar(path, reason);
  }
  auto archive = std::make_unique<Archive>(Archive{path, Identity(st), {}, {}, {}});
  archive->zip.reset(opened);

  const zip_int64_t count = zip_get_num_entries(opened, 0);
  archive->names.reserve(count);
  archive->at.reserve(count);
  for (zip_int64_t i = 0; i < count; ++i) {
    // Raw bytes: jars store UTF-8 names whether or not they carry the flag for it.
    const char *raw = zip_get_name(opened, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw)
      FailJar(path, ZipErrorText(zip_get_error(opened)));
    const NativePath name(raw);
    if (UnsafeName(name))
      FailEntry(path, name, QStringLiteral("an entry name may not be absolute or contain \"..\""));
    if (name.isEmpty() || name.endsWith('/') || archive->at.contains(name))
      continue;
    archive->at.insert(name, static_cast<zip_uint64_t>(i));
    archive->names.append(name);
  }
  return archive;
}

bool StatRegular(const NativePath &path, struct stat &st) {
  return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Open jars not in use at the moment. A libzip archive serves one thread at a time, so each
// reader takes a handle out and puts it back when done; a run over many entries of the same two
// jars, on however many threads, opens each jar about once per thread, and the next run finds
// them open. Handles of a jar that changed on disk are never taken again and age out.
class ArchivePool {
public:
  std::shared_ptr<Archive> take(const NativePath &path, const struct stat &st) {
    const Identity identity(st);
    std::unique_ptr<Archive> archive;
    {
      const std::lock_guard lock(mutex_);
      for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
        if ((*it)->path == path && (*it)->identity == identity) {
          archive = std::move(*it);
          idle_.erase(std::next(it).base());
          break;
        }
      }
    }
    if (!archive)
      archive = OpenArchive(path, st);
    return std::shared_ptr<Archive>(archive.release(), [this](Archive *done) { give(done); });
  }

private:
  void give(Archive *done) {
    std::unique_ptr<Archive> returned(done), oldest;
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(returned));
    if (idle_.size() > kIdle) {
      oldest = std::move(idle_.front()); // closed once the lock is released
      idle_.erase(idle_.begin());
    }
  }

  static constexpr std::size_t kIdle = 8;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Archive>> idle_; // least recently returned first
};

std::shared_ptr<Archive> TakeArchive(const NativePath &path, const struct stat &st) {
  static ArchivePool pool;
  // Each thread keeps the two jars it used last (a comparison alternates between two) without
  // going through the pool's lock; they go back to the pool when the thread ends.
  thread_local std::shared_ptr<Archive> recent[2];
  const Identity identity(st);
  for (std::shared_ptr<Archive> &held : recent)
    if (held && held->path == path && held->identity == identity)
      return held;
  recent[1] = std::move(recent[0]);
  recent[0] = pool.take(path, st);
  return recent[0];
}

std::shared_ptr<Archive> TakeArchive(const NativePath &path) {
  struct stat st;
  if (::stat(path.constData(), &st) != 0)
    throw OpenError(DisplayPath(path), errno);
  if (!S_ISREG(st.st_mode))
    throw OpenError(DisplayPath(path), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  return TakeArchive(path, st);
}

// SplitEntryPath, also giving the status of the jar, so that the pool needs no second look.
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

std::optional<EntryPath> SplitEntryPath(const NativePath &path) {
  struct stat st;
  return Split(path, st);
}

FileList ArchiveEntryNames(const NativePath &archive) { return TakeArchive(archive)->names; }

std::int64_t EntryDeclaredSize(const NativePath &path) {
  struct stat st;
  const std::optional<EntryPath> split = Split(path, st);
  if (!split)
    return -1;
  const std::shared_ptr<Archive> archive = TakeArchive(split->archive, st);
  const auto found = archive->at.constFind(split->entry);
  zip_stat_t declared;
  if (found == archive->at.constEnd() ||
      zip_stat_index(archive->zip.get(), *found, ZIP_FL_ENC_RAW, &declared) != 0 ||
      !(declared.valid & ZIP_STAT_SIZE))
    return -1;
  return static_cast<std::int64_t>(std::min<zip_uint64_t>(declared.size, INT64_MAX));
}

struct EntryReader::State {
  // Declared before the file, so that the file is closed before its archive can go.
  std::shared_ptr<Archive> archive;
  NativePath entry;
  zip_uint64_t index = 0;
  zip_stat_t stat{};
  bool stored = false;
  std::int64_t size = 0;
  std::int64_t done = 0;
  std::unique_ptr<zip_file_t, ZipFileClose> file;

  // Looks the entry up and checks its declared sizes; the file is opened at the first read,
  // since a comparison settles most pairs from the sizes alone.
  void open(bool asStored);
  zip_file_t *opened();
  [[noreturn]] void fail(const QString &reason) const { FailEntry(archive->path, entry, reason); }
};

void EntryReader::State::open(bool asStored) {
  stored = asStored;
  const auto found = archive->at.constFind(entry);
  if (found == archive->at.constEnd())
    fail(QStringLiteral("no such entry"));
  index = *found;
  zip_t *zip = archive->zip.get();
  if (zip_stat_index(zip, index, ZIP_FL_ENC_RAW, &stat) != 0)
    fail(ZipErrorText(zip_get_error(zip)));
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
  if ((stat.valid & kNeeded) != kNeeded)
    fail(QStringLiteral("the archive does not declare the entry's sizes"));
  // The declared sizes settle most bombs before a byte is inflated; readFull stops the rest.
  if (stat.size > static_cast<zip_uint64_t>(kMaxEntrySize))
    fail(QStringLiteral("the entry would inflate to %1 bytes, more than the limit of %2")
             .arg(stat.size)
             .arg(kMaxEntrySize));
  if (stat.comp_size < static_cast<zip_uint64_t>(kMaxEntrySize) &&
      stat.size > stat.comp_size * kMaxInflationRatio)
    fail(QStringLiteral("the entry would inflate to more than %1 times its stored size")
             .arg(kMaxInflationRatio));
  size = static_cast<std::int64_t>(stored ? stat.comp_size : stat.size);
}

zip_file_t *EntryReader::State::opened() {
  if (!file) {
    zip_t *zip = archive->zip.get();
    file.reset(zip_fopen_index(zip, index, stored ? ZIP_FL_COMPRESSED : 0));
    if (!file)
      fail(ZipErrorText(zip_get_error(zip)));
  }
  return file.get();
}

std::unique_ptr<EntryReader> EntryReader::Open(const NativePath &path) {
  struct stat st;
  const std::optional<EntryPath> split = Split(path, st);
  if (!split)
    return nullptr;
  auto state = std::make_unique<State>();
  state->archive = TakeArchive(split->archive, st);
  state->entry = split->entry;
  state->open(false);
  return std::unique_ptr<EntryReader>(new EntryReader(std::move(state)));
}

EntryReader::EntryReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

EntryReader::EntryReader(const State &same, bool stored) : state_(std::make_unique<State>()) {
  state_->archive = same.archive;
  state_->entry = same.entry;
  state_->open(stored);
}

EntryReader::~EntryReader() = default;

std::int64_t EntryReader::size() const { return state_->size; }

std::uint32_t EntryReader::crc() const { return state_->stat.crc; }

void EntryReader::rewind() {
  state_->file.reset(); // reopened at the next read
  state_->done = 0;
}

std::int64_t EntryReader::readFull(char *buffer, std::int64_t capacity) {
  State &s = *state_;
  std::int64_t got = 0;
  while (got < capacity) {
    // Never more than one byte past the declared end: enough to see that the entry goes on.
    const std::int64_t want = std::min(capacity - got, s.size + 1 - s.done);
    const zip_int64_t n = zip_fread(s.opened(), buffer + got, static_cast<zip_uint64_t>(want));
    if (n < 0)
      s.fail(ZipErrorText(zip_file_get_error(s.opened())));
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
  const zip_stat_t &sa = a.state_->stat;
  const zip_stat_t &sb = b.state_->stat;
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

} // namespace brenvik
