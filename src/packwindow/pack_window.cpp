// The pack window: layout, actions, the run on a worker thread, saving, import and export.
#include "packwindow/pack_window.h"

#include "gui/build_dialog.h"
#include "gui/cells.h"
#include "gui/dialogs.h"
#include "gui/drops.h"
#include "gui/error_text.h"
#include "gui/failure.h"

#include "exchange/exchange.h"
#include "folders/slots.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "modbuild/build.h"
#include "packwindow/modpack_panel.h"
#include "packwindow/modpack_texts.h"
#include "packwindow/pack_job.h"
#include "packwindow/pack_tables.h"
#include "packwindow/pack_texts.h"
#include "packwindow/pack_view.h"
#include "platform/error.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <new>

namespace brenvik {

namespace {

// The status box's data of its choices that are no status: all rows, or those of a mark of the
// translation (the mark's role, negated).
constexpr int kAllStatuses = -1;

// Goes by the name alone and never touches the disk, so a folder or a missing file named this way
// passes too; IsPackFile() adds the test for a real file.
bool IsPackName(const QString &path) {
  return path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
}

bool IsPackFile(const QString &path) { return IsPackName(path) && QFileInfo(path).isFile(); }

// The one pack or build a drop carries, or nothing.
std::optional<QString> DroppedPackOrBuild(const QMimeData *data) {
  // dragEnterEvent() and dropEvent() both ask this, so a drop is judged by the same rule as the
  // drag that led to it.
  return DroppedPath(data,
                     [](const QString &path) { return IsPackFile(path) || IsModBuild(path); });
}

// The user's settings of this window. (Tests point QSettings' user scope at a folder of their
// own.)
std::unique_ptr<QSettings> UserSettings() {
  // Callers make the object for one read or write and let it go at the end of their scope;
  // QSettings writes pending changes out when it is destroyed.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Brenvik"), QStringLiteral("brenvik-pack"));
}
const QString kLastPack = QStringLiteral("last/pack");
const QString kLastBuild = QStringLiteral("last/build");

// The entries a pack cannot hold taken out of `entries`, and the notice naming them; an empty
// notice when none.
QString TakeLeftOut(QList<PackEntry> &entries) {
  // Only this many keys are spelled out in the notice; the count still covers the rest.
  constexpr qsizetype kNamed = 5;
  QStringList named;
  qsizetype count = 0;
  entries.removeIf([&](const PackEntry &entry) {
    if (!PackLeftOutReason(entry))
      return false;
    // The count goes up for each entry taken out, while the names stop at five: with seven entries
    // left out, `count` ends at 7 and `named` holds the first 5.
    if (count++ < kNamed)
      named.append(OneLine(entry.key));
    return true;
  });
  return count == 0 ? QString() : packtext::LeftOutNamed(count, named);
}

} // namespace

// `undo_` is the stack in use and `ownUndo_` the window's own; they start out the same, and
// useUndoStack() may point `undo_` elsewhere later. Both models are handed the stack here, so a
// later switch has to reach them too.
PackWindow::PackWindow(Dialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs), undo_(new QUndoStack(this)), ownUndo_(undo_),
      undoGroup_(new QUndoGroup(this)), entries_(new EntriesModel(undo_, this)),
      worklist_(new WorklistModel(entries_, undo_, this)), entryFilter_(new TableFilter(this)),
      workFilter_(new TableFilter(this)) {
  entryFilter_->setSourceModel(entries_);
  workFilter_->setSourceModel(worklist_);
  // Matches the box for showing all literals, which starts unticked; its toggled handler sets the
  // opposite of its tick.
  workFilter_->setReadableOnly(true);
  undoGroup_->addStack(undo_);
  undoGroup_->setActiveStack(undo_);
  // The title listens to the group and not to a stack, so it keeps following the edits after
  // useUndoStack() makes another stack active.
  connect(undoGroup_, &QUndoGroup::cleanChanged, this, &PackWindow::updateTitle);
  connect(undoGroup_, &QUndoGroup::indexChanged, this, &PackWindow::updateTitle);
  connect(entries_, &EntriesModel::countsChanged, this, &PackWindow::updateCounts);
  // Every change of a translation reaches the memory: a text translated once is suggested for
  // the same text in other classes at once.
  connect(entries_, &EntriesModel::countsChanged, this, [this] {
    // The whole list is built anew at each change of the counts, with rows still untranslated
    // handed over with an empty translation.
    QList<MemoryPair> pairs;
    pairs.reserve(entries_->rows().size());
    for (const EntryRow &entry : entries_->rows())
      pairs.append({entry.original, entry.translation});
    memory_.setSource(packtext::ThisPackSource(), pairs);
    memoryChanged();
  });
  // The worklist gets the address of the window's own memory, and the window passes changes on
  // through memoryChanged().
  worklist_->setMemory(&memory_);
  entries_->setProblemCheck(CheckEntry);
  // The order matters: the buttons of buildLayout() are made from the actions, and updateCounts()
  // writes into labels that buildLayout() creates.
  buildActions();
  buildLayout();
  setAcceptDrops(true);
  updateTitle();
  updateCounts();
}

PackWindow::~PackWindow() {
  // Comes first because ending a run calls setIdle(), which touches actions and widgets that must
  // still exist.
  stopRun();
  // The undo stacks empty themselves on their way out and say so through the group to the title
  // and the modpack's list: the group goes first, while the window still stands, so that the
  // stacks going later among the children of a half-destroyed window tell no one.
  delete undoGroup_;
}

// Makes `stack` the one that edits go to, or the window's own again when it is null. Both models
// and the group must switch together: were one left behind, an edit would be recorded on one stack
// while Undo acted on another.
void PackWindow::useUndoStack(QUndoStack *stack) {
  undo_ = stack ? stack : ownUndo_;
  if (!undoGroup_->stacks().contains(undo_))
    undoGroup_->addStack(undo_);
  entries_->setUndoStack(undo_);
  worklist_->setUndoStack(undo_);
  undoGroup_->setActiveStack(undo_);
}

void PackWindow::buildActions() {
  // `slot` may be a lambda or a member function of the window. The action is added to the window
  // itself as well as to a menu later, so its shortcut belongs to the window whether or not a menu
  // shows it.
  auto make = [this](const QString &text, const QKeySequence &keys, auto slot) {
    auto *action = new QAction(text, this);
    if (!keys.isEmpty())
      action->setShortcut(keys);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
  };
  // A cancelled dialog gives an empty optional, and then nothing is opened and nothing asked; the
  // other choosers here work the same way.
  openPackAction = make(packtext::OpenPackAction(), QKeySequence::Open, [this] {
    if (const auto path =
            dialogs_.chooseOpenFile(this, packtext::OpenPackTitle(), packtext::PackFilter()))
      openPack(*path);
  });
  newPackAction = make(packtext::NewPackAction(), QKeySequence::New, &PackWindow::newPack);
  openFolderAction = make(packtext::OpenFolderAction(), QKeySequence(), [this] {
    if (const auto path = dialogs_.chooseFolder(this, packtext::OpenFolderTitle()))
      openBuild(*path);
  });
  openJarAction = make(packtext::OpenJarAction(), QKeySequence(), [this] {
    if (const auto path =
            dialogs_.chooseOpenFile(this, packtext::OpenJarTitle(), packtext::JarFilter()))
      openBuild(*path);
  });
  // Asks twice, for the packs folder and then for the mods folder, and cancelling either opens
  // nothing. The second dialog is given the parent of the first choice: after /game/packs it gets
  // /game.
  openModpackAction = make(packtext::OpenModpackAction(), QKeySequence(), [this] {
    if (const auto packs = dialogs_.chooseFolder(this, packtext::ModpackPacksTitle()))
      // A modpack's packs folder mostly stands beside its mods folder.
      if (const auto mods =
              dialogs_.chooseFolder(this, packtext::ModpackModsTitle(), QFileInfo(*packs).path()))
        openModpack(*packs, *mods);
  });
  saveAction = make(packtext::SaveAction(), QKeySequence::Save, &PackWindow::save);
  saveAsAction = make(packtext::SaveAsAction(), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
                      &PackWindow::saveAs);
  importAction = make(packtext::ImportAction(), QKeySequence(), &PackWindow::importFile);
  exportAction = make(packtext::ExportAction(), QKeySequence(), &PackWindow::exportFile);
  // A modpack's whole worklist, in each format that the export of one pack offers.
  auto *worklistMenu = new QMenu(packtext::ExportWorklistMenu(), this);
  exportWorklistAction = worklistMenu->menuAction();
  exportWorklistAction->setEnabled(false); // with a modpack open
  const std::pair<ExchangeFormat, const char *> formats[] = {
      {ExchangeFormat::ParaTranzJson, "ParaTranz"},
      {ExchangeFormat::Csv, "CSV"},
      {ExchangeFormat::Xliff, "XLIFF"},
      {ExchangeFormat::Po, "PO"}};
  for (const auto &[format, name] : formats) {
    QAction *action = worklistMenu->addAction(packtext::ExportWorklistFormat(
        QString::fromLatin1(name), QString::fromLatin1(ExchangeExtension(format))));
    // setIdle() does not switch these actions off, so the handler itself checks that no run is
    // under way and that a modpack is open.
    connect(action, &QAction::triggered, this, [this, format] {
      if (!isRunning() && modpack_->isOpen())
        modpack_->exportWorklist(format);
    });
    exportWorklistFormats.append(action);
  }
  quitAction = make(packtext::QuitAction(), QKeySequence::Quit, &PackWindow::close);
  // The old search is selected as a whole, so typing replaces it and the arrow keys still let the
  // user amend it.
  findAction = make(packtext::FindAction(), QKeySequence::Find, [this] {
    searchBox->setFocus(Qt::ShortcutFocusReason);
    searchBox->selectAll();
  });
  adoptNearAction = make(packtext::AdoptNearAction(), QKeySequence(QStringLiteral("Ctrl+R")),
                         &PackWindow::adoptNear);
  acceptSuggestionAction =
      make(packtext::AcceptSuggestionAction(), QKeySequence(QStringLiteral("Ctrl+I")),
           &PackWindow::acceptSuggestion);
  confirmAction = make(packtext::ConfirmAction(), QKeySequence(QStringLiteral("Ctrl+Return")),
                       &PackWindow::confirmTranslation);
  // The panel does not exist yet when this is set up; the lambda reads `modpack_` when the action
  // is triggered, after buildLayout() has made it. A run of the window's own takes precedence over
  // the panel's work.
  stopAction = make(packtext::StopAction(), QKeySequence(Qt::Key_Escape), [this] {
    if (job_)
      job_->requestStop();
    else
      modpack_->requestStop();
  });
  stopAction->setEnabled(false);

  // Made by the group, so they act on whichever stack is active and are enabled according to it,
  // without being rewired in useUndoStack().
  undoAction = undoGroup_->createUndoAction(this, packtext::UndoAction());
  undoAction->setShortcut(QKeySequence::Undo);
  redoAction = undoGroup_->createRedoAction(this, packtext::RedoAction());
  redoAction->setShortcuts(
      {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
  // These two do not come from make(), so they are added to the window here.
  addAction(undoAction);
  addAction(redoAction);

  QMenu *file = menuBar()->addMenu(packtext::FileMenu());
  file->addActions({openPackAction, newPackAction});
  file->addSeparator();
  file->addActions({openFolderAction, openJarAction});
  file->addSeparator();
  file->addAction(openModpackAction);
  file->addSeparator();
  file->addActions({saveAction, saveAsAction});
  file->addSeparator();
  file->addActions({importAction, exportAction, exportWorklistAction});
  file->addSeparator();
  file->addAction(quitAction);
  QMenu *edit = menuBar()->addMenu(packtext::EditMenu());
  edit->addActions({undoAction, redoAction});
  edit->addSeparator();
  edit->addActions(
      {findAction, adoptNearAction, confirmAction, acceptSuggestionAction, stopAction});
}

void PackWindow::buildLayout() {
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);

  auto *inputs = new QGridLayout;
  // Focus by click only: Tab passes these boxes by, yet a path can still be clicked into, selected
  // and copied.
  auto readOnlyEdit = [central] {
    auto *edit = new QLineEdit(central);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
  };
  // The button copies its action's text once and follows its enabled state only from the next
  // change on, so it has to be made while the action is enabled, as the four used below are at
  // this point.
  auto button = [central](QAction *action) {
    auto *push = new QPushButton(action->text(), central);
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, push, &QPushButton::setEnabled);
    return push;
  };
  packEdit = readOnlyEdit();
  buildEdit = readOnlyEdit();
  inputs->addWidget(new QLabel(packtext::PackLabel(), central), 0, 0);
  inputs->addWidget(packEdit, 0, 1);
  inputs->addWidget(button(openPackAction), 0, 2);
  inputs->addWidget(button(newPackAction), 0, 3);
  inputs->addWidget(new QLabel(packtext::BuildLabel(), central), 1, 0);
  inputs->addWidget(buildEdit, 1, 1);
  inputs->addWidget(button(openFolderAction), 1, 2);
  inputs->addWidget(button(openJarAction), 1, 3);
  inputs->setColumnStretch(1, 1);
  layout->addLayout(inputs);

  auto *filters = new QHBoxLayout;
  // The number stored with a choice tells its kind: zero or more is a RowStatus, kAllStatuses is
  // no filter, and anything lower is a negated role. applyStatusFilter() takes it apart again.
  statusBox = new QComboBox(central);
  statusBox->addItem(packtext::AllStatuses(), kAllStatuses);
  for (RowStatus status :
       {RowStatus::Applies, RowStatus::Moved, RowStatus::Gone, RowStatus::Unchecked})
    statusBox->addItem(EntriesModel::statusName(status), int(status));
  // The marks of a translation, whatever the status: kept apart from the statuses by their role.
  statusBox->addItem(packtext::Untranslated(), -int(UntranslatedRole));
  statusBox->addItem(packtext::NeedsReview(), -int(ReviewRole));
  problemBox = new QComboBox(central);
  problemBox->addItem(packtext::AllEntries(), int(TableFilter::ProblemFilter::Any));
  problemBox->addItem(packtext::WithProblems(), int(TableFilter::ProblemFilter::With));
  problemBox->addItem(packtext::WithoutProblems(), int(TableFilter::ProblemFilter::Without));
  // The three fixed choices above carry an int and these carry their code as a string;
  // applyProblemFilter() tells them apart by that type alone, so a code must not be stored as a
  // number.
  for (const EntryProblem &kind : ProblemKinds()) {
    problemBox->addItem(packtext::ProblemName(kind.code), kind.code);
    problemBox->setItemData(problemBox->count() - 1, kind.explanation, Qt::ToolTipRole);
  }
  searchBox = new QLineEdit(central);
  searchBox->setMinimumWidth(fontMetrics().averageCharWidth() * 20);
  searchBox->setPlaceholderText(packtext::SearchPrompt());
  searchBox->setClearButtonEnabled(true);
  allLiteralsBox = new QCheckBox(packtext::ShowAllLiterals(), central);
  filters->addWidget(statusBox);
  filters->addWidget(problemBox);
  filters->addWidget(allLiteralsBox);
  filters->addWidget(searchBox, 1);
  layout->addLayout(filters);

  tabs = new QTabWidget(central);
  entryView = new PackTableView(EntriesModel::TranslationColumn, tabs);
  // The view shows the filter, not the model, so its row numbers are those after sorting and
  // filtering. They must go through mapToSource() before they are used on `entries_`; the same
  // holds for `workView` and `worklist_`.
  entryView->setModel(entryFilter_);
  workView = new PackTableView(WorklistModel::TranslationColumn, tabs);
  workView->setModel(workFilter_);
  // The order of the tabs is relied on elsewhere: index 0 is the entries and 1 the worklist for
  // showTab, for Enter in the search box and for acceptSuggestion().
  tabs->addTab(entryView, packtext::EntriesTab());
  tabs->addTab(workView, packtext::WorklistTab());
  // An open modpack lists its mods beside the tables.
  auto *split = new QSplitter(central);
  split->setChildrenCollapsible(false);
  modpack_ = new ModpackPanel(*this, dialogs_, split);
  split->addWidget(modpack_);
  split->addWidget(tabs);
  // Index 1 is the tables: room gained by widening the window goes to them and not to the list of
  // mods.
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);
  const int nameWidth = fontMetrics().averageCharWidth() * 18;
  // Columns can be set up only once the view has its model, since the header has no sections
  // before. The widths given here last until a run has rows to fit the columns to.
  entryView->setTextColumns({EntriesModel::OriginalColumn, EntriesModel::TranslationColumn});
  entryView->setColumnWidth(EntriesModel::SectionColumn, nameWidth);
  entryView->setColumnWidth(EntriesModel::StatusColumn, nameWidth);
  entryView->setColumnWidth(EntriesModel::ProblemsColumn, nameWidth / 2);
  workView->setTextColumns({WorklistModel::OriginalColumn, WorklistModel::TranslationColumn});
  workView->setColumnWidth(WorklistModel::SuggestionColumn, nameWidth);
  workView->setColumnWidth(WorklistModel::ClassColumn, nameWidth);
  setCentralWidget(central);

