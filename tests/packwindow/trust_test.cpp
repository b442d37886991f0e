// The pack window as a translator must be able to trust it: every edit lands in the row it was
// typed in, nothing typed is dropped unseen, names never replace last version's pack.
#include "messages/texts.h"
#include "pack_window_fixture.h"
#include "packwindow/pack_texts.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolTip>

namespace brenvik::test {
namespace {

QWidget *Editor() { return QApplication::focusWidget(); }

// The view's row whose column `column` shows `text`, or -1.
int RowShowing(const QAbstractItemModel *model, int column, const QString &text) {
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->index(row, column).data(Qt::EditRole).toString() == text)
      return row;
  return -1;
}

class TrustTest : public PackWindowTest {
protected:
  // A build of one class and the worklist shown, no pack.
  void openWorklist(const QStringList &texts) {
    tree.write("build/Menu.class", LiteralClassBytes("net/demo/Menu", texts));
    openFolder("build");
    window->tabs->setCurrentIndex(1);
    window->workView->setFocus();
  }
  // F2 on the row showing `original` in the worklist, `typed` typed, Enter pressed; nothing
  // waits for the editor to take the edit.
  void typeInto(const QString &original, const QString &typed) {
    PackTableView *view = window->workView;
    const int row = RowShowing(view->model(), WorklistModel::OriginalColumn, original);
    ASSERT_GE(row, 0) << original.toStdString();
    view->setCurrentIndex(view->model()->index(row, WorklistModel::TranslationColumn));
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(Editor());
    ASSERT_NE(editor, nullptr);
    Type(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  QString translationOf(const QString &original) {
    const QAbstractItemModel *model = window->workView->model();
    const int row = RowShowing(model, WorklistModel::OriginalColumn, original);
    return model->index(row, WorklistModel::TranslationColumn).data(Qt::EditRole).toString();
  }
};

TEST_F(TrustTest, EditsLandInTheRowsTheyWereTypedInWhateverTheTableDoesMeanwhile) {
  openWorklist({"Reset all settings to their defaults", "Ratio is two", "Open the gate"});
  // Enter takes the edit as it is pressed: nothing is left pending for a moment later, when the
  // translator is typing into another row already and the editor pressed in may be gone.
  typeInto("Reset all settings to their defaults", "重置");
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  QTest::keyClick(window->workView, Qt::Key_Down);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::keyClick(window->workView, Qt::Key_F2);
  for (const QChar c : QString("比例为二")) {
    Type(Editor(), c);
    QApplication::processEvents();
  }
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  EXPECT_EQ(translationOf("Ratio is two"), "比例为二");

  // Sorted by the translation while an editor is open: the edit stays with its row.
  typeInto("Open the gate", "开门");
  window->workView->sortByColumn(WorklistModel::TranslationColumn, Qt::DescendingOrder);
  QApplication::processEvents();
  EXPECT_EQ(translationOf("Open the gate"), "开门");
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  EXPECT_EQ(window->entries()->rowCount(), 3);
}

TEST_F(TrustTest, TextsAPackCannotHoldAreStruckOutRefusedAndNamedWhenLeftOut) {
  openWorklist({"Ratio = 2:1", "[Debug] Open", "Open the gate"});
  const QAbstractItemModel *work = window->workView->model();
  const int ratio = RowShowing(work, WorklistModel::OriginalColumn, "Ratio = 2:1");
  const int bracket = RowShowing(work, WorklistModel::OriginalColumn, "[Debug] Open");
  const int gate = RowShowing(work, WorklistModel::OriginalColumn, "Open the gate");
  ASSERT_GE(ratio, 0);
  ASSERT_GE(bracket, 0);
  const struct {
    int row;
    QString tooltip; // empty: not struck out
  } cases[] = {
      {ratio, text::NotInPack("原文含有“=”")},
      {bracket, text::NotInPack("原文以“[”或“;”开头")},
      {gate, QString()},
  };
  for (const auto &c : cases) {
    const QModelIndex cell = work->index(c.row, WorklistModel::TranslationColumn);
    SCOPED_TRACE(work->index(c.row, WorklistModel::OriginalColumn).data().toString().toStdString());
    EXPECT_EQ(cell.data(Qt::FontRole).value<QFont>().strikeOut(), !c.tooltip.isEmpty());
    EXPECT_EQ(cell.flags().testFlag(Qt::ItemIsEditable), c.tooltip.isEmpty());
    if (!c.tooltip.isEmpty()) {
      EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), c.tooltip);
    }
  }

