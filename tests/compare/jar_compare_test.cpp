// Comparison where one side or both are jar entries: what the central directory settles alone.
#include "compare/comparison_run.h"
#include "compare/same_file.h"
#include "platform/error.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace brenvik {
namespace {

// One side of a pair: a file on disk, or an entry stored, deflated or packed in a way only libzip
// reads (bzip2), perhaps spoilt so that reading it fails its checksum, or with a local header
// whose signature is spoilt (which libzip reads past).
struct Side {
  enum Kind { Disk, Stored, Deflated, Bzip2, Corrupt, HeaderSpoilt } kind;
  QByteArray bytes;
};

struct JarCase {
  const char *name;
  Side first;
  Side second;
  bool same;
};

NativePath Make(const test::TempTree &tree, const char *stem, const Side &side) {
  if (side.kind == Side::Disk)
    return tree.write(NativePath(stem) + ".class", side.bytes);
  const NativePath jar = tree.path(NativePath(stem) + ".jar");
  test::WriteJar(jar, {{"net/A.class", side.bytes, side.kind != Side::Deflated,
                        side.kind == Side::Bzip2 ? ZIP_CM_BZIP2 : -1}});
  if (side.kind == Side::Corrupt)
    test::FlipFirstDataByte(jar, "net/A.class");
  if (side.kind == Side::HeaderSpoilt) {
    QByteArray bytes = ReadWholeFile(jar);
    bytes[0] = 'X'; // the one entry's local header comes first
    test::WriteBytes(jar, bytes);
  }
  return jar + "!/net/A.class";
}

class JarCompareTest : public testing::TestWithParam<JarCase> {};

TEST_P(JarCompareTest, Verdict) {
  const JarCase &c = GetParam();
  test::TempTree tree;
  EXPECT_EQ(SameFileContent(Make(tree, "one", c.first), Make(tree, "two", c.second)), c.same);
}

const QByteArray kClass = "\xCA\xFE\xBA\xBE class body, long enough to deflate: aaaaaaaaaaaaaaaa";
QByteArray Changed() {
  QByteArray b = kClass;
  b[10] = 'X';
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, JarCompareTest,
    testing::Values(
        JarCase{"EntryAgainstEqualFile", {Side::Deflated, kClass}, {Side::Disk, kClass}, true},
        JarCase{"FileAgainstEqualEntry", {Side::Disk, kClass}, {Side::Stored, kClass}, true},
        JarCase{
            "EntryAgainstChangedFile", {Side::Deflated, kClass}, {Side::Disk, Changed()}, false},
        JarCase{"EqualDeflatedEntries", {Side::Deflated, kClass}, {Side::Deflated, kClass}, true},
        JarCase{
            "EqualBytesStoredDifferently", {Side::Stored, kClass}, {Side::Deflated, kClass}, true},
        JarCase{
            "SameSizeChangedBytes", {Side::Deflated, kClass}, {Side::Deflated, Changed()}, false},
        JarCase{"DifferentSizes", {Side::Deflated, kClass}, {Side::Deflated, kClass + "!"}, false},
        JarCase{"EmptyEntries", {Side::Stored, ""}, {Side::Deflated, ""}, true},
        JarCase{"EqualBzip2Entries", {Side::Bzip2, kClass}, {Side::Bzip2, kClass}, true},
        JarCase{"Bzip2AgainstEqualDeflated", {Side::Bzip2, kClass}, {Side::Deflated, kClass}, true},
        JarCase{"Bzip2AgainstChangedFile", {Side::Bzip2, kClass}, {Side::Disk, Changed()}, false},
        JarCase{"SpoiltHeaderAgainstEqualEntry",
                {Side::HeaderSpoilt, kClass},
                {Side::Stored, kClass},
                true},
        JarCase{"SpoiltHeaderAgainstChangedFile",
                {Side::HeaderSpoilt, kClass},
                {Side::Disk, Changed()},
                false}),
    [](const testing::TestParamInfo<JarCase> &info) { return std::string(info.param.name); });

TEST(JarCompare, SpoiltEntryIsAnErrorWhateverItIsComparedWith) {
  test::TempTree tree;
  const NativePath spoilt = Make(tree, "one", {Side::Corrupt, kClass});
  // The file holds what the spoilt entry holds, so only the checksum at the end tells them apart;
  // the twin is compared as stored bytes, which are checked too for an entry kept as is. The
  // others differ from it, at the first byte or in size and declared checksum, so the pair is
  // only called changed once the entries are known to read as their jars say; against an entry
  // kept as is the same way, comparing the stored bytes reads the spoilt one through.
  QByteArray stored = kClass;
  stored[0] = static_cast<char>(~stored[0]);
  for (const NativePath &other :
       {Make(tree, "file", {Side::Disk, stored}), Make(tree, "twin", {Side::Corrupt, kClass}),
        Make(tree, "deflated", {Side::Deflated, kClass}),
        Make(tree, "changed", {Side::Stored, Changed()}),
        Make(tree, "longer", {Side::Deflated, kClass + "!"}),
        Make(tree, "good", {Side::Disk, kClass})}) {
    try {
      SameFileContent(spoilt, other);
      ADD_FAILURE() << "no error against " << other.constData();
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cannot read \"net/A.class\" in \"%1\": CRC error")
                                 .arg(DisplayPath(spoilt.left(spoilt.indexOf("!/")))));
    }
  }
}

TEST(JarCompare, ChecksumSpoiltOnAnUnchangedClassIsAnError) {
  // The same stored bytes, declared with another checksum: one entry is damaged, not changed.
  test::TempTree tree;
  const NativePath good = Make(tree, "good", {Side::Deflated, kClass});
  const NativePath spoilt = Make(tree, "spoilt", {Side::Deflated, kClass});
  test::PatchEntry(spoilt.left(spoilt.indexOf("!/")), "net/A.class", test::JarField::Crc, 1234);
  for (const auto &[first, second] : {std::pair(good, spoilt), std::pair(spoilt, good)}) {
    try {
      SameFileContent(first, second);
      ADD_FAILURE() << "no error";
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cannot read \"net/A.class\" in \"%1\": CRC error")
                                 .arg(DisplayPath(spoilt.left(spoilt.indexOf("!/")))));
    }
  }
}

TEST(JarCompare, RunReadsAJarRewrittenSinceTheRunBefore) {
  // Each opening looks at its jar on disk: a jar that changed since the last run is read anew.
  if (test::UnderWine())
    GTEST_SKIP() << "Wine does not let an open file be replaced, as the jars kept open are";
  test::TempTree tree;
  Make(tree, "one", {Side::Deflated, kClass});
  Make(tree, "two", {Side::Deflated, kClass});
  const auto run = [&tree] {
    return RunComparison(Build::Open(tree.path("one.jar")), Build::Open(tree.path("two.jar")));
  };
  EXPECT_TRUE(run().rows.isEmpty());
  Make(tree, "two", {Side::Deflated, Changed()}); // same size, other bytes
  EXPECT_EQ(run().rows.size(), 1);
  Make(tree, "two", {Side::Stored, kClass});
  EXPECT_TRUE(run().rows.isEmpty());
}

TEST(JarCompare, StopRequestAbandonsTheComparison) {
  test::TempTree tree;
  const NativePath one = Make(tree, "one", {Side::Deflated, kClass});
  const NativePath two = Make(tree, "two", {Side::Deflated, kClass});
  EXPECT_FALSE(SameFileContent(one, two, 0, [] { return true; }));
}

} // namespace
} // namespace brenvik
