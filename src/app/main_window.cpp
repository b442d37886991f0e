// The main window: layout, the five handlers, drops on the slots, and what the runs report.
#include "app/main_window.h"

#include "app/report_view.h"
#include "app/run_controller.h"
#include "app/table_models.h"
#include "app/url_label.h"
#include "gui/build_dialog.h"
#include "gui/dialogs.h"
#include "gui/drops.h"
#include "gui/error_text.h"
#include "gui/failure.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "platform/error.h"

#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <new>

namespace brenvik {
namespace {

// The notice after a save names this many of the rows it left out.
constexpr qsizetype kLeftOutNamed = 5;

// A push button that Return and Enter press as Space does: the window has no default button,
// so nothing else would take those keys.
class PushButton final : public QPushButton {
public:
  using QPushButton::QPushButton;

protected:
  // Only Return and Enter are handled here; every other key, Space included, goes on to
  // QPushButton.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // A held key sends repeats, and only its first press clicks. The repeats are accepted all
      // the same, so they do not travel on to the parent widget.
      if (!event->isAutoRepeat())
        animateClick();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

QPushButton *MakeButton(const QString &name, const QString &caption, const QRect &geometry,
                        QWidget *parent) {
  auto *button = new PushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  // An auto-default button may become the default button of a dialog around it and take Return
  // from there; keyPressEvent already gives each button its own Return.
  button->setAutoDefault(false);
  return button;
}

QGroupBox *MakeGroupBox(const QString &name, const QString &caption, const QRect &geometry,
                        QWidget *parent) {
  auto *box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  return box;
}

UrlLabel *MakeLink(const QString &name, const QString &caption, const QString &path,
                   const QRect &geometry, QWidget *parent) {
  // The site address ends without a slash, so `path` must begin with one; "/" alone leads to the
  // front page.
  auto *label = new UrlLabel(caption, QUrl(QLatin1String(kSiteAddress) + path), parent);
  label->setObjectName(name);
  label->setGeometry(geometry);
  return label;
}

// A read-only slot box: text can be selected and copied but not changed, and Tab passes it by.
QLineEdit *MakeSlotEdit(const QString &name, const QString &prompt, const QRect &geometry,
                        QWidget *parent) {
  auto *edit = new QLineEdit(prompt, parent);
  edit->setObjectName(name);
  edit->setGeometry(geometry);
  edit->setReadOnly(true);
  // The box starts disabled with its prompt in it. ShowSlotText sets the enabled state from the
  // slot after a folder or jar was opened.
  edit->setEnabled(false);
  edit->setFocusPolicy(Qt::ClickFocus);
  // Drops on the box go up to the window, which opens them in this slot.
  edit->setAcceptDrops(false);
  // Read-only text would follow the style's own colour, so black is set for the Active and
  // Inactive groups. The Disabled group is left alone, which keeps the prompt greyed until the
  // slot is opened.
  QPalette black = edit->palette();
  black.setColor(QPalette::Active, QPalette::Text, Qt::black);
  black.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
  edit->setPalette(black);
  return edit;
}

// Shows `text` from its beginning, where the count stands, with the whole of it as tooltip.
void ShowSlotText(QLineEdit *edit, const QString &text, bool enabled) {
  edit->setText(text);
  // setText leaves the cursor at the end, which would scroll a long path to its tail, so this has
  // to come after it.
  edit->setCursorPosition(0);
  edit->setToolTip(text);
  edit->setEnabled(enabled);
}

// Where a chooser starts before anything was opened: the user's home folder.
QString HomeFolder() { return ShownPath(QDir::homePath()); }

// The folder a chooser shows after `path` was opened: the one that holds it.
QString FolderHolding(const QString &path) {
  // This works on the path's text and is the same for a folder and a jar: "/mods/a" and
  // "/mods/a.jar" both give "/mods". If that parent no longer exists, the home folder takes its
  // place.
  const QString parent = QFileInfo(path).absolutePath();
  return QFileInfo(parent).isDir() ? ShownPath(parent) : HomeFolder();
}

// The one local folder or jar that `data` carries, or nothing.
std::optional<QString> DroppedBuild(const QMimeData *data) { return DroppedPath(data, IsModBuild); }

} // namespace

QFont WindowFont() {
  // The family list is asked first because QFont accepts an unknown name and silently substitutes
  // some other font.
  QFont font = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // The size is in pixels, not points, because the layout places its controls at fixed pixel
  // positions and point sizes would grow with the screen's DPI setting.
  font.setPixelSize(11);
  return font;
}

QString StartNotice() {
  return QStringLiteral("lodestrum出品，版权所有；本软件免费使用，请勿用于商业用途  ") +
         QLatin1String(kSiteAddress);
}

// Looks for the longest non-empty 【】 part and elides only that. In "a【bc】d【efgh】" the parts are 2
// and 4 long, so "efgh" (start 7, length 4) is chosen, and `room` is what "a【bc】d【】" leaves of the
// width. Of two equally long parts the first wins, and an opening bracket without a closing one
// ends the search.
QString FitToWidth(const QString &text, const QFontMetrics &metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width)
    return text;
  qsizetype longestStart = -1, longestLength = 0;
  for (qsizetype open = text.indexOf(u'【'); open >= 0; open = text.indexOf(u'【', open + 1)) {
    const qsizetype close = text.indexOf(u'】', open + 1);
    if (close < 0)
      break;
    if (close - open - 1 > longestLength) {
      longestStart = open + 1;
      longestLength = close - open - 1;
    }
  }
  if (longestStart >= 0) {
    const QString rest = text.left(longestStart) + text.mid(longestStart + longestLength);
    const int room = width - metrics.horizontalAdvance(rest);
    const QString part =
        metrics.elidedText(text.mid(longestStart, longestLength), Qt::ElideMiddle, room);
    // An empty part means that the text around the brackets already uses up the width. The whole
    // text then loses its end instead.
    if (!part.isEmpty())
      return text.left(longestStart) + part + text.mid(longestStart + longestLength);
  }
  return metrics.elidedText(text, Qt::ElideRight, width);
}

DialogLook MainWindowDialogLook() { return {text::NoticeCaption(), true}; }

AppIdentity MainWindowIdentity() {
  return {QStringLiteral("brenvik"), QString(), QStringLiteral(":/brenvik/brenvik.png")};
}

// The models must exist before buildLayout, which hands them to the two views. Each slot's `edit`
// stays null until buildLayout sets it, so no slot may be opened or hit-tested before that.
MainWindow::MainWindow(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), first_{InitialSlot(text::FirstFolderPrompt()),
                                                 text::FirstFolderDialogTitle(), HomeFolder()},
      second_{InitialSlot(text::SecondFolderPrompt()), text::SecondFolderDialogTitle(),
              HomeFolder()},
      classModel_(new ChangedClassModel), textModel_(new TextModel),
      runs_(new RunController(this)) {
  classModel_->setParent(this);
  textModel_->setParent(this);
  buildLayout();
  connectRuns();
}

// The controller is a child object and is deleted only by the base class destructor, after this
// class's own members are gone. Stopping here ends a run while the slots, the status text and the
// models can still be used.
MainWindow::~MainWindow() { runs_->stop(); }

bool MainWindow::isRunning() const { return runs_->isRunning(); }

void MainWindow::buildLayout() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Brenvik" BRENVIK_SHORT_VERSION "【tarnwick系列软件】"));
  // CustomizeWindowHint turns off the default title bar hints, so each wanted one is named. The
  // maximize button is left out because the window has a fixed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // All controls have fixed places that add up to this size: the status bar starts at 536 and is
  // 19 high, which ends at 555. A change to one geometry usually needs a change to its neighbours.
  setFixedSize(689, 555);
  setFont(WindowFont());
  // The window is painted in the colour of a button face, and autoFillBackground makes the widget
  // fill itself with it.
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  setAcceptDrops(true);

