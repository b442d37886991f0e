// The pack window over a modpack: the mods listed with their counts beside the tables, choosing a
// mod, edits kept per mod, saving every changed mod's pack as brenvik-cli modpack would, and the
// same original in another mod's pack offered.
#include "exchange/exchange.h"
#include "pack_window_fixture.h"
#include "packwindow/modpack_panel.h"
#include "packwindow/modpack_texts.h"
#include "packwindow/pack_texts.h"
#include "support/class_bytes.h"
#include "support/jar_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>
#include <atomic>
#include <chrono>
#include <thread>

namespace brenvik::test {
namespace {

// The classes of the mods, each as javac makes it of its string literals (javac does not run
// under Wine): path below "classes" to its bytes.
const QMap<QString, QByteArray> &ModClasses() {
  static const QMap<QString, QByteArray> classes = [] {
    const QMap<QString, QStringList> texts = {
        {"net/alpha/AlphaBlock", {"Crystal Block", "Welcome back"}},
        {"net/alpha/AlphaGui", {"Copper Ore"}},
        {"net/beta/BetaMachine", {"Machine is running", "Out of power", "Copper Ore"}},
        {"net/gamma/Gamma", {"Gamma ray"}},
        {"net/twin/Twin", {"Twin"}},
    };
    QMap<QString, QByteArray> bytes;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
      bytes.insert(it.key(), LiteralClassBytes(it.key(), it.value()));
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
                           "removed||1|0|0|1|0|0 / 0|已移除",
                       }));
  EXPECT_TRUE(window->windowTitle().startsWith("整合包 "));
  // At the window's first size, where each mod stands shows beside its name.
  const QHeaderView *header = panel()->modView->horizontalHeader();
  EXPECT_EQ(header->visualIndex(ModpackModel::StatusColumn), ModpackModel::VersionColumn + 1);
  EXPECT_LE(header->sectionViewportPosition(ModpackModel::StatusColumn) +
                header->sectionSize(ModpackModel::StatusColumn),
            panel()->modView->viewport()->width());
  for (int row = 0; row < panel()->mods()->rowCount(); ++row)
    EXPECT_GE(
        header->sectionSize(ModpackModel::StatusColumn),
        panel()
            ->modView->sizeHintForIndex(panel()->mods()->index(row, ModpackModel::StatusColumn))
            .width());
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
  // The status bar's progress counts the mod shown, its new texts too.
  EXPECT_EQ(window->progressLabel->text(), packtext::Progress(3, 0, 0, 1));
  choose("beta");
  EXPECT_EQ(window->progressLabel->text(), packtext::Progress(1, 1, 0, 1));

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

// Beside the list of mods the tables have half the window: the columns fitted to their texts
// (section, status) leave the original and the translation their room.
TEST_F(ModpackWindowTest, ColumnsFittedToLongTextsLeaveTheOriginalAndTheTranslationTheirRoom) {
  tree.write("packs/gamma.ini", "[GammaRayEmitterBlockEntityRendererOfTheFirstGeneration.class]"
                                "\r\nGamma ray=伽马射线\r\n");
  openModpack();
  choose("gamma");
  const PackTableView *view = window->entryView;
  ASSERT_EQ(window->entries()->rowCount(), 1);
  const int room = view->viewport()->width();
  for (const int column : {EntriesModel::SectionColumn, EntriesModel::StatusColumn})
    EXPECT_LE(view->columnWidth(column), room / 4) << column;
  EXPECT_GT(view->columnWidth(EntriesModel::OriginalColumn), room / 8);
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
  // In bold, its name and version have the room they need.
  QFont boldFont = panel()->modView->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  EXPECT_GE(panel()->modView->columnWidth(ModpackModel::NameColumn),
            bold.horizontalAdvance("Beta Machines *"));
  EXPECT_GE(panel()->modView->columnWidth(ModpackModel::VersionColumn),
            bold.horizontalAdvance("2.0"));
  EXPECT_EQ(panel()->unsavedMods(), 2);
  EXPECT_TRUE(window->isWindowModified());

  // Closing asks first, naming how many mods have unsaved edits.
  dialogs.unsavedAnswers.append(Dialogs::Unsaved::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs.questions, QStringList{packtext::UnsavedModsQuestion(2)});

  // Saving asks for a folder and writes the pack of every mod that has one: the unedited mod's
  // as brenvik-cli modpack carries it, the edited ones with their edits.
  // The folder chooser starts in the packs folder; opening, the mods chooser started beside it.
  tree.mkdir("out");
  dialogs.openAnswers.append(path("out"));
  trigger(window->saveAction);
  EXPECT_EQ(dialogs.folderStarts,
            QStringList({QString(), QFileInfo(path("packs")).path(), path("packs")}));
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files),
            QStringList({"alpha.ini", "beta.ini", "gamma.ini"}));
  RunCli({"modpack", path("packs"), path("modpack/mods"), path("cli")});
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
  EXPECT_EQ(dialogs.folderStarts.last(), path("out")) << "not where the packs were saved before";
  EXPECT_EQ(dialogs.questions.last(), packtext::ReplaceModPacks(1));
  EXPECT_EQ(QDir(path("other")).entryList(QDir::Files), QStringList{"alpha.ini"});
  EXPECT_EQ(PackLines("other/alpha.ini"), QStringList{"A.class|A|甲"});
}

