// The window as it stands at start: names, places, captions, columns, panels, tab order, links.
#include "app/url_label.h"
#include "messages/texts.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>

namespace brenvik::test {
namespace {

using LayoutTest = WindowTest;

// The casts are tried in turn, and qobject_cast gives null for a widget of another class, so the
// first match supplies the text. A widget of none of these kinds, such as the progress bar, a
// table view or the status bar, yields a null QString. That compares equal to the "" those rows
// expect in ControlsStandWhereTheyBelong.
QString CaptionOf(const QWidget *widget) {
  if (auto *button = qobject_cast<const QAbstractButton *>(widget))
    return button->text();
  if (auto *edit = qobject_cast<const QLineEdit *>(widget))
    return edit->text();
  if (auto *label = qobject_cast<const QLabel *>(widget))
    return label->text();
  if (auto *box = qobject_cast<const QGroupBox *>(widget))
    return box->title();
  return {};
}

TEST_F(LayoutTest, WindowIsFixedCentredAndCaptioned) {
  EXPECT_EQ(form->objectName(), "Form1");
  EXPECT_STREQ(form->metaObject()->className(), "brenvik::MainWindow");
  EXPECT_EQ(form->windowTitle(), "Brenvik1.2【tarnwick系列软件】");
  EXPECT_EQ(form->size(), QSize(689, 555));
  // Equal limits are what fix the size; the size check above would also pass for a window the user
  // could still stretch.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(form->font().pixelSize(), 11);
  const QRect screen = form->screen()->availableGeometry();
  // geometry() leaves out the window manager's frame, so centring is measured on the client area.
  const QRect window = form->geometry();
  // Compares the left margin with the right one and allows a pixel for odd leftovers: on a screen
  // 1920 wide, 689 leaves 1231, split into 615 and 616. QRect::right() is left + width - 1, but
  // that offset is in both terms and cancels out.
  EXPECT_LE(std::abs(window.left() - screen.left() - (screen.right() - window.right())), 1);
  EXPECT_LE(std::abs(window.top() - screen.top() - (screen.bottom() - window.bottom())), 1);
}

TEST_F(LayoutTest, ControlsStandWhereTheyBelong) {
  struct Control {
    const char *name, *parent;
    QRect geometry;
    QString caption;
  };
  // Each geometry is relative to the parent named in its row, so Edit1 at (120, 21) inside
  // GroupBox1 at (6, 3) stands at (126, 24) in the window. Moving a group box therefore changes
  // one row, not those of its children.
  const Control controls[] = {
      {"RzURLLabel2", "Form1", {583, 24, 98, 13}, "下载 MOD汉化工具"},
      {"RzURLLabel3", "Form1", {583, 48, 98, 13}, "下载 MOD汉化补丁"},
      {"RzURLLabel1", "Form1", {600, 72, 69, 13}, "访问 雾松书屋"},
      {"GroupBox1", "Form1", {6, 3, 569, 105}, "打开"},
      {"Button_open1", "GroupBox1", {16, 16, 89, 33}, "打开一"},
      {"Button_open2", "GroupBox1", {16, 56, 89, 33}, "打开二"},
      {"Edit1", "GroupBox1", {120, 21, 433, 21}, "请打开第一个MOD文件夹"},
      {"Edit2", "GroupBox1", {120, 61, 433, 21}, "请打开第二个MOD文件夹"},
      {"GroupBox2", "Form1", {6, 112, 241, 417}, "分析"},
      {"Button_fenxi", "GroupBox2", {76, 27, 89, 33}, "class 比对"},
      {"Label1", "GroupBox2", {26, 75, 28, 13}, "进度:"},
      {"ProgressBar1", "GroupBox2", {64, 73, 147, 17}, ""},
      {"ListView_class", "GroupBox2", {16, 104, 210, 305}, ""},
      {"GroupBox3", "Form1", {257, 112, 425, 417}, "提取"},
      {"Button1", "GroupBox3", {80, 21, 105, 33}, "提取语言文本"},
      {"Button2", "GroupBox3", {240, 21, 105, 33}, "保存语言文本"},
      {"ListView_text", "GroupBox3", {8, 64, 409, 345}, ""},
      {"StatusBar1", "Form1", {0, 536, 689, 19}, ""},
  };
  for (const Control &control : controls) {
    SCOPED_TRACE(control.name);
    // findChild searches all depths, so finding the widget says nothing about where it hangs; the
    // parent is checked separately below.
    const auto *widget = form->findChild<QWidget *>(control.name);
    // Must be an ASSERT: the lines below dereference the pointer. A missing control therefore ends
    // the test, and the rows after it go unchecked.
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), control.parent);
    EXPECT_EQ(widget->geometry(), control.geometry);
    EXPECT_EQ(CaptionOf(widget), control.caption);
  }
}