  toolLink = MakeLink(QStringLiteral("RzURLLabel2"), QStringLiteral("下载 MOD汉化工具"),
                      QStringLiteral("/tarnwick.html"), {583, 24, 98, 13}, this);
  patchLink = MakeLink(QStringLiteral("RzURLLabel3"), QStringLiteral("下载 MOD汉化补丁"),
                       QStringLiteral("/minecraft-molanguage.html"), {583, 48, 98, 13}, this);
  siteLink = MakeLink(QStringLiteral("RzURLLabel1"), QStringLiteral("访问 雾松书屋"),
                      QStringLiteral("/"), {600, 72, 69, 13}, this);

  openGroup =
      MakeGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("打开"), {6, 3, 569, 105}, this);
  firstOpenButton = MakeButton(QStringLiteral("Button_open1"), QStringLiteral("打开一"),
                               {16, 16, 89, 33}, openGroup);
  secondOpenButton = MakeButton(QStringLiteral("Button_open2"), QStringLiteral("打开二"),
                                {16, 56, 89, 33}, openGroup);
  firstSlotEdit =
      MakeSlotEdit(QStringLiteral("Edit1"), first_.state.text, {120, 21, 433, 21}, openGroup);
  secondSlotEdit =
      MakeSlotEdit(QStringLiteral("Edit2"), second_.state.text, {120, 61, 433, 21}, openGroup);
  // openSlot and slotAt reach the boxes through these pointers, so both must be set before the
  // first drop or click.
  first_.edit = firstSlotEdit;
  second_.edit = secondSlotEdit;

  compareGroup =
      MakeGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("分析"), {6, 112, 241, 417}, this);
  compareButton = MakeButton(QStringLiteral("Button_fenxi"), QStringLiteral("class 比对"),
                             {76, 27, 89, 33}, compareGroup);
  progressLabel = new QLabel(QStringLiteral("进度:"), compareGroup);
  progressLabel->setObjectName(QStringLiteral("Label1"));
  progressLabel->setGeometry(26, 75, 28, 13);
  progressBar = new QProgressBar(compareGroup);
  progressBar->setObjectName(QStringLiteral("ProgressBar1"));
  progressBar->setGeometry(64, 73, 147, 17);
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  changedClassView = new ReportView(classModel_, compareGroup);
  changedClassView->setObjectName(QStringLiteral("ListView_class"));
  changedClassView->setGeometry(16, 104, 210, 305);
  changedClassView->elideInTheMiddle(1);

  extractGroup =
      MakeGroupBox(QStringLiteral("GroupBox3"), QStringLiteral("提取"), {257, 112, 425, 417}, this);
  extractButton = MakeButton(QStringLiteral("Button1"), QStringLiteral("提取语言文本"),
                             {80, 21, 105, 33}, extractGroup);
  saveButton = MakeButton(QStringLiteral("Button2"), QStringLiteral("保存语言文本"),
                          {240, 21, 105, 33}, extractGroup);
  textView = new ReportView(textModel_, extractGroup);
  textView->setObjectName(QStringLiteral("ListView_text"));
  textView->setGeometry(8, 64, 409, 345);
  textView->elideInTheMiddle(1);

  // The changed-class table holds the two full paths in one-pixel columns nobody can widen.
  const int classWidths[] = {39, 165, 1, 1};
  const int textWidths[] = {39, 120, 120, 120};
  // Both models need at least four columns here, because a header section must exist before its
  // mode can be set. The class widths add up to 206 and fit the view's 210 pixels; the one-pixel
  // columns rely on the minimum section size of 1 that ReportView sets.
  for (int column = 0; column < 4; ++column) {
    changedClassView->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    changedClassView->setColumnWidth(column, classWidths[column]);
    textView->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    textView->setColumnWidth(column, textWidths[column]);
  }

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setGeometry(0, 536, 689, 19);
  statusBar->setSizeGripEnabled(false);
  statusCaption = new QLabel(QStringLiteral("提示文本"), statusBar);
  statusCaption->setObjectName(QStringLiteral("StatusPanel0"));
  statusCaption->setFixedWidth(53);
  statusPanel = new QLabel(statusBar);
  statusPanel->setObjectName(QStringLiteral("StatusPanel1"));
  statusPanel->setFixedWidth(500);
  // A status text can hold paths and names from outside, and a label would otherwise guess whether
  // they are markup.
  statusPanel->setTextFormat(Qt::PlainText);
  statusBar->addWidget(statusCaption);
  statusBar->addWidget(statusPanel);
  setStatus(StartNotice());

  // The list's type is written out because the elements are of different widget classes, from
  // which no common type would be deduced.
  for (QWidget *quiet : std::initializer_list<QWidget *>{progressLabel, progressBar, statusBar,
                                                         statusCaption, statusPanel})
    quiet->setFocusPolicy(Qt::NoFocus);
  // Each call links one pair, so the calls form a chain and must stay in this order. The chain
  // visits the text table before the extract and save buttons; the slot boxes are not in it, as
  // they take focus by click only.
  setTabOrder(firstOpenButton, secondOpenButton);
  setTabOrder(secondOpenButton, compareButton);
  setTabOrder(compareButton, changedClassView);
  setTabOrder(changedClassView, textView);
  setTabOrder(textView, extractButton);
  setTabOrder(extractButton, saveButton);

  connect(firstOpenButton, &QPushButton::clicked, this, &MainWindow::onFirstOpenClicked);
  connect(secondOpenButton, &QPushButton::clicked, this, &MainWindow::onSecondOpenClicked);
  connect(compareButton, &QPushButton::clicked, this, &MainWindow::onCompareClicked);
  connect(extractButton, &QPushButton::clicked, this, &MainWindow::onExtractClicked);
  connect(saveButton, &QPushButton::clicked, this, &MainWindow::onSaveClicked);

  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and panels. In an area of 1920 by 1040 the window
    // lands at x = 960 - 344 = 616 and y = 520 - 277 = 243.
    const QRect area = screen->availableGeometry();
    // The client area is placed, not the frame, so the window manager's border does not tilt it.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), area));
  }
}

