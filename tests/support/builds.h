// Builds for the tests: listings and whole files read through the build interface.
#pragma once

#include "modbuild/build.h"

#include <QStringList>

namespace brenvik::test {

// The class files that Build::Open lists for `path`.
FileList ListedFiles(const NativePath &path);

// The class files that Build::Open lists for `root`, as paths below it ("sub/A.class", with "/"
// on every system).
QStringList ListedBelow(const NativePath &root);

// The whole content of the file that `path` names (see Build::OpenFile); empty when it names
// none. Throws as Build::open and ClassFile::read.
QByteArray ReadNamedFile(const NativePath &path);

// The file that `path` names, opened (see Build::OpenFile); null when it names none.
std::unique_ptr<ClassFile> OpenNamedFile(const NativePath &path);

} // namespace brenvik::test
