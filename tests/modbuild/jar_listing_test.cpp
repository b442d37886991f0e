// A jar lists its class entries as its unpacked folder lists its class files, file for file.
#include "messages/texts.h"
#include "support/builds.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <zip.h>

namespace brenvik {
namespace {

TEST(JarListing, SameOrderAndSkipsAsTheUnpackedFolder) {
  // Letter case, "_" against letters, a folder named like a class, folders differing only in
  // case, hidden parts at any depth, other files, a non-ASCII name.
  std::vector<NativePath> names = {"a.class",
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
  qsizetype listed = 13;
#ifdef _WIN32
  // Windows keeps folders whose names differ in case alone as one: no unpacked tree holds both.
  names.erase(std::find(names.begin(), names.end(), "Sub/w.class"));
  --listed;
#endif
  test::TempTree tree;
  std::vector<test::JarEntry> entries = {{"net/", ""}, {"sub/", ""}};
  for (const NativePath &name : names) {
    tree.write("unpacked/" + name, name);
    entries.push_back({name, name});
  }
  std::reverse(entries.begin(), entries.end()); // the listing must not lean on archive order
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), entries);

  const FileList fromFolder = test::ListedFiles(tree.path("unpacked"));
  ASSERT_EQ(fromFolder.size(), listed);
  FileList expected;
  for (const NativePath &path : fromFolder)
    expected.append(jar + "!/" + path.mid(tree.path("unpacked/").size()));
  EXPECT_EQ(test::ListedFiles(jar), expected);
}

// A name's key in the order as written down: its upper-cased UTF-16 code units.
QString UpperUnits(const NativePath &name) {
  QString units = QString::fromUtf8(name);
  for (QChar &c : units)
    c = QChar(QChar::toUpper(c.unicode()));
  return units;
}

bool ReferenceLess(const NativePath &a, const NativePath &b) {
  return QString::compare(UpperUnits(a), UpperUnits(b), Qt::CaseSensitive) < 0;
}

TEST(JarListing, FolderAndJarSortNamesOfAnyLengthAsTheirUpperCasedUnits) {
  // Names alike in their first characters, up to and past the eighth unit (the sort settles
  // most comparisons on the first eight), letters of either case, signs between the cases, and
  // letters beyond ASCII: two bytes, three (U+FF21 above the surrogates) and four (a surrogate
  // pair).
  const std::vector<QByteArray> parts = {"a",
                                         "A",
                                         "b",
                                         "_",
                                         "$",
                                         "0",
                                         "9",
                                         ".",
                                         "ab",
                                         "AB",
                                         "\xc3\xa9",
                                         "\xc3\x89",
                                         "\xef\xbc\xa1",
                                         "\xf0\x9f\x98\x80"};
  // Beginnings that make names alike up to the eighth unit and past it.
  const std::vector<QByteArray> beginnings = {"",         "Block",   "BLOCKS",      "blockst",
                                              "Blockst8", "BlockEn", "BlockEntity", "blockentity"};
  std::mt19937 random(25);
  std::set<NativePath> names;
  std::set<QString> keys; // one name a key: a file system that ignores case keeps one of them
  while (names.size() < 400) {
    NativePath name = beginnings[random() % beginnings.size()];
    const int count = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < count; ++i)
      name += parts[std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(random)];
    name += random() % 4 ? ".class" : ".CLASS";
    if (!name.startsWith('.') && keys.insert(UpperUnits(name)).second) // not hidden, key unseen
      names.insert(name);
  }
  test::TempTree tree;
  std::vector<test::JarEntry> entries;
  FileList expected;
  for (const NativePath &name : names) {
    tree.write("unpacked/" + name, "x");
    entries.push_back({name, "x"});
    expected.append(name);
  }
  std::sort(expected.begin(), expected.end(), ReferenceLess);
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), entries);

  FileList fromFolder, fromJar;
  for (const NativePath &path : test::ListedFiles(tree.path("unpacked")))
    fromFolder.append(path.mid(tree.path("unpacked/").size()));
  for (const NativePath &path : test::ListedFiles(jar))
    fromJar.append(path.mid(jar.size() + 2));
  EXPECT_EQ(fromFolder, expected);
  EXPECT_EQ(fromJar, expected);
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

// A jar that some zip tool wrote otherwise than the usual, and what unpacking it gives.
struct UnpackCase {
  const char *name;
  std::vector<test::JarEntry> entries;
  std::function<void(const NativePath &jar)> change;       // after writing, if given
  std::vector<std::pair<NativePath, QByteArray>> unpacked; // the class files and their bytes
  QStringList warnings;                                    // "%1" stands for the jar's path
};

// A symbolic link as a zip tool on Unix records it: the file type and mode in the upper half.
constexpr std::uint32_t kUnixLinkType = 0120000;
const std::uint32_t kLinkAttributes = std::uint32_t{kUnixLinkType | 0777} << 16;