  // The filters that do not concern the table shown are greyed.
  auto showTab = [this](int tab) {
    statusBox->setEnabled(tab == 0);
    problemBox->setEnabled(tab == 0);
    allLiteralsBox->setEnabled(tab == 1);
  };
  connect(tabs, &QTabWidget::currentChanged, this, showTab);
  // The first tab became current when it was added, before the connection above existed, so its
  // state is set by hand.
  showTab(0);
  // Connected after the boxes are filled, so that adding the first choice, which makes it current,
  // does not run the filters.
  connect(statusBox, &QComboBox::currentIndexChanged, this, &PackWindow::applyStatusFilter);
  connect(problemBox, &QComboBox::currentIndexChanged, this, &PackWindow::applyProblemFilter);
  connect(allLiteralsBox, &QCheckBox::toggled, this,
          [this](bool all) { workFilter_->setReadableOnly(!all); });
  // Both tables are searched whichever one is shown, so the search still holds after changing
  // tabs.
  connect(searchBox, &QLineEdit::textChanged, this, [this](const QString &text) {
    entryFilter_->setSearch(text);
    workFilter_->setSearch(text);
  });
  // Down or Enter in the search box goes on to the table with the first match.
  connect(searchBox, &QLineEdit::returnPressed, this, [this] {
    auto *view = tabs->currentIndex() == 0 ? entryView : workView;
    // A cell that is already current stays so. Only a table without one gets its first row, as
    // sorted and filtered now, and a table with no rows just takes the focus.
    view->setFocus(Qt::OtherFocusReason);
    if (view->model()->rowCount() > 0 && !view->currentIndex().isValid())
      view->setCurrentIndex(view->model()->index(0, 0));
  });

