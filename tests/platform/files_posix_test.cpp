// File services where POSIX decides: links, pipes and permission bits.
#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {
namespace {

TEST(FilesOnPosix, ExistenceTestFollowsLinksAndRefusesFoldersAndPipes) {
  test::TempTree tree;
  const NativePath file = tree.write("a.class", "x");
  const NativePath folder = tree.mkdir("dir.class");
  ASSERT_EQ(::symlink(file.constData(), tree.path("link").constData()), 0);
  // A symbolic link can be made whether or not its target exists, so this succeeds although
  // nothing was written at "gone". The result is an entry that is there itself but leads nowhere
  // when followed.
  ASSERT_EQ(::symlink(tree.path("gone").constData(), tree.path("dangling").constData()), 0);
  ASSERT_EQ(::mkfifo(tree.path("pipe.class").constData(), 0644), 0);

  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(tree.path("link")));
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(FileExists(tree.path("dangling")));
  EXPECT_FALSE(FileExists(tree.path("missing")));
  EXPECT_FALSE(FileExists(tree.path("pipe.class"))); // reading it would block
  EXPECT_FALSE(FileExists(""));
}

TEST(FilesOnPosix, UnreadableFileRaisesOpenErrorWithPathAndSystemText) {
  test::TempTree tree;
  const NativePath path = tree.write("locked.class", "x");
  ASSERT_EQ(::chmod(path.constData(), 0), 0);
  // Mode 0 does not hold back root, who may open a file whatever its permission bits, so the
  // refusal expected below comes only in a process without root's rights. The file is written and
  // its mode set before this point.
  test::Unprivileged user;
  try {
    ReadWholeFile(path);
    FAIL() << "no error";
  } catch (const Error &e) {
    EXPECT_EQ(
        e.message(),
        QStringLiteral("Cannot open file \"%1\". Permission denied").arg(QString::fromUtf8(path)));
  }
}

} // namespace
} // namespace brenvik
