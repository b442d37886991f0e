// The pack window driven as a translator drives it: opening, filtering, editing, saving, refusals.
#include "messages/texts.h"
#include "pack_window_fixture.h"
#include "packwindow/pack_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QTabWidget>
#include <QThread>
#include <QUndoStack>

namespace brenvik::test {
namespace {

// A pack of last version: one entry with a broken format specifier, one untranslated.
const char kPack[] = "[Block.class]\r\n"
                     "Stone=石头\r\n"
                     "Broken %d items=坏了%物品\r\n"
                     "[Item.class]\r\n"
                     "Sword=\r\n"
                     "Shield=盾\r\n";

QWidget *Editor() { return QApplication::focusWidget(); }

// Return in an editor takes the edit once the editor has seen the key, a moment later.
void Submit(QWidget *editor) {
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}

TEST_F(PackWindowTest, OpeningAPackShowsItsEntriesAndRefusesWhatCannotBeOpened) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::OriginalColumn),
            QStringList({"Stone", "Broken %d items", "Sword", "Shield"}));
  EXPECT_EQ(window->windowTitle(), "last.ini[*] - Brenvik 语言包");
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->packEdit->text(), path("last.ini"));
  EXPECT_EQ(window->statusLine->text(), "语言包已打开，共 4 条");
  EXPECT_EQ(window->countsLabel->text(), "未核对 4 · 适用 0 · 已移动 0 · 已失效 0");
  const QModelIndex broken = window->entryFilter()->index(1, EntriesModel::ProblemsColumn);
  EXPECT_EQ(broken.data().toString(), "格式符");
  EXPECT_TRUE(broken.data(Qt::BackgroundRole).isValid());
  EXPECT_TRUE(broken.data(Qt::ToolTipRole).toString().contains("格式符"));

  // A pack that is not there: an error, and the open pack stays.
  openPack("missing.ini");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0],
            "无法打开文件“" + path("missing.ini") + "”。" + SystemErrorText(ENOENT));
  EXPECT_EQ(window->entries()->rowCount(), 4);
  EXPECT_EQ(window->packEdit->text(), path("last.ini"));

  // Builds without class files are refused, whether folder or plain file.
  tree.write("empty/readme.txt", "no classes");
  tree.write("notes.txt", "no build");
  openFolder("empty");
  dialogs.openAnswers.append(path("notes.txt"));
  trigger(window->openJarAction);
  EXPECT_EQ(dialogs.notices, QStringList({packtext::NotABuild(), packtext::NotABuild()}));
  EXPECT_EQ(window->buildEdit->text(), packtext::NoBuild());
  EXPECT_EQ(window->entries()->rowCount(), 4);

  // A damaged jar: an error box in Chinese naming it, and the pack stays.
  tree.write("damaged.jar", "this is no zip archive, only its name says jar");
  dialogs.openAnswers.append(path("damaged.jar"));
  trigger(window->openJarAction);
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(dialogs.errors[1], "无法读取“" + path("damaged.jar") + "”：不是 zip 压缩包");
  EXPECT_EQ(window->buildEdit->text(), packtext::NoBuild());
  EXPECT_EQ(window->entries()->rowCount(), 4);
  dialogs.errors.clear();

  // A pack saved on a Chinese Windows system opens too, with a word on its encoding.
  tree.write("gbk.ini", QByteArray("[A.class]\r\nSword=") + "\xbd\xa3" + "\r\nno line\r\n");
  openPack("gbk.ini");
  EXPECT_EQ(Column(window->entries(), EntriesModel::TranslationColumn), QStringList{"剑"});
  EXPECT_EQ(window->statusLine->text(),
            "语言包已打开，共 1 条；" + packtext::SkippedLines(1) + "；" +
                packtext::EncodingChangesOnSave(QStringLiteral("GB18030")));

  // A UTF-8 pack with a stray byte stays UTF-8, and the status line names the line.
  tree.write("stray.ini", "[A.class]\r\nSword=剑\r\nShield=盾\xff牌\r\n");
  openPack("stray.ini");
  EXPECT_EQ(Column(window->entries(), EntriesModel::TranslationColumn),
            QStringList({"剑", "盾\uFFFD牌"}));
  EXPECT_EQ(
      window->statusLine->text(),
      "语言包已打开，共 2 条；语言包第3行有无法按 UTF-8 解码的字节，已显示为“\uFFFD”，请核对");
}

