// The pack window over a modpack: the mods listed with their counts beside the tables, choosing a
// mod, edits kept per mod, saving every changed mod's pack as brenvik-cli modpack would, and the
// same original in another mod's pack offered.
#include "pack_window_fixture.h"
#include "packwindow/modpack_panel.h"
#include "packwindow/modpack_texts.h"
#include "packwindow/pack_texts.h"
#include "support/jar_fixture.h"
#include "support/java_compiler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>

namespace brenvik::test {
namespace {

// The classes of the mods, compiled once: path below "classes" to its bytes.
const QMap<QString, QByteArray> &ModClasses() {
  static const QMap<QString, QByteArray> classes = [] {
    const QMap<QString, QStringList> texts = {
        {"net/alpha/AlphaBlock", {"Crystal Block", "Welcome back"}},
        {"net/alpha/AlphaGui", {"Copper Ore"}},
        {"net/beta/BetaMachine", {"Machine is running", "Out of power", "Copper Ore"}},
        {"net/gamma/Gamma", {"Gamma ray"}},
        {"net/twin/Twin", {"Twin"}},
    };
    QMap<QString, QString> sources;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
      const qsizetype slash = it.key().lastIndexOf(u'/');
      sources.insert(
          it.key() + ".java",
          QStringLiteral("package %1;\npublic class %2 {\n"
                         "  public String[] texts() { return new String[] {\"%3\"}; }\n}\n")
              .arg(it.key().left(slash).replace(u'/', u'.'), it.key().mid(slash + 1),
                   it.value().join(QStringLiteral("\", \""))));
    }
    const TempTree tree;
    const NativePath out = CompileJava(tree, sources);
    QMap<QString, QByteArray> bytes;
    for (const QString &name : texts.keys())
      bytes.insert(name, ReadFile(out + "/" + (name + ".class").toUtf8()));
    return bytes;
  }();
  return classes;
}

QByteArray FabricMod(const char *id, const char *name, const char *version) {
  return QStringLiteral(R"({"schemaVersion":1,"id":"%1","name":"%2","version":"%3"})")
      .arg(id, name, version)
      .toUtf8();
}

class ModpackWindowTest : public PackWindowTest {
protected:
  void SetUp() override {
    PackWindowTest::SetUp(); // first: the fixture's TearDown looks at the window
    BRENVIK_SKIP_WITHOUT_JAVAC();
    tree.mkdir("modpack/mods");
    // A mod updated (an entry moved, one gone, a text new), a mod whose pack misses a
    // translation, a new mod, two jars claiming one id, a damaged jar and a pack without a mod.
    Jar("alpha-1.0.jar", FabricMod("alpha", "Alpha", "1.0"),
        {"net/alpha/AlphaBlock", "net/alpha/AlphaGui"});
    Jar("beta-2.0.jar", FabricMod("beta", "Beta Machines", "2.0"), {"net/beta/BetaMachine"});
    tree.write("modpack/mods/damaged.jar", "not a zip");
    Jar("gamma.jar", FabricMod("gamma", "Gamma", "0.9"), {"net/gamma/Gamma"});
    Jar("twin-a.jar", FabricMod("twin", "Twin", "1"), {"net/twin/Twin"});
    Jar("twin-b.jar", FabricMod("twin", "Twin", "2"), {"net/twin/Twin"});
    tree.write("packs/alpha.ini",
               "[AlphaBlock.class]\r\nCrystal Block=水晶块\r\nOld text=旧文本\r\n"
               "[OldGui.class]\r\nCopper Ore=铜矿石\r\n");
    tree.write("packs/beta.ini",
               "[BetaMachine.class]\r\nMachine is running=机器运行中\r\nOut of power=\r\n");
    tree.write("packs/removed.ini", "[Gone.class]\r\nGone=没了\r\n");
  }

  void Jar(const char *name, const QByteArray &metadata, const QStringList &classes) {
    std::vector<JarEntry> entries{{"fabric.mod.json", metadata}};
    for (const QString &name : classes)
      entries.push_back({(name + ".class").toUtf8(), ModClasses().value(name)});
    WriteJar(tree.path(NativePath("modpack/mods/") + name), entries);
  }

  ModpackPanel *panel() const { return window->modpack(); }

