// The translator's whole round in the window: last version's pack against this version's jar,
// the broken entries fixed, the new texts translated, the pack saved and checked by the CLI.
#include "pack_window_fixture.h"
#include "packwindow/pack_texts.h"
#include "support/class_bytes.h"
#include "support/jar_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabWidget>

namespace brenvik::test {
namespace {

// This version of the mod: a hint reworded, the furnace's GUI class renamed, a new machine. Each
// class as javac makes it of its string literals: what a pack carries never depends on the code
// around them, and javac does not run under Wine.
const struct {
  const char *name;
  QStringList texts;
} kClasses[] = {
    {"net/demo/BlockOre", {"Copper Ore", "Needs a stone pickaxe"}},
    {"net/demo/ItemHammer",
     {"Forge Hammer", "Right-click an anvil to repair", "Durability: %d / %d"}},
    {"net/demo/GuiBlastFurnace", {"Blast Furnace", "Fuel"}},
    {"net/demo/GuiAlloy", {"Alloy Smelter", "Insert ore to smelt", "demo:alloy_smelter"}},
};

// Last version's pack: its furnace lived in GuiFurnace, its tin ore is no more.
const char kLastPack[] = "[BlockOre.class]\r\n"
                         "Copper Ore=铜矿石\r\n"
                         "Needs a stone pickaxe=需要石镐开采\r\n"
                         "[ItemHammer.class]\r\n"
                         "Forge Hammer=锻造锤\r\n"
                         "Right-click an anvil=右键敲打铁砧\r\n"
                         "Durability: %d / %d=耐久：%d / %\r\n"
                         "[GuiFurnace.class]\r\n"
                         "Blast Furnace=高炉\r\n"
                         "Fuel=燃料\r\n"
                         "[BlockTinOre.class]\r\n"
                         "Tin Ore=锡矿石\r\n";

// The jar of this version's classes, entries in path order.
NativePath MakeJar(const TempTree &tree) {
  std::vector<JarEntry> entries;
  for (const auto &c : kClasses)
    entries.push_back({QByteArray(c.name) + ".class", LiteralClassBytes(c.name, c.texts)});
  std::sort(entries.begin(), entries.end(),
            [](const JarEntry &a, const JarEntry &b) { return a.name < b.name; });
  return WriteJar(tree.path("demo-2.0.jar"), entries);
}

// The row of `original` in `model`'s column 1, or -1.
int RowOf(const QAbstractItemModel *model, const QString &original) {
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->index(row, 1).data(Qt::EditRole).toString() == original)
      return row;
  return -1;
}

// Each JSON line that `brenvik-cli ARGUMENTS` prints, as its members `first` and `second`
// joined by `separator`.
QStringList CliLines(const QStringList &arguments, const QString &first, const QString &second,
                     const QString &separator) {
  const CliRun cli = RunCli(arguments);
  EXPECT_EQ(cli.exitCode, 0) << cli.err.toStdString();
  QStringList lines;
  for (const QByteArray &line : cli.out.split('\n'))
    if (!line.isEmpty()) {
      const QJsonObject row = QJsonDocument::fromJson(line).object();
      lines.append(row[first].toString() + separator + row[second].toString());
    }
  return lines;
}

using CarryTest = PackWindowTest;

TEST_F(CarryTest, LastVersionsPackIsFixedTranslatedAndSavedToApplyInFull) {
  tree.write("demo-1.0.ini", kLastPack);
  const QString jar = DisplayPath(MakeJar(tree));
  openPack("demo-1.0.ini");
  // The checked entries show before the new texts are listed, once a run.
  QStringList shown;
  QObject::connect(window.get(), &PackWindow::entriesChecked, window.get(), [&] {
    shown.append(
        QStringLiteral("%1 | %2 new")
            .arg(window->countsLabel->text(), QString::number(window->worklist()->rowCount())));
  });
  QObject::connect(window.get(), &PackWindow::runFinished, window.get(),
                   [&] { shown.append("finished"); });
  dialogs.openAnswers.append(jar);
  trigger(window->openJarAction);
  ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  EXPECT_EQ(shown, QStringList({"适用 4 · 已移动 2 · 已失效 2 | 0 new", "finished"}));
  EXPECT_GT(window->worklist()->rowCount(), 0);
  // The window lists the new texts `todo` lists: none that a moved entry carries.
  QStringList windowTexts;
  for (const WorkRow &row : window->worklist()->rows())
    windowTexts.append(row.section + "|" + row.text);
  EXPECT_EQ(windowTexts,
            CliLines({"todo", path("demo-1.0.ini"), jar, "--all"}, "class", "text", "|"));
  EXPECT_FALSE(windowTexts.contains("GuiBlastFurnace.class|Fuel"));

  // What applies, what moved and what is gone, with the likely new wording.
  const TableFilter *entries = window->entryFilter();
  QStringList statuses;
  for (int row = 0; row < entries->rowCount(); ++row)
    statuses.append(entries->index(row, EntriesModel::StatusColumn).data().toString());
  EXPECT_EQ(statuses, QStringList({"适用", "适用", "适用",
                                   packtext::GoneWithNear("Right-click an anvil to repair"), "适用",
                                   "已移动", "已移动", "已失效"}));
  EXPECT_EQ(entries->index(5, EntriesModel::StatusColumn).data(Qt::ToolTipRole).toString(),
            packtext::MovedTo("GuiBlastFurnace.class"));
  EXPECT_EQ(window->countsLabel->text(), "适用 4 · 已移动 2 · 已失效 2");
  EXPECT_EQ(window->buildEdit->text(), jar);
  // The status line counts the new texts the table lists, a player's only.
  EXPECT_TRUE(
      window->statusLine->text().startsWith(packtext::CheckDone(window->workFilter()->rowCount())))
      << window->statusLine->text().toStdString();
  EXPECT_LT(window->workFilter()->rowCount(), window->worklist()->rowCount());

  // Fix the reworded hint and the broken format, from the keyboard.
  PackTableView *view = window->entryView;
  view->setFocus();
  view->setCurrentIndex(entries->index(0, 0));
  ASSERT_TRUE(view->moveToTodo(true, false));
  EXPECT_EQ(view->currentIndex().row(), 3);
  window->adoptNearAction->trigger();
  EXPECT_EQ(window->entries()->rows()[3].original, "Right-click an anvil to repair");
  EXPECT_EQ(window->entries()->rows()[3].status, RowStatus::Applies);
  view->setCurrentIndex(entries->index(3, 0));
  ASSERT_TRUE(view->moveToTodo(true, true));
  EXPECT_EQ(view->currentIndex().row(), 4);
  auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText("耐久：%d / %d");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(window->entries()->rows()[4].problems.isEmpty());

  // The new texts: a player's only, unless every string is asked for.
  window->tabs->setCurrentIndex(1);
  const TableFilter *work = window->workFilter();
  EXPECT_EQ(RowOf(work, "demo:alloy_smelter"), -1);
  window->allLiteralsBox->setChecked(true);
  EXPECT_NE(RowOf(work, "demo:alloy_smelter"), -1);
  window->allLiteralsBox->setChecked(false);
  // Texts the moved entries carry to their new class are no new texts.
  EXPECT_EQ(RowOf(work, "Blast Furnace"), -1);
  const int alloy = RowOf(work, "Alloy Smelter");
  ASSERT_NE(alloy, -1);
  window->workView->setFocus();
  window->workView->setCurrentIndex(work->index(alloy, 0));
  QTest::keyClick(window->workView, Qt::Key_Return);
  editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText("合金炉");
  QTest::keyClick(editor, Qt::Key_Tab);
  QApplication::processEvents();
  editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(window->workView->currentIndex().data(Qt::EditRole).toString(), "");
  const QString next =
      work->index(window->workView->currentIndex().row(), 1).data(Qt::EditRole).toString();
  editor->setText(next == "Insert ore to smelt" ? "放入矿石冶炼" : "?");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(next, "Insert ore to smelt");
  EXPECT_FALSE(window->workView->moveToTodo(true, false));

  // Saved, the pack applies in full to this version.
  dialogs.saveAnswers.append(path("demo-2.0.ini"));
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(window->statusLine->text(),
            packtext::Saved(path("demo-2.0.ini")) + "；" + packtext::NotCarried(1, 0));
  EXPECT_EQ(PackLines("demo-2.0.ini"),
            QStringList({"BlockOre.class|Copper Ore|铜矿石",
                         "BlockOre.class|Needs a stone pickaxe|需要石镐开采",
                         "ItemHammer.class|Forge Hammer|锻造锤",
                         "ItemHammer.class|Right-click an anvil to repair|右键敲打铁砧",
                         "ItemHammer.class|Durability: %d / %d|耐久：%d / %d",
                         "GuiBlastFurnace.class|Blast Furnace|高炉",
                         "GuiBlastFurnace.class|Fuel|燃料", "GuiAlloy.class|Alloy Smelter|合金炉",
                         "GuiAlloy.class|Insert ore to smelt|放入矿石冶炼"}));
  const QStringList checked = CliLines({"check", path("demo-2.0.ini"), jar}, "status", "key", " ");
  EXPECT_EQ(checked.size(), 9);
  for (const QString &line : checked)
    EXPECT_TRUE(line.startsWith("applies ")) << line.toStdString();
}

} // namespace
} // namespace brenvik::test