  statusLine = new QLabel(central);
  // A long status is cut at the window's edge rather than pushed over the counts.
  statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  countsLabel = new QLabel(central);
  progressLabel = new QLabel(central);
  progressBar = new QProgressBar(central);
  progressBar->setMaximumWidth(240);
  progressBar->setTextVisible(false);
  progressBar->hide();
  statusBar()->addWidget(statusLine, 1);
  statusBar()->addPermanentWidget(progressBar);
  statusBar()->addPermanentWidget(countsLabel);
  statusBar()->addPermanentWidget(progressLabel);

  packEdit->setText(packtext::NewPackName());
  buildEdit->setText(packtext::NoBuild());
  setMinimumSize(760, 420);
  resize(1000, 640);
}

// Sets both filters on each change, so that a status and a mark never apply together. A choice of
// 2 sets that status and clears the mark, -1 clears both, and -300 would clear the status and ask
// for the mark with role 300.
void PackWindow::applyStatusFilter() {
  const int choice = statusBox->currentData().toInt();
  entryFilter_->setStatus(choice < 0 ? std::nullopt : std::optional(RowStatus(choice)));
  entryFilter_->setMark(choice < kAllStatuses ? std::optional(-choice) : std::nullopt);
}

void PackWindow::applyProblemFilter() {
  const QVariant data = problemBox->currentData();
  // A string is the code of one kind of problem; a number is one of the three general choices,
  // cast back to the enum it was stored from.
  if (data.typeId() == QMetaType::QString)
    entryFilter_->setProblem(TableFilter::ProblemFilter::Code, data.toString());
  else
    entryFilter_->setProblem(TableFilter::ProblemFilter(data.toInt()));
}