// Rows that arrive during a run are appended and scrolled into view, and a completed run then
// replaces them with its final table. The handlers touch widgets and models directly, so they must
// run on the user-interface thread, where this window lives.
void MainWindow::connectRuns() {
  connect(runs_, &RunController::statusChanged, this, &MainWindow::setStatus);
  // The count is measured against the maximum set in onCompareClicked: with 40 files in the first
  // slot, 10 begun pairs fill a quarter of the bar.
  connect(runs_, &RunController::pairsBegun, this,
          [this](qsizetype count) { progressBar->setValue(int(count)); });
  connect(runs_, &RunController::changedClassesFound, this, [this](const ChangedClassTable &rows) {
    classModel_->append(rows);
    changedClassView->showNewest();
  });
  connect(runs_, &RunController::textsFound, this, [this](const TextTable &rows) {
    textModel_->append(rows);
    textView->showNewest();
  });
  connect(runs_, &RunController::comparisonCompleted, this,
          [this](const ChangedClassTable &rows, const QString &status) {
            classModel_->replace(rows);
            progressBar->setValue(0);
            setStatus(status);
          });
  // The run's own table is taken whole: it is oriented, whatever arrived row by row before.
  connect(runs_, &RunController::extractionCompleted, this, [this](const TextTable &rows) {
    textModel_->replace(rows);
    setStatus(text::ExtractionDone());
  });
  connect(runs_, &RunController::failed, this,
          [this](const QString &message, const QString &status) {
            // The rows found so far stay, and the bar keeps where the run got to.
            setButtonsEnabled(true);
            // An empty status means that the run has nothing to say there, and the text already
            // shown stays.
            if (!status.isEmpty())
              setStatus(status);
            showFailure(message);
          });
  connect(runs_, &RunController::finished, this, [this] {
    // The buttons come back before the signal goes out, so a listener may click one of them
    // straight away.
    setButtonsEnabled(true);
    emit runFinished();
  });
}

