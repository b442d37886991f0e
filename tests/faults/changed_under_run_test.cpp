// Class files that vanish or change between the steps of a run: the run goes on without them.
#include "compare/comparison_run.h"
#include "extract/extraction_run.h"
#include "support/class_bytes.h"
#include "support/temp_tree.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace brenvik {
namespace {

enum class Change { Deleted, Folder, OtherBytes, NoSignature, Pipe };
enum class Side { First, Second };

struct ChangeCase {
  const char *name;
  Change change;
  Side side;
};

// What replaces `path` after it was listed. A pipe stands for anything that is no file to read:
// opening one for reading would wait for a writer that never comes.
void Apply(const test::TempTree &tree, Change change, const NativePath &path) {
  switch (change) {
  case Change::Deleted:
    ASSERT_EQ(::unlink(path.constData()), 0);
    break;
  case Change::Folder:
    ASSERT_EQ(::unlink(path.constData()), 0);
    ASSERT_TRUE(QDir().mkdir(DisplayPath(path)));
    tree.write(path.mid(tree.root().size() + 1) + "/Inner.class", test::ClassBytes({"Inner"}));
    break;
  case Change::OtherBytes: // more strings than the other side, so their lists cannot pair up
    tree.write(path.mid(tree.root().size() + 1), test::ClassBytes({"Other", "Texts", "Here"}));
    break;
  case Change::NoSignature:
    tree.write(path.mid(tree.root().size() + 1), "\x01\x00\x05Plain");
    break;
  case Change::Pipe:
#ifndef _WIN32
    ASSERT_EQ(::unlink(path.constData()), 0);
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
#endif
    break;
  }
}

const ChangeCase kCases[] = {
    {"FirstDeleted", Change::Deleted, Side::First},
    {"SecondDeleted", Change::Deleted, Side::Second},
    {"FirstBecameFolder", Change::Folder, Side::First},
    {"SecondBecameFolder", Change::Folder, Side::Second},
    {"FirstRewritten", Change::OtherBytes, Side::First},
    {"SecondRewritten", Change::OtherBytes, Side::Second},
    {"FirstLostSignature", Change::NoSignature, Side::First},
    {"SecondLostSignature", Change::NoSignature, Side::Second},
#ifndef _WIN32 // Windows keeps its named pipes apart from folders
    {"FirstBecamePipe", Change::Pipe, Side::First},
    {"SecondBecamePipe", Change::Pipe, Side::Second},
#endif
};

std::string CaseName(const testing::TestParamInfo<ChangeCase> &info) { return info.param.name; }

class ChangedAfterListing : public testing::TestWithParam<ChangeCase> {};

// Three equal pairs are listed; then the middle one changes on one side before the comparison.
TEST_P(ChangedAfterListing, PairCountsAsChanged) {
  test::TempTree tree;
  for (const char *name : {"A.class", "B.class", "C.class"}) {
    tree.write(QByteArray("one/") + name, test::ClassBytes({"Stone"}));
    tree.write(QByteArray("two/") + name, test::ClassBytes({"Stone"}));
  }
  const std::shared_ptr<const Build> one = Build::Open(tree.path("one"));
  const std::shared_ptr<const Build> two = Build::Open(tree.path("two"));
  const FileList &first = one->files();
  const FileList &second = two->files();
  ASSERT_EQ(first.size(), 3);
  ASSERT_EQ(second.size(), 3);
  Apply(tree, GetParam().change, (GetParam().side == Side::First ? first : second)[1]);

  ComparisonResult result;
  ASSERT_NO_THROW(result = RunComparison(one, two));
  EXPECT_TRUE(result.completed);
  ASSERT_EQ(result.rows.size(), 1);
  EXPECT_EQ(result.rows[0].number, 1);
  EXPECT_EQ(result.rows[0].classFileName, "B.class");
  EXPECT_EQ(result.rows[0].firstPath, first[1]);
  EXPECT_EQ(result.rows[0].secondPath, second[1]);
}

INSTANTIATE_TEST_SUITE_P(Faults, ChangedAfterListing, testing::ValuesIn(kCases), CaseName);

class ChangedAfterComparison : public testing::TestWithParam<ChangeCase> {};

// Three changed pairs are listed and compared; then the middle one changes on one side before
// the extraction. Its row is skipped and the rows of the others are numbered straight through.
TEST_P(ChangedAfterComparison, RowIsSkipped) {
  test::TempTree tree;
  tree.write("one/A.class", test::ClassBytes({"Stone", "Dirt"}));
  tree.write("two/A.class", test::ClassBytes({"石头", "泥土"}));
  tree.write("one/B.class", test::ClassBytes({"Sword"}));
  tree.write("two/B.class", test::ClassBytes({"剑"}));
  tree.write("one/C.class", test::ClassBytes({"Shield"}));
  tree.write("two/C.class", test::ClassBytes({"盾"}));
  const ComparisonResult compared =
      RunComparison(Build::Open(tree.path("one")), Build::Open(tree.path("two")));
  ASSERT_EQ(compared.rows.size(), 3);
  const ChangedClass &middle = compared.rows[1];
  ASSERT_EQ(middle.classFileName, "B.class");
  Apply(tree, GetParam().change,
        GetParam().side == Side::First ? middle.firstPath : middle.secondPath);

  ExtractionResult result;
  ASSERT_NO_THROW(result = RunExtraction(compared.rows));
  EXPECT_TRUE(result.completed);
  const TextTable expected = {{1, "A.class", "Stone", "石头"},
                              {2, "A.class", "Dirt", "泥土"},
                              {3, "C.class", "Shield", "盾"}};
  EXPECT_EQ(result.rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, ChangedAfterComparison, testing::ValuesIn(kCases), CaseName);

} // namespace
} // namespace brenvik