TEST_F(PackWindowTest, FiltersNarrowTheEntriesAndCtrlFGoesToTheSearch) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  const TableFilter *shown = window->entryFilter();

  window->problemBox->setCurrentIndex(window->problemBox->findText(packtext::WithProblems()));
  EXPECT_EQ(Column(shown, EntriesModel::OriginalColumn), QStringList{"Broken %d items"});
  window->problemBox->setCurrentIndex(window->problemBox->findData("colour"));
  EXPECT_EQ(shown->rowCount(), 0);
  window->problemBox->setCurrentIndex(window->problemBox->findText(packtext::WithoutProblems()));
  EXPECT_EQ(Column(shown, EntriesModel::OriginalColumn), QStringList({"Stone", "Sword", "Shield"}));

  window->entryView->setFocus();
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window->searchBox);
  Type(window->searchBox, "盾");
  EXPECT_EQ(Column(shown, EntriesModel::OriginalColumn), QStringList{"Shield"});
  window->searchBox->clear();
  QTest::keyClicks(window->searchBox, "s");
  EXPECT_EQ(Column(shown, EntriesModel::OriginalColumn), QStringList({"Stone", "Sword", "Shield"}));

  window->statusBox->setCurrentIndex(window->statusBox->findText(packtext::Gone()));
  EXPECT_EQ(shown->rowCount(), 0);
  window->statusBox->setCurrentIndex(window->statusBox->findText(packtext::Unchecked()));
  EXPECT_EQ(shown->rowCount(), 3);

  // A click on a header sorts by its column.
  window->statusBox->setCurrentIndex(0);
  window->problemBox->setCurrentIndex(0);
  window->searchBox->clear();
  window->entryView->sortByColumn(EntriesModel::TranslationColumn, Qt::AscendingOrder);
  EXPECT_EQ(Column(shown, EntriesModel::TranslationColumn).first(), "");
}

TEST_F(PackWindowTest, KeysEditTheTranslationTabGoesToTheNextTodoAndEveryEditIsUndone) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  PackTableView *view = window->entryView;
  view->setFocus();
  view->setCurrentIndex(window->entryFilter()->index(0, EntriesModel::OriginalColumn));

  // Enter edits the translation of the current row, whichever cell is current.
  QTest::keyClick(view, Qt::Key_Return);
  auto *editor = qobject_cast<QLineEdit *>(Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "石头");
  editor->selectAll();
  Type(editor, "石块");
  // Tab takes the edit and opens the next row that wants work: the broken one.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(window->entries()->rows()[0].translation, "石块");
  EXPECT_EQ(view->currentIndex().row(), 1);
  editor = qobject_cast<QLineEdit *>(Editor());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  Type(editor, "坏了%d个物品");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(window->entries()->rows()[1].problems.size(), 0);
  // Then the untranslated one; Escape leaves it as it was.
  EXPECT_EQ(view->currentIndex().row(), 2);
  ASSERT_NE(qobject_cast<QLineEdit *>(Editor()), nullptr);
  QTest::keyClick(Editor(), Qt::Key_Escape);
  EXPECT_EQ(window->entries()->rows()[2].translation, "");
  EXPECT_TRUE(window->isWindowModified());

  // Tab outside an editor goes to the next row that wants work without opening an editor.
  view->setCurrentIndex(window->entryFilter()->index(0, 0));
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(view->currentIndex().row(), 2);
  EXPECT_EQ(QApplication::focusWidget(), view);

  // F2 edits too; typing into a row starts an edit of its translation.
  view->setCurrentIndex(window->entryFilter()->index(2, EntriesModel::SectionColumn));
  Type(view, "剑");
  ASSERT_NE(qobject_cast<QLineEdit *>(Editor()), nullptr);
  Submit(Editor());
  EXPECT_EQ(window->entries()->rows()[2].translation, "剑");
  QTest::keyClick(view, Qt::Key_F2);
  ASSERT_NE(qobject_cast<QLineEdit *>(Editor()), nullptr);
  QTest::keyClick(Editor(), Qt::Key_Escape);

  // With nothing left to do, Tab leaves the table.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), view);

  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->entries()->rows()[2].translation, "");
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->entries()->rows()[1].translation, "坏了%物品");
  EXPECT_EQ(window->entries()->rows()[1].problems.size(), 1);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->entries()->rows()[0].translation, "石头");
  EXPECT_FALSE(window->isWindowModified());
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->entries()->rows()[0].translation, "石块");
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_EQ(window->windowTitle(), "last.ini[*] - Brenvik 语言包");
}

