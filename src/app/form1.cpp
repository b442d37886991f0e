// The main window: layout, the five handlers, drops on the slots, and the runs they start.
#include "app/form1.h"

#include "app/build_dialog.h"
#include "app/table_models.h"
#include "app/url_label.h"
#include "compare/comparison_run.h"
#include "extract/extraction_run.h"
#include "langpack/langpack.h"
#include "model/texts.h"
#include "platform/error.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <new>

namespace brenvik {

// What a run's worker has reported and the window has not shown yet. The worker writes under
// `mutex`; the window takes it all at its next flush, so rows keep their order and none is lost
// while status texts in between may be skipped.
struct RunChannel {
  // Held for each access to the fields below while the worker runs, apart from `stop`. Once
  // finishRun() has waited for the thread, it reads `completed`, `closingStatus` and `failure`
  // without it.
  std::mutex mutex;
  // Empty means nothing new since the last flush. A second text reported before the next flush
  // replaces the first, and `position` behaves the same way, while the two row tables collect.
  std::optional<QString> status;
  std::optional<qsizetype> position;
  ChangedClassTable classRows;
  TextTable textRows;
  bool exchange = false;
  // Set when the work returns normally, so it stays false after an exception. A comparison fills
  // `closingStatus` too; an extraction leaves it empty.
  bool completed = false;
  QString closingStatus;
  std::optional<QString> failure;
  // Atomic rather than under the mutex: the window sets it in stopRun() and the worker reads it
  // through the observer's `stopRequested`, without either waiting for a flush or a row.
  std::atomic<bool> stop{false};
};

namespace {

// Status texts reach the screen at most this often while a run goes.
constexpr int kFlushIntervalMs = 30;

QString FromUtf16(const char16_t *text) { return QString::fromUtf16(text); }

// Makes the last row the selected and current row and scrolls it into view.
void SelectNewest(QTableView *view) {
  // An empty model gives -1 here, and there is then nothing to select.
  const int last = view->model()->rowCount() - 1;
  if (last < 0)
    return;
  const QModelIndex index = view->model()->index(last, 0);
  view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
  view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// The parent owns the button, and `geometry` counts from the parent's corner. Buttons in a group
// box are therefore placed in the box's coordinates, not the window's.
QPushButton *MakeButton(const QString &name, const QString &caption, const QRect &geometry,
                        QWidget *parent) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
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

// A read-only slot box: text can be selected and copied but not changed, and Tab passes it by.
QLineEdit *MakeSlotEdit(const QString &name, const QString &prompt, const QRect &geometry,
                        QWidget *parent) {
  auto *edit = new QLineEdit(prompt, parent);
  edit->setObjectName(name);
  edit->setGeometry(geometry);
  edit->setReadOnly(true);
  // Stays disabled until openSlot() applies the slot's own `enabled` value after a folder or jar
  // was opened.
  edit->setEnabled(false);
  edit->setFocusPolicy(Qt::ClickFocus);
  // Drops on the box go up to the window, which opens them in this slot.
  edit->setAcceptDrops(false);
  // Black is set for the active and inactive states but not for the disabled one, so a slot still
  // showing its prompt keeps the style's disabled text colour.
  QPalette black = edit->palette();
  black.setColor(QPalette::Active, QPalette::Text, Qt::black);
  black.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
  edit->setPalette(black);
  return edit;
}

// The one local folder or jar that `data` carries, or nothing: several items, a remote URL or any
// other file are no build to open.
std::optional<QString> DroppedBuild(const QMimeData *data) {
  if (!data || !data->hasUrls())
    return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.constFirst().isLocalFile())
    return std::nullopt;
  const QString path = urls.constFirst().toLocalFile();
  if (!IsModBuild(path))
    return std::nullopt;
  return path;
}

// Copy, or failing that link: a drop proposing a move would let the source delete its file.
std::optional<Qt::DropAction> DropActionFor(Qt::DropActions possible) {
  // `possible` is a set of flags. Copy with move gives copy, move with link gives link, and move
  // alone gives nothing, which makes the drag handlers ignore the drag.
  if (possible & Qt::CopyAction)
    return Qt::CopyAction;
  if (possible & Qt::LinkAction)
    return Qt::LinkAction;
  return std::nullopt;
}

} // namespace

// The size is in pixels, not points, because the layout uses fixed pixel positions: a font growing
// with the screen's resolution setting would no longer fit the controls.
QFont WindowFont() {
  QFont font = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);
  return font;
}