  void openModpack() {
    dialogs.openAnswers.append({path("packs"), path("modpack/mods")});
    window->openModpackAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel()->isRunning(); }, 30000));
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
  }

  // Each mod's row as "name|version|entries|applies|moved|gone|new|progress|status".
  QStringList ModRows() const {
    QStringList rows;
    const ModpackModel *mods = panel()->mods();
    for (int row = 0; row < mods->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < ModpackModel::ColumnCount; ++column)
        cells.append(mods->index(row, column).data().toString());
      rows.append(cells.join(u'|'));
    }
    return rows;
  }

  // The row of the mod `id`, or of the jar `id` that could not be read.
  int RowOf(const QString &id) const {
    const QList<ModRow> &mods = panel()->mods()->mods();
    for (int row = 0; row < mods.size(); ++row)
      if (mods[row].plan.id == id ||
          (mods[row].plan.id.isEmpty() && mods[row].jars == QStringList{id}))
        return row;
    ADD_FAILURE() << "no mod " << id.toStdString();
    return -1;
  }

  void choose(const QString &id) {
    panel()->modView->setCurrentIndex(panel()->mods()->index(RowOf(id), 0));
  }

  // Sets the translation of the row whose original is `original` in the table of `filter`, as an
  // edit in its cell does.
  static void Translate(QAbstractItemModel *filter, int translationColumn, const QString &original,
                        const QString &translation) {
    for (int row = 0; row < filter->rowCount(); ++row)
      if (filter->index(row, 1).data(Qt::ToolTipRole).toString() == original ||
          filter->index(row, 1).data().toString() == original) {
        ASSERT_TRUE(filter->setData(filter->index(row, translationColumn), translation));
        return;
      }
    ADD_FAILURE() << "no row " << original.toStdString();
  }

  // Makes `view`'s row of `original` current, as a click does.
  static void Select(QTableView *view, const QString &original) {
    for (int row = 0; row < view->model()->rowCount(); ++row)
      if (view->model()->index(row, 1).data().toString() == original) {
        view->setCurrentIndex(view->model()->index(row, 1));
        return;
      }
    ADD_FAILURE() << "no row " << original.toStdString();
  }
};

TEST_F(ModpackWindowTest, ListsEveryModWithItsCountsAndShowsTheOneChosen) {
  openModpack();
  EXPECT_EQ(ModRows(), QStringList({
                           "Alpha|1.0|3|1|1|1|1|2 / 1|已核对",
                           "Beta Machines|2.0|2|2|0|0|1|1 / 2|已核对",
                           "damaged.jar||||||||无法读取",
                           "Gamma|0.9|0|0|0|0|1|0 / 1|新模组",
                           "Twin|1|||||||冲突",
                           "removed||||||||已移除",
                       }));
  EXPECT_TRUE(window->windowTitle().startsWith("整合包 "));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->statusLine->text(), packtext::ModpackChecked(3, 3));

  // The first mod is shown: its entries as checked against its own jar, its new text.
  EXPECT_EQ(panel()->current(), RowOf("alpha"));
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::OriginalColumn),
            QStringList({"Crystal Block", "Old text", "Copper Ore"}));
  EXPECT_EQ(window->entries()->index(2, EntriesModel::StatusColumn).data().toString(),
            packtext::Moved());
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::OriginalColumn),
            QStringList{"Welcome back"});
  EXPECT_EQ(window->buildEdit->text(), "alpha-1.0.jar");

  // A mod that is not checked shows nothing to edit, and says why.
  choose("twin");
  EXPECT_EQ(window->entries()->rowCount(), 0);
  EXPECT_FALSE(window->tabs->isEnabled());
  EXPECT_EQ(window->statusLine->text(),
            packtext::ModConflictNote("twin", 2, "twin-a.jar、twin-b.jar"));
  choose("damaged.jar");
  EXPECT_EQ(window->statusLine->text(),
            "无法读取“" + path("modpack/mods/damaged.jar") + "”：不是 zip 压缩包");
  choose("gamma");
  EXPECT_TRUE(window->tabs->isEnabled());
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::OriginalColumn), QStringList{"Gamma ray"});

  // A new pack leaves the modpack.
  window->newPackAction->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isRunning(); }, 20000));
  EXPECT_FALSE(panel()->isOpen());
  EXPECT_TRUE(panel()->isHidden());
  EXPECT_EQ(window->entries()->rowCount(), 0);
  EXPECT_EQ(window->windowTitle(), "新语言包[*] - Brenvik 语言包");
}