TEST_F(PackWindowTest, ALineBreakIsTypedAsTheSignTheCellShows) {
  tree.write("last.ini", "[A.class]\r\nTwo\\nlines=两行\r\n");
  openPack("last.ini");
  window->entryView->setFocus();
  window->entryView->setCurrentIndex(window->entryFilter()->index(0, 0));
  QTest::keyClick(window->entryView, Qt::Key_F2);
  auto *editor = qobject_cast<QLineEdit *>(Editor());
  ASSERT_NE(editor, nullptr);
  editor->setText("第一行↵第二行");
  Submit(editor);
  EXPECT_EQ(window->entries()->rows()[0].translation, "第一行\n第二行");
  EXPECT_EQ(window->entryFilter()->index(0, EntriesModel::TranslationColumn).data().toString(),
            "第一行↵第二行");
}

TEST_F(PackWindowTest, SavingAsksForANameAndBeforeReplacingAFile) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  window->entries()->setData(window->entries()->index(0, EntriesModel::TranslationColumn), "石块",
                             Qt::EditRole);
  tree.write("new.ini", "old content");

  // Ctrl+S on a pack never saved asks for a name; No to the overwrite leaves the file.
  dialogs.saveAnswers.append(path("new"));
  dialogs.overwriteAnswers.append(false);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.saveRequests.last().proposed, path("last-新.ini"));
  EXPECT_EQ(dialogs.questions, QStringList{text::OverwriteQuestion()});
  EXPECT_EQ(ReadFile(tree.path("new.ini")), "old content");
  EXPECT_EQ(window->statusLine->text(), text::SaveDeclined());
  EXPECT_TRUE(window->isWindowModified());

  dialogs.saveAnswers.append(path("new.ini"));
  dialogs.overwriteAnswers.append(true);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(PackLines("new.ini"),
            QStringList({"Block.class|Stone|石块", "Block.class|Broken %d items|坏了%物品",
                         "Item.class|Shield|盾"}));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->windowTitle(), "new.ini[*] - Brenvik 语言包");
  EXPECT_EQ(window->statusLine->text(),
            packtext::Saved(path("new.ini")) + "；" + packtext::NotCarried(0, 1));

  // The next Ctrl+S writes the same file again without a question.
  window->entries()->setData(window->entries()->index(2, EntriesModel::TranslationColumn), "剑",
                             Qt::EditRole);
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(PackLines("new.ini").size(), 4);
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.saveRequests.size(), 2);
  EXPECT_TRUE(dialogs.notices.isEmpty());
}

TEST_F(PackWindowTest, SavingRefusesAnEmptyPackAndShowsTheRowsThePackCannotHold) {
  dialogs.saveAnswers.append(path("new.ini")); // asked for, then nothing to write
  trigger(window->saveAction);
  EXPECT_EQ(dialogs.notices, QStringList{packtext::NothingToSave()});
  EXPECT_FALSE(QFileInfo::exists(path("new.ini")));

  tree.write("last.ini", "[A.class]\r\nOne=一\r\nTwo=二\r\n");
  openPack("last.ini");
  window->entries()->setData(window->entries()->index(1, EntriesModel::TranslationColumn),
                             "第一行\n第二行", Qt::EditRole);
  dialogs.saveAnswers.append(path("out.ini"));
  trigger(window->saveAction);
  EXPECT_EQ(PackLines("out.ini"), QStringList{"A.class|One|一"});
  EXPECT_EQ(dialogs.notices.last(), packtext::LeftOutNamed(1, {"Two"}));
}

TEST_F(PackWindowTest, ClosingWithUnsavedEditsAsksFirst) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  window->entries()->setData(window->entries()->index(0, EntriesModel::TranslationColumn), "石块",
                             Qt::EditRole);

  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());

  // Save, then the save dialog cancelled: the window stays.
  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Save);
  dialogs.saveAnswers.append(std::nullopt);
  EXPECT_FALSE(window->close());

  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Save);
  dialogs.saveAnswers.append(path("saved.ini"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(PackLines("saved.ini").first(), "Block.class|Stone|石块");
  EXPECT_EQ(dialogs.questions, QStringList(3, packtext::UnsavedQuestion()));

  // Opening another pack over unsaved edits asks the same; Discard drops them.
  window->show();
  window->entries()->setData(window->entries()->index(0, EntriesModel::TranslationColumn), "石",
                             Qt::EditRole);
  tree.write("other.ini", "[A.class]\r\nX=叉\r\n");
  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Discard);
  openPack("other.ini");
  EXPECT_EQ(Column(window->entries(), EntriesModel::OriginalColumn), QStringList{"X"});
  EXPECT_FALSE(window->isWindowModified());
}