void PackWindow::updateTitle() {
  // An open modpack's title wins over the saved pack's name, that over the name of the pack
  // opened, and a new pack's name is what remains.
  QString name = packtext::NewPackName();
  if (!savePath_.isEmpty())
    name = QFileInfo(savePath_).fileName();
  else if (packPath_)
    name = DisplayPath(FileNamePart(*packPath_));
  if (modpack_ && modpack_->isOpen())
    name = modpack_->title();
  // Qt shows the modified mark where the title has [*], and shows nothing there while the window
  // is unmodified; setWindowModified() needs the placeholder to be present.
  setWindowTitle(name + QStringLiteral("[*] - ") + packtext::AppTitle());
  setWindowModified(hasUnsavedEdits());
}

void PackWindow::updatePackBox() {
  // After a save the pack being edited is the one saved.
  packEdit->setText(!savePath_.isEmpty() ? savePath_
                    : packPath_          ? DisplayPath(*packPath_)
                                         : packtext::NewPackName());
}

void PackWindow::updateCounts() {
  const std::array<qsizetype, 4> counts = entries_->statusCounts();
  // The progress of the work: the rows translated, and those still wanting work, of both tables
  // (of the new texts those a player reads, as the table lists them by default).
  qsizetype entriesDone = 0, entriesTodo = 0, textsDone = 0, textsTodo = 0;
  // Goes over the models and not the filters, so searching or filtering does not change the
  // counts. Done and still to do are separate tests, so the two numbers need not add up to the
  // number of rows.
  for (int row = 0; row < entries_->rowCount(); ++row) {
    const QModelIndex first = entries_->index(row, 0);
    entriesDone += !entries_->rows()[row].translation.isEmpty();
    entriesTodo += first.data(TodoRole).toBool();
  }
  for (int row = 0; row < worklist_->rowCount(); ++row) {
    if (!worklist_->rows()[row].readable)
      continue;
    const QModelIndex first = worklist_->index(row, 0);
    textsTodo += first.data(UntranslatedRole).toBool();
    textsDone +=
        !worklist_->index(row, WorklistModel::TranslationColumn).data().toString().isEmpty();
  }
  countsLabel->setText(packtext::StatusCounts(counts[0], counts[1], counts[2], counts[3]));
  progressLabel->setText(packtext::Progress(entriesDone, entriesTodo, textsDone, textsTodo));
}

void PackWindow::rememberOpened() {
  const std::unique_ptr<QSettings> settings = UserSettings();
  const QString pack = !savePath_.isEmpty() ? savePath_
                       : packPath_          ? DisplayPath(*packPath_)
                                            : QString();
  // Written even when there is no pack or build, so that a path from an earlier session does not
  // come back at the next start.
  settings->setValue(kLastPack, pack);
  settings->setValue(kLastBuild, buildPath_ ? DisplayPath(*buildPath_) : QString());
}

// Paths that no longer lead to a pack or a build are dropped one by one, so a pack still opens
// when its build is gone, and the other way round. With neither left nothing is opened and nobody
// is asked.
void PackWindow::reopenLast() {
  const std::unique_ptr<QSettings> settings = UserSettings();
  QString pack = settings->value(kLastPack).toString();
  QString build = settings->value(kLastBuild).toString();
  if (!IsPackFile(pack))
    pack.clear();
  if (!build.isEmpty() && !IsModBuild(build))
    build.clear();
  // The two go into a single run. Calling openPack() and then openBuild() would not do, as the
  // second returns at once while the first's run is under way.
  if (!pack.isEmpty() && !build.isEmpty())
    openPackAndBuild(pack, build);
  else if (!pack.isEmpty())
    openPack(pack);
  else if (!build.isEmpty())
    openBuild(build);
}

void PackWindow::setStatus(const QString &text) {
  statusLine->setText(text);
  statusLine->setToolTip({}); // a tooltip belongs to the text it explains
}