TEST_F(ModpackWindowTest, EachModKeepsItsOwnUndoHistory) {
  openModpack();
  choose("beta");
  Translate(window->entryFilter(), EntriesModel::TranslationColumn, "Out of power", "没电了");
  Translate(window->entryFilter(), EntriesModel::TranslationColumn, "Out of power", "断电");
  choose("gamma");
  window->tabs->setCurrentIndex(1);
  Translate(window->workFilter(), WorklistModel::TranslationColumn, "Gamma ray", "伽马射线");
  window->tabs->setCurrentIndex(0);

  // Back on beta, undo and redo walk beta's edits, and gamma's stay.
  choose("beta");
  const auto outOfPower = [this] {
    return Column(window->entryFilter(), EntriesModel::TranslationColumn).value(1);
  };
  ASSERT_TRUE(window->undoAction->isEnabled());
  window->undoAction->trigger();
  EXPECT_EQ(outOfPower(), "没电了");
  window->undoAction->trigger();
  EXPECT_EQ(outOfPower(), "");
  EXPECT_FALSE(window->undoAction->isEnabled());
  window->redoAction->trigger();
  EXPECT_EQ(outOfPower(), "没电了");
  window->undoAction->trigger();
  EXPECT_EQ(ModRows()[RowOf("beta")], "Beta Machines|2.0|2|2|0|0|1|1 / 2|已核对");
  EXPECT_EQ(panel()->unsavedMods(), 1);

  // Gamma's history is its own: undoing it leaves nothing unsaved.
  choose("gamma");
  window->tabs->setCurrentIndex(1);
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::TranslationColumn),
            QStringList{"伽马射线"});
  window->undoAction->trigger();
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::TranslationColumn), QStringList{""});
  EXPECT_EQ(panel()->unsavedMods(), 0);
  EXPECT_FALSE(window->isWindowModified());

  // A saved mod's history goes on from the save: undoing past it is an unsaved edit again.
  Translate(window->workFilter(), WorklistModel::TranslationColumn, "Gamma ray", "γ射线");
  tree.mkdir("out");
  dialogs.openAnswers.append(path("out"));
  trigger(window->saveAction);
  EXPECT_FALSE(window->isWindowModified());
  choose("alpha");
  choose("gamma");
  window->undoAction->trigger();
  EXPECT_EQ(panel()->unsavedMods(), 1);
  EXPECT_TRUE(window->isWindowModified());
}

TEST_F(ModpackWindowTest, AnExportIsProposedUnderTheModsIdAndVersion) {
  openModpack();
  for (const char *id : {"beta", "gamma"}) {
    choose(id);
    dialogs.saveAnswers.append(std::nullopt);
    window->exportAction->trigger();
    ASSERT_FALSE(dialogs.saveRequests.isEmpty());
    const QString version = panel()->mods()->mods()[RowOf(id)].plan.mod.version;
    EXPECT_EQ(dialogs.saveRequests.last().proposed,
              path((id + QStringLiteral("-") + version + ".json").toUtf8()));
  }
}

