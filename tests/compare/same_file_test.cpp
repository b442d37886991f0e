// Byte-exact comparison: existence, sizes, block boundaries and open errors.
#include "compare/same_file.h"
#include "platform/error.h"
#include "support/temp_tree.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

// Checks SameFileContent, which decides whether two files hold the same bytes while reading them
// in blocks. Each test writes its inputs into a TempTree of its own and asserts the verdict, or
// the Error raised for a file that cannot be opened. Small contents with explicit block sizes run
// as a table of parameters, while sparse files reach the default block size and lengths past 32
// bits. A false verdict also stands for a missing path, a folder and a stopped comparison, so it
// does not prove that contents differ.
struct SameCase {
  const char *name;
  QByteArray first;
  QByteArray second;
  std::int32_t blockSize;
  bool same;
};

class SameFileTest : public testing::TestWithParam<SameCase> {};

TEST_P(SameFileTest, Verdict) {
  const SameCase &c = GetParam();
  test::TempTree tree;
  EXPECT_EQ(SameFileContent(tree.write("a", c.first), tree.write("b", c.second), c.blockSize),
            c.same);
}

// As long as the block of 16 that the cases pass, so k16 + "z" is 17 bytes and its last byte falls
// alone into a second block.
const QByteArray k16(16, 'x');

INSTANTIATE_TEST_SUITE_P(
    Contents, SameFileTest,
    testing::Values(SameCase{"BothEmpty", "", "", 0, true},
                    SameCase{"SizesTenAndEleven", QByteArray(10, 'a'), QByteArray(11, 'a'), 0,
                             false},
                    SameCase{"DifferOnlyInLastByte", "abcdefghiX", "abcdefghiY", 0, false},
                    SameCase{"EqualShorterThanBlock", "abcdefghij", "abcdefghij", 0, true},
                    SameCase{"EqualExactlyOneBlock", k16, k16, 16, true},
                    SameCase{"EqualOneByteOverBlock", k16 + "z", k16 + "z", 16, true},
                    SameCase{"DifferInByteAfterBlock", k16 + "y", k16 + "z", 16, false},
                    SameCase{"DifferInFirstBlock", "y" + k16, "z" + k16, 16, false},
                    SameCase{"BlockOfOneByte", "abcdef", "abcdef", 1, true},
                    SameCase{"BlockOfOneByteDiffers", "abcdef", "abcdeF", 1, false},
                    SameCase{"NegativeBlockMeansDefault", "abc", "abc", -5, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SameFile, MissingOrFolderPathsAreDifferent) {
  test::TempTree tree;
  const NativePath file = tree.write("a", "x");
  const NativePath folder = tree.mkdir("d");
  EXPECT_FALSE(SameFileContent(tree.path("missing"), file));
  EXPECT_FALSE(SameFileContent(file, tree.path("missing")));
  // Equal paths do not help when nothing exists there: both sides have to be files before contents
  // count.
  EXPECT_FALSE(SameFileContent(tree.path("missing"), tree.path("missing")));
  EXPECT_FALSE(SameFileContent(folder, folder));
  EXPECT_FALSE(SameFileContent(file, folder));
  EXPECT_TRUE(SameFileContent(file, file)); // the same path twice
}

TEST(SameFile, UnreadableFileRaisesOpenErrorNamingIt) {
  test::TempTree tree;
  const NativePath readable = tree.write("a", "x");
  const NativePath locked = tree.write("b", "x");
  const test::Unreadable held(locked);
  // Both orders are tried, so the message must name the locked file whether it comes first or
  // second.
  for (const auto &[first, second] : {std::pair{readable, locked}, std::pair{locked, readable}}) {
    try {
      SameFileContent(first, second);
      ADD_FAILURE() << "no error";
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(DisplayPath(locked), test::Unreadable::Reason()));
    }
  }
}

// Sparse files around the default block size cost no disk, yet are compared through two passes.
TEST(SameFile, DefaultBlockBoundaryOnSparseFiles) {
  test::TempTree tree;
  const auto sparse = [&](const char *name, std::int64_t size, char last) {
    const NativePath path = tree.write(name, "");
    // One byte short of the wanted size, as the append below adds the last one. With
    // CompareBlockSize + 1 that byte is alone in the second block, so e and f differ only where
    // the second pass looks.
    EXPECT_TRUE(test::Resize(path, size - 1));
    std::FILE *f = std::fopen(path.constData(), "ab");
    std::fputc(last, f);
    std::fclose(f);
    return path;
  };
  EXPECT_TRUE(
      SameFileContent(sparse("a", CompareBlockSize, 'x'), sparse("b", CompareBlockSize, 'x')));
  EXPECT_TRUE(SameFileContent(sparse("c", CompareBlockSize + 1LL, 'x'),
                              sparse("d", CompareBlockSize + 1LL, 'x')));
  EXPECT_FALSE(SameFileContent(sparse("e", CompareBlockSize + 1LL, 'x'),
                               sparse("f", CompareBlockSize + 1LL, 'y')));
}

TEST(SameFile, StopRequestAbandonsTheComparison) {
  test::TempTree tree;
  const QByteArray content(64, 'x');
  // The contents are equal, so without the stop callback the verdict would be true; false can only
  // come from the request.
  EXPECT_FALSE(
      SameFileContent(tree.write("a", content), tree.write("b", content), 8, [] { return true; }));
}

} // namespace
} // namespace brenvik

namespace brenvik {
namespace {

// Sizes past 4 GiB, as sparse files that cost no disk: no 32-bit size or block count may wrap.
TEST(SameFile, FilesOverFourGibibytes) {
  test::TempTree tree;
  // 4294967297, whose low 32 bits are 1. The lengths of c, 8589934593, and of d, 1, have the same
  // low bits, so a size cut to 32 bits would make all three look equal.
  const std::int64_t size = (std::int64_t{1} << 32) + 1;
  const auto sparse = [&](const char *name, const QByteArray &head, std::int64_t length) {
    const NativePath path = tree.write(name, head);
    EXPECT_TRUE(test::Resize(path, length));
    return path;
  };
  const NativePath a = sparse("a", "x", size);
  // Differing in the first block: settled there, with block-size buffers, not file-size ones.
  EXPECT_FALSE(SameFileContent(a, sparse("b", "y", size)));
  // Sizes that agree in their low 32 bits.
  EXPECT_FALSE(SameFileContent(a, sparse("c", "x", size + (std::int64_t{1} << 32))));
  EXPECT_FALSE(SameFileContent(a, sparse("d", "x", 1)));
}

} // namespace
} // namespace brenvik
