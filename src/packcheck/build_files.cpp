// Builds as the pack check reads them, through the folder listing and the file reader.
#include "packcheck/build_files.h"

#include "folders/listing.h"
#include "platform/error.h"

#include <cerrno>
#include <sys/stat.h>

namespace brenvik {
namespace {

// The listing, once the build is known to be there: a build that names nothing is an error,
// not an empty build.
FileList ListExisting(const NativePath &build) {
  struct stat st;
  if (StatPath(build, &st) != 0)
    throw OpenError(DisplayPath(build), errno);
  return ListClassFiles(build);
}

} // namespace

BuildFiles::BuildFiles(const NativePath &build) : paths_(ListExisting(build)) {}

QByteArray BuildFiles::read(qsizetype i) const { return ReadWholeFile(paths_[i]); }

} // namespace brenvik