TEST_F(LayoutTest, SlotsProgressAndStatusStartEmpty) {
  for (QLineEdit *edit : {form->firstSlotEdit, form->secondSlotEdit}) {
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(edit->isReadOnly());
    // Focus policies are bit sets: StrongFocus contains the TabFocus bit, so masking rejects it
    // too, where a comparison with TabFocus alone would let it through.
    EXPECT_FALSE(edit->focusPolicy() & Qt::TabFocus);
  }
  EXPECT_EQ(form->progressBar->minimum(), 0);
  EXPECT_EQ(form->progressBar->maximum(), 100);
  EXPECT_EQ(form->progressBar->value(), 0);
  EXPECT_EQ(form->changedClassView->model()->rowCount(), 0);
  EXPECT_EQ(form->textView->model()->rowCount(), 0);

  EXPECT_EQ(form->statusCaption->text(), "提示文本");
  EXPECT_EQ(form->statusCaption->width(), 53);
  EXPECT_EQ(form->statusPanel->width(), 500);
  // Long status texts are shortened to fit the panel, so equality here also means the start notice
  // fits whole.
  EXPECT_EQ(status(), StartNotice());
  EXPECT_TRUE(StartNotice().contains(QLatin1String(kSiteAddress)));
  EXPECT_FALSE(StartNotice().contains(u'\n'));
  EXPECT_EQ(form->statusCaption->parentWidget(), form->statusBar);
  EXPECT_EQ(form->statusPanel->parentWidget(), form->statusBar);
}

TEST_F(LayoutTest, ColumnsHaveTheirHeadersWidthsAndLimits) {
  struct Column {
    QTableView *view;
    int index;
    QString header;
    int width;
    Qt::Alignment alignment;
    bool fixed;
  };
  // The widths must stay inside the views: 39 + 165 + 1 + 1 = 206 of 210 pixels for the classes,
  // 39 + 3 * 120 = 399 of 409 for the texts. The two folder columns are one pixel wide, so the
  // model has them but the user can hardly see them.
  const Column columns[] = {
      {form->changedClassView, 0, "序号", 39, Qt::AlignLeft, true},
      {form->changedClassView, 1, "更改过的class", 165, Qt::AlignHCenter, true},
      {form->changedClassView, 2, "第一个文件夹", 1, Qt::AlignLeft, true},
      {form->changedClassView, 3, "第二个文件夹", 1, Qt::AlignLeft, true},
      {form->textView, 0, "序号", 39, Qt::AlignLeft, false},
      {form->textView, 1, "所在class", 120, Qt::AlignHCenter, false},
      {form->textView, 2, "文本一", 120, Qt::AlignHCenter, false},
      {form->textView, 3, "文本二", 120, Qt::AlignHCenter, false},
  };
  for (const Column &column : columns) {
    SCOPED_TRACE(column.header.toStdString());
    const QAbstractItemModel *model = column.view->model();
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->headerData(column.index, Qt::Horizontal).toString(), column.header);
    EXPECT_EQ(column.view->columnWidth(column.index), column.width);
    // If the model gives no alignment for the header, value() returns empty flags, which match
    // neither AlignLeft nor AlignHCenter, so the check below fails.
    const auto aligned = model->headerData(column.index, Qt::Horizontal, Qt::TextAlignmentRole)
                             .value<Qt::Alignment>();
    // The mask drops vertical flags, so AlignHCenter combined with AlignVCenter still counts as
    // AlignHCenter.
    EXPECT_EQ(aligned & Qt::AlignHorizontal_Mask, column.alignment);
    // Compares two booleans: a row with fixed = false accepts any resize mode except Fixed.
    EXPECT_EQ(column.view->horizontalHeader()->sectionResizeMode(column.index) ==
                  QHeaderView::Fixed,
              column.fixed);
  }
  for (QTableView *view : {form->changedClassView, form->textView}) {
    EXPECT_TRUE(view->showGrid());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With header clicks and sorting both off, the rows stay in the order the model gives them.
    EXPECT_FALSE(view->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(view->isSortingEnabled());
  }
}