void MainWindow::setStatus(const QString &text) {
  // The whole text is kept apart because the label only holds what fits; status() and the tooltip
  // give the unshortened one.
  status_ = text;
  statusPanel->setText(
      FitToWidth(text, statusPanel->fontMetrics(), statusPanel->contentsRect().width()));
  statusPanel->setToolTip(text);
}

// Runs `work` and turns a failure into an error box. It returns normally either way, so a caller
// cannot tell the outcome and everything that depends on success belongs inside `work`. The
// template can be defined here because all its callers are in this file.
template <typename Work> void MainWindow::guarded(Work work) {
  if (const std::optional<Error> failure = FailureOf(work))
    showFailure(text::ErrorText(*failure, text::GivenTexts::Kept));
}

void MainWindow::showFailure(const QString &message) {
  dialogs_.showError(this, ErrorBoxText(message));
}

// A cancelled chooser gives no path, and the slot stays untouched, its start folder included.
void MainWindow::chooseAndOpen(Slot &slot) {
  if (const std::optional<QString> path =
          dialogs_.chooseBuild(this, slot.dialogTitle, slot.startFolder))
    openSlot(slot, *path);
}

// Both the choosers and the drops end here, so the two ways of opening follow the same rules.
void MainWindow::openSlot(Slot &slot, const QString &path) {
  // Where the user went is where the chooser starts next time, even when nothing is found there.
  slot.startFolder = FolderHolding(path);
  guarded([&] {
    // Worked on a copy: a failing listing leaves the slot's list, text and look as they were.
    FolderSlot opened = slot.state;
    const std::optional<SlotRefusal> refusal =
        OpenFolder(opened, CleanFolderPath(ToNativePath(path)));
    // A refusal is an answer, not a failure: the copy is taken over before the refusal is looked
    // at. Only the box and the status text are left as they were in that case.
    slot.state = std::move(opened);
    if (refusal) {
      dialogs_.notice(this, text::Refusal(*refusal));
      return;
    }
    ShowSlotText(slot.edit, slot.state.text, slot.state.enabled);
    setStatus(text::FolderOpened(slot.state));
  });
}