TEST_F(ModpackWindowTest, TheWholeWorklistIsExportedAFolderPerModUnderTheModpacksName) {
  EXPECT_FALSE(window->exportWorklistAction->isEnabled());
  openModpack();
  EXPECT_TRUE(window->exportWorklistAction->isEnabled());
  // A text translated here is no longer new.
  choose("gamma");
  Translate(window->workFilter(), WorklistModel::TranslationColumn, "Gamma ray", "伽马射线");
  ASSERT_EQ(window->exportWorklistFormats.size(), 4); // ParaTranz, CSV, XLIFF, PO
  dialogs.saveAnswers.append(path("team"));
  window->exportWorklistFormats[0]->trigger();
  ASSERT_EQ(dialogs.saveRequests.size(), 1);
  EXPECT_EQ(dialogs.saveRequests[0].title, packtext::ExportWorklistTitle(".json"));
  EXPECT_EQ(dialogs.saveRequests[0].proposed,
            path(packtext::WorklistFolderName("modpack").toUtf8()));
  // Each file's entries as "context|original|translation".
  const auto texts = [this](const char *file) {
    QStringList entries;
    for (const QJsonValue &entry : QJsonDocument::fromJson(ReadFile(tree.path(file))).array())
      entries.append(entry["context"].toString() + "|" + entry["original"].toString() + "|" +
                     entry["translation"].toString());
    return entries;
  };
  EXPECT_EQ(texts("team/alpha/alpha.json"), QStringList{"AlphaBlock.class|Welcome back|"});
  EXPECT_EQ(texts("team/beta/beta.json"), QStringList{"BetaMachine.class|Copper Ore|"});
  EXPECT_EQ(QDir(path("team")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList({"alpha", "beta"}));
  EXPECT_EQ(window->statusLine->text(), packtext::WorklistExported(2, 2, path("team")));

  // Into the same folder again: files there are replaced only after a question.
  tree.write("team/beta/beta.json", "[]");
  dialogs.saveAnswers.append(path("team"));
  dialogs.overwriteAnswers.append(false);
  window->exportWorklistFormats[0]->trigger();
  EXPECT_EQ(dialogs.questions.last(), packtext::ReplaceWorklists(2));
  EXPECT_EQ(ReadFile(tree.path("team/beta/beta.json")), "[]");

  // Every format of the export of one pack, laid out and written as `todo --modpack --output`
  // writes it: the same files, byte for byte, for the mods without edits.
  for (const QString format : {"json", "csv", "xlf", "po"}) {
    SCOPED_TRACE(format.toStdString());
    const int entry = int(*ExchangeFormatNamed(format));
    dialogs.saveAnswers.append(path(("window-" + format).toUtf8()));
    window->exportWorklistFormats[entry]->trigger();
    EXPECT_EQ(dialogs.saveRequests.last().title, packtext::ExportWorklistTitle("." + format));
    RunCli({"todo", "--modpack", path("packs"), path("modpack/mods"), "--output",
            path(("cli-" + format).toUtf8()), "--format", format});
    for (const QString id : {"alpha", "beta"}) {
      const NativePath file = (id + "/" + id + "." + format).toUtf8();
      EXPECT_EQ(ReadFile(tree.path("window-" + format.toUtf8() + "/" + file)),
                ReadFile(tree.path("cli-" + format.toUtf8() + "/" + file)))
          << file.constData();
    }
    // Gamma's text is translated here, so the window has no file of it.
    EXPECT_EQ(
        QDir(path(("window-" + format).toUtf8())).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        QStringList({"alpha", "beta"}));
  }
}

TEST_F(ModpackWindowTest, ARemovedModsPackIsShownReadOnlyLendsItsTranslationsAndIsKept) {
  const QByteArray removed = "[Gone.class]\r\nGone=没了\r\n[Old.class]\r\nGamma ray=伽马射线\r\n";
  tree.write("packs/removed.ini", removed);
  openModpack();

  // Its entries are there to read, each gone, and take no edit.
  choose("removed");
  EXPECT_TRUE(window->tabs->isEnabled());
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::OriginalColumn),
            QStringList({"Gone", "Gamma ray"}));
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::StatusColumn),
            QStringList({packtext::Gone(), packtext::Gone()}));
  EXPECT_EQ(window->statusLine->text(), packtext::ModRemovedNote());
  const QModelIndex cell = window->entries()->index(0, EntriesModel::TranslationColumn);
  EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(window->entries()->setData(cell, "改了", Qt::EditRole));
  window->importAction->trigger();
  EXPECT_EQ(dialogs.notices, QStringList{packtext::ReadOnlyEntries()});
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::TranslationColumn),
            QStringList({"没了", "伽马射线"}));
  EXPECT_EQ(panel()->unsavedMods(), 0);

  // Its translations are offered to the mods still there.
  choose("gamma");
  EXPECT_TRUE(window->worklist()->index(0, WorklistModel::TranslationColumn).flags() &
              Qt::ItemIsEditable);
  window->tabs->setCurrentIndex(1);
  Select(window->workView, "Gamma ray");
  EXPECT_EQ(panel()->suggestionLabel->text(), packtext::Suggestion("伽马射线", "removed"));
  panel()->adoptSuggestionAction->trigger();
  EXPECT_EQ(Column(window->workFilter(), WorklistModel::TranslationColumn),
            QStringList{"伽马射线"});

  // Saving into the packs folder itself rewrites the other mods' packs, never the removed one's.
  dialogs.openAnswers.append(path("packs"));
  dialogs.overwriteAnswers.append(true);
  trigger(window->saveAction);
  EXPECT_EQ(PackLines("packs/gamma.ini"), QStringList{"Gamma.class|Gamma ray|伽马射线"});
  EXPECT_EQ(ReadFile(tree.path("packs/removed.ini")), removed);
}

