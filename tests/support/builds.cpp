// Builds for the tests.
#include "support/builds.h"

namespace brenvik::test {

// Lists through Build::Open and reads single files through Build::OpenFile; ReadNamedFile builds
// on OpenNamedFile, so both agree on what a path names.
FileList ListedFiles(const NativePath &path) { return Build::Open(path)->files(); }

QStringList ListedBelow(const NativePath &root) {
  // The + 1 below drops the separator, so `root` comes without a trailing one.
  QStringList below;
  for (const NativePath &path : ListedFiles(root))
    below.append(QString::fromUtf8(path.mid(root.size() + 1)));
  return below;
}

std::unique_ptr<ClassFile> OpenNamedFile(const NativePath &path) {
  const std::shared_ptr<const Build> build = Build::OpenFile(path);
  return build->size() > 0 ? build->open(0) : nullptr;
}

QByteArray ReadNamedFile(const NativePath &path) {
  const std::unique_ptr<ClassFile> file = OpenNamedFile(path);
  return file ? ReadAll(*file) : QByteArray();
}

} // namespace brenvik::test
