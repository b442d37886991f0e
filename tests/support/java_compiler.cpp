// Compiling Java sources with javac for tests that need real class files.
#include "support/java_compiler.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace brenvik::test {

// Writes the sources and hands them all to one javac run, so they can refer to each other.
NativePath CompileJava(const TempTree &tree, const QMap<QString, QString> &sources,
                       const QString &out, const QStringList &options) {
  QStringList arguments = {"-encoding", "UTF-8", "-d", QString::fromUtf8(tree.path(out.toUtf8()))};
  arguments += options;
  for (auto it = sources.cbegin(); it != sources.cend(); ++it)
    arguments += QString::fromUtf8(tree.write("src/" + it.key().toUtf8(), it.value().toUtf8()));
  QProcess javac;
  // Merged, so that readAll below also returns what javac writes to standard error.
  javac.setProcessChannelMode(QProcess::MergedChannels);
  javac.start("javac", arguments);
  // False after two minutes, and also when javac could not be started.
  const bool finished = javac.waitForFinished(120000);
  EXPECT_TRUE(finished && javac.exitStatus() == QProcess::NormalExit && javac.exitCode() == 0)
      << javac.readAll().toStdString();
  return tree.path(out.toUtf8());
}

} // namespace brenvik::test