QString StartNotice() {
  return QStringLiteral("lodestrum出品，版权所有；本软件免费使用，请勿用于商业用途  ") +
         QLatin1String(kSiteAddress);
}

// The models are created without a parent and handed to the window in the body, which then deletes
// them. buildLayout() comes last because it attaches both models to their tables and shows the
// texts of both slots. The timer stands still until startRun().
TForm1::TForm1(Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs), slot1_(InitialSlot(text::FirstFolderPrompt())),
      slot2_(InitialSlot(text::SecondFolderPrompt())), classModel_(new ChangedClassModel),
      textModel_(new TextModel), flushTimer_(new QTimer(this)) {
  classModel_->setParent(this);
  textModel_->setParent(this);
  flushTimer_->setInterval(kFlushIntervalMs);
  connect(flushTimer_, &QTimer::timeout, this, &TForm1::flushRun);
  buildLayout();
}

// A QThread must not be destroyed while its thread runs, and `worker_` has no parent to look after
// it, so the run is ended and waited for before the members and child widgets go.
TForm1::~TForm1() { stopRun(); }

void TForm1::buildLayout() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Brenvik1.2【tarnwick系列软件】"));
  // CustomizeWindowHint switches off the default title bar buttons, leaving those named here.
  // There is no maximize button, in keeping with the fixed size below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The positions in this method are absolute and add up to this size: the status bar starts at
  // 536 and is 19 high, ending at 555. The lower group boxes end at 112 + 417 = 529, just above
  // it. Changing one number means checking its neighbours.
  setFixedSize(689, 555);
  setFont(WindowFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);
  setAutoFillBackground(true);
  setAcceptDrops(true);

  const QString site = QLatin1String(kSiteAddress);
  RzURLLabel2 =
      new UrlLabel(QStringLiteral("下载 MOD汉化工具"), QUrl(site + "/tarnwick.html"), this);
  RzURLLabel2->setObjectName(QStringLiteral("RzURLLabel2"));
  RzURLLabel2->setGeometry(583, 24, 98, 13);
  RzURLLabel3 = new UrlLabel(QStringLiteral("下载 MOD汉化补丁"),
                             QUrl(site + "/minecraft-molanguage.html"), this);
  RzURLLabel3->setObjectName(QStringLiteral("RzURLLabel3"));
  RzURLLabel3->setGeometry(583, 48, 98, 13);
  RzURLLabel1 = new UrlLabel(QStringLiteral("访问 雾松书屋"), QUrl(site + "/"), this);
  RzURLLabel1->setObjectName(QStringLiteral("RzURLLabel1"));
  RzURLLabel1->setGeometry(600, 72, 69, 13);

  GroupBox1 =
      MakeGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("打开"), {6, 3, 569, 105}, this);
  Button_open1 = MakeButton(QStringLiteral("Button_open1"), QStringLiteral("打开一"),
                            {16, 16, 89, 33}, GroupBox1);
  Button_open2 = MakeButton(QStringLiteral("Button_open2"), QStringLiteral("打开二"),
                            {16, 56, 89, 33}, GroupBox1);
  Edit1 = MakeSlotEdit(QStringLiteral("Edit1"), slot1_.text, {120, 21, 433, 21}, GroupBox1);
  Edit2 = MakeSlotEdit(QStringLiteral("Edit2"), slot2_.text, {120, 61, 433, 21}, GroupBox1);

  GroupBox2 =
      MakeGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("分析"), {6, 112, 241, 417}, this);
  Button_fenxi = MakeButton(QStringLiteral("Button_fenxi"), QStringLiteral("class 比对"),
                            {76, 27, 89, 33}, GroupBox2);
  Label1 = new QLabel(QStringLiteral("进度:"), GroupBox2);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(26, 75, 28, 13);
  ProgressBar1 = new QProgressBar(GroupBox2);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(64, 73, 147, 17);
  // Range until the first comparison, which replaces the maximum with the number of files in the
  // first slot.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  ListView_class = makeReportView(GroupBox2, classModel_, {16, 104, 210, 305});
  ListView_class->setObjectName(QStringLiteral("ListView_class"));

  GroupBox3 =
      MakeGroupBox(QStringLiteral("GroupBox3"), QStringLiteral("提取"), {257, 112, 425, 417}, this);
  Button1 = MakeButton(QStringLiteral("Button1"), QStringLiteral("提取语言文本"), {80, 21, 105, 33},
                       GroupBox3);
  Button2 = MakeButton(QStringLiteral("Button2"), QStringLiteral("保存语言文本"),
                       {240, 21, 105, 33}, GroupBox3);
  ListView_text = makeReportView(GroupBox3, textModel_, {8, 64, 409, 345});
  ListView_text->setObjectName(QStringLiteral("ListView_text"));

  // The changed-class table holds the two full paths in one-pixel columns nobody can widen.
  const int classWidths[] = {39, 165, 1, 1};
  // These add up to 399 pixels in a view 409 wide, and the user may drag them. The class columns
  // above add up to 206 in a view 210 wide. Both sums leave the tables without sideways scrolling
  // at start, provided that frame and scroll bar fit in the rest.
  const int textWidths[] = {39, 120, 120, 120};
  // A header has sections only after its view got a model, so this must follow both
  // makeReportView() calls, and both models need at least four columns.
  for (int column = 0; column < 4; ++column) {
    ListView_class->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
    ListView_class->setColumnWidth(column, classWidths[column]);
    ListView_text->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    ListView_text->setColumnWidth(column, textWidths[column]);
  }

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setGeometry(0, 536, 689, 19);
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(QStringLiteral("提示文本"), StatusBar1);
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel0->setFixedWidth(53);
  StatusPanel1 = new QLabel(StartNotice(), StatusBar1);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setFixedWidth(500);
  StatusBar1->addWidget(StatusPanel0);
  StatusBar1->addWidget(StatusPanel1);

  for (QWidget *quiet : std::initializer_list<QWidget *>{Label1, ProgressBar1, StatusBar1,
                                                         StatusPanel0, StatusPanel1})
    quiet->setFocusPolicy(Qt::NoFocus);
  // Tab follows this chain, not the order of creation: the text table comes before the two buttons
  // above it. The slot boxes are missing because they take the focus by click only.
  setTabOrder(Button_open1, Button_open2);
  setTabOrder(Button_open2, Button_fenxi);
  setTabOrder(Button_fenxi, ListView_class);
  setTabOrder(ListView_class, ListView_text);
  setTabOrder(ListView_text, Button1);
  setTabOrder(Button1, Button2);

  connect(Button_open1, &QPushButton::clicked, this, &TForm1::Button_open1Click);
  connect(Button_open2, &QPushButton::clicked, this, &TForm1::Button_open2Click);
  connect(Button_fenxi, &QPushButton::clicked, this, &TForm1::Button_fenxiClick);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

  // The available area leaves out task bars and docks. Without a primary screen the platform
  // chooses the position.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The client area is placed, not the frame, so the window manager's border does not tilt it.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), area));
  }
}

