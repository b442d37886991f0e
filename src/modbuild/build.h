// A build of a mod, a folder or a jar, opened once: its class files in pairing order, each
// readable without knowing where its bytes lie.
#pragma once

#include "modbuild/listing.h"
#include "platform/files.h"
#include "platform/large_array.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace brenvik {

class EntryReader;
class Jar;

// What a build read otherwise than a jar's entries say, for the caller to word.
struct BuildWarning {
  enum class Kind : std::uint8_t {
    Repeated, // a class entry given more than once: the last copy is read, as unpacking leaves it
    Link,     // a class entry that is a symbolic link: skipped
  };
  Kind kind = Kind::Repeated;
  QString entry; // both as shown
  QString jar;
  bool operator==(const BuildWarning &) const = default;
};

// A class file of a build opened for reading: a file on disk or an entry of a jar.
class ClassFile {
public:
  virtual ~ClassFile();

  // The size the file had when it was opened; an entry's size as its jar declares it.
  virtual std::int64_t size() const = 0;

  // Reads until at least `enough` bytes (at most `capacity`) are in `buffer`, or the file ends;
  // returns the count. A file on disk delivers all it has in one call, so room for one byte
  // more than its size finds its end at once. Throws Error on a failed read, and for a jar
  // entry on a bad checksum or a size other than declared, naming the jar and the entry.
  virtual std::int64_t read(char *buffer, std::int64_t capacity, std::int64_t enough) = 0;

  // read() until `capacity` bytes are in `buffer` or the file ends.
  std::int64_t readFull(char *buffer, std::int64_t capacity) {
    return read(buffer, capacity, capacity);
  }

  // Starts reading again from the first byte.
  virtual void rewind() = 0;

  // The jar entry behind this file, or null for a file on disk: comparing two entries can
  // often be settled from what their jars declare.
  virtual const EntryReader *entry() const { return nullptr; }

  // Reads the rest of the file and drops it, so that a jar entry's checksum and size are
  // checked (a file on disk has none: nothing is read). Throws as read.
  virtual void checkToEnd() {}
};

// The whole content of `file`, read to its end (a file on disk that grew since it was opened,
// to its new end). Throws as ClassFile::read.
QByteArray ReadAll(ClassFile &file);
// ReadAll into `data`, whose room is used again.
void ReadAll(ClassFile &file, QByteArray &data);

// True for the file names that open as a jar: *.jar and *.zip, letter case aside.
bool IsJarName(const QString &name);

// What is wrong with the path a build was opened from, as far as it explains an empty listing.
enum class BuildProblem {
  None,         // class files were found, or nothing on the path itself is amiss
  Missing,      // nothing is there, or it cannot be reached: Build::lookError says why
  WrongKind,    // Open: neither a folder nor a jar (another file, a device, a pipe, a socket);
                // OpenFile: no file (a folder, a device, a pipe, a socket)
  NoClassFiles, // Open: a folder or jar that holds no class file
};

// One build, listed when it is opened. Whether its files lie on disk or in a jar is settled
// there, once; afterwards a file is reached by its place in the listing. Shared by whoever
// reads it, on any thread: it never changes after opening.
class Build {
public:
  // Opens `path`: a folder (without a trailing "/", except the root), or a regular file whose
  // name IsJarName, read as a jar; its class files are listed in the pairing order (see
  // listing.h), a jar's as its unpacked tree would be. A jar nested in the build (*.jar
  // directly in META-INF/jars or META-INF/jarjar) is listed in its place as a folder of its own
  // name, its files named "<nested jar>!/<entry>"; jars nested in it likewise, 4 deep at most.
  // Any other file, or nothing at `path`, gives a build without class files. Throws Error for
  // a jar that cannot be read, naming the jar (and the entry, for an entry that refuses the
  // whole jar), and for a jar nested deeper than 4.
  static std::shared_ptr<const Build> Open(const NativePath &path);

  // The single file `path` names, as a build of that one file: a file on disk, or an entry of
  // a jar named "<jar>!/<entry>", the jar being the first part before a "!/" that is a regular
  // file on disk, and the entry perhaps in a nested jar: "<jar>!/<nested jar>!/<entry>". Any
  // entry can be named, not only listed ones. Nothing there (or no such entry) gives a build
  // without files. Throws as Open for the jars.
  static std::shared_ptr<const Build> OpenFile(const NativePath &path);

  ~Build();
  Build(const Build &) = delete;
  Build &operator=(const Build &) = delete;

  // The path the build was opened from.
  const NativePath &path() const { return path_; }

  // True when the build was read from a jar.
  bool isJar() const { return isJar_; }
  // How many threads a loop reading many of the build's class files runs on: a jar's entries on
  // every core, files on disk on FileOpeningThreads().
  unsigned readingThreads() const;

  // The number of class files.
  qsizetype size() const { return files_.size(); }

  // The class files' names in pairing order: full paths on disk, "<jar>!/<entry>" for entries.
  const FileList &files() const { return files_; }

  // What was read otherwise than the jars' entries say, in the order met.
  const QList<BuildWarning> &warnings() const { return warnings_; }

  // The folders of a build on disk that could not be read (the build's own folder included, when
  // it is there but cannot be read), with the system's reason: the listing lacks their files.
  const std::vector<UnreadableFolder> &unreadable() const { return unreadable_; }

  // Why the build lists nothing, when its path tells: for the caller to word.
  BuildProblem problem() const { return problem_; }
  // The system's error number of the failed look at the path, for BuildProblem::Missing.
  int lookError() const { return lookError_; }

  // Opens class file `i` (0 <= i < size()) for reading, or gives null when it is no regular
  // file any more (deleted, or replaced by a folder or a pipe since the listing). Throws
  // OpenError for a file that is there but cannot be opened, and Error naming the jar and the
  // entry for an entry whose declared sizes pass the limits of a class file or the jar's end.
  // `folders`, when given, opens files on disk through the handles of their folders (a run passes
  // one per thread, as it opens many files of a few folders).
  std::unique_ptr<ClassFile> open(qsizetype i, FolderHandles *folders = nullptr) const;

  struct Place; // where a listed file's bytes lie

private:
  Build();
  void addJar(const Jar &jar, int depth);
  NativePath path_;
  bool isJar_ = false;
  FileList files_;
  std::vector<Jar> jars_;
  // Parallel to files_ up to the last jar entry: the files past its end are on disk.
  LargeVector<Place> places_;
  QList<BuildWarning> warnings_;
  std::vector<UnreadableFolder> unreadable_;
  BuildProblem problem_ = BuildProblem::None;
  int lookError_ = 0;
};

} // namespace brenvik