  // F2 and typing open no editor on such a row; Tab goes past it to the row that wants work.
  PackTableView *view = window->workView;
  view->setCurrentIndex(work->index(ratio, WorklistModel::TranslationColumn));
  QTest::keyClick(view, Qt::Key_F2);
  Type(view, "比例");
  EXPECT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(window->entries()->rowCount(), 0);
  view->setCurrentIndex(work->index(ratio, 0));
  ASSERT_TRUE(view->moveToTodo(true, false));
  EXPECT_EQ(view->currentIndex().row(), gate);

  // The export leaves them out; an entry of such a text imported is named when the save leaves
  // it out.
  dialogs.saveAnswers.append(path("todo.csv"));
  trigger(window->exportAction);
  const QByteArray exported = ReadFile(tree.path("todo.csv"));
  EXPECT_TRUE(exported.contains("Open the gate"));
  EXPECT_FALSE(exported.contains("Ratio")) << exported.toStdString();
  EXPECT_FALSE(exported.contains("[Debug]"));
  tree.write("back.json", R"([{"key": "Menu.class:Ratio = 2:1", "original": "Ratio = 2:1",)"
                          R"( "translation": "比例 = 2:1"}, {"key": "Menu.class:Open the gate",)"
                          R"( "original": "Open the gate", "translation": "开门"}])");
  dialogs.openAnswers.append(path("back.json"));
  trigger(window->importAction);
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  dialogs.saveAnswers.append(path("new.ini"));
  trigger(window->saveAction);
  EXPECT_EQ(PackLines("new.ini"), QStringList{"Menu.class|Open the gate|开门"});
  EXPECT_EQ(dialogs.notices, QStringList{packtext::LeftOutNamed(1, {"Ratio = 2:1"})});
}

TEST_F(TrustTest, SaveProposesANewNameBesideTheOldPackAndNamesGetTheirType) {
  tree.write("packs/crystal-1.1.ini", "[Menu.class]\r\nOpen the gate=开门\r\n");
  tree.write("crystal-1.2/Menu.class", LiteralClassBytes("Menu", {"Open the gate"}));
  tree.write("crystal/Menu.class", LiteralClassBytes("Menu", {"Open the gate"}));
  tree.write("packs/crystal.ini", "[Menu.class]\r\nOpen the gate=开门\r\n");

  // Never the pack opened: the build's name beside it, or the old name marked new.
  const struct {
    const char *pack, *build, *proposed;
  } cases[] = {
      {"packs/crystal-1.1.ini", nullptr, "packs/crystal-1.1-新.ini"},
      {"packs/crystal-1.1.ini", "crystal-1.2", "packs/crystal-1.2.ini"},
      {"packs/crystal.ini", "crystal", "packs/crystal-新.ini"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.proposed);
    openPack(c.pack);
    if (c.build)
      openFolder(c.build);
    dialogs.saveAnswers.append(std::nullopt);
    trigger(window->saveAction);
    EXPECT_EQ(dialogs.saveRequests.last().proposed, path(c.proposed));
  }

  // A name whose extension is not the type's gets it; the pack box shows what was saved.
  dialogs.saveAnswers.append(path("packs/crystal-1.2"));
  trigger(window->saveAsAction);
  EXPECT_EQ(PackLines("packs/crystal-1.2.ini"), QStringList{"Menu.class|Open the gate|开门"});
  EXPECT_EQ(window->packEdit->text(), path("packs/crystal-1.2.ini"));
  const struct {
    const char *answer, *written;
  } exports[] = {{"packs/crystal-1.2", "packs/crystal-1.2.json"},
                 {"packs/team.PO", "packs/team.PO"},
                 {"packs/team.xliff", "packs/team.xliff"}};
  for (const auto &e : exports) {
    dialogs.saveAnswers.append(path(e.answer));
    trigger(window->exportAction);
    EXPECT_TRUE(QFileInfo::exists(path(e.written))) << e.written;
  }
  EXPECT_EQ(dialogs.saveRequests[4].proposed, path("packs/crystal-1.2.json"));
}

TEST_F(TrustTest, UntranslatedAndReKeyedRowsAreMarkedFilteredAndExportedSo) {
  tree.write("last.ini", "[Menu.class]\r\nRight-click an anvil=右键敲打铁砧\r\nOpen the gate=\r\n");
  tree.write("build/Menu.class",
             LiteralClassBytes("Menu", {"Right-click an anvil to repair", "Open the gate"}));
  openPack("last.ini");
  openFolder("build");
  const TableFilter *shown = window->entryFilter();
  auto status = [&](int row) {
    return window->entries()->index(row, EntriesModel::StatusColumn).data().toString();
  };
  auto showOnly = [&](const QString &choice) {
    window->statusBox->setCurrentIndex(window->statusBox->findText(choice));
    return Column(shown, EntriesModel::OriginalColumn);
  };
  EXPECT_EQ(status(1), "适用 · 未翻译");
  EXPECT_EQ(showOnly("未翻译"), QStringList{"Open the gate"});
  EXPECT_EQ(showOnly("需复核"), QStringList());

  // Re-keyed, the old translation is kept and marked; Tab visits it as work to do.
  window->statusBox->setCurrentIndex(0);
  window->entryView->setCurrentIndex(shown->index(0, 0));
  QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(status(0), "适用 · 需复核");
  EXPECT_TRUE(shown->index(0, 0).data(TodoRole).toBool());
  EXPECT_EQ(showOnly("需复核"), QStringList{"Right-click an anvil to repair"});

  // Exports carry the mark where the format has one.
  window->entries()->setData(window->entries()->index(1, EntriesModel::TranslationColumn), "开门",
                             Qt::EditRole);
  const struct {
    const char *file, *marked, *unmarked;
  } formats[] = {
      {"out.po", "#, fuzzy\nmsgctxt \"Menu.class\"\nmsgid \"Right-click",
       "#, fuzzy\nmsgctxt \"Menu.class\"\nmsgid \"Open"},
      {"out.xlf", "needs-review-translation", nullptr},
      {"out.json", "\"stage\": 2", nullptr},
  };
  for (const auto &f : formats) {
    dialogs.saveAnswers.append(path(f.file));
    trigger(window->exportAction);
    const QByteArray written = ReadFile(tree.path(f.file));
    EXPECT_TRUE(written.contains(f.marked)) << written.toStdString();
    EXPECT_EQ(written.count(f.unmarked ? f.unmarked : f.marked), f.unmarked ? 0 : 1);
  }

  // Confirmed (Ctrl+Enter) or edited, the mark goes; undone, it is back.
  window->statusBox->setCurrentIndex(0);
  window->entryView->setFocus();
  window->entryView->setCurrentIndex(shown->index(0, 0));
  QTest::keyClick(window->entryView, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(status(0), "适用");
  EXPECT_EQ(window->entries()->rows()[0].translation, "右键敲打铁砧");
  window->undoStack()->undo();
  EXPECT_EQ(status(0), "适用 · 需复核");
  window->entries()->setData(window->entries()->index(0, EntriesModel::TranslationColumn),
                             "右键铁砧修理", Qt::EditRole);
  EXPECT_FALSE(window->entries()->rows()[0].review);
  window->undoStack()->undo();
  EXPECT_TRUE(window->entries()->rows()[0].review);
}

TEST_F(TrustTest, NewTextsShowTheMemorysSuggestionAndCtrlITakesIt) {
  tree.write("last.ini",
             "[Block.class]\r\nCopper Ore=铜矿石\r\n[Old.class]\r\nGold Nugget=金粒\r\n");
  tree.write("build/Menu.class",
             LiteralClassBytes("Menu", {"Copper Ore", "Iron Ingot", "Gold Nuggets"}));
  tree.write("build/Block.class", LiteralClassBytes("Block", {"Copper Ore", "Iron Ingots"}));
  openPack("last.ini");
  openFolder("build");
  window->tabs->setCurrentIndex(1);
  const QAbstractItemModel *work = window->workView->model();
  auto row = [&](const QString &section, const QString &text) {
    for (int r = 0; r < work->rowCount(); ++r)
      if (work->index(r, WorklistModel::ClassColumn).data().toString() == section &&
          work->index(r, WorklistModel::OriginalColumn).data().toString() == text)
        return r;
    ADD_FAILURE() << text.toStdString();
    return 0;
  };
  auto suggested = [&](const QString &section, const QString &text) {
    return work->index(row(section, text), WorklistModel::SuggestionColumn).data().toString();
  };
  // The translation of the same original in another class; a gone entry's for a near one.
  EXPECT_EQ(suggested("Menu.class", "Copper Ore"), "铜矿石");
  EXPECT_EQ(suggested("Menu.class", "Gold Nuggets"), "金粒");
  EXPECT_EQ(work->index(row("Menu.class", "Copper Ore"), WorklistModel::SuggestionColumn)
                .data(Qt::ToolTipRole)
                .toString(),
            packtext::SuggestionLine("铜矿石", "Copper Ore", packtext::ThisPackSource(), true));
  EXPECT_EQ(suggested("Menu.class", "Iron Ingot"), "");

  // Ctrl+I takes it, one undo step; the row then has a translation and no suggestion.
  window->workView->setFocus();
  window->workView->setCurrentIndex(work->index(row("Menu.class", "Copper Ore"), 0));
  QTest::keyClick(window->workView, Qt::Key_I, Qt::ControlModifier);
  auto translated = [&](const QString &section, const QString &text) {
    return work->index(row(section, text), WorklistModel::TranslationColumn).data().toString();
  };
  EXPECT_EQ(translated("Menu.class", "Copper Ore"), "铜矿石");
  EXPECT_EQ(suggested("Menu.class", "Copper Ore"), "");
  // A translation typed is suggested at once for a near text of another class.
  typeInto("Iron Ingot", "铁锭");
  EXPECT_EQ(suggested("Block.class", "Iron Ingots"), "铁锭");
  window->undoStack()->undo();
  EXPECT_EQ(suggested("Block.class", "Iron Ingots"), "");
  window->undoStack()->undo();
  EXPECT_EQ(translated("Menu.class", "Copper Ore"), "");

  // Nothing to take: the status line says so.
  window->workView->setCurrentIndex(work->index(row("Menu.class", "Iron Ingot"), 0));
  QTest::keyClick(window->workView, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(window->statusLine->text(), packtext::NoSuggestion());
}

TEST_F(TrustTest, ASuggestionShowsAsMuchAsATranslationDoesAndWholeInItsTooltip) {
  const QString original = QStringLiteral(
      "Place ore in the left slot and fuel below; the smelter stops when its output slot is full.");
  const QString longer = QStringLiteral(
      "把矿石放进左边的格子，燃料放在下面；输出格满了，熔炉就会停下来，取出成品后才会继续熔炼。");
  // The pack translates the texts of one class; another class of the build has them too.
  tree.write(
      "last.ini",
      ("[Block.class]\r\nCopper Ore=铜矿石\r\n" + original + "=" + longer + "\r\n").toUtf8());
  tree.write("short.ini", "[Block.class]\r\nCopper Ore=铜矿石\r\n");
  tree.write("build/Block.class", LiteralClassBytes("Block", {"Copper Ore", original}));
  tree.write("build/Smelter.class", LiteralClassBytes("Smelter", {"Copper Ore", original}));
  openPack("short.ini");
  openFolder("build");
  window->tabs->setCurrentIndex(1);
  QApplication::processEvents();
  PackTableView *view = window->workView;
  const auto width = [view](int column) { return view->columnWidth(column); };
  const auto cellOf = [view](const QString &text, int column) {
    const int row = RowShowing(view->model(), WorklistModel::OriginalColumn, text);
    EXPECT_GE(row, 0) << text.toStdString();
    return view->model()->index(row, column);
  };
  // Short suggestions are shown whole, and leave the room to the texts.
  ASSERT_EQ(cellOf("Copper Ore", WorklistModel::SuggestionColumn).data().toString(), "铜矿石");
  EXPECT_GE(width(WorklistModel::SuggestionColumn),
            view->sizeHintForIndex(cellOf("Copper Ore", WorklistModel::SuggestionColumn)).width());
  EXPECT_LT(width(WorklistModel::SuggestionColumn), width(WorklistModel::TranslationColumn));

  // One too long for the room: as wide as each text column beside it, the window's size over.
  openPack("last.ini");
  openFolder("build");
  window->tabs->setCurrentIndex(1);
  QApplication::processEvents();
  ASSERT_EQ(cellOf(original, WorklistModel::SuggestionColumn).data().toString(), longer);
  const int before = width(WorklistModel::SuggestionColumn);
  EXPECT_NEAR(before, width(WorklistModel::TranslationColumn), 2);
  EXPECT_NEAR(before, width(WorklistModel::OriginalColumn), 2);
  window->resize(window->width() + 300, window->height());
  QApplication::processEvents();
  EXPECT_GT(width(WorklistModel::SuggestionColumn), before + 50);
  EXPECT_NEAR(width(WorklistModel::SuggestionColumn), width(WorklistModel::TranslationColumn), 2);

  // Its tooltip, as the pointer resting on it brings it up, shows it whole and where it is from.
  const QPoint at = view->visualRect(cellOf(original, WorklistModel::SuggestionColumn)).center();
  QHelpEvent rest(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &rest);
  EXPECT_EQ(QToolTip::text(),
            packtext::SuggestionLine(longer, original, packtext::ThisPackSource(), true));
  QToolTip::hideText();
}

TEST_F(TrustTest, TheStatusBarCountsTheWorkAndTheNextStartReopensPackAndBuild) {
  tree.write("last.ini", "[Menu.class]\r\nOpen the gate=开门\r\nClose the gate=\r\n");
  tree.write("build/Menu.class",
             LiteralClassBytes("Menu", {"Open the gate", "Close the gate", "Ring the bell"}));
  openPack("last.ini");
  openFolder("build");
  EXPECT_EQ(window->progressLabel->text(), packtext::Progress(1, 1, 0, 1));
  window->entries()->setData(window->entries()->index(1, EntriesModel::TranslationColumn), "关门",
                             Qt::EditRole);
  window->tabs->setCurrentIndex(1);
  typeInto("Ring the bell", "敲钟");
  EXPECT_EQ(window->progressLabel->text(), packtext::Progress(3, 0, 1, 0));

  // A window made afterwards opens the same pack and build; with the build gone, the pack alone.
  window->undoStack()->setClean();
  for (bool buildThere : {true, false}) {
    if (!buildThere)
      QDir(path("build")).removeRecursively();
    PackWindow next(dialogs);
    next.reopenLast();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next.isRunning(); }, 20000));
    EXPECT_EQ(next.packEdit->text(), path("last.ini"));
    EXPECT_EQ(next.buildEdit->text(), buildThere ? path("build") : packtext::NoBuild());
    EXPECT_EQ(next.entries()->rowCount(), 2);
  }
}

