// A save cut off part-way, by a kill or by a full disk, leaves the earlier pack as it was.
#include "langpack/langpack.h"
#include "platform/error.h"
#include "support/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brenvik {
namespace {

// Files may not grow past this in the saving child: above the earlier pack, far below the new.
constexpr rlim_t kFileLimit = 16 * 1024;
const QByteArray kEarlier = "[Old.class]\r\nold=entry\r\n";

// About 600 KiB of pack.
QList<PackEntry> LargeTable() {
  QList<PackEntry> rows;
  for (int i = 0; i < 20000; ++i)
    rows.append({QStringLiteral("Class%1.class").arg(i / 100),
                 QStringLiteral("Key number %1").arg(i), QStringLiteral("译文第%1条").arg(i)});
  return rows;
}

struct ChildEnd {
  int status = 0;      // as waitpid gives it
  std::string message; // the Error the child caught, if any
};

// Writes `rows` to `path` in a child process whose files cannot grow past kFileLimit. With
// `ignoreSignal`, SIGXFSZ is ignored and the write fails with EFBIG, as on a full disk;
// otherwise the signal kills the child in the middle of the write.
ChildEnd SaveInLimitedChild(const NativePath &path, const QList<PackEntry> &rows,
                            bool ignoreSignal) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (ignoreSignal)
      std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kFileLimit, kFileLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(3);
    int code = 0;
    try {
      WriteLanguagePack(path, rows);
    } catch (const Error &e) {
      const QByteArray message = e.message().toUtf8();
      if (::write(pipeFds[1], message.constData(), message.size()) != message.size())
        ::_exit(4);
      code = 1;
    }
    // No exit handlers: the test runner's would run a second time in the child.
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  ChildEnd end;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
    end.message.append(buffer, static_cast<size_t>(got));
  ::close(pipeFds[0]);
  EXPECT_EQ(::waitpid(pid, &end.status, 0), pid);
  return end;
}

QStringList Entries(const NativePath &folder) {
  return QDir(QString::fromUtf8(folder))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(InterruptedSave, KilledMidWriteLeavesEarlierPackWhole) {
  test::TempTree tree;
  const NativePath pack = tree.write("pack.ini", kEarlier);
  const ChildEnd end = SaveInLimitedChild(pack, LargeTable(), false);
  ASSERT_TRUE(WIFSIGNALED(end.status)) << "the child was not killed; status " << end.status;
  EXPECT_EQ(WTERMSIG(end.status), SIGXFSZ);
  EXPECT_EQ(test::ReadFile(pack), kEarlier);
  // The child died writing, not before: its temporary holds the bytes up to the limit.
  QStringList others = Entries(tree.root());
  others.removeOne("pack.ini");
  ASSERT_EQ(others.size(), 1) << others.join(' ').toStdString();
  EXPECT_EQ(QFileInfo(QDir(QString::fromUtf8(tree.root())), others[0]).size(),
            static_cast<qint64>(kFileLimit));
}

TEST(InterruptedSave, FullDiskFailsNamingThePackAndLeavesNothingBehind) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "over an earlier pack" : "no earlier pack");
    test::TempTree tree;
    const NativePath pack = earlier ? tree.write("pack.ini", kEarlier) : tree.path("pack.ini");
    const ChildEnd end = SaveInLimitedChild(pack, LargeTable(), true);
    ASSERT_TRUE(WIFEXITED(end.status)) << "the child died; status " << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 1) << "the save did not fail";
    EXPECT_EQ(QString::fromStdString(end.message),
              QStringLiteral("Unable to write to ") + QString::fromUtf8(pack) + u'\n' +
                  QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(Entries(tree.root()), earlier ? QStringList{"pack.ini"} : QStringList{});
    if (earlier) {
      EXPECT_EQ(test::ReadFile(pack), kEarlier);
    }
  }
}

// A save ended by Ctrl+C or a kill while its temporary file is written: the child saving is
// signalled as soon as the file appears (inotify tells), and leaves the folder as it was.
TEST(InterruptedSave, SignalledMidWriteLeavesNoTemporaryBehind) {
  QList<PackEntry> rows;
  for (int i = 0; i < 400000; ++i) // about 15 MB: the write lasts long enough to be cut off
    rows.append({QStringLiteral("Class%1.class").arg(i / 100),
                 QStringLiteral("Key number %1").arg(i), QStringLiteral("译文第%1条").arg(i)});
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempTree tree;
    const NativePath pack = tree.write("pack.ini", kEarlier);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, tree.root().constData(), IN_CREATE), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      WriteLanguagePack(pack, rows);
      ::_exit(0);
    }
    alignas(inotify_event) char events[4096];
    ASSERT_GT(::read(watch, events, sizeof events), 0); // the temporary file was created
    ::kill(pid, signal);
    ::close(watch);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the signal; status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Entries(tree.root()).join(u' ').toStdString(), "pack.ini");
    EXPECT_EQ(test::ReadFile(pack), kEarlier);
  }
}

} // namespace
} // namespace brenvik
