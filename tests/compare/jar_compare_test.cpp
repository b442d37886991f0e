// Comparison where one side or both are jar entries: what the central directory settles alone.
#include "compare/same_file.h"
#include "platform/error.h"
#include "support/jar_fixture.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

namespace brenvik {
namespace {

// One side of a pair: a file on disk, or an entry stored or deflated, perhaps spoilt so that
// inflating it fails its checksum.
struct Side {
  enum Kind { Disk, Stored, Deflated, Corrupt } kind;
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
  test::WriteJar(jar, {{"net/A.class", side.bytes, side.kind != Side::Deflated}});
  if (side.kind == Side::Corrupt)
    test::FlipFirstDataByte(jar, "net/A.class");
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
        // Settled before inflating: the spoilt entry is never read.
        JarCase{"SizeSettlesAgainstSpoiltEntry",
                {Side::Corrupt, kClass},
                {Side::Deflated, kClass + "!"},
                false},
        JarCase{"ChecksumSettlesAgainstSpoiltEntry",
                {Side::Corrupt, kClass},
                {Side::Stored, Changed()},
                false}),
    [](const testing::TestParamInfo<JarCase> &info) { return std::string(info.param.name); });

TEST(JarCompare, SpoiltEntryReadToItsEndIsAnError) {
  test::TempTree tree;
  const NativePath spoilt = Make(tree, "one", {Side::Corrupt, kClass});
  // The file holds what the spoilt entry holds, so only the checksum at the end tells them apart.
  QByteArray stored = kClass;
  stored[0] = static_cast<char>(~stored[0]);
  EXPECT_THROW(SameFileContent(spoilt, Make(tree, "two", {Side::Disk, stored})), Error);
}

TEST(JarCompare, StopRequestAbandonsTheComparison) {
  test::TempTree tree;
  const NativePath one = Make(tree, "one", {Side::Deflated, kClass});
  const NativePath two = Make(tree, "two", {Side::Deflated, kClass});
  EXPECT_FALSE(SameFileContent(one, two, 0, [] { return true; }));
}

} // namespace
} // namespace brenvik
