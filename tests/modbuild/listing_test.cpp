// The class-file listing: what is listed, in which order, and what is skipped.
#include "modbuild/build.h"
#include "modbuild/listing.h"
#include "support/builds.h"
#include "support/temp_tree.h"

#include <QStringList>
#include <cerrno>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

// `files` as paths relative to the tree's root.
QStringList Relative(const test::TempTree &tree, const FileList &files) {
  QStringList out;
  // The extra one is for the slash after the root: with a root of "/t", "/t/a.txt" is cut at 3 and
  // gives "a.txt". Each path must therefore begin with the root as the tree spells it.
  const qsizetype prefix = tree.root().size() + 1;
  for (const NativePath &path : files)
    out.append(QString::fromUtf8(path.mid(prefix)));
  return out;
}

TEST(Listing, OwnFilesFirstThenSubFoldersDepthFirstInUpperCaseOrder) {
  test::TempTree tree;
  for (const char *name :
       {"_z.class", "a.class", "B.class", "Foo.CLASS", "sub/x.class", "sub/deeper/y.class",
        "Sub2/w.class", "a_folder/v.class", "x.class/inside.class", "sub/z.class"})
    tree.write(name, "x");
  // Files come before sub-folders at each level, so "sub/z.class" precedes "sub/deeper/y.class"
  // although D sorts before Z. "sub" precedes "Sub2" because, once upper-cased, it is the
  // beginning of the longer name. A folder named "x.class" takes its place among the folders and
  // is walked like the others.
  EXPECT_EQ(
      test::ListedBelow(tree.root()),
      QStringList({// "_" (5F) sorts after letters once they are upper-cased
                   "a.class", "B.class", "Foo.CLASS", "_z.class", "a_folder/v.class", "sub/x.class",
                   "sub/z.class", "sub/deeper/y.class", "Sub2/w.class", "x.class/inside.class"}));
}

TEST(Listing, SkipsWhatIsNoClassFile) {
  test::TempTree tree;
  // A leading dot hides a file, and hides a folder with all it holds, at the top or deeper down.
  // The bare name "class" fails because the pattern needs the dot.
  for (const char *name : {"keep.class", "foo.class.bak", "foo.classes", "class", "noext",
                           ".hidden.class", ".git/inside.class", "deep/.cache/h.class"})
    tree.write(name, "x");
  tree.mkdir("folder.class");
  EXPECT_EQ(test::ListedBelow(tree.root()), QStringList({"keep.class"}));
}

TEST(Listing, MissingFolderListsNothing) {
  test::TempTree tree;
  EXPECT_TRUE(test::ListedFiles(tree.path("missing")).isEmpty());
  // A path to a file is no folder to list, even when the file is itself a class file.
  EXPECT_TRUE(test::ListedFiles(tree.write("file.class", "x")).isEmpty());
}

TEST(Listing, ABuildTellsWhyItListsNothing) {
  test::TempTree tree;
  tree.write("build/a/A.class", "x");
  tree.write("note.txt", "x");
  tree.mkdir("empty/sub");
  const struct {
    const char *path;
    bool oneFile; // OpenFile rather than Open
    BuildProblem problem;
    // This stays 0 when the path was found but is of the wrong kind or holds no class files; the
    // cases with an error code are those where the path could not be found.
    int lookError;
  } cases[] = {
      {"build", false, BuildProblem::None, 0},
      {"empty", false, BuildProblem::NoClassFiles, 0},
      {"note.txt", false, BuildProblem::WrongKind, 0},
      {"missing", false, BuildProblem::Missing, ENOENT},
      {"note.txt/below", false, BuildProblem::Missing, test::kUnderAFile},
      {"build/a/A.class", true, BuildProblem::None, 0},
      {"build/a", true, BuildProblem::WrongKind, 0},
      {"build/a/B.class", true, BuildProblem::Missing, ENOENT},
  };
  for (const auto &c : cases) {
    const NativePath path = tree.path(c.path);
    const std::shared_ptr<const Build> build =
        c.oneFile ? Build::OpenFile(path) : Build::Open(path);
    EXPECT_EQ(build->problem(), c.problem) << c.path;
    EXPECT_EQ(build->lookError(), c.lookError) << c.path;
    // Ties the two results together: a build has files exactly when it reports no problem, so a
    // caller may test either.
    EXPECT_EQ(build->size() > 0, c.problem == BuildProblem::None) << c.path;
  }
}

TEST(Listing, MaskPathNamesFolderAndPattern) {
  // The last part of the path is the pattern and the rest is the folder. The pattern applies in
  // sub-folders too and ignores case, which is how "s/c.TXT" matches "*.txt".
  test::TempTree tree;
  tree.write("a.txt", "x");
  tree.write("b.class", "x");
  tree.write("s/c.TXT", "x");
  EXPECT_EQ(Relative(tree, FindFilesRecursive(tree.root() + "/*.txt")),
            QStringList({"a.txt", "s/c.TXT"}));
}

TEST(Listing, PatternMatching) {
  struct Case {
    const char *name, *pattern;
    bool matches;
  };
  // The pattern must cover the whole name, so "a.classes" fails. "*" may stand for nothing, as in
  // ".class", or run across a dot, as in "a.b.class"; "?" needs exactly one character. ".class"
  // matches here although the listing skips dotted names, so hiding is a rule apart from matching.
  for (const Case &c : {Case{"a.class", "*.class", true}, Case{"A.CLASS", "*.class", true},
                        Case{"a.b.class", "*.class", true}, Case{"a.class.bak", "*.class", false},
                        Case{"a.classes", "*.class", false}, Case{".class", "*.class", true},
                        Case{"ab", "a?", true}, Case{"a", "a?", false}, Case{"anything", "*", true},
                        Case{"x*y", "x*y", true}})
    EXPECT_EQ(MatchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
        << c.name << " ~ " << c.pattern;
}

TEST(Listing, NameOrderComparesUpperCasedCodeUnits) {
  // Compared as written, "a" (61) would follow "B" (42); upper-cased it is 41 and comes first. "Z"
  // (5A) is below "_" (5F) either way.
  EXPECT_TRUE(NameLess("a", "B"));
  EXPECT_TRUE(NameLess("Z", "_"));
  EXPECT_FALSE(NameLess("b", "A"));
  // A surrogate (D83D) is a smaller code unit than U+FF21, whatever its code point.
  EXPECT_TRUE(NameLess(QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\uFF21")));
}

} // namespace
} // namespace brenvik