// The undo stack alone is not enough. A run that keeps the edits empties the stack, which then
// counts as clean, and `editsBeforeRun_` remembers that there was something to save; an open
// modpack adds the mods it holds unsaved.
bool PackWindow::hasUnsavedEdits() const {
  return editsBeforeRun_ || !undo_->isClean() || (modpack_ && modpack_->unsavedMods() > 0);
}

// Runs `work` and shows the failure it ends with, if any. True means no failure and not that the
// work was done: a declined overwrite ends without one too, which is why saveTo() keeps its own
// `written`.
template <typename Work> bool PackWindow::guarded(Work work) {
  const std::optional<Error> failure = FailureOf(work);
  if (failure)
    showFailure(*failure);
  return !failure;
}

// True means the caller may go on and replace or close what is shown. Choosing to save passes on
// the result of save(), so a save that is cancelled or fails holds the caller back just as Cancel
// does. Discarding changes nothing here; the caller drops the edits.
bool PackWindow::settleUnsaved() {
  if (!hasUnsavedEdits())
    return true;
  const QString question = modpack_->isOpen()
                               ? packtext::UnsavedModsQuestion(modpack_->unsavedMods())
                               : packtext::UnsavedQuestion();
  switch (dialogs_.askUnsaved(this, question)) {
  case Dialogs::Unsaved::Save:
    return save();
  case Dialogs::Unsaved::Discard:
    return true;
  case Dialogs::Unsaved::Cancel:
    break;
  }
  return false;
}

// True when no modpack is open any more, at once if none was. False means the user chose to stay
// or the save did not succeed, and the modpack is then left as it was.
bool PackWindow::leaveModpack() {
  if (!modpack_->isOpen())
    return true;
  if (!settleUnsaved())
    return false;
  modpack_->close();
  undo_->clear();
  entries_->reset({});
  worklist_->reset({});
  packEdit->setText(packtext::NewPackName());
  buildEdit->setText(packtext::NoBuild());
  setStatus({});
  updateTitle();
  return true;
}

// ---- opening

void PackWindow::openModpack(const QString &packsFolder, const QString &modsFolder) {
  if (isRunning() || !settleUnsaved())
    return;
  packPath_.reset();
  buildPath_.reset();
  savePath_.clear();
  // The edits are saved or given up by now. Left set, this would keep the window marked as
  // modified with nothing of those edits remaining.
  editsBeforeRun_ = false;
  undo_->clear();
  entries_->reset({});
  worklist_->reset({});
  modpack_->open(packsFolder, modsFolder);
}

void PackWindow::openPack(const QString &path) {
  // leaveModpack() asks about a modpack's edits and settleUnsaved() about those of a single pack.
  // Either refusal ends the call before anything has changed.
  if (isRunning() || !leaveModpack() || !settleUnsaved())
    return;
  PackRunInput input;
  input.packPath = ToNativePath(QFileInfo(path).absoluteFilePath());
  // The build already open stays, so the pack being opened is checked against it.
  input.build = buildPath_;
  startRun(std::move(input), true);
}

// Makes the job without touching what the window shows; null means that `build` is no mod build.
// showRun() has to take the job over for its results to be seen.
std::unique_ptr<PackRunJob> PackWindow::StartPackAndBuild(const QString &pack,
                                                          const QString &build) {
  if (!IsModBuild(build))
    return nullptr;
  PackRunInput input;
  input.packPath = ToNativePath(QFileInfo(pack).absoluteFilePath());
  input.build = CleanFolderPath(ToNativePath(build));
  return std::make_unique<PackRunJob>(std::move(input));
}

void PackWindow::openPackAndBuild(const QString &pack, const QString &build) {
  if (isRunning() || !leaveModpack() || !settleUnsaved())
    return;
  std::unique_ptr<PackRunJob> job = StartPackAndBuild(pack, build);
  if (!job) {
    dialogs_.notice(this, packtext::NotABuild());
    return;
  }
  showRun(std::move(job), true);
}

void PackWindow::newPack() {
  if (isRunning() || !leaveModpack() || !settleUnsaved())
    return;
  // With neither a path nor entries the run starts from an empty pack, and the build that is open
  // is kept.
  PackRunInput input;
  input.build = buildPath_;
  startRun(std::move(input), true);
}

void PackWindow::openBuild(const QString &path) {
  if (isRunning() || !leaveModpack())
    return;
  if (!IsModBuild(path)) {
    dialogs_.notice(this, packtext::NotABuild());
    return;
  }
  PackRunInput input;
  // The rows as edited go along into the run and come back checked against the new build, so there
  // is no question about unsaved edits here. After leaving a modpack the rows are empty.
  input.entries = entries_->rows();
  input.build = CleanFolderPath(ToNativePath(path));
  startRun(std::move(input), false);
}

// ---- the run

void PackWindow::startRun(PackRunInput input, bool opensPack) {
  showRun(std::make_unique<PackRunJob>(std::move(input)), opensPack);
}

void PackWindow::showRun(std::unique_ptr<PackRunJob> job, bool opensPack) {
  // What the run is about is kept apart from `packPath_` and `buildPath_` until its entries are
  // shown, so a run that fails or is stopped before then leaves the window's own paths as they
  // were. The job's paths are read before it is moved into `job_`.
  runKeepsEdits_ = !opensPack;
  runPack_ = opensPack ? job->packPath() : packPath_;
  runBuild_ = job->build();
  runShownEntries_ = false;
  job_ = std::move(job);
  setIdle(false);
  // A range of 0 to 0 makes the bar show that work goes on without an amount; the first progress
  // report brings the real total.
  progressBar->setRange(0, 0);
  progressBar->show();
  connect(job_.get(), &PackRunJob::statusChanged, this, &PackWindow::setStatus);
  connect(job_.get(), &PackRunJob::progressed, this, [this](qsizetype done, qsizetype total) {
    progressBar->setRange(0, int(total));
    progressBar->setValue(int(done));
  });
  connect(job_.get(), &PackRunJob::entriesChecked, this, &PackWindow::showCheckedEntries);
  connect(job_.get(), &PackRunJob::finished, this, &PackWindow::finishRun);
}

void PackWindow::showFailure(const Error &error) {
  dialogs_.showError(this, text::ErrorText(error, text::GivenTexts::Translated));
}

