// Builds as the pack check reads them, through the one build type.
#include "packcheck/build_files.h"

#include "platform/error.h"
#include "platform/thread_own.h"

#include <atomic>

namespace brenvik {
namespace {

// The build, once it is known to be there: a path that names nothing is an error, not an
// empty build.
std::shared_ptr<const Build> OpenExisting(const NativePath &path) {
  std::shared_ptr<const Build> build = Build::Open(path);
  if (build->problem() == BuildProblem::Missing)
    throw OpenError(DisplayPath(path), build->lookError());
  return build;
}

std::atomic<std::uint64_t> runs{0};

} // namespace

BuildFiles::BuildFiles(const NativePath &build) : build_(OpenExisting(build)), run_(++runs) {}

QByteArray BuildFiles::read(qsizetype i) const {
  QByteArray data;
  read(i, data);
  return data;
}

void BuildFiles::read(qsizetype i, QByteArray &data) const {
  // Each thread opens the files of a run through handles of their folders, kept for the run.
  struct Held {
    std::uint64_t run = 0;
    std::unique_ptr<FolderHandles> handles;
  };
  Held &held = ThreadOwn<Held, Held>();
  if (held.run != run_) {
    held.handles = std::make_unique<FolderHandles>();
    held.run = run_;
  }
  const std::unique_ptr<ClassFile> file = build_->open(i, held.handles.get());
  if (file)
    ReadAll(*file, data);
  else
    data.resize(0);
}

} // namespace brenvik
