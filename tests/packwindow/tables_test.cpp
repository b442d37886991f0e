// The pack window's tables: filters, undoable edits, the worklist's added entries, the carry.
#include "gui/cells.h"
#include "packwindow/pack_tables.h"

#include <QUndoStack>
#include <gtest/gtest.h>

namespace brenvik::test {
namespace {

// A stand-in check with one rule that is easy to see: "%s" in the original must stay.
QList<EntryProblem> LosesPlaceholder(const QString &original, const QString &translation) {
  // The first string is the code that the filter and ProblemCodesRole work with, the second the
  // message shown as the tooltip. An empty list means no problem.
  if (original.contains(QStringLiteral("%s")) && !translation.contains(QStringLiteral("%s")))
    return {{QStringLiteral("format"), QStringLiteral("占位符丢失")}};
  return {};
}

// The defaults give an applying entry with no classes and no near text, so a row names only what
// sets it apart.
EntryRow Entry(const QString &section, const QString &original, const QString &translation,
               RowStatus status = RowStatus::Applies, QStringList classes = {}, QString near = {}) {
  return {section, original, translation, status, std::move(classes), std::move(near), {}};
}

// Reads through the model's own indexes, so a filter passed in gives its visible rows in its own
// order. EditRole is asked for, not the display text.
QStringList Column(const QAbstractItemModel &model, int column) {
  QStringList cells;
  for (int row = 0; row < model.rowCount(); ++row)
    cells.append(model.index(row, column).data(Qt::EditRole).toString());
  return cells;
}

// Five entries on an undo stack, made afresh for each test. The tests address them by number: 0 is
// plain, 1 faulty, 2 moved, 3 gone with a near text, 4 untranslated. An entry added later lands at
// row 5, so a new row here shifts those numbers.
class TablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set ahead of the rows, since tests read problems straight after SetUp without making an
    // edit.
    entries.setProblemCheck(LosesPlaceholder);
    entries.reset({
        Entry("A.class", "Stone", "石头"),
        Entry("A.class", "Has %s", "有"), // loses its placeholder
        Entry("B.class", "Dirt", "泥土", RowStatus::Moved, {"x/C.class", "y/D.class"}),
        Entry("B.class", "Old text", "旧文本", RowStatus::Gone, {}, "New text"),
        Entry("B.class", "Sword", ""),
    });
  }

  // A failed assertion leaves only this helper, and the calling test goes on. setData must also
  // return true for unchanged text, since one test makes such an edit.
  void edit(QAbstractItemModel &model, int row, int column, const QString &text) {
    ASSERT_TRUE(model.setData(model.index(row, column), text, Qt::EditRole));
  }

  // Declared before the model that takes its address: members are built in this order and
  // destroyed in reverse, so the stack outlives the model.
  QUndoStack undo;
  EntriesModel entries{&undo};
};

TEST_F(TablesTest, FilterKeepsTheRowsOfItsStatusProblemAndSearch) {
  using Problem = TableFilter::ProblemFilter;
  struct Case {
    const char *name;
    std::optional<RowStatus> status;
    Problem problem;
    QString code;
    QString search;
    QStringList originals;
  };
  // Criteria combine by "and". In "search and status", "t" is found in Stone, Dirt and Old text,
  // and Moved then leaves only Dirt. Sword counts as applying and as free of problems although it
  // has no translation.
  const Case cases[] = {
      {"everything", {}, Problem::Any, {}, {}, {"Stone", "Has %s", "Dirt", "Old text", "Sword"}},
      {"applies", RowStatus::Applies, Problem::Any, {}, {}, {"Stone", "Has %s", "Sword"}},
      {"gone", RowStatus::Gone, Problem::Any, {}, {}, {"Old text"}},
      {"with problems", {}, Problem::With, {}, {}, {"Has %s"}},
      {"without problems", {}, Problem::Without, {}, {}, {"Stone", "Dirt", "Old text", "Sword"}},
      {"one code", {}, Problem::Code, "format", {}, {"Has %s"}},
      {"another code", {}, Problem::Code, "colour", {}, {}},
      {"search in originals, any case", {}, Problem::Any, {}, "STONE", {"Stone"}},
      {"search in translations", {}, Problem::Any, {}, "泥", {"Dirt"}},
      {"search and status", RowStatus::Moved, Problem::Any, {}, "t", {"Dirt"}},
      {"search finds nothing", {}, Problem::Any, {}, "zzz", {}},
  };
  for (const Case &c : cases) {
    // A new filter for each case, so no criterion carries over from the one before.
    TableFilter filter;
    filter.setSourceModel(&entries);
    filter.setStatus(c.status);
    filter.setProblem(c.problem, c.code);
    filter.setSearch(c.search);
    EXPECT_EQ(Column(filter, EntriesModel::OriginalColumn), c.originals) << c.name;
  }
}