const UnpackCase kUnpackCases[] = {
    {"DotAndEmptyParts",
     {{"./a/A.class", "A"}, {"b/./B.class", "B"}, {"c//C.class", "C"}, {"./d/.//D.class", "D"}},
     {},
     {{"a/A.class", "A"}, {"b/B.class", "B"}, {"c/C.class", "C"}, {"d/D.class", "D"}},
     {}},
    {"BackslashesWrittenOnDos",
     {{"a\\b\\C.class", "C", false, -1, nullptr, ZIP_OPSYS_DOS},
      {"a\\A.class", "A", false, -1, nullptr, ZIP_OPSYS_DOS}},
     {},
     {{"a/A.class", "A"}, {"a/b/C.class", "C"}},
     {}},
    {"BackslashesWrittenOnUnixStayInTheName",
     {{"a\\b\\C.class", "C"}, {"a\\b\\C.class/", ""}},
     {},
     {{"a\\b\\C.class", "C"}},
     {}},
    {"NameTwiceKeepsTheLastCopy",
     {{"a/D.class", "first"}, {"a/E.class", "other"}, {"a/X.class", "second"}},
     [](const NativePath &jar) { test::RenameEntry(jar, "a/X.class", "a/D.class"); },
     {{"a/D.class", "second"}, {"a/E.class", "other"}},
     {"\"a/D.class\" is in \"%1\" more than once; the last copy is read"}},
    {"SameNameOnceDotted",
     {{"a/D.class", "first"}, {"./a/D.class", "second"}},
     {},
     {{"a/D.class", "second"}},
     {"\"a/D.class\" is in \"%1\" more than once; the last copy is read"}},
    {"StartScriptBeforeTheZip",
     {{"a/P.class", QByteArray(3000, 'p')}, {"Q.class", "q", true}},
     [](const NativePath &jar) { test::Prepend(jar, "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n"); },
     {{"Q.class", "q"}, {"a/P.class", QByteArray(3000, 'p')}},
     {}},
    {"Zip64Directory",
     {{"a/P.class", QByteArray(3000, 'p')}, {"Q.class", "q", true}},
     test::MakeZip64,
     {{"Q.class", "q"}, {"a/P.class", QByteArray(3000, 'p')}},
     {}},
    {"Zip64DirectoryBehindAStartScript",
     {{"a/P.class", QByteArray(3000, 'p')}, {"Q.class", "q", true}},
     [](const NativePath &jar) {
       test::MakeZip64(jar);
       test::Prepend(jar, "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n");
     },
     {{"Q.class", "q"}, {"a/P.class", QByteArray(3000, 'p')}},
     {}},
    {"SymbolicLinkIsSkipped",
     {{"a/T.class", "target"},
      {"a/L.class", "T.class", true, -1, nullptr, ZIP_OPSYS_UNIX, kLinkAttributes},
      {"a/note.txt", "T.class", true, -1, nullptr, ZIP_OPSYS_UNIX, kLinkAttributes}},
     {},
     {{"a/T.class", "target"}},
     {"\"a/L.class\" in \"%1\" is a symbolic link and is skipped"}},
};

class UnpackTest : public testing::TestWithParam<UnpackCase> {};

// Listing, reading each file, and naming one file by path, as its unpacked folder would give.
TEST_P(UnpackTest, JarReadsAsItsUnpackedTree) {
  const UnpackCase &c = GetParam();
  test::TempTree tree;
  const NativePath jar = test::WriteJar(tree.path("mod.jar"), c.entries);
  if (c.change)
    c.change(jar);
  const std::shared_ptr<const Build> build = Build::Open(jar);
  FileList expected;
  for (const auto &[name, bytes] : c.unpacked)
    expected.append(jar + "!/" + name);
  ASSERT_EQ(build->files(), expected);
  for (qsizetype i = 0; i < build->size(); ++i) {
    const std::unique_ptr<ClassFile> file = build->open(i);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(*file), c.unpacked[static_cast<size_t>(i)].second) << expected[i].constData();
    EXPECT_EQ(test::ReadNamedFile(expected[i]), c.unpacked[static_cast<size_t>(i)].second);
  }
  QStringList warnings, told;
  for (const QString &warning : c.warnings)
    warnings.append(warning.arg(DisplayPath(jar)));
  for (const BuildWarning &warning : build->warnings())
    told.append(text::BuildWarningText(warning));
  EXPECT_EQ(told, warnings);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnpackTest, testing::ValuesIn(kUnpackCases),
                         [](const testing::TestParamInfo<UnpackCase> &info) {
                           return std::string(info.param.name);
                         });

TEST(JarListing, PathsNameEntriesAsUnpacked) {
  test::TempTree tree;
  const NativePath jar = test::WriteJar(
      tree.path("mod.jar"),
      {{"./a/A.class", "A"},
       {".", "the folder itself"},
       {"a/L.class", "A.class", true, -1, nullptr, ZIP_OPSYS_UNIX, kLinkAttributes}});
  EXPECT_EQ(test::ReadNamedFile(jar + "!/a/A.class"), QByteArray("A"));
  EXPECT_EQ(test::ReadNamedFile(jar + "!/./a//A.class"), QByteArray("A"));
  EXPECT_EQ(test::OpenNamedFile(jar + "!/."), nullptr);
  const std::shared_ptr<const Build> link = Build::OpenFile(jar + "!/a/L.class");
  EXPECT_EQ(link->size(), 0);
  EXPECT_EQ(link->warnings(),
            QList<BuildWarning>({{BuildWarning::Kind::Link, "a/L.class", DisplayPath(jar)}}));
}

} // namespace
} // namespace brenvik
