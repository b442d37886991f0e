// The class files of a build as the pack check reads them: the one place that knows how a build
// is listed and read, so that a change in how builds are opened touches nothing else here.
#pragma once

#include "platform/files.h"

namespace brenvik {

class BuildFiles {
public:
  // Lists the class files of the folder or jar at `build`. Throws Error for a path that names
  // nothing and for a jar that cannot be read.
  explicit BuildFiles(const NativePath &build);

  // The class files, as the build lists them, in listing order.
  const FileList &paths() const { return paths_; }

  // The whole content of class file i; safe to call from several threads at once. Throws Error
  // for a file that cannot be read.
  QByteArray read(qsizetype i) const;

private:
  FileList paths_;
};

} // namespace brenvik
