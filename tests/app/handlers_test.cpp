// The five handlers driven through the real window: refusals, a whole job, saves, runs, errors.
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "window_fixture.h"

#include <QProgressBar>
#include <QTableView>

namespace brenvik::test {
namespace {

using HandlersTest = WindowTest;

// Collects the display text of one column from top to bottom, so a test can compare a whole column
// with a list and see a missing, extra or misplaced row at once.
QStringList Column(const QAbstractItemModel *model, int column) {
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row)
    cells.append(model->index(row, column).data().toString());
  return cells;
}

// Returns the current row after checking that exactly one row is selected and that it is the
// current one. The checks do not stop the test, and without a current row the result is -1.
int CurrentRow(const QTableView *view) {
  const QModelIndex current = view->currentIndex();
  const QModelIndexList selected = view->selectionModel()->selectedRows();
  EXPECT_EQ(selected.size(), 1);
  EXPECT_TRUE(selected.isEmpty() || selected.first().row() == current.row());
  return current.row();
}

// Two builds of a small mod: the translated one under "zh", the original under "en". Block and
// Item changed; Same did not.
void WriteMod(const TempTree &tree) {
  // "minecraft:stone" is the same in both builds, so Block also covers a text that must not reach
  // the extracted table.
  tree.write("zh/Block.class", ClassBytes({"石头", "泥土", "minecraft:stone"}));
  tree.write("zh/Same.class", ClassBytes({"Unchanged"}));
  tree.write("zh/sub/Item.class", ClassBytes({"剑"}));
  tree.write("en/Block.class", ClassBytes({"Stone", "Dirt", "minecraft:stone"}));
  tree.write("en/Same.class", ClassBytes({"Unchanged"}));
  tree.write("en/sub/Item.class", ClassBytes({"Sword"}));
}

// The steps build on one another: a cancelled chooser, a folder with classes in slot 1, then one
// without classes for slot 2.
TEST_F(HandlersTest, OpeningReportsTheFolderOrRefusesAnEmptyOne) {
  tree.write("mod/a/A.class", ClassBytes({"x1"}));
  tree.write("mod/B.class", ClassBytes({"x2"}));
  tree.write("bare/readme.txt", "no classes here");

  dialogs.buildAnswers.append(std::nullopt); // cancelled: nothing happens
  click(form->firstOpenButton);
  EXPECT_EQ(form->firstSlotEdit->text(), text::FirstFolderPrompt());
  EXPECT_EQ(status(), StartNotice());

  open(1, "mod");
  // The slot shows the class count before the full path, while the status line names just the
  // folder. The count of 2 includes a/A.class, so sub-folders are searched.
  EXPECT_EQ(form->firstSlotEdit->text(), "【2个】" + folder("mod"));
  EXPECT_TRUE(form->firstSlotEdit->isEnabled());
  EXPECT_EQ(status(), "打开【mod】文件夹成功，共有【2】个class文件");

  open(2, "bare");
  EXPECT_EQ(dialogs.notices, QStringList{text::NoClassFiles()});
  // A refused folder leaves its slot as it was: still the prompt and still disabled. The status
  // keeps the message of the earlier opening.
  EXPECT_EQ(form->secondSlotEdit->text(), text::SecondFolderPrompt());
  EXPECT_FALSE(form->secondSlotEdit->isEnabled());
  EXPECT_EQ(status(), "打开【mod】文件夹成功，共有【2】个class文件");

  // The cancelled chooser counts as well, which is why the first title appears twice.
  EXPECT_EQ(dialogs.buildTitles,
            QStringList({text::FirstFolderDialogTitle(), text::FirstFolderDialogTitle(),
                         text::SecondFolderDialogTitle()}));
}

// Runs the steps on one window, so what a slot holds carries over to the next step and their order
// matters. Slot 1 keeps "one" from the second step on, and slot 2 goes through the refused choices
// before it gets a folder that can be compared.
TEST_F(HandlersTest, ComparisonRefusesUntilTwoDifferentEqualSizedFoldersAreOpen) {
  tree.write("one/A.class", ClassBytes({"a1"}));
  tree.write("two/A.class", ClassBytes({"a2"}));
  tree.write("three/A.class", ClassBytes({"a3"}));
  tree.write("three/B.class", ClassBytes({"b3"}));
  tree.write("empty/readme.txt", "");
  struct Step {
    int slot; // 0: no opening before the click
    const char *folder;
    QString notice; // empty: the run goes ahead
  };
  const Step steps[] = {
      {0, nullptr, text::OpenBothFolders()},
      {1, "one", text::OpenBothFolders()},
      {2, "one", text::SameFolderTwice()},
      {2, "three", text::CountsDiffer()},
      {2, "two", {}},
      // The slot keeps "two", as it shows, and compares it.
      {2, "empty", {}},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.folder ? step.folder : "none");
    if (step.slot)
      open(step.slot, step.folder);
    // Opening "empty" gives a notice of its own. It is dropped here so that the list holds just
    // what the click on the compare button adds.
    dialogs.notices.removeAll(text::NoClassFiles());
    // Read after the opening, which changes the status itself; a refused comparison must leave
    // this text alone.
    const QString before = status();
    runAndWait(form->compareButton);
    if (step.notice.isEmpty()) {
      EXPECT_TRUE(dialogs.notices.isEmpty());
      // "one" and "two" hold a single A.class each with different texts, so one changed class is
      // reported.
      EXPECT_EQ(status(), text::ComparisonDone(1));
    } else {
      EXPECT_EQ(dialogs.notices, QStringList{step.notice});
      EXPECT_EQ(status(), before);
    }
    // Cleared so that the next step does not see this step's notice.
    dialogs.notices.clear();
  }
  // A refused run leaves the rows of the last one.
  EXPECT_EQ(Column(form->changedClasses(), 1), QStringList{"A.class"});
}