void PackWindow::finishRun(PackRunResult *result, const Error *failure) {
  // The job is the sender: it goes once its signal is done.
  job_.release()->deleteLater();
  setIdle(true);
  // Exactly one outcome is handled: a failure, a stop (neither failure nor result), a build in
  // which no class file was found, or a finished run. The class files are counted only if there
  // was a build, since a pack opened alone has none.
  if (failure) {
    setStatus({});
    showFailure(*failure);
  } else if (!result) {
    setStatus(packtext::Stopped());
  } else if (runBuild_ && result->classFiles == 0) {
    setStatus({});
    dialogs_.notice(this, packtext::NotABuild());
  } else {
    // The entries may have been shown already through entriesChecked; if not, they are shown now.
    // This has to come before the worklist is filled, because showCheckedEntries() empties it.
    if (!runShownEntries_)
      showCheckedEntries(*result);
    worklist_->reset(std::move(result->worklist));
    updateCounts();
    // The class column goes first, as the suggestion column's limit is reckoned from what the
    // other fixed columns take. With 900 pixels of room, 150 of them fixed, and two text columns,
    // the share is 750 / 3 = 250, so suggestions asking for 400 get 250.
    workView->fitColumns({WorklistModel::ClassColumn});
    workView->fitBesideTextColumns(WorklistModel::SuggestionColumn);
    // The new texts counted as the table lists them at first, a player's only, as the counts
    // beside count them.
    qsizetype newTexts = 0;
    // Counted from the model, since the result's own list has just been moved into it.
    for (const WorkRow &row : worklist_->rows())
      newTexts += row.readable;
    QStringList notes;
    notes.append(result->checked ? packtext::CheckDone(newTexts)
                                 : packtext::PackOpened(entries_->rowCount()));
    if (result->skippedLines > 0)
      notes.append(packtext::SkippedLines(result->skippedLines));
    if (!result->undecodedLines.isEmpty())
      notes.append(
          packtext::UndecodedLines(result->undecodedLines, EncodingName(result->encoding)));
    if (result->encoding != TextEncoding::Utf8)
      notes.append(packtext::EncodingChangesOnSave(EncodingName(result->encoding)));
    if (!result->unreadable.empty())
      notes.append(packtext::UnreadableFolders(qsizetype(result->unreadable.size())));
    if (!result->buildWarnings.isEmpty())
      notes.append(packtext::BuildWarnings(result->buildWarnings.size()));
    // The status names how many of each there were on one line, and the tooltip lists them one to
    // a line. The tooltip must be set after this call, because setStatus() clears it.
    setStatus(notes.join(QStringLiteral("；")));
    QStringList details;
    for (const UnreadableFolder &folder : result->unreadable)
      details.append(
          packtext::UnreadableFolder(DisplayPath(folder.path), SystemErrorText(folder.error)));
    for (const BuildWarning &warning : result->buildWarnings)
      details.append(packtext::BuildWarningText(warning));
    statusLine->setToolTip(details.join(u'\n'));
  }
  // Sent for all the outcomes above, failure and stop included, once the window is idle again. A
  // run ended by stopRun() does not get here.
  emit runFinished();
}

void PackWindow::showCheckedEntries(PackRunResult &result) {
  runShownEntries_ = true;
  // Read before the stack is cleared and the flag overwritten below. With one edit made, opening a
  // build leaves a clean stack but a true flag; opening a second build finds the flag and carries
  // it on, until a save.
  const bool keptEdits = runKeepsEdits_ && hasUnsavedEdits();
  // An opened or new pack replaces the path and forgets where the last one was saved, so the next
  // save asks for a name. A run that only brings a build keeps both.
  if (!runKeepsEdits_) {
    packPath_ = runPack_;
    savePath_.clear();
  }
  buildPath_ = runBuild_;
  // The recorded steps belong to the old rows, so they go before the rows are replaced.
  undo_->clear();
  editsBeforeRun_ = keptEdits;
  // A run against a build found the translations' problems too, off this thread.
  entries_->reset(std::move(result.entries), result.checked);
  // The old worklist came from the build before; finishRun() fills in the new one when the run is
  // done.
  worklist_->reset({});
  entryView->fitColumns(
      {EntriesModel::SectionColumn, EntriesModel::StatusColumn, EntriesModel::ProblemsColumn});
  updatePackBox();
  // Remembered once the rows are shown: the settings are written to disk, which the translator
  // need not wait for.
  QTimer::singleShot(0, this, &PackWindow::rememberOpened);
  buildEdit->setText(buildPath_ ? DisplayPath(*buildPath_) : packtext::NoBuild());
  updateTitle();
  if (result.checked)
    emit entriesChecked();
}

// Unlike the stop action, which asks the job to stop and lets finishRun() report it, this does not
// return until the job is gone.
void PackWindow::stopRun() {
  if (!job_)
    return;
  job_.reset(); // stops the run and waits for it; it reports nothing more
  setIdle(true);
}

// Switches the window between resting and running. Find and Quit are left out and stay usable
// during a run, and Stop is the one action that works the other way round.
void PackWindow::setIdle(bool idle) {
  for (QAction *action : {openPackAction, newPackAction, openFolderAction, openJarAction,
                          openModpackAction, saveAction, saveAsAction, importAction, exportAction,
                          adoptNearAction, confirmAction, acceptSuggestionAction})
    action->setEnabled(idle);
  stopAction->setEnabled(!idle);
  // The tables are replaced when the run ends, so edits made meanwhile would be lost.
  tabs->setEnabled(idle);
  if (idle)
    progressBar->hide();
}

// ---- saving

bool PackWindow::save() {
  if (modpack_->isOpen())
    return modpack_->save(false);
  if (savePath_.isEmpty())
    return saveAs();
  // saveTo() sets `savePath_` once it has written a pack there, so saving to it again replaces
  // that file without a question.
  return saveTo(savePath_, false);
}

