// The language pack: its lines, the rows it leaves out, and a write that is all or nothing.
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "platform/error.h"
#include "platform/utf8.h"
#include "support/temp_tree.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace brenvik {
namespace {

// Rows go in through three doors: FormatLanguagePack for the bytes alone, SaveLanguagePack with a
// question before replacing, and CreateLanguagePack, which gives way to an existing file. The
// tests compare the resulting bytes, the count of rows left out and the folder's listing.
// PackLeftOutReason is checked against the formatter row by row, so that the reason named and the
// row dropped cannot drift apart.
PackEntry Row(const char *cls, const char *one, const char *two) {
  // Not QString::fromUtf8, which drops a leading U+FEFF.
  return {DecodeUtf8(cls), DecodeUtf8(one), DecodeUtf8(two)};
}

// One table row for FormatTest. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct FormatCase {
  const char *name;
  QList<PackEntry> rows;
  QByteArray expected;
  qsizetype leftOut;
};

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Lines) {
  // Starts at a value no count can have, so a formatter that never sets it fails even where 0 is
  // expected.
  qsizetype leftOut = -1;
  EXPECT_EQ(FormatLanguagePack(GetParam().rows, &leftOut), GetParam().expected);
  EXPECT_EQ(leftOut, GetParam().leftOut);
}

// Merging keeps the first spelling and place but the last value: Stone=1, Dirt=2, STONE=3 gives
// Stone=3, then Dirt=2. Sections merge the same way, so the row under a.CLASS lands in A.class,
// ahead of B.class. In the corrupting case six of the seven rows go, and the section with the line
// break gets no header either.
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
  const QList<PackEntry> rows = {Row("A.class", "Stone", "石头")};

  // Counts the questions over all three saves: one declined, one accepted, and none for the new
  // path.
  int asked = 0;
  SaveResult no = SaveLanguagePack(path, rows, [&] {
    ++asked;
    return false;
  });
  EXPECT_EQ(no.outcome, SaveOutcome::Declined);
  EXPECT_EQ(test::ReadFile(path), QByteArray("[Old.class]\r\nold=entry\r\n"));

  SaveResult yes = SaveLanguagePack(path, rows, [&] {
    ++asked;
    return true;
  });
  EXPECT_EQ(yes.outcome, SaveOutcome::Saved);
  EXPECT_EQ(test::ReadFile(path), QByteArray("[A.class]\r\nStone=石头\r\n"));
  EXPECT_EQ(asked, 2);

  // The callback would refuse, so the outcome Saved also shows that its answer was not used.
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

// Both rows are unusable, one for a line break in its key and one for a leading bracket. The save
// must end before it asks or touches the disk, whether or not a pack is already there.
TEST(LanguagePack, SaveWithEveryRowLeftOutWritesNothing) {
  test::TempTree tree;
  const QByteArray earlier = "[Old.class]\r\nold=entry\r\n";
  const NativePath path = tree.write("pack.ini", earlier);
  for (const NativePath &target : {path, tree.path("new.ini")}) {
    bool asked = false;
    const SaveResult result =
        SaveLanguagePack(target, {Row("A.class", "a\nb", "x"), Row("A.class", "[k", "v")}, [&] {
          asked = true;
          return true;
        });
    EXPECT_EQ(result.outcome, SaveOutcome::Empty);
    EXPECT_EQ(text::SaveStatus(result), QStringLiteral("没有内容，请不要点击保存噢！"));
    EXPECT_EQ(result.leftOut, 2);
    EXPECT_FALSE(asked);
  }
  EXPECT_EQ(test::ReadFile(path), earlier);
  EXPECT_EQ(Entries(tree.root()), QStringList{"pack.ini"});
}

TEST(LanguagePack, NamesWhyARowIsLeftOut) {
  struct Case {
    PackEntry row;
    std::optional<LeftOutReason> why; // none: the row is written
  };
  // The reasons follow from how a line is read back. A byte-order mark matters only at the start
  // of a key, because a section has "[" before it and a value has "=". In the same way " ;ab" is
  // kept, as its line starts with a space. The literals are split after \xBF because a hex escape
  // would otherwise swallow the letters a and b as further digits.
  const Case cases[] = {
      {Row("A.class", "Stone", "石头"), {}},
      {Row("A\n.class", "Stone", "石头"), LeftOutReason::SectionHasLineBreak},
      {Row("A.class", "a\rb", "x"), LeftOutReason::KeyHasLineBreak},
      {Row("A.class", "ab", "x\r\ny"), LeftOutReason::ValueHasLineBreak},
      {Row("A.class", "[ab", "x"), LeftOutReason::KeyStartsWithBracketOrSemicolon},
      {Row("A.class", ";ab", "x"), LeftOutReason::KeyStartsWithBracketOrSemicolon},
      {Row("A.class",
           "\xEF\xBB\xBF"
           "ab",
           "x"),
       LeftOutReason::KeyStartsWithByteOrderMark},
      {Row("\xEF\xBB\xBF", "a\xEF\xBB\xBF",
           "\xEF\xBB\xBF"
           "x"),
       {}},
      {Row("A.class", "a[b;", "[x"), {}},
      {Row("A.class", " ;ab", ";x"), {}},
      {Row("A.class", "a=b", "x"), LeftOutReason::KeyHoldsEquals},
      {Row("A.class", "ab", "x=y"), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.row.section + "|" + c.row.key + "|" + c.row.value).toStdString());
    EXPECT_EQ(PackLeftOutReason(c.row), c.why);
    qsizetype leftOut = -1;
    // The row is formatted alone, so the count must be 1 exactly when a reason was given.
    FormatLanguagePack({c.row}, &leftOut);
    EXPECT_EQ(leftOut, c.why ? 1 : 0);
  }
}

TEST(LanguagePack, CreatingNeverReplaces) {
  test::TempTree tree;
  const NativePath there = tree.write("there.ini", "old");
  EXPECT_FALSE(CreateLanguagePack(there, {Row("A.class", "k", "v")}).has_value());
  EXPECT_EQ(test::ReadFile(there), QByteArray("old"));
  // Unlike SaveLanguagePack, creating with every row left out still makes the file: the result is
  // 1 and new.ini appears in the listing below.
  EXPECT_EQ(CreateLanguagePack(tree.path("new.ini"), {Row("A.class", "a\nb", "v")}), 1);
  EXPECT_EQ(Entries(tree.root()), QStringList({"new.ini", "there.ini"}));

  // Writers that race for one new path: exactly one creates it, and the file is that one's.
  for (int round = 0; round < 20; ++round) {
    // Each round needs a path of its own, since the file from the round before would make every
    // writer lose.
    const NativePath path = tree.path("race" + QByteArray::number(round) + ".ini");
    std::vector<std::thread> writers;
    std::atomic<int> created{0};
    std::atomic<int> winner{-1};
    for (int w = 0; w < 6; ++w)
      writers.emplace_back([&, w] {
        // This tests whether the optional holds a value, not the count in it. The winner gets 0
        // rows left out, which still counts as true here.
        if (CreateLanguagePack(path, {Row("A.class", "writer", std::to_string(w).c_str())})) {
          ++created;
          winner = w;
        }
      });
    // All writers must have ended before the counters and the file are read.
    for (std::thread &writer : writers)
      writer.join();
    // Stops the test on failure, because without exactly one creator the winner's number says
    // nothing about the file.
    ASSERT_EQ(created.load(), 1) << "round " << round;
    EXPECT_EQ(test::ReadFile(path),
              "[A.class]\r\nwriter=" + QByteArray::number(winner.load()) + "\r\n");
  }
}

} // namespace
} // namespace brenvik
