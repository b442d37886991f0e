// File services: the existence test, whole-file reads and the open error's text.
#include "platform/error.h"
#include "platform/files.h"
#include "support/temp_tree.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(Files, ReadWholeFileGivesEveryByteOrNothing) {
  test::TempTree tree;
  QByteArray big(300000, '\0');
  for (qsizetype i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7);
  EXPECT_EQ(ReadWholeFile(tree.write("big", big)), big);
  EXPECT_EQ(ReadWholeFile(tree.write("empty", "")), QByteArray());
  EXPECT_EQ(ReadWholeFile(tree.path("missing")), QByteArray());
  EXPECT_EQ(ReadWholeFile(tree.mkdir("folder")), QByteArray());
}

TEST(Files, NameThatIsNotUtf8StillReachesItsFile) {
  test::TempTree tree;
  const NativePath path = tree.write("bad\xff\xfe.class", "content");
  EXPECT_EQ(ReadWholeFile(path), QByteArray("content"));
  EXPECT_EQ(DisplayPath(FileNamePart(path)), QStringLiteral("bad\uFFFD\uFFFD.class"));
}

TEST(Files, FileNamePartIsTextAfterLastSlash) {
  EXPECT_EQ(FileNamePart("/a/b/C.class"), NativePath("C.class"));
  EXPECT_EQ(FileNamePart("C.class"), NativePath("C.class"));
  EXPECT_EQ(FileNamePart("/a/b:c.class"), NativePath("b:c.class"));
  EXPECT_EQ(FileNamePart("/a/"), NativePath(""));
}

TEST(Files, FolderHandlesOpenAsWholePathsWouldEvenWithoutTheFolder) {
  // A folder that is not there is remembered as such, and its files answer as open(2) would:
  // a caller takes ENOENT and ENOTDIR for "not on disk" (then perhaps a jar entry).
  test::TempTree tree;
  tree.write("dir/a.class", "a");
  tree.write("dir/b.class", "b");
  tree.write("file.jar", "not a folder");
  struct Case {
    NativePath path;
    int error; // 0: opens
  };
  const Case cases[] = {
      {tree.path("dir/a.class"), 0},
      {tree.path("missing/a.class"), ENOENT},
      {tree.path("dir/b.class"), 0},
      {tree.path("missing/b.class"), ENOENT},
      {tree.path("file.jar/a.class"), test::kUnderAFile},
      {tree.path("file.jar/b.class"), test::kUnderAFile},
      {tree.path("dir/none.class"), ENOENT},
  };
  FolderHandles folders;
  for (const Case &c : cases) {
    errno = 0;
    const int fd = folders.open(c.path);
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.path.constData();
    if (fd >= 0)
      CloseFile(fd);
  }
}

} // namespace
} // namespace brenvik