QString PackWindow::proposedPackPath() const {
  // Beside last version's pack, named after the build: pressing Enter must not replace the pack
  // it came from, whose gone entries the new one leaves out.
  QString folder = QDir::homePath();
  if (packPath_)
    folder = QFileInfo(DisplayPath(*packPath_)).path();
  else if (buildPath_)
    folder = QFileInfo(DisplayPath(*buildPath_)).path();
  QString name = packtext::NewPackName();
  if (buildPath_) {
    const QFileInfo build(DisplayPath(*buildPath_));
    // A folder's name is taken whole and a file's without its last suffix: folder Mod-2.1 stays
    // Mod-2.1 rather than losing .1, and Mod-2.1.jar gives Mod-2.1 as well.
    name = build.isDir() ? build.fileName() : build.completeBaseName();
  } else if (packPath_) {
    name = QFileInfo(DisplayPath(*packPath_)).completeBaseName() + packtext::NewNameMark();
  }
  QString proposed = QDir(folder).filePath(name + QStringLiteral(".ini"));
  // Build and pack can share a name: with /packs/Mod.ini open and a build Mod.jar, the proposal
  // would be the pack itself, so the mark for a new name is added.
  if (packPath_ && QFileInfo(proposed) == QFileInfo(DisplayPath(*packPath_)))
    proposed = QDir(folder).filePath(name + packtext::NewNameMark() + QStringLiteral(".ini"));
  return ShownPath(proposed);
}

bool PackWindow::saveAs() {
  if (isRunning())
    return false;
  if (modpack_->isOpen())
    return modpack_->save(true);
  const QString proposed = savePath_.isEmpty() ? proposedPackPath() : savePath_;
  const std::optional<QString> path = dialogs_.chooseSaveFile(
      this, {packtext::SavePackTitle(), packtext::PackFilter(), QString(), proposed});
  if (!path)
    return false;
  // The suffix is settled first and the overwrite question left to saveTo(), so the question
  // concerns the file that will really be written.
  return saveTo(WithTypeSuffix(*path, packtext::PackFilter()), true);
}

bool PackWindow::saveTo(const QString &path, bool askOverwrite) {
  if (isRunning())
    return false;
  // What is written is not the rows as shown but what carries over from them, less the entries
  // that a pack cannot hold. If nothing remains, no file is touched and the notice says why.
  const CarriedPack carried = CarryEntries(entries_->rows());
  QList<PackEntry> kept = carried.entries.toList();
  const QString leftOut = TakeLeftOut(kept);
  if (kept.isEmpty()) {
    dialogs_.notice(this, leftOut.isEmpty() ? packtext::NothingToSave() : leftOut);
    return false;
  }
  bool written = false;
  guarded([&] {
    // The question is passed in as a callback that answers yes without asking when this is a plain
    // save.
    const SaveResult saved = SaveLanguagePack(ToNativePath(path), kept, [&] {
      return !askOverwrite || dialogs_.askOverwrite(this, text::OverwriteQuestion());
    });
    // Anything but a finished save leaves the path, the undo stack and the marks of unsaved edits
    // alone, so the edits still count as unsaved.
    if (saved.outcome != SaveOutcome::Saved) {
      setStatus(text::SaveStatus(saved));
      return;
    }
    written = true;
    savePath_ = path;
    updatePackBox();
    rememberOpened();
    editsBeforeRun_ = false;
    // Marks this point of the stack as saved: undoing past it makes the window modified again, and
    // redoing back to it makes it unmodified.
    undo_->setClean();
    QString status = packtext::Saved(path);
    if (carried.gone > 0 || carried.untranslated > 0)
      status += QStringLiteral("；") + packtext::NotCarried(carried.gone, carried.untranslated);
    setStatus(status);
    if (!leftOut.isEmpty())
      dialogs_.notice(this, leftOut);
  });
  // Needed although the title follows the undo group: if only `editsBeforeRun_` was set, the stack
  // was clean already and setClean() signals no change.
  updateTitle();
  return written;
}

// ---- fixing

void PackWindow::adoptNear() {
  // With no current cell the index stays invalid through the mapping and is treated like a row
  // that has no near text. A successful adoption shows no message.
  const QModelIndex current = entryFilter_->mapToSource(entryView->currentIndex());
  const EntriesModel::Adoption adoption =
      current.isValid() ? entries_->adoptNear(current.row()) : EntriesModel::Adoption::NoNearText;
  if (adoption == EntriesModel::Adoption::NoNearText)
    dialogs_.notice(this, packtext::NoNearText());
  else if (adoption == EntriesModel::Adoption::AlreadyAnEntry)
    dialogs_.notice(this, packtext::NearTextHasEntry());
}

void PackWindow::confirmTranslation() {
  const QModelIndex current = entryFilter_->mapToSource(entryView->currentIndex());
  if (current.isValid())
    entries_->confirm(current.row());
}

void PackWindow::acceptSuggestion() {
  const QModelIndex current = workFilter_->mapToSource(workView->currentIndex());
  // Counts only while the worklist is the tab shown; a row left current there while the entries
  // are in front is not changed unseen.
  const std::optional<Suggestion> offered = tabs->currentIndex() == 1 && current.isValid()
                                                ? worklist_->suggestion(current.row())
                                                : std::nullopt;
  if (!offered) {
    setStatus(packtext::NoSuggestion());
    return;
  }
  // Goes through setData() with the edit role, the same way a typed translation is taken from the
  // editor.
  worklist_->setData(worklist_->index(current.row(), WorklistModel::TranslationColumn),
                     offered->translation, Qt::EditRole);
}

void PackWindow::memoryChanged() { worklist_->memoryChanged(); }

// ---- import and export

