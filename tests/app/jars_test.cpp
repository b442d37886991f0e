// Builds as jars in the window: opened through the chooser or dropped on a slot, a bad jar, and
// the folder-or-jar chooser itself.
#include "gui/build_dialog.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "support/jar_fixture.h"
#include "window_fixture.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <vector>

namespace brenvik::test {
namespace {

using JarsTest = WindowTest;

// Gives one column of a model as its display texts in row order, for comparison with a whole list.
QStringList Column(const QAbstractItemModel *model, int column) {
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row)
    cells.append(model->index(row, column).data().toString());
  return cells;
}

// The classes of the two builds: Block and Item changed, Same did not.
std::vector<JarEntry> Classes(bool translated) {
  // Picks one of two text lists, so both builds have the same class names and differ in their
  // strings alone. "mc:stone" and "Unchanged" are equal in both.
  const auto build = [translated](const QStringList &zh, const QStringList &en) {
    return ClassBytes(translated ? zh : en);
  };
  return {{"Block.class", build({"石头", "泥土", "mc:stone"}, {"Stone", "Dirt", "mc:stone"})},
          {"Same.class", build({"Unchanged"}, {"Unchanged"})},
          {"sub/Item.class", build({"剑"}, {"Sword"})}};
}

// Both builds as folders "zh" and "en", and as jars "zh.jar" and "en.JAR" whose entries are
// stored out of the folder order, with a folder entry and a manifest besides.
void WriteBuilds(const TempTree &tree) {
  for (const bool translated : {true, false}) {
    // These two entries are no classes. They have to be left out of the counts, so a build still
    // shows 3.
    std::vector<JarEntry> entries = {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
                                     {"sub/", {}}};
    for (const JarEntry &entry : Classes(translated)) {
      tree.write((translated ? "zh/" : "en/") + entry.name, entry.bytes);
      // Inserting at the front turns the order round: the jar holds sub/Item, Same, Block, then
      // the manifest and the folder entry. Pairing by stored order would therefore not match the
      // folders.
      entries.insert(entries.begin(), entry);
    }
    // The upper-case ending of "en.JAR" makes the tests cover names whatever their case.
    WriteJar(tree.path(translated ? "zh.jar" : "en.JAR"), entries);
  }
}

// Drags `urls` into the window at its corner, on to the middle of `target`, and drops them
// there, as a file manager does, offering a copy or a move. True when the window took the drop,
// as a copy.
bool Drop(QWidget *target, const QList<QUrl> &urls) {
  // The events hold a pointer to this object, so it has to outlive them all.
  QMimeData data;
  data.setUrls(urls);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
  // The entry goes to the window and not to the target, as the drag comes in at the window's
  // corner.
  QApplication::sendEvent(target->window(), &enter);
  const QPoint at = target->rect().center();
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  // A refused entry gets no move, just as a real drag would send none.
  if (enter.isAccepted())
    QApplication::sendEvent(target, &move);
  // Either refusal ends the drag with a leave event instead of a drop. No events are processed on
  // this path, so a run in progress does not advance here.
  if (!enter.isAccepted() || !move.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
    return false;
  }
  QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QCoreApplication::processEvents(); // the window opens the build once the drop has returned
  // A move is offered too, and taking it could let the source delete its file; the window must
  // settle on a copy.
  return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Opens jars through the chooser, starting with slot 2 to show that the slots do not depend on the
// order of opening, then compares them.
TEST_F(JarsTest, ChooserOpensAJarInEitherSlot) {
  WriteBuilds(tree);
  WriteJar(tree.path("empty.jar"), {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}});

  // A jar without classes is refused like an empty folder.
  open(2, "empty.jar");
  // A manifest alone is not a class, so this jar counts as empty and the slot keeps its prompt.
  EXPECT_EQ(dialogs.notices, QStringList{text::NoClassFiles()});
  EXPECT_EQ(form->secondSlotEdit->text(), text::SecondFolderPrompt());
  EXPECT_FALSE(form->secondSlotEdit->isEnabled());

  open(1, "zh.jar");
  // The jar holds five entries, of which the three classes are counted.
  EXPECT_EQ(form->firstSlotEdit->text(), "【3个】" + folder("zh.jar"));
  EXPECT_TRUE(form->firstSlotEdit->isEnabled());
  EXPECT_EQ(status(), "打开【zh.jar】文件夹成功，共有【3】个class文件");

  open(2, "en.JAR");
  EXPECT_EQ(form->secondSlotEdit->text(), "【3个】" + folder("en.JAR"));
  EXPECT_TRUE(form->secondSlotEdit->isEnabled());
  EXPECT_EQ(status(), "打开【en.JAR】文件夹成功，共有【3】个class文件");

  // The slot lists are the jars' class entries in folder order, paired one for one.
  runAndWait(form->compareButton);
  // A class in a jar is shown as the jar's path, "!/" and the entry name. Block comes before Item
  // although the jar stores them the other way round.
  EXPECT_EQ(
      Column(form->changedClasses(), 2),
      QStringList({folder("zh.jar") + "!/Block.class", folder("zh.jar") + "!/sub/Item.class"}));
  EXPECT_EQ(
      Column(form->changedClasses(), 3),
      QStringList({folder("en.JAR") + "!/Block.class", folder("en.JAR") + "!/sub/Item.class"}));
  // The titles follow the slot that was clicked, and the refused jar counts too.
  EXPECT_EQ(dialogs.buildTitles,
            QStringList({text::SecondFolderDialogTitle(), text::FirstFolderDialogTitle(),
                         text::SecondFolderDialogTitle()}));
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Runs the whole job for the four pairings of folder and jar and expects the same bytes from each.
// The window is reused, so each job also has to replace the builds and rows of the one before.
TEST_F(JarsTest, JarsGiveTheSamePackAsFolders) {
  WriteBuilds(tree);
  struct Job {
    const char *first, *second;
  };
  const Job jobs[] = {{"zh", "en"}, {"zh.jar", "en.JAR"}, {"zh.jar", "en"}, {"zh", "en.JAR"}};
  // Filled by the first job, which uses two folders; the later packs are compared with it.
  std::optional<QByteArray> folderPack;
  for (const Job &job : jobs) {
    SCOPED_TRACE(std::string(job.first) + " " + job.second);
    open(1, job.first);
    open(2, job.second);
    runAndWait(form->compareButton);
    EXPECT_EQ(Column(form->changedClasses(), 1), QStringList({"Block.class", "Item.class"}));
    runAndWait(form->extractButton);
    // A file name of its own for each job, such as "zh.jar-en.ini", so no save meets an existing
    // file and asks about it.
    dialogs.saveAnswer = folder(NativePath(job.first) + "-" + job.second + ".ini");
    click(form->saveButton);
    EXPECT_EQ(status(), text::SaveSucceeded());
    const QByteArray pack = ReadFile(ToNativePath(*dialogs.saveAnswer));
    if (!folderPack)
      folderPack = pack;
    EXPECT_EQ(pack, *folderPack);
  }
  const TextTable expected = {{1, "Block.class", "Stone", "石头"},
                              {2, "Block.class", "Dirt", "泥土"},
                              {3, "Item.class", "Sword", "剑"}};
  // Equal packs could still be equally wrong, so the shared one is checked against the known rows
  // as well.
  EXPECT_EQ(*folderPack, FormatLanguagePack(PackEntriesOf(expected)));
  EXPECT_TRUE(dialogs.notices.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Drops run one after another on one window, and the edits listed for a case are the state after
// it. The refused drops come first, while both slots still show their prompts; later cases keep
// what earlier ones opened.
TEST_F(JarsTest, DroppedFolderOrJarOpensInTheSlotUnderIt) {
  WriteBuilds(tree);
  WriteJar(tree.path("empty.zip"), {{"readme.txt", "no classes"}});
  tree.write("readme.txt", "not a build");
  const auto url = [this](const char *relative) { return QUrl::fromLocalFile(folder(relative)); };
  struct Case {
    const char *what;
    QWidget *target;
    QList<QUrl> urls;
    // Whether the drop is accepted, which is decided before the build is read: a jar without
    // classes is taken and then gives the notice.
    bool taken;
    QString edit1, edit2, notice;
  };
  const QString prompt1 = text::FirstFolderPrompt(), prompt2 = text::SecondFolderPrompt();
  const QString zh = "【3个】" + folder("zh"), zhJar = "【3个】" + folder("zh.jar");
  const QString en = "【3个】" + folder("en"), enJar = "【3个】" + folder("en.JAR");
  const QList<QUrl> remote = {QUrl("https://example.org/zh.jar")};
  // A folder's URL may end in a slash; the slot must show the path without it.
  const QList<QUrl> trailingSlash = {QUrl::fromLocalFile(folder("en") + "/")};
  const QString none, noClasses = text::NoClassFiles();
  const Case cases[] = {
      {"a plain file", form->firstSlotEdit, {url("readme.txt")}, false, prompt1, prompt2, none},
      {"a missing jar", form->firstSlotEdit, {url("gone.jar")}, false, prompt1, prompt2, none},
      {"two jars",
       form->firstSlotEdit,
       {url("zh.jar"), url("en.JAR")},
       false,
       prompt1,
       prompt2,
       none},
      {"a remote jar", form->firstSlotEdit, remote, false, prompt1, prompt2, none},
      {"a jar on a button", form->firstOpenButton, {url("zh.jar")}, false, prompt1, prompt2, none},
      {"a jar without classes",
       form->secondSlotEdit,
       {url("empty.zip")},
       true,
       prompt1,
       prompt2,
       noClasses},
      // The boxes are disabled until their first opening and take drops all the same.
      {"a folder on box 1", form->firstSlotEdit, {url("zh")}, true, zh, prompt2, none},
      {"a jar on box 2", form->secondSlotEdit, {url("en.JAR")}, true, zh, enJar, none},
      {"a jar on open box 1", form->firstSlotEdit, {url("zh.jar")}, true, zhJar, enJar, none},
      {"a folder with a trailing slash", form->secondSlotEdit, trailingSlash, true, zhJar, en,
       none},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    // The slots carry over between cases but the notices must not.
    dialogs.notices.clear();
    EXPECT_EQ(Drop(test.target, test.urls), test.taken);
    EXPECT_EQ(form->firstSlotEdit->text(), test.edit1);
    EXPECT_EQ(form->secondSlotEdit->text(), test.edit2);
    EXPECT_EQ(dialogs.notices, test.notice.isEmpty() ? QStringList() : QStringList{test.notice});
  }
  // The last case opened "en", and its name comes out right despite the trailing slash.
  EXPECT_EQ(status(), "打开【en】文件夹成功，共有【3】个class文件");
  // The dropped builds are what a comparison runs over.
  runAndWait(form->compareButton);
  EXPECT_EQ(
      Column(form->changedClasses(), 2),
      QStringList({folder("zh.jar") + "!/Block.class", folder("zh.jar") + "!/sub/Item.class"}));
  // A drop names its build itself, so the chooser must not have been asked.
  EXPECT_TRUE(dialogs.buildTitles.isEmpty());
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Tries the same drop during a run and after it, so that the refusal can come from nothing but the
// run.
TEST_F(JarsTest, DropsAreRefusedWhileARunGoes) {
  std::vector<JarEntry> entries;
  // 200 pairs keep the comparison going long enough for the drop to fall into it.
  for (int i = 0; i < 200; ++i) {
    const NativePath name = "C" + QByteArray::number(i) + ".class";
    tree.write("en/" + name, ClassBytes({"Text " + QString::number(i)}));
    tree.write("zh/" + name, ClassBytes({"文本 " + QString::number(i)}));
    entries.push_back({name, ClassBytes({"Jar " + QString::number(i)})});
  }
  WriteJar(tree.path("other.jar"), entries);
  open(1, "en");
  open(2, "zh");
  const QString before = form->firstSlotEdit->text();
  // Started without waiting; the assertion below makes sure that the run is still on.
  click(form->compareButton);
  ASSERT_TRUE(form->isRunning());
  EXPECT_FALSE(Drop(form->firstSlotEdit, {QUrl::fromLocalFile(folder("other.jar"))}));
  EXPECT_EQ(form->firstSlotEdit->text(), before);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isRunning(); }, 10000));
  EXPECT_TRUE(Drop(form->firstSlotEdit, {QUrl::fromLocalFile(folder("other.jar"))}));
  // The new text shows that the slot was really replaced, not just that the drop was accepted.
  EXPECT_EQ(form->firstSlotEdit->text(), "【200个】" + folder("other.jar"));
}

// Slot 1 is filled beforehand and slot 2 left empty, so the test sees that a failed opening
// changes neither kind of slot.
TEST_F(JarsTest, BadJarShowsTheErrorBoxAndLeavesTheSlot) {
  tree.write("mod/A.class", ClassBytes({"a"}));
  // The name passes as a jar, so the failure comes from reading the content.
  tree.write("x.jar", "this is no zip archive, only its name says jar");
  open(1, "mod");
  const QString before = status();

  open(1, "x.jar");
  // Reading jars is no given part of the window: its failures are worded in Chinese.
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_EQ(dialogs.errors[0], "无法读取“" + folder("x.jar") + "”：不是 zip 压缩包.");

  // A drop takes the same way to the same box.
  EXPECT_TRUE(Drop(form->secondSlotEdit, {QUrl::fromLocalFile(folder("x.jar"))}));
  EXPECT_EQ(dialogs.errors.size(), 2);
  // The size check above does not stop the test, so value is used: it gives an empty string when
  // the second error is missing, where an index would be out of range.
  EXPECT_EQ(dialogs.errors.value(1), dialogs.errors[0]);

  EXPECT_EQ(form->firstSlotEdit->text(), "【1个】" + folder("mod"));
  EXPECT_EQ(form->secondSlotEdit->text(), text::SecondFolderPrompt());
  EXPECT_FALSE(form->secondSlotEdit->isEnabled());
  EXPECT_EQ(status(), before);
  EXPECT_TRUE(dialogs.notices.isEmpty());
}

TEST(IsModBuild, FoldersAndArchiveNamedFiles) {
  TempTree tree;
  // A folder counts as a build whatever its name, even with the ending of a text file.
  tree.mkdir("folder.txt");
  const std::pair<const char *, bool> cases[] = {
      {"a.jar", true},  {"b.ZIP", true},      {"c.Jar", true}, {"folder.txt", true},
      {"d.txt", false}, {"e.jar.txt", false}, {"jar", false},  {"missing.jar", false},
  };
  for (const auto &[name, build] : cases) {
    // These two are not written: "folder.txt" is already a folder and "missing.jar" must not
    // exist.
    if (!QByteArray(name).startsWith("folder") && !QByteArray(name).startsWith("missing"))
      tree.write(name, "x");
    EXPECT_EQ(IsModBuild(DisplayPath(tree.path(name))), build) << name;
  }
}

// The chooser of the running program, shown over a folder holding a sub-folder, a jar and a
// text file, and driven through its file list and accept button.
class BuildDialogTest : public ::testing::Test {
protected:
  void SetUp() override {
    tree.mkdir("builds/sub");
    tree.write("builds/mod.jar", "x");
    tree.write("builds/readme.txt", "x");
    showDialog();
  }

  // A fresh chooser over "builds", its list filled.
  void showDialog() {
    // Replaces the former dialog, which is destroyed with its children, so `list` and
    // `acceptButton` have to be looked up again below.
    dialog = std::make_unique<BuildDialog>(nullptr, text::FirstFolderDialogTitle(),
                                           DisplayPath(tree.path("builds")));
    dialog->show();
    list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    acceptButton = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
    ASSERT_TRUE(list && acceptButton);
    // The file list is filled while events run, so the wait ends when the sub-folder and the jar
    // are there. The text file must not show, or the count would be 3.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown().size() == 2; }, 5000)) << shown().size();
  }

  // Reads the rows under the folder on show, since the model is a tree. Sorting makes the result
  // independent of the order in the view.
  QStringList shown() const {
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
      names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
    names.sort();
    return names;
  }

  // Clicks the middle of the named entry, and a missing name fails the test. For a double click
  // the single click is sent first, as a real mouse does, so the entry is selected before it is
  // activated.
  void clickEntry(const QString &name, bool twice = false) {
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
      if (index.data().toString() != name)
        continue;
      const QPoint at = list->visualRect(index).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      return;
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
  }

  QString path(const char *relative) const { return DisplayPath(tree.path(relative)); }

  // Declared before the dialog and so destroyed after it: the files outlast the chooser that shows
  // them.
  TempTree tree;
  std::unique_ptr<BuildDialog> dialog;
  QListView *list = nullptr;
  QPushButton *acceptButton = nullptr;
};

TEST_F(BuildDialogTest, ShowsFoldersAndArchivesOnly) {
  EXPECT_EQ(dialog->windowTitle(), text::FirstFolderDialogTitle());
  EXPECT_EQ(shown(), QStringList({"mod.jar", "sub"}));
}

// A single click needs the accept button, while a double click on a jar accepts by itself. With
// nothing selected the folder on show is taken.
TEST_F(BuildDialogTest, TakesTheSelectedJarOrFolderOrTheFolderOnShow) {
  struct Case {
    const char *entry; // nullptr: nothing selected
    bool doubleClick;
    const char *chosen;
  };
  const Case cases[] = {
      {"mod.jar", false, "builds/mod.jar"},
      {"mod.jar", true, "builds/mod.jar"},
      {"sub", false, "builds/sub"},
      {nullptr, false, "builds"},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(std::string(test.entry ? test.entry : "nothing") +
                 (test.doubleClick ? " x2" : ""));
    // An accepted dialog is closed, so each case starts with a new one.
    showDialog();
    if (test.entry)
      clickEntry(test.entry, test.doubleClick);
    if (!test.doubleClick) {
      EXPECT_TRUE(acceptButton->isEnabled());
      QTest::mouseClick(acceptButton, Qt::LeftButton);
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->chosen(), path(test.chosen));
  }
}

// A double click on a folder goes into it and leaves the dialog open. The accept button then takes
// that folder, although nothing in it is selected.
TEST_F(BuildDialogTest, DoubleClickOnAFolderOpensItWithoutTakingIt) {
  clickEntry("sub", true);
  EXPECT_TRUE(dialog->isVisible());
  // Qt gives the directory with forward slashes; it is converted to match the displayed form on
  // each platform.
  EXPECT_EQ(QDir::toNativeSeparators(dialog->directory().absolutePath()), path("builds/sub"));
  QTest::mouseClick(acceptButton, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->chosen(), path("builds/sub"));
}

} // namespace
} // namespace brenvik::test