TEST_F(ModpackWindowTest, EscStopsTheCheckAndTheModsCheckedSoFarStayUsable) {
  tree.mkdir("many/mods");
  const QByteArray block = ModClasses().value("net/alpha/AlphaBlock");
  for (int mod = 0; mod < 30; ++mod) {
    const QString id = QStringLiteral("m%1").arg(mod, 2, 10, QChar(u'0'));
    std::vector<JarEntry> entries{{"fabric.mod.json", FabricMod(qPrintable(id), "M", "1")}};
    for (int c = 0; c < 3; ++c)
      entries.push_back({QStringLiteral("net/%1/C%2.class").arg(id).arg(c).toUtf8(), block});
    WriteJar(tree.path("many/mods/" + id.toUtf8() + ".jar"), entries);
    tree.write("many/packs/" + id.toUtf8() + ".ini", "[C0.class]\r\nCrystal Block=水晶块\r\n");
  }
  // The first mods are checked at once; the others wait for the stop, however fast the machine,
  // so that the check is still going when the first of them is listed.
  panel()->setModCheck(
      [](const Modpack &modpack, const ModPlan &mod, const std::atomic<bool> *stop) {
        if (mod.id >= QStringLiteral("m02"))
          for (int waited = 0; !stop->load() && waited < 60000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return CheckModForWindow(modpack, mod, stop);
      });
  // Esc as soon as the first checked mod is listed.
  bool pressed = false;
  QObject::connect(panel()->mods(), &QAbstractItemModel::dataChanged, window.get(), [&] {
    for (const ModRow &mod : panel()->mods()->mods())
      if (!pressed && mod.check == ModRow::Check::Done) {
        pressed = true;
        ASSERT_TRUE(window->stopAction->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_Escape);
      }
  });
  dialogs.openAnswers.append({path("many/packs"), path("many/mods")});
  window->openModpackAction->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !panel()->isRunning(); }, 60000));
  ASSERT_TRUE(pressed);
  EXPECT_FALSE(window->stopAction->isEnabled());

  QStringList done, stopped;
  for (const ModRow &mod : panel()->mods()->mods()) {
    if (mod.check == ModRow::Check::Done)
      done.append(mod.plan.id);
    else if (mod.check == ModRow::Check::Stopped)
      stopped.append(mod.plan.id);
    else
      ADD_FAILURE() << "neither checked nor stopped: " << mod.plan.id.toStdString();
  }
  ASSERT_FALSE(done.isEmpty());
  ASSERT_FALSE(stopped.isEmpty()) << "the check ended before Esc stopped it";
  EXPECT_EQ(window->statusLine->text(), packtext::ModpackStopped(done.size(), stopped.size()));
  EXPECT_EQ(panel()->mods()->index(RowOf(stopped[0]), ModpackModel::StatusColumn).data(),
            packtext::ModStopped());

  // A checked mod is there to work on; one left unchecked says so.
  choose(done.last());
  EXPECT_TRUE(window->tabs->isEnabled());
  EXPECT_EQ(Column(window->entryFilter(), EntriesModel::OriginalColumn),
            QStringList{"Crystal Block"});
  EXPECT_EQ(window->entries()->index(0, EntriesModel::StatusColumn).data().toString(),
            packtext::Applies());
  choose(stopped.first());
  EXPECT_FALSE(window->tabs->isEnabled());
  EXPECT_EQ(window->statusLine->text(), packtext::ModStoppedNote());

  // Saving writes the checked mods' packs, and nothing for the mods that were not checked.
  tree.mkdir("out");
  dialogs.openAnswers.append(path("out"));
  trigger(window->saveAction);
  QStringList written;
  for (const QString &id : done)
    written.append(id + ".ini");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), written);
}