TEST_F(TrustTest, ColumnsShowTheirContentAndTheSmallestWindowKeepsItsControlsApart) {
  tree.write("last.ini", "[GuiMachineConfiguration.class]\r\n§aSmelted %d items=熔炼了%物品\r\n");
  tree.write("build/GuiMachineConfiguration.class",
             LiteralClassBytes("GuiMachineConfiguration", {"§aSmelted %d items", "Ring the bell"}));
  // As the command line starts it: the run before the window is shown.
  PackWindow fresh(dialogs);
  fresh.showRun(PackWindow::StartPackAndBuild(path("last.ini"), path("build")), true);
  fresh.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.isRunning(); }, 20000));
  const QFontMetrics metrics = fresh.workView->fontMetrics();
  EXPECT_GE(fresh.workView->columnWidth(WorklistModel::ClassColumn),
            metrics.horizontalAdvance("GuiMachineConfiguration.class"));
  const QModelIndex problems = fresh.entries()->index(0, EntriesModel::ProblemsColumn);
  EXPECT_EQ(problems.data().toString(), "格式符、颜色代码");
  EXPECT_GE(fresh.entryView->columnWidth(EntriesModel::ProblemsColumn),
            metrics.horizontalAdvance(problems.data().toString()));
  EXPECT_TRUE(problems.data(Qt::ToolTipRole).toString().startsWith("格式符、颜色代码\n"));

  // At its smallest, with a long status: the search box keeps its room, the status its own.
  fresh.resize(fresh.minimumSize());
  fresh.statusLine->setText(QString(200, u'长'));
  QApplication::processEvents();
  EXPECT_GE(fresh.minimumWidth(), 600);
  EXPECT_GE(fresh.searchBox->width(), fresh.searchBox->minimumWidth());
  EXPECT_GT(fresh.searchBox->minimumWidth(), 100);
  const QRect status = fresh.statusLine->geometry();
  EXPECT_FALSE(status.intersects(fresh.countsLabel->geometry()));
  EXPECT_FALSE(status.intersects(fresh.progressLabel->geometry()));
}

} // namespace
} // namespace brenvik::test
