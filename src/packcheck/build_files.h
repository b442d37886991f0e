// The class files of a build as the pack check reads them: the build opened once, and each
// class file read whole, on any thread.
#pragma once

#include "modbuild/build.h"

#include <cstdint>
#include <memory>

namespace brenvik {

class BuildFiles {
public:
  // Opens the folder or jar at `build`. Throws Error for a path that names nothing and for a
  // jar that cannot be read.
  explicit BuildFiles(const NativePath &build);

  // The class files, as the build lists them, in listing order.
  const FileList &paths() const { return build_->files(); }
  // Why the build lists no class files, when its path tells (see Build::problem).
  BuildProblem problem() const { return build_->problem(); }
  // What the build read otherwise than its jar says (see Build::warnings).
  const QList<BuildWarning> &warnings() const { return build_->warnings(); }
  // The folders that could not be read (see Build::unreadable).
  const std::vector<UnreadableFolder> &unreadable() const { return build_->unreadable(); }

  // How many threads a loop reading the build's files runs on (see Build::readingThreads).
  unsigned readingThreads() const { return build_->readingThreads(); }

  // The whole content of class file i (empty when it is gone since the listing); safe to call
  // from several threads at once. Throws Error for a file that cannot be read.
  QByteArray read(qsizetype i) const;
  // read(i) into `data`, whose room is used again: for a caller that reads one file after the
  // other.
  void read(qsizetype i, QByteArray &data) const;

private:
  std::shared_ptr<const Build> build_;
  std::uint64_t run_; // tells this object's folder handles of each thread from earlier ones'
};

} // namespace brenvik