void MainWindow::onFirstOpenClicked() { chooseAndOpen(first_); }

void MainWindow::onSecondOpenClicked() { chooseAndOpen(second_); }

// The boxes are children of the group box while `position` is in window coordinates, so their
// corner is mapped first. Box one sits at (120, 21) in a group at (6, 3), which puts it at (126,
// 24); (200, 30) hits it, and (200, 50) lies between the boxes and gives null.
MainWindow::Slot *MainWindow::slotAt(const QPoint &position) {
  for (Slot *slot : {&first_, &second_})
    if (QRect(slot->edit->mapTo(this, QPoint(0, 0)), slot->edit->size()).contains(position))
      return slot;
  return nullptr;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  // Taken anywhere in the window, or the moves that follow would not come here; each move then
  // decides by the place under the cursor.
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  if (isRunning() || !action || !DroppedBuild(event->mimeData())) {
    event->ignore();
    return;
  }
  // The action is set before the event is accepted, so the source is told the one chosen here and
  // not the one it proposed.
  event->setDropAction(*action);
  event->accept();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  const Slot *slot = slotAt(event->position().toPoint());
  // Unlike on entry, a place outside both boxes is refused here, which gives the cursor its "no
  // drop" look there.
  if (isRunning() || !action || !slot || !DroppedBuild(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  // The rectangle tells the source that the answer holds for the whole box, so it may leave out
  // further moves until the cursor leaves it.
  event->accept(QRect(slot->edit->mapTo(this, QPoint(0, 0)), slot->edit->size()));
}

void MainWindow::dropEvent(QDropEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  Slot *slot = slotAt(event->position().toPoint());
  const std::optional<QString> path = DroppedBuild(event->mimeData());
  // Everything is checked again, because a run may have started or the path may have gone since
  // the last move.
  if (isRunning() || !action || !slot || !path) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  event->accept();
  // Opened after the drop has returned, so that the file manager is not held while a big jar is
  // listed or an error box waits for its OK.
  QMetaObject::invokeMethod(
      this,
      [this, slot, path = *path] {
        // A run can start between the drop and this queued call, and a slot must not change under
        // it. The slot pointer stays valid because the slots are members of the window, and Qt
        // discards the call if the window is destroyed first.
        if (!isRunning())
          openSlot(*slot, path);
      },
      Qt::QueuedConnection);
}

void MainWindow::onCompareClicked() {
  // The check comes before anything is cleared, so a refused comparison leaves the earlier results
  // on screen.
  if (const std::optional<SlotRefusal> refusal = ComparisonRefusal(first_.state, second_.state)) {
    dialogs_.notice(this, text::Refusal(*refusal));
    return;
  }
  classModel_->clear();
  // A range of 0 to 0 would show the busy animation, so an empty run keeps the old maximum.
  if (!first_.state.files().isEmpty())
    progressBar->setMaximum(int(first_.state.files().size()));
  // Disabled before the run starts, so no second run, opening or save can be clicked during it.
  // The handlers in connectRuns switch the buttons on again when the run fails or finishes.
  setButtonsEnabled(false);
  runs_->startComparison(first_.state.build, second_.state.build);
}

void MainWindow::onExtractClicked() {
  // Any row will do: a comparison that failed midway keeps the rows it had found, and these can be
  // extracted.
  if (classModel_->rowCount() == 0) {
    dialogs_.notice(this, text::CompareFirst());
    return;
  }
  textModel_->clear();
  setButtonsEnabled(false);
  runs_->startExtraction(classModel_->rows());
}

void MainWindow::onSaveClicked() {
  if (textModel_->rowCount() == 0) {
    dialogs_.notice(this, text::NothingToSave());
    return;
  }
  const std::optional<QString> path = dialogs_.chooseSaveFile(
      this, {QString(), QtFilter(text::PackFilter()), text::PackDefaultExt(), lastSavePath_});
  if (!path)
    return;
  // Remembered before the save is tried, so the chooser offers the same path again after a failure
  // or a declined overwrite.
  lastSavePath_ = *path;
  guarded([&] {
    const SaveResult saved =
        SaveLanguagePack(ToNativePath(*path), PackEntriesOf(textModel_->rows()),
                         [this] { return dialogs_.askOverwrite(this, text::OverwriteQuestion()); });
    setStatus(text::SaveStatus(saved));
    // The notice gets the full count but at most five rows: with 12 left out it is given the
    // number 12 and the first 5. mid simply returns fewer when fewer exist.
    if (saved.leftOut > 0)
      dialogs_.notice(this, text::LeftOutOfPackRows(
                                saved.leftOut, textModel_->leftOutOfPack().mid(0, kLeftOutNamed)));
  });
}

void MainWindow::setButtonsEnabled(bool enabled) {
  // Drops do not pass through these buttons, so the drag and drop handlers ask isRunning
  // themselves. A new button that starts work or changes a slot belongs in this list.
  for (QPushButton *button :
       {firstOpenButton, secondOpenButton, compareButton, extractButton, saveButton})
    button->setEnabled(enabled);
}

void MainWindow::closeEvent(QCloseEvent *event) {
  // A run would go on reading files for a window nobody sees: stop it before the program ends.
  runs_->stop();
  QWidget::closeEvent(event);
}

} // namespace brenvik
