// A jar lists its class entries as its unpacked folder lists its class files, file for file.
#include "support/builds.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

TEST(JarListing, SameOrderAndSkipsAsTheUnpackedFolder) {
  // Letter case, "_" against letters, a folder named like a class, folders differing only in
  // case, hidden parts at any depth, other files, a non-ASCII name.
  const std::vector<NativePath> names = {"a.class",
                                         "B.class",
                                         "_z.class",
                                         "UP.CLASS",
                                         "x.class.bak",
                                         "note.txt",
                                         "Sub/w.class",
                                         "sub/v.class",
                                         "sub2/x.class",
                                         "sub/deeper/y.class",
                                         ".hidden/h.class",
                                         ".h.class",
                                         "z/.git/q.class",
                                         "dir.class/in.class",
                                         "net/Example.class",
                                         "net/example/Foo.class",
                                         "META-INF/MANIFEST.MF",
                                         "\xc3\x84rger.class",
                                         "zz.class"};
  test::TempTree tree;
  std::vector<test::JarEntry> entries = {{"net/", ""}, {"sub/", ""}};
  for (const NativePath &name : names) {
    tree.write("unpacked/" + name, name);
    entries.push_back({name, name});
  }
  std::reverse(entries.begin(), entries.end()); // the listing must not lean on archive order
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), entries);

  const FileList fromFolder = test::ListedFiles(tree.path("unpacked"));
  ASSERT_EQ(fromFolder.size(), 13);
  FileList expected;
  for (const NativePath &path : fromFolder)
    expected.append(jar + "!/" + path.mid(tree.path("unpacked/").size()));
  EXPECT_EQ(test::ListedFiles(jar), expected);
}

TEST(JarListing, JarWithoutClassEntriesListsNothing) {
  test::TempTree tree;
  const NativePath jar = test::WriteJar(
      tree.path("res.jar"), {{"assets/lang/en_us.json", "{}"}, {".hidden/A.class", "x"}});
  EXPECT_TRUE(test::ListedFiles(jar).isEmpty());
}

TEST(JarListing, OnlyFilesNamedAsJarsAreRead) {
  test::TempTree tree;
  for (const NativePath name : {"mod.jar", "old.ZIP", "mod.bin"})
    test::WriteJar(tree.path(name), {{"A.class", "x"}});
  EXPECT_EQ(test::ListedFiles(tree.path("mod.jar")).size(), 1);
  EXPECT_EQ(test::ListedFiles(tree.path("old.ZIP")).size(), 1);
  EXPECT_TRUE(test::ListedFiles(tree.path("mod.bin")).isEmpty());
}

} // namespace
} // namespace brenvik
