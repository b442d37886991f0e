// The slot boxes and the chooser behind them: where it starts, what a long path leaves visible.
#include "messages/texts.h"
#include "window_fixture.h"

#include <QDir>

namespace brenvik::test {
namespace {

using SlotBoxesTest = WindowTest;

// Each click uses up one queued answer, and the fixture records the folder the chooser started in.
// The expected start is the parent of the slot's last answer, whether or not that answer could be
// opened.
TEST_F(SlotBoxesTest, ChooserStartsAtHomeThenBesideWhatTheSlotLastOpened) {
  tree.write("a/mod1/A.class", ClassBytes({"a"}));
  tree.write("b/mod2/A.class", ClassBytes({"b"}));
  tree.write("c/mod3/A.class", ClassBytes({"c"}));
  tree.write("d/bare/readme.txt", "no classes");
  tree.write("e/x.jar", "not opened as a jar here");
  struct Step {
    int slot;
    const char *answer; // nullptr: the user cancels
    QString start;      // the folder the chooser shows first
  };
  const QString home = QDir::toNativeSeparators(QDir::homePath()); // as the window shows paths
  // By slot, the starts run home, a, b, b, d, e for the first and home, c for the second. The
  // repeated b comes from the cancel between them.
  const Step steps[] = {
      {1, "a/mod1", home},         {1, "b/mod2", folder("a")},
      {2, "c/mod3", home},                                     // each slot remembers its own
      {1, nullptr, folder("b")},   {1, "d/bare", folder("b")}, // a cancel changes nothing
      {1, "e/x.jar", folder("d")}, // a folder without class files was still where the user went
      {1, nullptr, folder("e")},   {2, nullptr, folder("c")},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.answer ? step.answer : "cancel");
    dialogs.buildAnswers.append(step.answer ? std::optional(folder(step.answer)) : std::nullopt);
    click(step.slot == 1 ? form->firstOpenButton : form->secondOpenButton);
    ASSERT_FALSE(dialogs.buildStarts.isEmpty());
    // Taking the record out leaves the list empty, so a later click that shows no chooser fails
    // the assertion above instead of reading an old start.
    EXPECT_EQ(dialogs.buildStarts.takeLast(), step.start);
  }
}

TEST_F(SlotBoxesTest, ALongPathKeepsTheCountInSightAndTheWholeTextInItsTooltip) {
  const QByteArray name(120, 'n');
  // The path below the test folder is 5 + 60 + 1 + 60 + 1 + 120 = 247 characters, far more than
  // the box can show.
  const QByteArray deep = "mods/" + QByteArray(60, 'p') + "/" + QByteArray(60, 'q') + "/" + name;
  tree.write(deep + "/A.class", ClassBytes({"a"}));
  tree.write(deep + "/B.class", ClassBytes({"b"}));
  open(1, deep);
  QLineEdit *edit = form->firstSlotEdit;
  const QString whole = "【2个】" + folder(deep);
  ASSERT_EQ(edit->text(), whole);
  // A precondition: if the text fitted, the checks on what stays visible would prove nothing.
  ASSERT_GT(edit->fontMetrics().horizontalAdvance(whole), edit->width());
  EXPECT_EQ(edit->toolTip(), whole);
  // QLineEdit scrolls to keep its cursor in view, and setText() leaves the cursor at the end,
  // which would show the path's tail and hide the count.
  EXPECT_EQ(edit->cursorPosition(), 0);
  EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
            edit->fontMetrics().horizontalAdvance("【2个】"))
      << "the box does not show the beginning of its text";

  // The status shortens the folder name, not the count, and keeps the whole text as tooltip.
  const QString status = text::FolderOpened(QString::fromLatin1(name), 2);
  EXPECT_EQ(form->status(), status);
  EXPECT_EQ(form->statusPanel->toolTip(), status);
  // form->status() is the whole text, while the fixture's status() is what the panel displays.
  const QString shown = this->status();
  EXPECT_TRUE(shown.startsWith("打开【nnn")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("nnn】文件夹成功，共有【2】个class文件")) << shown.toStdString();
  EXPECT_LE(form->statusPanel->fontMetrics().horizontalAdvance(shown),
            form->statusPanel->contentsRect().width());
}

TEST_F(SlotBoxesTest, AnEmptyReopeningKeepsWhatTheSlotShowsAndThatIsCompared) {
  // Same relative name but different text, so the comparison has exactly one changed class to
  // report.
  tree.write("one/A.class", ClassBytes({"a1"}));
  tree.write("two/A.class", ClassBytes({"a2"}));
  tree.write("empty/readme.txt", "no classes");
  open(1, "one");
  open(2, "two");
  const QString shown = form->secondSlotEdit->text();
  const QString status = this->status();
  open(2, "empty");
  EXPECT_EQ(dialogs.notices, QStringList{text::NoClassFiles()});
  EXPECT_EQ(form->secondSlotEdit->text(), shown);
  EXPECT_EQ(this->status(), status);

  runAndWait(form->compareButton);
  // The list was not cleared, so a single entry still means the comparison added no notice of its
  // own.
  EXPECT_EQ(dialogs.notices, QStringList{text::NoClassFiles()});
  ASSERT_EQ(form->changedClasses()->rowCount(), 1);
  // The row count would not tell which build was compared; the path shows it was "two", not the
  // empty folder chosen last.
  EXPECT_EQ(DisplayPath(form->changedClasses()->rows()[0].secondPath), folder("two/A.class"));
}

TEST(FitToWidth, ShortensTheLongestBracketedPartFirst) {
  const QFontMetrics metrics(WindowFont());
  const QString wide(80, u'w');
  struct Case {
    QString text;
    QString kept; // what the shortened text must still end with
  };
  // In the second case the name is cut and the shorter bracket with 12 survives. Without brackets
  // the end of the text is cut, so the ellipsis comes last.
  const Case cases[] = {
      {"正在比对第 1 / 9 个文件【" + wide + "】", "】"},
      {"打开【" + wide + "】文件夹成功，共有【12】个class文件",
       "】文件夹成功，共有【12】个class文件"},
      {"no brackets " + wide, "…"},
  };
  // Room for 40 letters against 80 in each case, so every one of them has to be shortened.
  const int width = metrics.horizontalAdvance(QString(40, u'w'));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString fitted = FitToWidth(c.text, metrics, width);
    EXPECT_LE(metrics.horizontalAdvance(fitted), width);
    EXPECT_TRUE(fitted.endsWith(c.kept)) << fitted.toStdString();
    // Fitting a fitted text again must change nothing, or repeated calls would keep eating it
    // away.
    EXPECT_EQ(FitToWidth(fitted, metrics, width), fitted);
  }
  EXPECT_EQ(FitToWidth("short", metrics, width), "short");
}

} // namespace
} // namespace brenvik::test
