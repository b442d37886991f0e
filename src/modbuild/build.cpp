// Builds: the listing made at opening, and readers of files on disk and of jar entries.
#include "modbuild/build.h"

#include "jar/jar.h"
#include "modbuild/listing.h"
#include "platform/block_strings.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "platform/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <span>

namespace brenvik {

ClassFile::~ClassFile() = default;

QByteArray ReadAll(ClassFile &file) {
  QByteArray data;
  ReadAll(file, data);
  return data;
}

void ReadAll(ClassFile &file, QByteArray &data) {
  ReadToEnd(data, file.size(), [&file](char *to, std::int64_t capacity, std::int64_t enough) {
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
  ~DiskFile() override { CloseFile(fd_); }

  std::int64_t size() const override { return size_; }
  std::int64_t read(char *buffer, std::int64_t capacity, std::int64_t enough) override {
    return ReadUpTo(fd_, buffer, capacity, enough);
  }
  void rewind() override {
    if (!RewindFile(fd_))
      throw Error(ErrorKind::StreamRead);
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
  void checkToEnd() override { entry_->checkToEnd(); }

private:
  std::unique_ptr<EntryReader> entry_;
};

// A file on disk opened for reading, or null when `path` names no regular file now.
std::unique_ptr<ClassFile> OpenDiskFile(const NativePath &path, FolderHandles *folders) {
  const int fd = folders ? folders->open(path) : OpenToRead(path);
  FileStatus status;
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR && StatPath(path, status) == 0 && status.isFile())
      throw OpenError(DisplayPath(path), error);
    return nullptr;
  }
  if (StatOpenToRead(fd, status) != 0 || !status.isFile()) {
    CloseFile(fd); // a folder, pipe or device is no file to read
    return nullptr;
  }
  return std::make_unique<DiskFile>(fd, status.size);
}

BuildWarning WarningOf(BuildWarning::Kind kind, const Jar &jar, qsizetype entry) {
  return {kind, DisplayEntryName(jar.name(entry)), DisplayPath(jar.path())};
}

// How deep jars are read inside jars: mods nest libraries that nest their own, but no further.
constexpr int kMaxNesting = 4;

// Entry `entry` of `jar` opened as a jar `depth` deep in its build, or refused beyond the limit.
Jar OpenNestedJar(const Jar &jar, qsizetype entry, int depth) {
  if (depth > kMaxNesting)
    throw Error(ErrorKind::CannotReadEntry,
                {DisplayEntryName(jar.name(entry)), DisplayPath(jar.path())},
                {ErrorKind::NestedTooDeep, {QString::number(kMaxNesting)}});
  return jar.OpenNested(entry);
}

// Appends the paths "<prefix><entry name>" of the entries `items` of `jar` to `files`. A jar may
// list a few hundred thousand: they are made in blocks they share, in a part for each core.
void AppendEntryPaths(FileList &files, const Jar &jar, const NativePath &prefix,
                      std::span<const JarListItem> items) {
  const qsizetype first = files.size();
  files.resize(first + static_cast<qsizetype>(items.size()));
  NativePath *const out = files.data() + first;
  // Fewer than 8,192 paths are made on the calling thread.
  const std::size_t parts = PartsFor(items.size(), 8192);
  RunInParts(parts, [&](std::size_t part) {
    BlockStrings<NativePath> paths(16 * 1024);
    const std::size_t end = items.size() * (part + 1) / parts;
    for (std::size_t i = items.size() * part / parts; i < end; ++i)
      out[i] = paths.joined(prefix, jar.name(items[i].entry));
  });
}

} // namespace

Build::Build() = default;
Build::~Build() = default;

// Adds the listing of `jar`, nested `depth` deep in the build (0 for the build itself), to
// `build`: its class entries and, in their places, those of the jars nested in it.
void Build::addJar(const Jar &jar, int depth) {
  const int index = static_cast<int>(jars_.size());
  jars_.push_back(jar);
  std::vector<qsizetype> links;
  const LargeVector<JarListItem> items = ListJarClasses(jar, &links);
  const NativePath prefix = jar.path() + kEntrySeparator;
  files_.reserve(files_.size() + static_cast<qsizetype>(items.size()));
  places_.reserve(places_.size() + items.size());
  std::size_t run = 0; // where the items not yet listed begin
  for (std::size_t i = 0; i <= items.size(); ++i) {
    if (i < items.size() && !items[i].nested)
      continue;
    AppendEntryPaths(files_, jar, prefix, std::span(items).subspan(run, i - run));
    for (; run < i; ++run) {
      places_.push_back({index, items[run].entry});
      if (jar.isRepeated(items[run].entry))
        warnings_.append(WarningOf(BuildWarning::Kind::Repeated, jar, items[run].entry));
    }
    if (i < items.size()) // a nested jar's entries go in its place
      addJar(OpenNestedJar(jar, items[i].entry, depth + 1), depth + 1);
    run = i + 1;
  }
  for (const qsizetype entry : links)
    warnings_.append(WarningOf(BuildWarning::Kind::Link, jar, entry));
}

std::shared_ptr<const Build> Build::Open(const NativePath &path) {
  std::shared_ptr<Build> build(new Build);
  Build &b = *build;
  b.path_ = path;
  FileStatus status;
  if (path.isEmpty() || StatPath(path, status) != 0) {
    b.problem_ = BuildProblem::Missing;
    b.lookError_ = path.isEmpty() ? ENOENT : errno;
    return build;
  }
  if (status.isFile() && IsJarName(DecodeUtf8(FileNamePart(path)))) {
    b.isJar_ = true;
    b.addJar(Jar::Open(path), 0);
  } else if (status.isFolder()) {
    std::vector<UnreadableFolder> unreadable;
    ListFolderClasses(
        path, b.files_,
        [&b](const NativePath &jar) {
          b.places_.resize(static_cast<size_t>(b.files_.size())); // the files on disk before it
          b.addJar(Jar::Open(jar), 1);
        },
        &unreadable);
    for (UnreadableFolder &folder : unreadable) {
      if (folder.path.endsWith('/') && folder.path.size() > 1)
        folder.path.chop(1);
      b.unreadable_.push_back(std::move(folder));
    }
  } else {
    b.problem_ = BuildProblem::WrongKind; // any other file is no build and lists nothing
    return build;
  }
  if (b.files_.isEmpty())
    b.problem_ = BuildProblem::NoClassFiles;
  return build;
}

std::shared_ptr<const Build> Build::OpenFile(const NativePath &path) {
  std::shared_ptr<Build> build(new Build);
  build->path_ = path;
  FileStatus status;
  const bool there = !path.isEmpty() && StatPath(path, status) == 0;
  const int lookError = path.isEmpty() ? ENOENT : errno;
  if (there && status.isFile()) {
    build->files_.append(path);
    build->places_.push_back({});
    return build;
  }
  if (there) {
    build->problem_ = BuildProblem::WrongKind;
    return build;
  }
  // Only a path naming nothing on disk can name an entry of a jar; no such entry is missing.
  build->problem_ = BuildProblem::Missing;
  build->lookError_ = lookError == ENOTDIR ? ENOENT : lookError;
  for (qsizetype at = path.indexOf(kEntrySeparator); at > 0;
       at = path.indexOf(kEntrySeparator, at + 1)) {
    if (!FileExists(path.left(at)))
      continue;
    build->isJar_ = true;
    Jar jar = Jar::Open(path.left(at));
    NativePath rest = path.mid(at + 2);
    // Down through the nested jars that the rest names, as far as they go.
    for (int depth = 1;; ++depth) {
      qsizetype entry = jar.find(CleanEntryName(rest));
      qsizetype split = -1;
      for (qsizetype s = rest.indexOf(kEntrySeparator); entry < 0 && s > 0;
           s = rest.indexOf(kEntrySeparator, s + 1)) {
        const qsizetype inner = jar.find(CleanEntryName(rest.left(s)));
        if (inner >= 0 && IsNestedJar(jar.name(inner)) && !jar.isLink(inner)) {
          entry = inner;
          split = s;
        }
      }
      if (entry < 0)
        break;
      if (split >= 0) {
        jar = OpenNestedJar(jar, entry, depth);
        rest = rest.mid(split + 2);
        continue;
      }
      build->problem_ = BuildProblem::None; // the entry is there
      if (jar.isLink(entry)) {
        build->warnings_.append(WarningOf(BuildWarning::Kind::Link, jar, entry));
      } else {
        build->files_.append(path);
        build->places_.push_back({0, entry});
        build->jars_.push_back(jar);
        if (jar.isRepeated(entry))
          build->warnings_.append(WarningOf(BuildWarning::Kind::Repeated, jar, entry));
      }
      break;
    }
    break;
  }
  return build;
}

unsigned Build::readingThreads() const { return isJar_ ? PoolThreadLimit() : FileOpeningThreads(); }

std::unique_ptr<ClassFile> Build::open(qsizetype i, FolderHandles *folders) const {
  const auto at = static_cast<size_t>(i);
  if (at >= places_.size() || places_[at].jar < 0)
    return OpenDiskFile(files_[i], folders);
  const Place &place = places_[at];
  return std::make_unique<EntryFile>(jars_[static_cast<size_t>(place.jar)].open(place.entry));
}

} // namespace brenvik
