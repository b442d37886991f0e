// Covered files and real signals: a child process covers a file, the test signals it.
#include "platform/interrupt_cleanup.h"
#include "support/temp_tree.h"

#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brenvik {
namespace {

bool Exists(const NativePath &path) { return QFileInfo::exists(QString::fromUtf8(path)); }

TEST(InterruptCleanup, ASignalRemovesTheCoveredFileAndEndsTheProcessAsItWould) {
  const struct {
    const char *what;
    int signal;
    bool interruptIgnored; // SIGINT ignored before the cover, as in a background job
    bool released;         // the object gone before the signal
    int endedBy;           // the signal the child dies of
    bool removed;
  } cases[] = {
      {"terminated", SIGTERM, false, false, SIGTERM, true},
      {"interrupted", SIGINT, false, false, SIGINT, true},
      {"hung up", SIGHUP, false, false, SIGHUP, true},
      {"after the object is gone", SIGTERM, false, true, SIGTERM, false},
      // The ignored SIGINT does nothing; the SIGTERM after it ends the child.
      {"an ignored interrupt", SIGINT, true, false, SIGTERM, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    test::TempTree tree;
    const NativePath covered = tree.write(".pack.ini.a1b2c3", "part of a pack");
    const NativePath other = tree.write("pack.ini", "the earlier pack");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (c.interruptIgnored)
        std::signal(SIGINT, SIG_IGN);
      {
        InterruptCleanup cleanup;
        cleanup.cover(other); // covered in its place below
        cleanup.cover(covered);
        if (!c.released) {
          if (::write(ready[1], "r", 1) != 1)
            ::_exit(3);
          for (;;)
            ::pause();
        }
      }
      if (::write(ready[1], "r", 1) != 1)
        ::_exit(3);
      for (;;)
        ::pause();
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(pid, c.signal);
    if (c.interruptIgnored)
      ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.endedBy);
    EXPECT_EQ(Exists(covered), !c.removed);
    EXPECT_TRUE(Exists(other)) << "a path covered before was removed";
  }
}

} // namespace
} // namespace brenvik