void PackWindow::importFile() {
  if (isRunning())
    return;
  if (entries_->isReadOnly()) {
    dialogs_.notice(this, packtext::ReadOnlyEntries());
    return;
  }
  const std::optional<QString> path =
      dialogs_.chooseOpenFile(this, packtext::ImportTitle(), packtext::ExchangeFilter());
  if (!path)
    return;
  guarded([&] {
    const ImportedEntries imported = ReadExchangeFile(ToNativePath(*path));
    // Rows are looked up by section and text together, so each imported entry is found without
    // going through the tables. If two rows share a key, the later one is kept.
    QHash<QString, int> entryRows, workRows;
    for (int row = 0; row < entries_->rows().size(); ++row)
      entryRows.insert(EntryKey(entries_->rows()[row].section, entries_->rows()[row].original),
                       row);
    for (int row = 0; row < worklist_->rows().size(); ++row)
      workRows.insert(EntryKey(worklist_->rows()[row].section, worklist_->rows()[row].text), row);
    // One step on the undo stack for the whole file; new entries are added in one go.
    QList<EntryRow> added;
    // Runs in step with `added`: for each new entry the worklist row it translates, or -1 when it
    // has none. Both lists must grow together.
    QList<int> addedWork;
    undo_->beginMacro(packtext::ImportAction());
    for (const PackEntry &entry : imported.entries) {
      const QString key = EntryKey(entry.section, entry.key);
      if (const auto found = entryRows.constFind(key); found != entryRows.cend()) {
        // A row number below the model's size is an existing entry; from there on it points into
        // `added`, which is not in the model yet. So a key that comes twice in the file ends with
        // its last translation and a single entry.
        if (*found < entries_->rows().size())
          entries_->setData(entries_->index(*found, EntriesModel::TranslationColumn), entry.value,
                            Qt::EditRole);
        else
          added[*found - entries_->rows().size()].translation = entry.value;
        continue;
      }
      // A worklist row with a translation has its entry, found above.
      const auto work = workRows.constFind(key);
      EntryRow row{entry.section, entry.key, entry.value, RowStatus::Unchecked, {}, {}, {}};
      // Without a match in the worklist the entry stays unchecked and in the section the file
      // gave; with one, section, status and class come from the worklist row.
      if (work != workRows.cend()) {
        // A text of the build's worklist: it applies in its class file.
        row.section = worklist_->rows()[*work].section;
        row.status = RowStatus::Applies;
        row.classes = {worklist_->rows()[*work].classFile};
      }
      // The number the row will have once appended. With 100 entries in the model the third new
      // one gets 102, and 102 - 100 finds it at added[2]. This holds because the model does not
      // grow until addEntries() below.
      entryRows.insert(key, int(entries_->rows().size() + added.size()));
      added.append(std::move(row));
      addedWork.append(work != workRows.cend() ? *work : -1);
    }
    worklist_->addEntries(std::move(added), std::move(addedWork));
    undo_->endMacro();
    setStatus(packtext::Imported(imported.entries.size(), imported.untranslated));
  });
}

void PackWindow::exportFile() {
  if (isRunning())
    return;
  // The proposal stands beside the pack under the same name: /packs/Mod.ini gives /packs/Mod.json.
  // A modpack proposes its own path instead.
  const QFileInfo pack(savePath_.isEmpty() ? proposedPackPath() : savePath_);
  const QString proposed = modpack_->isOpen()
                               ? modpack_->proposedExportPath()
                               : ShownPath(pack.path() + u'/' + pack.completeBaseName() + ".json");
  std::optional<QString> path = dialogs_.chooseSaveFile(
      this, {packtext::ExportTitle(), packtext::ExchangeFilter(), QString(), proposed});
  if (!path)
    return;
  *path = WithTypeSuffix(*path, packtext::ExchangeFilter());
  // What a save would write, then the build's new texts untranslated, for the platform to fill.
  QList<PackEntry> out = CarryEntries(entries_->rows()).entries.toList();
  const QString leftOut = TakeLeftOut(out);
  // The carry may file an entry under other sections: its text and translation find it.
  QSet<QString> review;
  // The null character keeps text and translation apart: without it "ab" with "c" and "a" with
  // "bc" would make the same key.
  for (const EntryRow &entry : entries_->rows())
    if (entry.review)
      review.insert(entry.original + QChar(0) + entry.translation);
  ExchangeMarks marks;
  // The marks are positions in `out`, so they are taken after the entries left out are gone. The
  // new texts are appended behind them and shift nothing.
  for (qsizetype i = 0; i < out.size(); ++i)
    if (review.contains(out[i].key + QChar(0) + out[i].value))
      marks.needsReview.insert(i);
  // Takes the texts that have no entry yet, are meant for a player to read, and could be held by a
  // pack once translated.
  for (const WorkRow &work : worklist_->rows())
    if (work.entry < 0 && work.readable && !KeyLeftOutReason(work.section, work.text))
      out.append({work.section, work.text, QString()});
  if (out.isEmpty()) {
    dialogs_.notice(this, packtext::NothingToSave());
    return;
  }
  // Asked here, as WriteExchangeFile() is given no question to ask, unlike SaveLanguagePack(). An
  // export changes neither the save path nor the undo stack, so unsaved edits remain unsaved after
  // it.
  if (QFileInfo::exists(*path) && !dialogs_.askOverwrite(this, text::OverwriteQuestion())) {
    setStatus(text::SaveDeclined());
    return;
  }
  guarded([&] {
    WriteExchangeFile(ToNativePath(*path), out, {}, marks);
    setStatus(packtext::Exported(*path));
    if (!leftOut.isEmpty())
      dialogs_.notice(this, leftOut);
  });
}

// ---- closing and drops

void PackWindow::closeEvent(QCloseEvent *event) {
  // Asked before anything is stopped, so that a user who cancels keeps both the window and a run
  // under way.
  if (!settleUnsaved()) {
    event->ignore();
    return;
  }
  // A run would go on reading files for a window nobody sees.
  stopRun();
  modpack_->stop();
  event->accept();
}

void PackWindow::dragEnterEvent(QDragEnterEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  // Ignoring the event refuses the drag, so what cannot be opened is turned away before it is
  // dropped.
  if (isRunning() || !action || !DroppedPackOrBuild(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  event->accept();
}

void PackWindow::dropEvent(QDropEvent *event) {
  const std::optional<Qt::DropAction> action = DropActionFor(event->possibleActions());
  const std::optional<QString> path = DroppedPackOrBuild(event->mimeData());
  // Checked again and not taken over from the drag's start, since a run may have begun or the file
  // gone in between.
  if (isRunning() || !action || !path) {
    event->ignore();
    return;
  }
  event->setDropAction(*action);
  event->accept();
  // Opened after the drop has returned, so the file manager is not held by a question.
  QMetaObject::invokeMethod(
      this,
      [this, path = *path] {
        // The lambda holds its own copy of the path, as the event and its data are gone by then.
        // Whatever is not a pack file at that moment goes to openBuild(), which tells the user if
        // it is no build either.
        if (IsPackFile(path))
          openPack(path);
        else
          openBuild(path);
      },
      Qt::QueuedConnection);
}

} // namespace brenvik