TEST_F(PackWindowTest, ExportThenImportBringsTheTranslationsBackAsOneUndoStep) {
  tree.write("last.ini", kPack);
  openPack("last.ini");
  dialogs.saveAnswers.append(path("team.csv"));
  trigger(window->exportAction);
  EXPECT_EQ(window->statusLine->text(), packtext::Exported(path("team.csv")));

  trigger(window->newPackAction);
  EXPECT_EQ(window->entries()->rowCount(), 0);
  dialogs.openAnswers.append(path("team.csv"));
  trigger(window->importAction);
  EXPECT_EQ(Column(window->entries(), EntriesModel::TranslationColumn),
            QStringList({"石头", "坏了%物品", "盾"}));
  EXPECT_EQ(window->statusLine->text(), packtext::Imported(3, 0));
  EXPECT_TRUE(window->isWindowModified());
  window->undoStack()->undo();
  EXPECT_EQ(window->entries()->rowCount(), 0);

  // A malformed file: an error naming it in Chinese, nothing changed.
  tree.write("bad.json", "[{\"key\": ");
  tree.write("bad.csv", "section,original,translation\na.class,Stone\n");
  for (const char *bad : {"bad.json", "bad.csv"}) {
    dialogs.openAnswers.append(path(bad));
    trigger(window->importAction);
  }
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_TRUE(dialogs.errors[0].startsWith("文件“" + path("bad.json") + "”格式有误，第1行："))
      << dialogs.errors[0].toStdString();
  EXPECT_EQ(dialogs.errors[1],
            "文件“" + path("bad.csv") + "”格式有误，第2行：只有 2 个字段，而标题行有 3 列");
  EXPECT_EQ(window->entries()->rowCount(), 0);
}

TEST_F(PackWindowTest, ADroppedPackOrBuildOpensAndAnythingElseIsRefused) {
  tree.write("last.ini", kPack);
  tree.write("notes.txt", "not a pack");
  auto drop = [this](const QString &file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint middle = window->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(window.get(), &dropped);
    EXPECT_EQ(dropped.dropAction(), Qt::CopyAction); // a move would let the source delete it
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isRunning(); }, 20000));
    return true;
  };
  EXPECT_FALSE(drop(path("notes.txt")));
  EXPECT_TRUE(drop(path("last.ini")));
  EXPECT_EQ(window->entries()->rowCount(), 4);
  EXPECT_EQ(window->packEdit->text(), path("last.ini"));
}

TEST_F(PackWindowTest, ClosingStopsARunningCheck) {
  for (int i = 0; i < 3000; ++i)
    tree.write("big/p" + QByteArray::number(i % 30) + "/C" + QByteArray::number(i) + ".class",
               ClassBytes({"Text " + QString::number(i)}));
  dialogs.openAnswers.append(path("big"));
  window->openFolderAction->trigger();
  EXPECT_TRUE(window->isRunning());
  EXPECT_FALSE(window->openPackAction->isEnabled());
  EXPECT_TRUE(window->progressBar->isVisible());
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isRunning());
  EXPECT_EQ(window->buildEdit->text(), packtext::NoBuild());
  EXPECT_TRUE(window->openPackAction->isEnabled());
}

// Once its entries are checked, a run waits for the window to take them before it lists the new
// texts; closing the window meanwhile still stops it.
TEST_F(PackWindowTest, ClosingStopsARunWaitingForItsEntriesToBeShown) {
  tree.write("last.ini", kPack);
  tree.write("build/Blocks.class", ClassBytes({"Stone", "Dirt"}));
  window->openPackAndBuild(path("last.ini"), path("build"));
  QThread::msleep(300); // no events taken meanwhile: the checked entries wait to be shown
  EXPECT_TRUE(window->isRunning());
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isRunning());
}

} // namespace
} // namespace brenvik::test
