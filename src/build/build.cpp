// Builds: the listing made at opening, and readers of files on disk and of jar entries.
#include "build/build.h"

#include "build/listing.h"
#include "jar/jar.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {

ClassFile::~ClassFile() = default;

QByteArray ReadAll(ClassFile &file) {
  return ReadToEnd(file.size(), [&file](char *to, std::int64_t capacity, std::int64_t enough) {
    return file.read(to, capacity, enough);
  });
}

bool IsJarName(const QString &name) {
  // Mods ship as .jar (old ones as .zip).
  return MatchesPattern(name, QStringLiteral("*.jar")) ||
         MatchesPattern(name, QStringLiteral("*.zip"));
}

struct Build::Place {
  int jar = -1;        // index into jars_, or -1 for a file on disk named by its path
  qsizetype entry = 0; // the entry's place in that jar
};

namespace {

class DiskFile final : public ClassFile {
public:
  DiskFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  ~DiskFile() override { ::close(fd_); }

  std::int64_t size() const override { return size_; }
  std::int64_t read(char *buffer, std::int64_t capacity, std::int64_t enough) override {
    return ReadUpTo(fd_, buffer, capacity, enough);
  }
  void rewind() override {
    if (::lseek(fd_, 0, SEEK_SET) != 0)
      throw Error(QString::fromUtf16(kStreamReadError));
  }

private:
  int fd_;
  std::int64_t size_;
};

class EntryFile final : public ClassFile {
public:
  explicit EntryFile(std::unique_ptr<EntryReader> entry) : entry_(std::move(entry)) {}

  std::int64_t size() const override { return entry_->size(); }
  std::int64_t read(char *buffer, std::int64_t capacity, std::int64_t) override {
    // Inflating has no short reads to spare: it always fills what it can.
    return entry_->readFull(buffer, capacity);
  }
  void rewind() override { entry_->rewind(); }
  const EntryReader *entry() const override { return entry_.get(); }

private:
  std::unique_ptr<EntryReader> entry_;
};

// A file on disk opened for reading, or null when `path` names no regular file now.
std::unique_ptr<ClassFile> OpenDiskFile(const NativePath &path, FolderHandles *folders) {
  // Not blocking: a pipe that took a class file's place must not hang the run.
  const int flags = O_RDONLY | O_NOCTTY | O_NONBLOCK;
  const int fd = folders ? folders->open(path, flags) : OpenPath(path, flags);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    if (error != ENOENT && error != ENOTDIR && StatPath(path, &st) == 0 && S_ISREG(st.st_mode))
      throw OpenError(DisplayPath(path), error);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd); // a folder, pipe or device is no file to read
    return nullptr;
  }
  return std::make_unique<DiskFile>(fd, st.st_size);
}

bool IsRegularFile(const NativePath &path) {
  struct stat st;
  return !path.isEmpty() && StatPath(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

Build::Build() = default;
Build::~Build() = default;

std::shared_ptr<const Build> Build::Open(const NativePath &path) {
  std::shared_ptr<Build> build(new Build);
  build->path_ = path;
  if (IsRegularFile(path)) {
    // Any other file is no build and lists nothing.
    if (!IsJarName(DecodeUtf8(FileNamePart(path))))
      return build;
    build->isJar_ = true;
    const Jar &jar = build->jars_.emplace_back(Jar::Open(path));
    const std::vector<qsizetype> classes = ListJarClasses(jar);
    const NativePath prefix = path + kEntrySeparator;
    build->files_.reserve(static_cast<qsizetype>(classes.size()));
    build->places_.reserve(classes.size());
    for (const qsizetype entry : classes) {
      build->files_.append(prefix + jar.name(entry));
      build->places_.push_back({0, entry});
    }
    return build;
  }
  NativePath mask = path;
  if (!mask.endsWith('/'))
    mask += '/';
  build->files_ = FindFilesRecursive(mask + kClassPattern);
  build->places_.resize(static_cast<size_t>(build->files_.size()));
  return build;
}

std::shared_ptr<const Build> Build::OpenFile(const NativePath &path) {
  std::shared_ptr<Build> build(new Build);
  build->path_ = path;
  if (IsRegularFile(path)) {
    build->files_.append(path);
    build->places_.push_back({});
    return build;
  }
  // What exists on disk wins; only a path naming nothing there can name an entry of a jar.
  for (qsizetype at = path.indexOf(kEntrySeparator); at > 0;
       at = path.indexOf(kEntrySeparator, at + 1)) {
    const NativePath archive = path.left(at);
    if (!IsRegularFile(archive))
      continue;
    build->isJar_ = true;
    const Jar &jar = build->jars_.emplace_back(Jar::Open(archive));
    const qsizetype entry = jar.find(path.mid(at + 2));
    if (entry >= 0) {
      build->files_.append(path);
      build->places_.push_back({0, entry});
    }
    break;
  }
  return build;
}

std::unique_ptr<ClassFile> Build::open(qsizetype i, FolderHandles *folders) const {
  const Place &place = places_[static_cast<size_t>(i)];
  if (place.jar < 0)
    return OpenDiskFile(files_[i], folders);
  return std::make_unique<EntryFile>(jars_[static_cast<size_t>(place.jar)].open(place.entry));
}

} // namespace brenvik