TEST_F(ModpackWindowTest, WhatReadingAModsJarPassedOverIsToldInChinese) {
  // Qt's JSON reader words its own part of a message: in Chinese with Qt's translation, as the
  // window installs it.
  QTranslator qtTexts;
  const bool chineseQt =
      qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(&qtTexts);
  const QString illegalNumber = QCoreApplication::translate("QJsonParseError", "illegal number");
  // Both metadata files broken, so the mod is named by its file; and a class entry given twice.
  const NativePath jar = tree.path("modpack/mods/delta-3.0.jar");
  const QByteArray gamma = ModClasses().value("net/gamma/Gamma");
  WriteJar(jar, {{"fabric.mod.json", "{\"id\": delta}"},
                 {"META-INF/mods.toml", "[[mods]]\nmodId='delta'\nmodId='d'\n"},
                 {"net/gamma/Gamma.class", gamma},
                 {"net/gamma/Gammb.class", gamma}});
  RenameEntry(jar, "net/gamma/Gammb.class", "net/gamma/Gamma.class");
  openModpack();
  QCoreApplication::removeTranslator(&qtTexts);

  const QString at = DisplayPath(jar);
  const QStringList told = {
      "已跳过模组元数据“" + at + "!/fabric.mod.json”：" + illegalNumber + "（偏移量 7 处）",
      "已跳过模组元数据“" + at + "!/META-INF/mods.toml”：第3行：键“modId”出现了两次",
      "“" + at + "”中有多个“net/gamma/Gamma.class”，读取的是最后一个",
  };
  const int row = RowOf("delta");
  EXPECT_EQ(ModRows()[row], "delta|3.0|0|0|0|0|1|0 / 1|新模组");
  EXPECT_EQ(window->statusLine->text(),
            packtext::ModpackChecked(4, 4) + "；" + packtext::ModsWithWarnings(1));
  EXPECT_EQ(panel()->mods()->index(row, ModpackModel::NameColumn).data(Qt::ToolTipRole).toString(),
            packtext::ModDetail("delta", "delta-3.0.jar") + "\n" + told.join("\n"));
  EXPECT_EQ(
      panel()->mods()->index(row, ModpackModel::StatusColumn).data(Qt::ToolTipRole).toString(),
      told.join("\n"));
  choose("delta");
  EXPECT_EQ(window->statusLine->text(), packtext::CheckDone(1) + "；" +
                                            packtext::MetadataPassedOver(2) + "；" +
                                            packtext::BuildWarnings(1));
  EXPECT_EQ(window->statusLine->toolTip(), told.join("\n"));
  // A mod read as it says has no such note.
  choose("gamma");
  EXPECT_EQ(window->statusLine->text(), packtext::CheckDone(1));
  EXPECT_EQ(window->statusLine->toolTip(), "");

  if (!chineseQt)
    GTEST_SKIP() << "Qt's Chinese translation is not installed: its own words stay English";
  QString words = told.join("\n");
  words.remove(at).remove("fabric.mod.json").remove("META-INF/mods.toml");
  words.remove("net/gamma/Gamma.class").remove("modId");
  EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << words.toStdString();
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