TEST_F(LayoutTest, TabWalksTheSevenControlsInOrder) {
  // Focus belongs to the active window; without activation focusWidget() could be null and the
  // walk would stop at its first step.
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->firstOpenButton->setFocus();
  QStringList walked;
  // Eight steps for seven controls: each name is noted before Tab is pressed, so the eighth entry
  // is where Tab led from Button2, which shows that the chain closes on its start.
  for (int step = 0; step < 8; ++step) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    walked.append(focused->objectName());
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  // The text table comes before the two buttons that stand above it, so this order can't be
  // derived from the positions. The slot boxes are missing because they are disabled and refuse
  // Tab.
  EXPECT_EQ(walked, QStringList({"Button_open1", "Button_open2", "Button_fenxi", "ListView_class",
                                 "ListView_text", "Button1", "Button2", "Button_open1"}));
}

TEST_F(LayoutTest, ReturnAndEnterPressTheFocusedButtonAsSpaceDoes) {
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  struct Case {
    QPushButton *button;
    QString notice; // what the press shows with nothing opened yet
  };
  // Nothing is opened, so each button stops at its own notice and starts no run; the nine presses
  // don't affect one another.
  const Case cases[] = {
      {form->compareButton, text::OpenBothFolders()},
      {form->extractButton, text::CompareFirst()},
      {form->saveButton, text::NothingToSave()},
  };
  for (const Case &c : cases) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own press.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(c.button->objectName().toStdString() + " " + std::to_string(key));
      // Without this, the notice of the previous press would end the wait below at once and could
      // pass for the answer to this one.
      dialogs.notices.clear();
      c.button->setFocus();
      QTest::keyClick(c.button, key);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.notices.isEmpty(); }, 2000));
      EXPECT_EQ(dialogs.notices, QStringList{c.notice});
    }
  }
  // Queued before the press because the chooser takes its answer when it opens; nullopt stands for
  // a cancel, so the press opens no folder.
  dialogs.buildAnswers.append(std::nullopt);
  form->firstOpenButton->setFocus();
  QTest::keyClick(form->firstOpenButton, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.buildTitles.isEmpty(); }, 2000));
  EXPECT_EQ(dialogs.buildTitles, QStringList{text::FirstFolderDialogTitle()});
}

TEST_F(LayoutTest, LinkLabelsOpenTheirPageAndTurnPurpleOnlyOnSuccess) {
  struct Link {
    UrlLabel *label;
    QString url;
  };
  const QString site = QLatin1String(kSiteAddress);
  const Link links[] = {{form->toolLink, site + "/tarnwick.html"},
                        {form->patchLink, site + "/minecraft-molanguage.html"},
                        {form->siteLink, site + "/"}};
  const QColor purple(128, 0, 128);
  for (const Link &link : links) {
    SCOPED_TRACE(link.url.toStdString());
    UrlLabel *label = link.label;
    EXPECT_EQ(label->url().toString(), link.url);
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    // Read from the palette, since the highlight colour depends on the style and theme; only
    // purple is a fixed value.
    const QColor highlight = label->palette().color(QPalette::Highlight);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), highlight);

    QStringList opened;
    // The opener captures this flag and the list by reference, so setting the flag changes the
    // next click's result without installing a new opener. Both live for one pass of the loop, so
    // a label may be clicked only within its own pass.
    bool succeeds = false;
    label->setOpener([&](const QUrl &url) {
      opened.append(url.toString());
      return succeeds;
    });
    QTest::mouseClick(label, Qt::LeftButton);
    // Exactly one entry: a click calls the opener once, even when it reports failure.
    EXPECT_EQ(opened, QStringList{link.url});
    EXPECT_FALSE(label->visited());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), highlight);

    succeeds = true;
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(label->visited());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), purple);

    succeeds = false; // once visited, a later failure does not bring the highlight back
    QTest::mouseClick(label, Qt::LeftButton);
    // Three clicks, three calls: a visited label still opens its page.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), purple);
  }
}

} // namespace
} // namespace brenvik::test