TEST_F(ModpackWindowTest, EditsAreKeptPerModAndSavingWritesEveryChangedModsPack) {
  openModpack();
  // Beta: a missing translation typed, and its new text taken from alpha's pack.
  choose("beta");
  Translate(window->entryFilter(), EntriesModel::TranslationColumn, "Out of power", "没电了");
  window->tabs->setCurrentIndex(1);
  Select(window->workView, "Copper Ore");
  EXPECT_EQ(panel()->suggestionLabel->text(), packtext::Suggestion("铜矿石", "alpha"));
  panel()->adoptSuggestionAction->trigger();
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::TranslationColumn), QStringList{"铜矿石"});
  // A text no other mod's pack has is offered nothing.
  window->tabs->setCurrentIndex(0);
  Select(window->entryView, "Machine is running");
  EXPECT_EQ(panel()->suggestionLabel->text(), packtext::NoModpackSuggestion());
  EXPECT_FALSE(panel()->adoptSuggestionAction->isEnabled());
  // Alpha is offered beta's translation as just typed, and never its own.
  choose("alpha");
  Select(window->entryView, "Copper Ore");
  EXPECT_EQ(panel()->suggestionLabel->text(), packtext::Suggestion("铜矿石", "beta"));
  Select(window->entryView, "Crystal Block");
  EXPECT_EQ(panel()->suggestionLabel->text(), packtext::NoModpackSuggestion());
  // Gamma, the new mod: its new text translated.
  choose("gamma");
  window->tabs->setCurrentIndex(1);
  Translate(window->workFilter(), WorklistModel::TranslationColumn, "Gamma ray", "伽马射线");
  // Back to beta: its edits are there, and its counts follow them.
  choose("beta");
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::TranslationColumn),
            QStringList({"机器运行中", "没电了", "铜矿石"}));
  EXPECT_EQ(ModRows()[RowOf("beta")], "Beta Machines *|2.0|3|3|0|0|1|3 / 0|已核对");
  EXPECT_EQ(panel()->unsavedMods(), 2);
  EXPECT_TRUE(window->isWindowModified());

  // Closing asks first, naming how many mods have unsaved edits.
  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.questions, QStringList{packtext::UnsavedModsQuestion(2)});

  // Saving asks for a folder and writes the pack of every mod that has one: the unedited mod's
  // as brenvik-cli modpack carries it, the edited ones with their edits.
  tree.mkdir("out");
  dialogs.openAnswers.append(path("out"));
  trigger(window->saveAction);
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files),
            QStringList({"alpha.ini", "beta.ini", "gamma.ini"}));
  QProcess cli;
  cli.start(QStringLiteral(BRENVIK_CLI),
            {"modpack", path("packs"), path("modpack/mods"), path("cli")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(ReadFile(tree.path("out/alpha.ini")), ReadFile(tree.path("cli/alpha.ini")));
  EXPECT_EQ(
      ReadFile(tree.path("out/alpha.ini")),
      "[AlphaBlock.class]\r\nCrystal Block=水晶块\r\n[AlphaGui.class]\r\nCopper Ore=铜矿石\r\n");
  EXPECT_EQ(PackLines("out/beta.ini"),
            QStringList({"BetaMachine.class|Machine is running|机器运行中",
                         "BetaMachine.class|Out of power|没电了",
                         "BetaMachine.class|Copper Ore|铜矿石"}));
  EXPECT_EQ(PackLines("out/gamma.ini"), QStringList{"Gamma.class|Gamma ray|伽马射线"});
  EXPECT_EQ(panel()->unsavedMods(), 0);
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->statusLine->text(), packtext::ModpackSaved(3, path("out")));

  // A later save goes to the same folder without a question, and writes only what changed.
  const QDateTime past = QDateTime::currentDateTime().addDays(-1);
  for (const char *name : {"out/alpha.ini", "out/beta.ini"}) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
  }
  choose("gamma");
  Translate(window->workFilter(), WorklistModel::TranslationColumn, "Gamma ray", "γ射线");
  trigger(window->saveAction);
  EXPECT_EQ(PackLines("out/gamma.ini"), QStringList{"Gamma.class|Gamma ray|γ射线"});
  for (const char *name : {"out/alpha.ini", "out/beta.ini"})
    EXPECT_EQ(QFileInfo(path(name)).lastModified(), past) << name;
  EXPECT_EQ(window->statusLine->text(), packtext::ModpackSaved(1, path("out")));

  // Saving into another folder asks before replacing a pack there; No keeps it.
  tree.write("other/alpha.ini", "[A.class]\r\nA=甲\r\n");
  dialogs.openAnswers.append(path("other"));
  dialogs.overwriteAnswers.append(false);
  trigger(window->saveAsAction);
  EXPECT_EQ(dialogs.questions.last(), packtext::ReplaceModPacks(1));
  EXPECT_EQ(QDir(path("other")).entryList(QDir::Files), QStringList{"alpha.ini"});
  EXPECT_EQ(PackLines("other/alpha.ini"), QStringList{"A.class|A|甲"});
}

TEST_F(ModpackWindowTest, AModsFolderThatCannotBeReadIsNamedAndLeavesNoModpackOpen) {
  dialogs.openAnswers.append({path("packs"), path("missing")});
  window->openModpackAction->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !panel()->isRunning(); }, 30000));
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains("missing"));
  EXPECT_FALSE(panel()->isOpen());
  EXPECT_TRUE(window->tabs->isEnabled());
  EXPECT_EQ(window->windowTitle(), "新语言包[*] - Brenvik 语言包");
}

} // namespace
} // namespace brenvik::test
