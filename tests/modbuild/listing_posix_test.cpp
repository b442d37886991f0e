// The class-file listing where POSIX decides: links, pipes, folders closed by permission bits
// and names that are bytes rather than text.
#include "modbuild/build.h"
#include "modbuild/listing.h"
#include "support/builds.h"
#include "support/temp_tree.h"

#include <QStringList>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {
namespace {

// The byte FF occurs in no valid UTF-8 text, so a listing that passed names through a QString and
// back would return a different path. Comparing with the path that was written shows that the
// bytes survive and the file can still be opened by its listed name.
TEST(ListingOnPosix, NamesThatAreNotUtf8KeepTheirBytes) {
  test::TempTree tree;
  const NativePath path = tree.write("bad\xff.class", "x");
  const FileList files = test::ListedFiles(tree.root());
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0], path);
}

// Both names end in ".class", so the pattern alone would let them in; what keeps them out is that
// one is a pipe and the other leads to nothing.
TEST(ListingOnPosix, SkipsPipesAndDanglingLinks) {
  test::TempTree tree;
  tree.write("keep.class", "x");
  ASSERT_EQ(::mkfifo(tree.path("pipe.class").constData(), 0644), 0);
  ASSERT_EQ(::symlink("nowhere", tree.path("dangling.class").constData()), 0);
  EXPECT_EQ(test::ListedBelow(tree.root()), QStringList({"keep.class"}));
}

TEST(ListingOnPosix, FollowsLinksButEndsLinkCycles) {
  test::TempTree tree;
  tree.write("real/a.class", "x");
  tree.write("target.bin", "x");
  ASSERT_EQ(::symlink(tree.path("real").constData(), tree.path("linked").constData()), 0);
  // The link's own name decides, not its target's: "l.class" is listed although it leads to
  // "target.bin", which is not.
  ASSERT_EQ(::symlink(tree.path("target.bin").constData(), tree.path("l.class").constData()), 0);
  // Following this link leads back to the root, and from there to "real/loop" again without end.
  // Remembering each folder once for the whole walk would end that too, but it would lose one of
  // "linked/a.class" and "real/a.class", which are one folder reached by two paths.
  ASSERT_EQ(::symlink(tree.root().constData(), tree.path("real/loop").constData()), 0);
  EXPECT_EQ(test::ListedBelow(tree.root()),
            QStringList({"l.class", "linked/a.class", "real/a.class"}));
}

TEST(ListingOnPosix, UnreadableSubFolderIsSkippedWithoutMessage) {
  test::TempTree tree;
  tree.write("a.class", "x");
  tree.write("closed/b.class", "x");
  tree.write("open/c.class", "x");
  ASSERT_EQ(::chmod(tree.path("closed").constData(), 0), 0);
  // Permission bits do not stop root, so this comes before the listing. It is declared after the
  // tree and so destroyed first, before the tree's own destructor runs.
  test::Unprivileged user;
  EXPECT_EQ(test::ListedBelow(tree.root()), QStringList({"a.class", "open/c.class"}));
}

TEST(ListingOnPosix, BuildNamesTheFoldersItCouldNotRead) {
  // The listing leaves them out as the window does; a build tells its callers which they were,
  // so that a pack carried over is not cut short in silence.
  test::TempTree tree;
  tree.write("mod/a.class", "x");
  tree.write("mod/closed/b.class", "x");
  tree.write("mod/open/c.class", "x");
  tree.write("locked/d.class", "x");
  ASSERT_EQ(::chmod(tree.path("mod/closed").constData(), 0), 0);
  ASSERT_EQ(::chmod(tree.path("locked").constData(), 0), 0);
  test::Unprivileged user;
  struct Case {
    const char *build;
    std::vector<UnreadableFolder> unreadable;
    qsizetype files;
  };
  // "mod" still lists a.class and open/c.class, hence 2, and reports the closed folder by its full
  // path. A build folder that is itself closed reports itself, while a missing one reports nothing
  // here.
  const Case cases[] = {
      {"mod", {{tree.path("mod/closed"), EACCES}}, 2},
      {"locked", {{tree.path("locked"), EACCES}}, 0},
      {"missing", {}, 0},
      {"mod/open", {}, 1},
  };
  for (const Case &c : cases) {
    const std::shared_ptr<const Build> build = Build::Open(tree.path(c.build));
    EXPECT_EQ(build->unreadable(), c.unreadable) << c.build;
    EXPECT_EQ(build->size(), c.files) << c.build;
  }
}

} // namespace
} // namespace brenvik