// Gives both result tables the same look and behaviour; the caller sets the column widths and
// resize modes. The model must be attached here because that creates the selection model
// SelectNewest() uses.
QTableView *TForm1::makeReportView(QWidget *parent, QAbstractItemModel *model,
                                   const QRect &geometry) {
  auto *view = new QTableView(parent);
  view->setModel(model);
  view->setGeometry(geometry);
  view->setShowGrid(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the next control instead of walking its cells.
  view->setTabKeyNavigation(false);
  view->setWordWrap(false);
  view->setCornerButtonEnabled(false);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are as high as one line of text plus 4 pixels. The view takes its font from the window,
  // so setFont() has to come before the tables are built.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  QHeaderView *header = view->horizontalHeader();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  // Without this the style's larger minimum would widen the one-pixel columns of the changed-class
  // table.
  header->setMinimumSectionSize(1);
  // The selection stays as visible when another control has the focus.
  QPalette shades = view->palette();
  shades.setColor(QPalette::Inactive, QPalette::Highlight,
                  shades.color(QPalette::Active, QPalette::Highlight));
  shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  shades.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(shades);
  return view;
}

void TForm1::setStatus(const QString &text) { StatusPanel1->setText(text); }

// Runs a handler's file work and turns the two foreseen exception types into an error box, so that
// they do not travel out through Qt's event loop. Other exceptions pass through. Work on the
// worker thread has its own catch in startRun(), since boxes belong on the user-interface thread.
template <typename Work> void TForm1::guarded(Work work) {
  try {
    work();
  } catch (const Error &error) {
    showFailure(error.message());
  } catch (const std::bad_alloc &) {
    showFailure(FromUtf16(kOutOfMemory));
  }
}

void TForm1::showFailure(const QString &message) {
  dialogs_.showError(this, ErrorBoxText(message));
}

void TForm1::chooseAndOpen(FolderSlot &slot, QLineEdit *edit, const QString &title) {
  if (const std::optional<QString> path = dialogs_.chooseBuild(this, title))
    openSlot(slot, edit, *path);
}

void TForm1::openSlot(FolderSlot &slot, QLineEdit *edit, const QString &path) {
  guarded([&] {
    // Worked on a copy: a failing listing leaves the slot's list, text and look as they were.
    FolderSlot opened = slot;
    QString status;
    const std::optional<QString> refusal =
        OpenFolder(opened, CleanFolderPath(ToNativePath(path)), &status);
    // Reached when OpenFolder() returns, with or without a refusal, so a refused path also leaves
    // in the slot whatever OpenFolder() made of the copy. The box and the status text change only
    // further down, after a path was accepted.
    slot = std::move(opened);
    if (refusal) {
      dialogs_.notice(*refusal);
      return;
    }
    edit->setText(slot.text);
    edit->setEnabled(slot.enabled);
    setStatus(status);
  });
}

void TForm1::Button_open1Click() { chooseAndOpen(slot1_, Edit1, text::FirstFolderDialogTitle()); }

void TForm1::Button_open2Click() { chooseAndOpen(slot2_, Edit2, text::SecondFolderDialogTitle()); }

// The boxes are children of GroupBox1, so their corner is mapped to window coordinates first.
// Edit1 lies at (120, 21) in a group at (6, 3), giving (126, 24) and a size of 433 by 21: the
// point (130, 30) finds Edit1, while (130, 50) lies between the boxes and gives null.
QLineEdit *TForm1::slotEditAt(const QPoint &position) const {
  for (QLineEdit *edit : {Edit1, Edit2})
    if (QRect(edit->mapTo(this, QPoint(0, 0)), edit->size()).contains(position))
      return edit;
  return nullptr;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) {
  // Taken anywhere in the window, or the moves that follow would not come here; each move then
  // decides by the place under the cursor.
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  // A drag ignored here sends no moves and no drop to the window, so content that can never be
  // opened is turned away at the edge.
  if (isRunning() || !action || !DroppedBuild(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  event->accept();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  QLineEdit *edit = slotEditAt(event->position().toPoint());
  if (isRunning() || !action || !edit || !DroppedBuild(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  // The rectangle tells Qt that the answer holds for the whole box, so it may leave out further
  // moves until the cursor leaves it.
  event->accept(QRect(edit->mapTo(this, QPoint(0, 0)), edit->size()));
}

void TForm1::dropEvent(QDropEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  QLineEdit *edit = slotEditAt(event->position().toPoint());
  const std::optional<QString> path = DroppedBuild(event->mimeData());
  // The same conditions as for a move, checked anew because the drop carries its own position and
  // a run may have started in between.
  if (isRunning() || !action || !edit || !path) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  event->accept();
  // Opened after the drop has returned, so that the file manager is not held while a big jar is
  // listed or an error box waits for its OK.
  QMetaObject::invokeMethod(
      this,
      [this, edit, path = *path] {
        // The call waits in the event queue, where a click that starts a run may come before it.
        // The path was copied into the closure because the drop's data does not outlive the event.
        if (!isRunning())
          openSlot(edit == Edit1 ? slot1_ : slot2_, edit, path);
      },
      Qt::QueuedConnection);
}

void TForm1::Button_fenxiClick() {
  // Asked before anything is cleared, so a refused comparison leaves the rows of the last one in
  // place.
  if (const std::optional<QString> refusal = ComparisonRefusal(slot1_, slot2_)) {
    dialogs_.notice(*refusal);
    return;
  }
  classModel_->clear();
  // A range of 0 to 0 would show the busy animation, so an empty run keeps the old maximum.
  if (!slot1_.files().isEmpty())
    ProgressBar1->setMaximum(int(slot1_.files().size()));
  // The closure holds its own copies of the two `build` members, so the worker does not touch the
  // slots. The observer's functions run on the worker thread and only write to the channel;
  // flushRun() carries the results to the widgets.
  startRun(RunKind::Comparison, [first = slot1_.build, second = slot2_.build](RunChannel &run) {
    ComparisonObserver observer;
    observer.pairStarted = [&run](qsizetype index, qsizetype, const QString &status) {
      const std::lock_guard lock(run.mutex);
      // Index 0 puts the bar at 1, so with three files in the first slot index 2 reaches the
      // maximum of 3.
      run.position = index + 1;
      run.status = status;
    };
    observer.rowAdded = [&run](const TChangedClassRow &row) {
      const std::lock_guard lock(run.mutex);
      run.classRows.append(row);
    };
    observer.stopRequested = [&run] { return run.stop.load(); };
    // The lock is taken only after the run has returned. The observer's functions lock the same
    // mutex on this thread, and std::mutex cannot be locked twice by one thread, so holding it
    // across the call would hang the run.
    const ComparisonResult result = RunComparison(first, second, observer);
    const std::lock_guard lock(run.mutex);
    run.completed = result.completed;
    run.closingStatus = result.status;
  });
}

void TForm1::Button1Click() {
  if (classModel_->rowCount() == 0) {
    dialogs_.notice(text::CompareFirst());
    return;
  }
  textModel_->clear();
  // Takes the rows of the last comparison along by value, so the worker reads its own table and
  // not the model, which belongs to the user-interface thread.
  startRun(RunKind::Extraction, [changed = classModel_->rows()](RunChannel &run) {
    ExtractionObserver observer;
    observer.status = [&run](const QString &status) {
      const std::lock_guard lock(run.mutex);
      run.status = status;
    };
    observer.rowAdded = [&run](const TTextRow &row) {
      const std::lock_guard lock(run.mutex);
      run.textRows.append(row);
    };
    // Only raises a flag: the texts are swapped in the model by flushRun(), once the rows reported
    // earlier have been appended.
    observer.exchanging = [&run] {
      const std::lock_guard lock(run.mutex);
      run.exchange = true;
    };
    observer.stopRequested = [&run] { return run.stop.load(); };
    const ExtractionResult result = RunExtraction(changed, observer);
    const std::lock_guard lock(run.mutex);
    // No closing text is handed over, so after an extraction the status keeps the last one
    // reported during the run.
    run.completed = result.completed;
  });
}

void TForm1::Button2Click() {
  if (textModel_->rowCount() == 0) {
    dialogs_.notice(text::NothingToSave());
    return;
  }
  const std::optional<QString> path = dialogs_.chooseSaveFile(
      this, QtFilter(text::PackFilter()), text::PackDefaultExt(), lastSavePath_);
  if (!path)
    return;
  // Remembered before the save is tried, so the next dialog proposes this path even if writing
  // fails or the user declines to overwrite. It is kept as the dialog gave it; only the save gets
  // the native form.
  lastSavePath_ = *path;
  guarded([&] {
    // The question is passed as a callback, which leaves it to SaveLanguagePack() whether and when
    // to ask. The save runs on the user-interface thread, so the box may be shown straight from
    // inside it.
    const SaveResult saved = SaveLanguagePack(ToNativePath(*path), textModel_->rows(), [this] {
      return dialogs_.askOverwrite(this, text::OverwriteQuestion());
    });
    setStatus(saved.status);
    if (saved.leftOut > 0)
      dialogs_.notice(text::LeftOutOfPack(saved.leftOut));
  });
}

// Starts `work` on a new thread with a fresh channel. Disabling the buttons keeps a second run
// from starting, so `runKind_`, `channel_` and `worker_` describe the same run until finishRun()
// or stopRun() clears it. The thread's closure shares ownership of the channel.
void TForm1::startRun(RunKind kind, std::function<void(RunChannel &)> work) {
  runKind_ = kind;
  channel_ = std::make_shared<RunChannel>();
  setButtonsEnabled(false);
  worker_ = QThread::create([run = channel_, work = std::move(work)] {
    std::optional<QString> failure;
    try {
      work(*run);
    } catch (const Error &error) {
      failure = error.message();
    } catch (const std::bad_alloc &) {
      failure = FromUtf16(kOutOfMemory);
    }
    // An exception thrown inside an observer function has already released that function's lock on
    // its way here, so the mutex can be taken again.
    if (failure) {
      const std::lock_guard lock(run->mutex);
      run->failure = std::move(failure);
    }
  });
  // Connected before the thread starts, or a very short run could end unnoticed. The signal comes
  // from the worker thread and the window lives on another, so Qt queues the call and finishRun()
  // runs on the user-interface thread.
  connect(worker_, &QThread::finished, this, &TForm1::finishRun);
  flushTimer_->start();
  worker_->start();
}

// Moves what the worker has reported into the widgets. The timer calls it during a run, and
// finishRun() once more for the rest.
void TForm1::flushRun() {
  if (!channel_)
    return;
  std::optional<QString> status;
  std::optional<qsizetype> position;
  ChangedClassTable classRows;
  TextTable textRows;
  bool exchange = false;
  {
    // Swapping with empty values takes the reports and resets the channel in one short step, so
    // each row is shown once. The widgets are updated after the lock is released, so the worker
    // does not wait for tables to repaint.
    const std::lock_guard lock(channel_->mutex);
    status.swap(channel_->status);
    position.swap(channel_->position);
    classRows.swap(channel_->classRows);
    textRows.swap(channel_->textRows);
    std::swap(exchange, channel_->exchange);
  }
  if (position)
    ProgressBar1->setValue(int(*position));
  if (status)
    setStatus(*status);
  if (!classRows.isEmpty()) {
    // Rows are appended as one batch: five rows found between two flushes cost one append and one
    // scroll to the newest.
    classModel_->append(classRows);
    SelectNewest(ListView_class);
  }
  if (!textRows.isEmpty()) {
    textModel_->append(textRows);
    SelectNewest(ListView_text);
  }
  // The run decides on the exchange only after its last row, so every row is in by now.
  if (exchange)
    textModel_->swapTexts();
}

void TForm1::finishRun() {
  // A finish already queued when stopRun() ended the run can still arrive; the cleared pointer
  // makes it do nothing.
  if (!worker_)
    return;
  flushTimer_->stop();
  // The work is over by now, so this last flush catches what came after the final timer tick.
  flushRun();
  // The signal is sent shortly before the thread has really ended, so it is waited for before the
  // object is given up for deletion.
  worker_->wait();
  worker_->deleteLater();
  worker_ = nullptr;
  // The channel moves to a local and the buttons come back before an error box or runFinished()
  // can let other handlers run; those then find isRunning() false and may start a new run without
  // disturbing this result.
  const std::shared_ptr<RunChannel> run = std::exchange(channel_, nullptr);
  setButtonsEnabled(true);
  if (run->failure) {
    // The rows found so far stay, and the bar and the status keep the failing pair's state.
    showFailure(*run->failure);
  } else if (run->completed && runKind_ == RunKind::Comparison) {
    // The bar goes back to empty and the closing text replaces that of the last pair. A completed
    // extraction touches neither.
    ProgressBar1->setValue(0);
    setStatus(run->closingStatus);
  }
  emit runFinished();
}

// Ends a run for good when the window closes or is destroyed, without showing its remaining rows
// or an error. Does nothing when no run is going.
void TForm1::stopRun() {
  if (!worker_)
    return;
  channel_->stop = true;
  // Cuts the link to finishRun(), since this method does the cleaning up itself.
  disconnect(worker_, nullptr, this, nullptr);
  // Blocks the user-interface thread until the work returns, which depends on how soon the run
  // next asks `stopRequested`. Only after that may the thread object be deleted directly.
  worker_->wait();
  delete worker_;
  worker_ = nullptr;
  channel_.reset();
  flushTimer_->stop();
}

// Covers the five buttons only; the drag and drop handlers ask isRunning() instead.
void TForm1::setButtonsEnabled(bool enabled) {
  for (QPushButton *button : {Button_open1, Button_open2, Button_fenxi, Button1, Button2})
    button->setEnabled(enabled);
}

void TForm1::closeEvent(QCloseEvent *event) {
  // A run would go on reading files for a window nobody sees: stop it before the program ends.
  stopRun();
  QWidget::closeEvent(event);
}

} // namespace brenvik
