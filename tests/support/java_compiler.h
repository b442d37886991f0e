// Real class files for tests: Java sources compiled by javac into a scratch tree.
#pragma once

#include "support/temp_tree.h"

#include <QMap>
#include <QStringList>

namespace brenvik::test {

// Writes each source (a path below `tree`'s "src", relative, to its text) and compiles them all
// with javac and `options` into the folder `out` of `tree`; returns the path of `out`. A failing
// compile fails the calling test (and returns the path anyway).
NativePath CompileJava(const TempTree &tree, const QMap<QString, QString> &sources,
                       const QString &out = QStringLiteral("classes"),
                       const QStringList &options = {});

} // namespace brenvik::test