// Follows the data through the whole window: two folders, the changed classes, the text table, the
// saved file. The Chinese build is opened first on purpose, so extraction has to exchange the
// columns.
TEST_F(HandlersTest, WholeJobFromTwoFoldersToASavedPack) {
  WriteMod(tree);
  open(1, "zh");
  open(2, "en");
  runAndWait(form->compareButton);
  const ChangedClassModel *changed = form->changedClasses();
  // The columns are the row number, the class name, and its paths in the first and in the second
  // build. Same.class is missing because its two files are equal.
  EXPECT_EQ(Column(changed, 0), QStringList({"1", "2"}));
  EXPECT_EQ(Column(changed, 1), QStringList({"Block.class", "Item.class"}));
  EXPECT_EQ(Column(changed, 2),
            QStringList({folder("zh/Block.class"), folder("zh/sub/Item.class")}));
  EXPECT_EQ(Column(changed, 3),
            QStringList({folder("en/Block.class"), folder("en/sub/Item.class")}));
  // The last row added is the current one: row 1 of two here, and row 2 of three after extraction.
  EXPECT_EQ(CurrentRow(form->changedClassView), 1);
  // The maximum counts the compared pairs, 3, not the 2 changed ones. A finished run puts the
  // value back to 0, unlike a run that fails.
  EXPECT_EQ(form->progressBar->maximum(), 3);
  EXPECT_EQ(form->progressBar->value(), 0);
  EXPECT_EQ(status(), "比对完成，共发现2个更改过的class文件！");

  // Row 1's text one is Chinese, so the columns are exchanged: the original becomes the key.
  runAndWait(form->extractButton);
  // The row numbers run on across classes, so Item.class starts at 3 rather than at 1.
  const TextTable expected = {{1, "Block.class", "Stone", "石头"},
                              {2, "Block.class", "Dirt", "泥土"},
                              {3, "Item.class", "Sword", "剑"}};
  EXPECT_EQ(form->texts()->rows(), expected);
  EXPECT_EQ(Column(form->texts(), 2), QStringList({"Stone", "Dirt", "Sword"}));
  EXPECT_EQ(CurrentRow(form->textView), 2);
  EXPECT_EQ(status(), text::ExtractionDone());

  // No such file exists yet, so the save must go through without an overwrite question.
  const QString pack = folder("pack.ini");
  dialogs.saveAnswer = pack;
  click(form->saveButton);
  ASSERT_EQ(dialogs.saveRequests.size(), 1);
  EXPECT_EQ(dialogs.saveRequests[0].filter, "语言包文件(*.ini)");
  EXPECT_EQ(dialogs.saveRequests[0].defaultExt, "ini");
  EXPECT_EQ(dialogs.saveRequests[0].lastPath, "");
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_TRUE(dialogs.notices.isEmpty());
  EXPECT_EQ(status(), text::SaveSucceeded());
  EXPECT_EQ(ReadFile(ToNativePath(pack)), FormatLanguagePack(PackEntriesOf(expected)));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Both buttons are clicked on a fresh window. The refusals come at once, before a run starts or a
// save dialog is asked for, so click is enough and nothing has to be waited for.
TEST_F(HandlersTest, ExtractionAndSaveRefuseEmptyTables) {
  click(form->extractButton);
  click(form->saveButton);
  EXPECT_EQ(dialogs.notices, QStringList({text::CompareFirst(), text::NothingToSave()}));
  EXPECT_TRUE(dialogs.saveRequests.isEmpty());
  EXPECT_FALSE(form->isRunning());
  EXPECT_EQ(status(), StartNotice());
}

// Three saves in a row: cancelled in the dialog, declined at the overwrite question, then
// accepted. They share one window because the last path is remembered between them.
TEST_F(HandlersTest, SaveAsksBeforeReplacingAndProposesTheLastFile) {
  WriteMod(tree);
  openAndExtract("en", "zh");
  const QString before = status();

  dialogs.saveAnswer = std::nullopt; // cancelled
  click(form->saveButton);
  EXPECT_EQ(status(), before);

  const QString pack = folder("old.ini");
  // The old content differs from what would be written, so the reads below can tell whether the
  // file was replaced.
  tree.write("old.ini", "[Keep]\r\nold=entry\r\n");
  dialogs.saveAnswer = pack;
  dialogs.overwriteAnswer = false;
  click(form->saveButton);
  EXPECT_EQ(dialogs.questions, QStringList{text::OverwriteQuestion()});
  EXPECT_EQ(status(), text::SaveDeclined());
  EXPECT_EQ(ReadFile(ToNativePath(pack)), "[Keep]\r\nold=entry\r\n");

  dialogs.overwriteAnswer = true;
  click(form->saveButton);
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(status(), text::SaveSucceeded());
  EXPECT_EQ(ReadFile(ToNativePath(pack)), FormatLanguagePack(PackEntriesOf(form->texts()->rows())));

  // Request 0 is the cancelled one. Request 2 proposes the file although its overwrite was
  // declined: choosing the path is what counts, not writing it.
  ASSERT_EQ(dialogs.saveRequests.size(), 3);
  EXPECT_EQ(dialogs.saveRequests[1].lastPath, ""); // a cancel chooses nothing
  EXPECT_EQ(dialogs.saveRequests[2].lastPath, pack);
  EXPECT_TRUE(dialogs.notices.isEmpty());
}

// Rows 2 and 3 cannot be written, one for its line break and one for its leading "[". The save
// still succeeds with rows 1 and 4, and the notice gives the count and the row numbers.
TEST_F(HandlersTest, SaveNamesTheRowsItLeftOut) {
  tree.write("en/A.class", ClassBytes({"Stone", "two\nlines", "[Section", "Dirt"}));
  tree.write("zh/A.class", ClassBytes({"石头", "两\n行", "[节", "泥土"}));
  openAndExtract("en", "zh");
  // The unwritable texts are in the table too; they are left out at the save, not at the
  // extraction.
  ASSERT_EQ(form->texts()->rowCount(), 4);
  dialogs.saveAnswer = folder("pack.ini");
  click(form->saveButton);
  EXPECT_EQ(status(), text::SaveSucceeded());
  EXPECT_EQ(
      dialogs.notices,
      QStringList{"有2条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包（序号 2、3），"
                  "已在文本表中划去"});
}

TEST_F(HandlersTest, FailuresShowTheErrorBoxAndEndTheHandler) {
  WriteMod(tree);
  openAndExtract("en", "zh");
  const QString before = status();
  // The folder "missing" is not created, so writing there fails in the system and not in a check
  // of the window.
  const QString nowhere = folder("missing/pack.ini");
  dialogs.saveAnswer = nowhere;
  click(form->saveButton);
  EXPECT_EQ(dialogs.errors,
            QStringList{"Unable to write to " + nowhere + "\nNo such file or directory."});
  // The failed save puts no message of its own in the status line.
  EXPECT_EQ(status(), before);
}

TEST_F(HandlersTest, UnreadableClassFileEndsTheRunKeepingEarlierRows) {
  tree.write("a/1.class", ClassBytes({"one"}));
  tree.write("a/2.class", ClassBytes({"two"}));
  const NativePath locked = tree.write("a/3.class", ClassBytes({"333"}));
  tree.write("b/1.class", ClassBytes({"uno"}));
  tree.write("b/2.class", ClassBytes({"dos"}));
  tree.write("b/3.class", ClassBytes({"tre"}));
  open(1, "a");
  open(2, "b");
  // Made after both folders are open, so that the third pair fails during the comparison, when two
  // rows are already in the table.
  const Unreadable held(locked);
  runAndWait(form->compareButton);
  EXPECT_EQ(dialogs.errors,
            QStringList{ErrorBoxText(QStringLiteral("Cannot open file \"%1\". %2")
                                         .arg(DisplayPath(locked), Unreadable::Reason()))});
  EXPECT_EQ(Column(form->changedClasses(), 1), QStringList({"1.class", "2.class"}));
  // The status and the progress bar stay at the pair that failed, which shows how far the run
  // came. The buttons are usable again all the same.
  EXPECT_EQ(status(), "正在比对第 3 / 3 个文件【3.class】");
  EXPECT_EQ(form->progressBar->value(), 3);
  EXPECT_TRUE(form->compareButton->isEnabled());
}

TEST_F(HandlersTest, ButtonsAreDisabledWhileARunGoes) {
  WriteMod(tree);
  open(1, "en");
  open(2, "zh");
  QPushButton *const buttons[] = {form->firstOpenButton, form->secondOpenButton,
                                  form->compareButton, form->extractButton, form->saveButton};
  // Comparison has to come first, because extraction refuses to start without its rows.
  for (QPushButton *start : {form->compareButton, form->extractButton}) {
    SCOPED_TRACE(start->objectName().toStdString());
    // A plain click does not wait for the run, so the checks below see the window while it is
    // still going.
    click(start);
    ASSERT_TRUE(form->isRunning());
    for (QPushButton *button : buttons)
      EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    click(form->firstOpenButton); // would ask for a folder if it got through
    click(form->compareButton);   // would start a second run
    // The two titles come from the openings at the top of the test; a third would mean that the
    // click got through.
    EXPECT_EQ(dialogs.buildTitles.size(), 2);
    // Lets events through for up to ten seconds, so the run can report its end to the window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isRunning(); }, 10000));
    for (QPushButton *button : buttons)
      EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  }
  EXPECT_EQ(form->changedClasses()->rowCount(), 2);
  EXPECT_EQ(form->texts()->rowCount(), 3);
  EXPECT_TRUE(dialogs.notices.isEmpty());
}

TEST_F(HandlersTest, ClosingTheWindowStopsARun) {
  // Enough pairs that the run is still going when the window is closed; the check on isRunning
  // below would stop the test otherwise.
  for (int i = 0; i < 200; ++i) {
    const NativePath name = "C" + QByteArray::number(i) + ".class";
    tree.write("en/" + name, ClassBytes({"Text " + QString::number(i)}));
    tree.write("zh/" + name, ClassBytes({"文本 " + QString::number(i)}));
  }
  open(1, "en");
  open(2, "zh");
  click(form->compareButton);
  ASSERT_TRUE(form->isRunning());
  EXPECT_TRUE(form->close());
  // Checked right after close, with no events processed in between, so closing itself has to end
  // the run.
  EXPECT_FALSE(form->isRunning());
  EXPECT_FALSE(form->isVisible());
  QCoreApplication::processEvents(); // nothing of the stopped run arrives afterwards
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The last character is compared with "." by its code: "!" and "-" lie below it and get nothing,
// "/" is the next one above it and gets a full stop, as letters and Chinese characters do. An
// empty message stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt) {
  const std::pair<QString, QString> cases[] = {
      {"Out of memory", "Out of memory."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"a-", "a-"},
      {"a/", "a/."},
      {"无法写入", "无法写入."},
      {"", ""},
  };
  for (const auto &[message, shown] : cases)
    EXPECT_EQ(ErrorBoxText(message), shown) << message.toStdString();
}

} // namespace
} // namespace brenvik::test