TEST_F(TablesTest, FilterSortsByAColumnAndBackToPackOrder) {
  TableFilter filter;
  filter.setSourceModel(&entries);
  filter.sort(EntriesModel::OriginalColumn, Qt::AscendingOrder);
  EXPECT_EQ(Column(filter, EntriesModel::OriginalColumn),
            QStringList({"Dirt", "Has %s", "Old text", "Stone", "Sword"}));
  // Column -1 turns sorting off, which brings back the source model's order.
  filter.sort(-1);
  EXPECT_EQ(Column(filter, EntriesModel::OriginalColumn),
            QStringList({"Stone", "Has %s", "Dirt", "Old text", "Sword"}));
}

TEST_F(TablesTest, EveryEditIsUndoneAndRedoneWithItsProblems) {
  // This plain index can be kept through the whole test because the edits change cells and never
  // add or remove rows; each data() call reads the current state.
  const QModelIndex problems = entries.index(1, EntriesModel::ProblemsColumn);
  EXPECT_EQ(problems.data().toString(), "格式符");
  EXPECT_EQ(entries.index(1, EntriesModel::TranslationColumn).data(Qt::ToolTipRole), "占位符丢失");
  EXPECT_TRUE(entries.index(1, 0).data(Qt::BackgroundRole).isValid());

  // Row 1 is edited first and row 0 second, so the first undo gives row 0 its text back and the
  // second gives row 1 its text and its problem.
  edit(entries, 1, EntriesModel::TranslationColumn, "有%s");
  edit(entries, 0, EntriesModel::TranslationColumn, "石块");
  EXPECT_EQ(problems.data().toString(), "");
  EXPECT_FALSE(entries.index(1, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(undo.count(), 2);

  undo.undo();
  EXPECT_EQ(entries.rows()[0].translation, "石头");
  undo.undo();
  EXPECT_EQ(entries.rows()[1].translation, "有");
  EXPECT_EQ(problems.data().toString(), "格式符");
  EXPECT_TRUE(undo.isClean());
  undo.redo();
  EXPECT_EQ(entries.rows()[1].translation, "有%s");
  EXPECT_EQ(problems.data().toString(), "");

  // The same text again changes nothing, so it is no edit to undo.
  edit(entries, 1, EntriesModel::TranslationColumn, "有%s");
  // The index is checked because the count could mislead: row 0's edit is still waiting to be
  // redone, and a newly pushed command would replace it, leaving the count at 2 but moving the
  // index to 2.
  EXPECT_EQ(undo.index(), 1);
  // Only the translation is editable.
  EXPECT_FALSE(entries.setData(entries.index(0, EntriesModel::OriginalColumn), "X", Qt::EditRole));
  EXPECT_EQ(entries.rows()[0].original, "Stone");
}

TEST_F(TablesTest, TodoRowsAreTheUntranslatedTheFaultyAndTheFixableGone) {
  QList<bool> todo;
  for (int row = 0; row < entries.rowCount(); ++row)
    todo.append(entries.index(row, 0).data(TodoRole).toBool());
  // Row 1 has a problem, row 3 is gone but has a near text, and row 4 has no translation. The
  // moved row 2 is translated and asks for nothing.
  EXPECT_EQ(todo, QList<bool>({false, true, false, true, true}));
}

TEST_F(TablesTest, AdoptingTheNearTextMakesAGoneEntryApplyUntilUndone) {
  using Adoption = EntriesModel::Adoption;
  EXPECT_EQ(entries.adoptNear(0), Adoption::NoNearText); // applies already
  EXPECT_EQ(entries.adoptNear(3), Adoption::Adopted);
  EXPECT_EQ(entries.rows()[3].original, "New text");
  EXPECT_EQ(entries.rows()[3].status, RowStatus::Applies);
  EXPECT_EQ(entries.rows()[3].translation, "旧文本");
  // The counts are indexed by the status's integer value and must follow both the adoption and its
  // undo: Gone goes from 1 to 0 and back to 1.
  EXPECT_EQ(entries.statusCounts()[int(RowStatus::Gone)], 0);
  undo.undo();
  EXPECT_EQ(entries.rows()[3].original, "Old text");
  EXPECT_EQ(entries.rows()[3].status, RowStatus::Gone);
  EXPECT_EQ(entries.rows()[3].near, "New text");
  EXPECT_EQ(entries.statusCounts()[int(RowStatus::Gone)], 1);

  // The new text translated meanwhile (as a new text of its class): re-keying would give the
  // section that key twice, so it is refused and nothing is pushed.
  entries.append({Entry("B.class", "New text", "新文本")});
  const int edits = undo.count();
  EXPECT_EQ(entries.adoptNear(3), Adoption::AlreadyAnEntry);
  EXPECT_EQ(undo.count(), edits);
  EXPECT_EQ(entries.rows()[3].status, RowStatus::Gone);
}

TEST_F(TablesTest, AWorklistTranslationBecomesAnEntryOfItsClassFile) {
  WorklistModel work(&entries, &undo);
  // Each row gives the class file's full place, then the section its entry will go under. Row 1,
  // with the first flag set, is the one expected to carry the warning tooltip.
  work.reset({{"mod.jar!/net/x/Gui.class", "Gui.class", "Open %s", false, true, -1},
              {"mod.jar!/net/x/Gui.class", "Gui.class", "net/x/Gui", true, false, -1}});
  EXPECT_TRUE(work.index(0, 0).data(TodoRole).toBool());
  EXPECT_EQ(work.index(1, WorklistModel::OriginalColumn).data(Qt::ToolTipRole).toString(),
            QStringLiteral("注意：该字符串也用作类名、成员名或描述符，替换它可能让游戏出错"));

  edit(work, 0, WorklistModel::TranslationColumn, "打开");
  // Must stop the test on failure, as the checks below take the last entry, row 5, to be the added
  // one.
  ASSERT_EQ(entries.rowCount(), 6);
  const EntryRow &added = entries.rows().last();
  EXPECT_EQ(added.section, "Gui.class");
  EXPECT_EQ(added.original, "Open %s");
  EXPECT_EQ(added.translation, "打开");
  EXPECT_EQ(added.status, RowStatus::Applies);
  EXPECT_EQ(added.classes, QStringList{"mod.jar!/net/x/Gui.class"});
  // Having a translation is enough to finish a worklist row, even though "打开" loses the "%s" and
  // its problem code shows here. In the entries table a faulty row stays to do.
  EXPECT_FALSE(work.index(0, 0).data(TodoRole).toBool());
  EXPECT_EQ(work.index(0, 0).data(ProblemCodesRole).toStringList(), QStringList{"format"});

  // Edited in the entries table, it shows in the worklist; edited again here, no entry is added.
  edit(entries, 5, EntriesModel::TranslationColumn, "打开%s");
  EXPECT_EQ(work.index(0, WorklistModel::TranslationColumn).data().toString(), "打开%s");
  edit(work, 0, WorklistModel::TranslationColumn, "打开 %s");
  EXPECT_EQ(entries.rowCount(), 6);
  EXPECT_EQ(entries.rows().last().translation, "打开 %s");

  // Both models push to one stack, which now holds the added entry, "打开%s" and "打开 %s". Two undos
  // return to "打开"; the third removes the entry itself and empties the worklist cell. Redoing must
  // link the row to its entry again.
  undo.undo();
  undo.undo();
  EXPECT_EQ(work.index(0, WorklistModel::TranslationColumn).data().toString(), "打开");
  undo.undo();
  EXPECT_EQ(entries.rowCount(), 5);
  EXPECT_EQ(work.index(0, WorklistModel::TranslationColumn).data().toString(), "");
  EXPECT_TRUE(work.index(0, 0).data(TodoRole).toBool());
  undo.redo();
  EXPECT_EQ(entries.rowCount(), 6);
  EXPECT_EQ(work.index(0, WorklistModel::TranslationColumn).data().toString(), "打开");
}

TEST_F(TablesTest, EntriesAddedAtOnceTranslateTheirWorklistRowsUntilUndone) {
  WorklistModel work(&entries, &undo);
  work.reset({{"A.class", "A.class", "Hello", false, true, -1},
              {"A.class", "A.class", "Bye", false, true, -1}});
  // The second list runs parallel to the first: "Bye" belongs to worklist row 1, and -1 marks
  // "Other" as having no row there.
  work.addEntries({Entry("A.class", "Bye", "再见"), Entry("Z.class", "Other", "别的")}, {1, -1});
  // mid(5) skips the fixture's own entries.
  EXPECT_EQ(Column(entries, EntriesModel::OriginalColumn).mid(5), QStringList({"Bye", "Other"}));
  EXPECT_EQ(Column(work, WorklistModel::TranslationColumn), QStringList({"", "再见"}));
  // A single undo takes back both entries, so the whole batch is one step.
  undo.undo();
  EXPECT_EQ(entries.rowCount(), 5);
  EXPECT_EQ(Column(work, WorklistModel::TranslationColumn), QStringList({"", ""}));
  undo.redo();
  EXPECT_EQ(Column(work, WorklistModel::TranslationColumn), QStringList({"", "再见"}));
}

TEST_F(TablesTest, WorklistFilterShowsPlayerTextsUnlessAllAreAsked) {
  WorklistModel work(&entries, &undo);
  // Only the second flag differs between these rows, and it decides which one the filter hides.
  work.reset({{"A.class", "A.class", "Hello", false, true, -1},
              {"A.class", "A.class", "textures/gui.png", false, false, -1}});
  TableFilter filter;
  filter.setSourceModel(&work);
  filter.setReadableOnly(true);
  EXPECT_EQ(Column(filter, WorklistModel::OriginalColumn), QStringList{"Hello"});
  // Switched on the same filter, so the change itself has to bring the hidden row back.
  filter.setReadableOnly(false);
  EXPECT_EQ(Column(filter, WorklistModel::OriginalColumn),
            QStringList({"Hello", "textures/gui.png"}));
}

TEST(VisibleBreaks, ShowsEveryBreakAndTurnsBackExactly) {
  // Covers empty text, lone and paired breaks, breaks at the end, doubled breaks and a character
  // outside ASCII.
  const QString texts[] = {"", "one line", "a\nb", "a\r\nb\n", "\r", "§aHi\n\n"};
  for (const QString &text : texts) {
    EXPECT_FALSE(VisibleBreaks(text).contains(u'\n'));
    EXPECT_FALSE(VisibleBreaks(text).contains(u'\r'));
    EXPECT_EQ(ActualBreaks(VisibleBreaks(text)), text);
  }
  // Each break character gets its own mark, so four characters stay four. One shared mark for
  // "\r\n" and "\n" could not be turned back exactly.
  EXPECT_EQ(VisibleBreaks("a\r\nb"), "a␍↵b");
}

} // namespace
} // namespace brenvik::test
