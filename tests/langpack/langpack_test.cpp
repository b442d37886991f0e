// The language pack: its lines, the rows it leaves out, and a write that is all or nothing.
#include "langpack/langpack.h"
#include "platform/error.h"
#include "support/temp_tree.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brenvik {
namespace {

TTextRow Row(const char *cls, const char *one, const char *two) {
  return {"0", QString::fromUtf8(cls), QString::fromUtf8(one), QString::fromUtf8(two)};
}

struct FormatCase {
  const char *name;
  TextTable rows;
  QByteArray expected;
  qsizetype leftOut;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Lines) {
  qsizetype leftOut = -1;
  EXPECT_EQ(FormatLanguagePack(GetParam().rows, &leftOut), GetParam().expected);
  EXPECT_EQ(leftOut, GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Pack, FormatTest,
    testing::Values(
        FormatCase{"OneRow", {Row("A.class", "Stone", "石头")}, "[A.class]\r\nStone=石头\r\n", 0},
        FormatCase{"SameKeyLetterCaseAside",
                   {Row("A.class", "Stone", "1"), Row("A.class", "Dirt", "2"),
                    Row("A.class", "STONE", "3")},
                   "[A.class]\r\nStone=3\r\nDirt=2\r\n",
                   0},
        FormatCase{"SameKeyInTwoSections",
                   {Row("A.class", "Stone", "1"), Row("B.class", "Stone", "2")},
                   "[A.class]\r\nStone=1\r\n[B.class]\r\nStone=2\r\n",
                   0},
        FormatCase{"LaterRowsJoinTheirSection",
                   {Row("A.class", "x", "1"), Row("B.class", "y", "2"), Row("a.CLASS", "z", "3")},
                   "[A.class]\r\nx=1\r\nz=3\r\n[B.class]\r\ny=2\r\n",
                   0},
        FormatCase{"WrittenUnchanged",
                   {Row("A.class", "a;b", "c=d"), Row("A.class", " pad ", "\"q\" ;]"),
                    Row("A.class", "empty", ""), Row("A.class", "mid[dle", "x")},
                   "[A.class]\r\na;b=c=d\r\n pad =\"q\" ;]\r\nempty=\r\nmid[dle=x\r\n",
                   0},
        FormatCase{"RowsThatWouldCorruptAreLeftOut",
                   {Row("A.class", "line\nbreak", "x"), Row("A.class", "ok", "car\rriage"),
                    Row("A.class", "[section", "x"), Row("A.class", ";comment", "x"),
                    Row("B\n.class", "k", "v"), Row("A.class", "a=b", "x"),
                    Row("A.class", "kept", "v")},
                   "[A.class]\r\nkept=v\r\n",
                   6},
        FormatCase{"NoRows", {}, "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

QStringList Entries(const NativePath &folder) {
  return QDir(QString::fromUtf8(folder))
      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST(LanguagePack, SaveAsksBeforeReplacingAndReplacesWhole) {
  test::TempTree tree;
  const NativePath path = tree.write("pack.ini", "[Old.class]\r\nold=entry\r\n");
  const TextTable rows = {Row("A.class", "Stone", "石头")};

  int asked = 0;
  SaveResult no = SaveLanguagePack(path, rows, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(no.outcome, SaveOutcome::Declined);
  EXPECT_EQ(no.status, QStringLiteral("保存语言包失败"));
  EXPECT_EQ(test::ReadFile(path), QByteArray("[Old.class]\r\nold=entry\r\n"));

  SaveResult yes = SaveLanguagePack(path, rows, [&] {
    ++asked;
    return true;
  });
  EXPECT_EQ(yes.outcome, SaveOutcome::Saved);
  EXPECT_EQ(yes.status, QStringLiteral("语言包保存成功"));
  EXPECT_EQ(test::ReadFile(path), QByteArray("[A.class]\r\nStone=石头\r\n"));
  EXPECT_EQ(asked, 2);

  SaveResult fresh = SaveLanguagePack(tree.path("new.ini"), rows, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(fresh.outcome, SaveOutcome::Saved);
  EXPECT_EQ(asked, 2); // nothing there: no question
  EXPECT_EQ(Entries(tree.root()), QStringList({"new.ini", "pack.ini"})); // no temporary left
}

TEST(LanguagePack, ReportsRowsLeftOut) {
  test::TempTree tree;
  const SaveResult result =
      SaveLanguagePack(tree.path("p.ini"), {Row("A.class", "a\nb", "x"), Row("A.class", "k", "v")},
                       [] { return true; });
  EXPECT_EQ(result.leftOut, 1);
}

TEST(LanguagePack, FailedWriteLeavesEarlierFileAndNamesThePath) {
  test::TempTree tree;
  const TextTable rows = {Row("A.class", "k", "v")};
  const NativePath readOnly = tree.write("ro.ini", "old");
  ASSERT_EQ(::chmod(readOnly.constData(), 0444), 0);
  const NativePath closedFolder = tree.mkdir("closed");
  ASSERT_EQ(::chmod(closedFolder.constData(), 0555), 0);
  const NativePath targets[] = {tree.path("missing/p.ini"), tree.mkdir("folder.ini"), readOnly,
                                closedFolder + "/p.ini"};
  test::Unprivileged user;
  for (const NativePath &target : targets) {
    try {
      WriteLanguagePack(target, rows);
      ADD_FAILURE() << "no error for " << target.constData();
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + QString::fromUtf8(target));
    }
  }
  EXPECT_EQ(test::ReadFile(readOnly), QByteArray("old"));
  EXPECT_EQ(Entries(tree.root()), QStringList({"closed", "folder.ini", "ro.ini"}));
  EXPECT_TRUE(Entries(closedFolder).isEmpty());
}

} // namespace
} // namespace brenvik
