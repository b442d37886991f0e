// Real class files for tests: Java sources compiled by javac into a scratch tree.
#pragma once

#include "support/temp_tree.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

// Skips the calling test (or test suite, from SetUpTestSuite) where javac cannot run: the Windows
// build runs under Wine, where a Unix javac gets no Windows paths and gives back no exit status.
#ifdef _WIN32
#define BRENVIK_SKIP_WITHOUT_JAVAC() GTEST_SKIP() << "javac does not run under Wine"
#else
#define BRENVIK_SKIP_WITHOUT_JAVAC() static_cast<void>(0)
#endif

namespace brenvik::test {

// Writes each source (a path below `tree`'s "src", relative, to its text) and compiles them all
// with javac and `options` into the folder `out` of `tree`; returns the path of `out`. A failing
// compile fails the calling test (and returns the path anyway).
NativePath CompileJava(const TempTree &tree, const QMap<QString, QString> &sources,
                       const QString &out = QStringLiteral("classes"),
                       const QStringList &options = {});

} // namespace brenvik::test
