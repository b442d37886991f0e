// The modpack beside the pack window's tables: the mods listed and checked off the window's
// thread, the chosen mod's rows in the tables, every changed mod's pack saved, suggestions.
#include "packwindow/modpack_panel.h"

#include "exchange/exchange.h"
#include "gui/dialogs.h"
#include "gui/failure.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "packwindow/modpack_texts.h"
#include "packwindow/pack_tables.h"
#include "packwindow/pack_texts.h"
#include "packwindow/pack_view.h"
#include "packwindow/pack_window.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>
#include <cerrno>

namespace brenvik {

namespace {

// The translations of the rows as the memory takes them.
QList<MemoryPair> PairsOf(const QList<EntryRow> &rows) {
  // Nothing is filtered here: a row with no translation yet goes into the list too, with an empty
  // second half.
  QList<MemoryPair> pairs;
  pairs.reserve(rows.size());
  for (const EntryRow &row : rows)
    pairs.append({row.original, row.translation});
  return pairs;
}

// A distance of 0 means the suggestion was made for this very text, so translation and source are
// enough. With any other distance the text it was made for is shown as well, so the translator can
// judge the difference.
QString SuggestionText(const Suggestion &suggestion) {
  return suggestion.distance == 0
             ? packtext::Suggestion(suggestion.translation, suggestion.source)
             : packtext::NearSuggestion(suggestion.original, suggestion.translation,
                                        suggestion.source);
}

} // namespace

// Builds the list and the suggestion row, and ties them to the window's tables for the panel's
// whole life. The connections therefore also fire while no modpack is open, which is why refresh
// checks current_ and updateSuggestion checks open_ before doing anything.
ModpackPanel::ModpackPanel(PackWindow &window, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), window_(window), dialogs_(dialogs), model_(new ModpackModel(this)),
      memory_(std::make_unique<TranslationMemory>()) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  modView = new QTableView(this);
  modView->setModel(model_);
  modView->setSelectionBehavior(QAbstractItemView::SelectRows);
  modView->setSelectionMode(QAbstractItemView::SingleSelection);
  modView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modView->verticalHeader()->hide();
  modView->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  modView->horizontalHeader()->setStretchLastSection(true);
  // Where a mod stands (new, removed, in conflict, unreadable) beside its name, never scrolled
  // out of sight behind the counts.
  modView->horizontalHeader()->moveSection(ModpackModel::StatusColumn,
                                           ModpackModel::VersionColumn + 1);
  modView->setWordWrap(false);
  layout->addWidget(modView, 1);

  auto *suggestionRow = new QHBoxLayout;
  suggestionLabel = new QLabel(this);
  suggestionLabel->setWordWrap(true);
  adoptSuggestionAction = new QAction(packtext::AdoptSuggestionAction(), this);
  adoptSuggestionAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  adoptSuggestionAction->setEnabled(false);
  connect(adoptSuggestionAction, &QAction::triggered, this, &ModpackPanel::adoptSuggestion);
  window_.addAction(adoptSuggestionAction);
  auto *adopt = new QPushButton(adoptSuggestionAction->text(), this);
  adopt->setAutoDefault(false);
  // Set by hand because the action was disabled before enabledChanged was connected, so that first
  // change never reaches the button. From here on the button follows the action.
  adopt->setEnabled(false);
  connect(adopt, &QPushButton::clicked, adoptSuggestionAction, &QAction::trigger);
  connect(adoptSuggestionAction, &QAction::enabledChanged, adopt, &QPushButton::setEnabled);
  suggestionRow->addWidget(suggestionLabel, 1);
  suggestionRow->addWidget(adopt);
  layout->addLayout(suggestionRow);

  // The current row turns invalid when the list empties; only a real row is a choice. Selecting by
  // mouse, by keyboard or from takePlan all reach choose() through here.
  connect(modView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &now) {
            if (now.isValid())
              choose(now.row());
          });
  // The shown mod's counts follow its edits.
  const auto refresh = [this] {
    // While showing_ is set the tables may hold one mod's entries beside another's worklist, and a
    // mod whose check is not Done has empty tables. Storing either would overwrite the mod's own
    // rows.
    if (current_ < 0 || showing_ || model_->mods()[current_].check != ModRow::Check::Done)
      return;
    model_->setRows(current_, window_.entries_->rows(), window_.worklist_->rows(),
                    !window_.undo_->isClean());
  };
  connect(window_.entries_, &QAbstractItemModel::dataChanged, this, refresh);
  connect(window_.entries_, &EntriesModel::countsChanged, this, refresh);
  // QUndoStack runs a command before it moves its index, so during the dataChanged of a first edit
  // isClean() still says true. The cleanChanged that follows brings the right unsaved mark, and
  // does the same when an undo returns to the saved state.
  connect(window_.undoGroup_, &QUndoGroup::cleanChanged, this, refresh);
  // Suggestions for the row the translator is on.
  for (PackTableView *view : {window_.entryView, window_.workView})
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ModpackPanel::updateSuggestion);
  connect(window_.tabs, &QTabWidget::currentChanged, this, &ModpackPanel::updateSuggestion);
  connect(window_.entries_, &QAbstractItemModel::dataChanged, this,
          &ModpackPanel::updateSuggestion);
  hide();
}

ModpackPanel::~ModpackPanel() = default;

// Starts from close(), so a modpack already open has its run ended and its undo stacks dropped
// before the new folders are set. The tables stay disabled until show() meets a mod whose check is
// Done.
void ModpackPanel::open(const QString &packsFolder, const QString &modsFolder) {
  close();
  open_ = true;
  packsFolder_ = packsFolder;
  modsFolder_ = modsFolder;
  QWidget::show();
  window_.packEdit->setText(packsFolder);
  window_.buildEdit->setText(modsFolder);
  window_.tabs->setEnabled(false);
  // A range of 0 to 0 makes the bar a busy indicator, since the number of mods is unknown until
  // the first progressed signal sets a real range.
  window_.progressBar->setRange(0, 0);
  window_.progressBar->show();
  window_.stopAction->setEnabled(true);
  window_.exportWorklistAction->setEnabled(true);
  stopRequested_ = false;
  window_.setStatus(packtext::ReadingModpack());
  job_ = std::make_unique<ModpackJob>(CleanFolderPath(ToNativePath(packsFolder)),
                                      CleanFolderPath(ToNativePath(modsFolder)), modCheck_);
  connect(job_.get(), &ModpackJob::planned, this, &ModpackPanel::takePlan);
  connect(job_.get(), &ModpackJob::modChecked, this, &ModpackPanel::takeChecked);
  connect(job_.get(), &ModpackJob::progressed, this, [this](qsizetype done, qsizetype total) {
    window_.progressBar->setRange(0, int(total));
    window_.progressBar->setValue(int(done));
    window_.setStatus(packtext::CheckingMods(done, total));
  });
  connect(job_.get(), &ModpackJob::finished, this, &ModpackPanel::finishRun);
  window_.updateTitle();
}

// Also the first step of open() and the way out of a failed run, so it has to work when nothing is
// open: stop() returns without a job, and the rest only resets state.
void ModpackPanel::close() {
  stop();
  model_->clear();
  memory_ = std::make_unique<TranslationMemory>();
  open_ = false;
  // Goes to -1 before the undo stack is switched: the undo group can report a clean change then,
  // and refresh must find no shown mod instead of indexing the emptied list.
  current_ = -1;
  window_.useUndoStack(nullptr);
  // Deleted only after the window has let go of the shown mod's stack. The stacks are keyed by
  // row, so keeping them would attach their commands to whichever mods the next modpack lists at
  // those rows.
  qDeleteAll(undoStacks_);
  undoStacks_.clear();
  saveFolder_.clear();
  // show() sets these by the mod it displays. They are put back so that a pack opened in the
  // window afterwards is not left read-only or disabled by the last mod.
  window_.entries_->setReadOnly(false);
  window_.exportWorklistAction->setEnabled(false);
  window_.tabs->setEnabled(true);
  suggestionLabel->clear();
  adoptSuggestionAction->setEnabled(false);
  hide();
}

// Ends the run without finishRun(), so runFinished is not emitted and no mod is marked as stopped.
// That is why the progress bar and the stop action are reset here as well.
void ModpackPanel::stop() {
  if (!job_)
    return;
  job_.reset(); // stops the run and waits for it; it reports nothing more
  window_.progressBar->hide();
  window_.stopAction->setEnabled(false);
}

// Only asks: job_ stays, isRunning() stays true and checks may still arrive. finishRun() does the
// tidying and uses stopRequested_ to tell a stopped run from a complete one.
void ModpackPanel::requestStop() {
  if (!job_)
    return;
  stopRequested_ = true;
  job_->requestStop();
}

void ModpackPanel::fitColumns() {
  modView->resizeColumnsToContents();
  // Counts grow while the mods are checked: room for them from the start.
  const QFontMetrics metrics = modView->fontMetrics();
  // A mod with unsaved edits shows in bold, its name with " *": room for that too.
  QFont boldFont = modView->font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  for (const int column : {ModpackModel::NameColumn, ModpackModel::VersionColumn}) {
    // The largest growth of any row is added to the whole column, so it is wide enough whichever
    // mod turns bold. If one name grows from 100 to 112 pixels and another from 60 to 75, extra is
    // 15 and the column gains 15.
    int extra = 0;
    for (int row = 0; row < model_->rowCount(); ++row) {
      const QString text = model_->index(row, column).data().toString();
      const QString edited =
          column == ModpackModel::NameColumn ? text + QStringLiteral(" *") : text;
      extra = std::max(extra, bold.horizontalAdvance(edited) - metrics.horizontalAdvance(text));
    }
    modView->setColumnWidth(column, modView->columnWidth(column) + extra);
  }
  const int padding = metrics.averageCharWidth() * 2;
  // Relies on the columns from EntriesColumn to ProgressColumn being consecutive. Each gets at
  // least its sample text plus padding: with a sample 35 pixels wide and an average character of
  // 7, a column of 40 becomes 35 + 14 = 49, while one of 60 stays.
  for (int column = ModpackModel::EntriesColumn; column <= ModpackModel::ProgressColumn; ++column)
    modView->setColumnWidth(
        column, std::max(modView->columnWidth(column),
                         metrics.horizontalAdvance(column == ModpackModel::ProgressColumn
                                                       ? QStringLiteral("8888 / 8888")
                                                       : QStringLiteral("88888")) +
                             padding));
  // The list shows all its columns, if it may take up to half the window's width.
  auto *split = qobject_cast<QSplitter *>(parentWidget());
  if (!split)
    return;
  int wanted = modView->frameWidth() * 2 + modView->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < ModpackModel::ColumnCount; ++column)
    wanted += modView->columnWidth(column);
  const int total = split->width() - split->handleWidth();
  // With 1200 pixels to share, a list wanting 450 gets 450 and leaves 750, and one wanting 700 is
  // held at 600. The handle's width is taken off first because setSizes() divides only the space
  // of the panes.
  const int width = std::min(wanted, total / 2);
  split->setSizes({width, total - width});
}

// Fills the list before any mod is checked and selects the first checkable one. The selection runs
// through choose() to show(), which presents empty tables until takeChecked() brings that mod's
// rows. With no checkable mod nothing is selected and current_ stays -1.
void ModpackPanel::takePlan(const Modpack &modpack) {
  model_->reset(modpack);
  fitColumns();
  for (int row = 0; row < model_->rowCount(); ++row)
    if (IsCheckable(model_->mods()[row].plan)) {
      modView->setCurrentIndex(model_->index(row, 0));
      return;
    }
}

// The memory has to be fed before setChecked(), since the move leaves `checked` without its rows.
// The shown mod is kept out of the memory and enters it when choose() leaves it; instead it is
// shown again, now with its rows.
void ModpackPanel::takeChecked(int row, ModRow &checked) {
  if (checked.check == ModRow::Check::Waiting)
    return; // stopped before it was done
  if (row != current_)
    memory_->setSource(checked.plan.id, PairsOf(checked.entries));
  model_->setChecked(row, std::move(checked));
  if (row == current_)
    show(row);
}

// Releasing job_ first matters for the failure path: close() calls stop(), which would otherwise
// destroy the job in the middle of its own signal. It also makes isRunning() false for whoever
// handles runFinished, which is emitted after a failure too.
void ModpackPanel::finishRun(const Error *failure) {
  // The job is the sender: it goes once its signal is done.
  job_.release()->deleteLater();
  window_.progressBar->hide();
  window_.stopAction->setEnabled(false);
  if (failure) {
    const Error error = *failure;
    close();
    window_.setStatus({});
    window_.updateTitle();
    window_.showFailure(error);
  } else {
    qsizetype checked = 0, newTexts = 0, warned = 0;
    for (const ModRow &mod : model_->mods()) {
      // Counted ahead of the filter below, so a mod that is not checkable or whose check is not
      // Done still adds to the warnings. A mod with both kinds of problem counts once.
      warned += !mod.metadataProblems.isEmpty() || !mod.buildWarnings.isEmpty();
      if (mod.check != ModRow::Check::Done || !IsCheckable(mod.plan))
        continue;
      ++checked;
      newTexts += CountModRows(mod.entries, mod.worklist).newTexts;
    }
    QStringList notes;
    // stopWaiting() is called only after a requested stop. If the request came when the last mod
    // was already checked, nothing is left, and the run is reported as complete.
    if (const qsizetype left = stopRequested_ ? model_->stopWaiting() : 0; left > 0)
      notes.append(packtext::ModpackStopped(checked, left));
    else
      notes.append(packtext::ModpackChecked(checked, newTexts));
    // The mods whose jars read with a warning, told when each is shown, are counted here.
    if (warned > 0)
      notes.append(packtext::ModsWithWarnings(warned));
    window_.setStatus(notes.join(QStringLiteral("；")));
    updateSuggestion(); // every mod's pack is known now
  }
  emit runFinished();
}

// Whatever reads the rows from the model's list calls this first, as save(), choose() and
// exportWorklist() do. A mod not yet checked is passed over, because its tables are empty and
// would replace its rows with nothing.
void ModpackPanel::keepShown() {
  if (current_ < 0)
    return;
  const ModRow &mod = model_->mods()[current_];
  if (mod.check != ModRow::Check::Done)
    return;
  model_->setRows(current_, window_.entries_->rows(), window_.worklist_->rows(),
                  !window_.undo_->isClean());
}

// The test against current_ also ends the loop with the list: show() sets the current index, which
// comes back here as a choice of the row already shown.
void ModpackPanel::choose(int row) {
  if (row == current_ || row < 0 || row >= model_->rowCount())
    return;
  // Must come before the memory takes the mod's entries, or suggestions would miss its latest
  // edits, and before show() refills the tables.
  keepShown();
  // The mod shown until now is one of the others from here on, with its edits.
  if (current_ >= 0 && model_->mods()[current_].check == ModRow::Check::Done)
    memory_->setSource(model_->mods()[current_].plan.id, PairsOf(model_->mods()[current_].entries));
  show(row);
}

// Runs for a newly chosen mod and again when the shown mod's check arrives. The worklist and
// entries are taken from the model's list, so unsaved edits must already have been kept there by
// choose().
void ModpackPanel::show(int row) {
  const ModRow &mod = model_->mods()[row];
  const bool shown = mod.check == ModRow::Check::Done;
  current_ = row;
  // A mod must not be offered its own translations as suggestions from elsewhere. choose() puts
  // the source back when the mod is left.
  memory_->removeSource(mod.plan.id);
  showing_ = true;
  // The mod's own history: its commands name its rows as they were left, and they come back
  // as they were, since nothing changes a mod's rows while another is shown.
  window_.useUndoStack(undoStackOf(row));
  window_.entries_->setReadOnly(!IsCheckable(mod.plan));
  window_.entries_->reset(shown ? mod.entries : QList<EntryRow>(), true);
  window_.worklist_->reset(shown ? mod.worklist : QList<WorkRow>());
  showing_ = false;
  // The entries' reset counted the rows before the new texts came: count both now.
  window_.updateCounts();
  window_.tabs->setEnabled(shown);
  window_.entryView->fitColumns({EntriesModel::SectionColumn, EntriesModel::StatusColumn});
  window_.workView->fitColumns({WorklistModel::ClassColumn});
  window_.workView->fitBesideTextColumns(WorklistModel::SuggestionColumn);
  window_.packEdit->setText(mod.plan.pack.isEmpty() ? packtext::NewPackName()
                                                    : DisplayPath(mod.plan.pack));
  window_.buildEdit->setText(mod.jars.join(QStringLiteral("、")));
  if (modView->currentIndex().row() != row)
    modView->setCurrentIndex(model_->index(row, 0));
  // During a run the status line belongs to the progress text, so the mod's note waits until the
  // mod is shown again after the run.
  if (!isRunning())
    showNote(mod);
  window_.updateTitle();
  updateSuggestion();
}

// The plan is judged before the check: a removed or conflicting mod gets its own note whatever its
// check state. Only a mod that passes every early return has its counts and warnings joined into
// one line.
void ModpackPanel::showNote(const ModRow &mod) {
  switch (mod.plan.status) {
  case ModPlan::Removed:
    window_.setStatus(packtext::ModRemovedNote());
    return;
  case ModPlan::Conflict:
    window_.setStatus(packtext::ModConflictNote(mod.plan.id, mod.jars.size(),
                                                mod.jars.join(QStringLiteral("、"))));
    return;
  case ModPlan::Unreadable:
  case ModPlan::Carried:
  case ModPlan::New:
    break;
  }
  if (mod.check == ModRow::Check::Failed) {
    window_.setStatus(mod.error);
    return;
  }
  if (mod.check == ModRow::Check::Waiting) {
    window_.setStatus(packtext::ModNotCheckedYet());
    return;
  }
  if (mod.check == ModRow::Check::Stopped) {
    window_.setStatus(packtext::ModStoppedNote());
    return;
  }
  QStringList notes{packtext::CheckDone(CountModRows(mod.entries, mod.worklist).newTexts)};
  if (!mod.undecodedLines.isEmpty())
    notes.append(packtext::UndecodedLines(mod.undecodedLines, EncodingName(mod.encoding)));
  if (mod.encoding != TextEncoding::Utf8)
    notes.append(packtext::EncodingChangesOnSave(EncodingName(mod.encoding)));
  if (!mod.metadataProblems.isEmpty())
    notes.append(packtext::MetadataPassedOver(mod.metadataProblems.size()));
  if (!mod.buildWarnings.isEmpty())
    notes.append(packtext::BuildWarnings(mod.buildWarnings.size()));
  window_.setStatus(notes.join(QStringLiteral("；")));
  window_.statusLine->setToolTip(WarningsOf(mod).join(u'\n'));
}

// Works in two passes: the first collects the packs that differ from their files, the second
// writes them. The overwrite question falls between the two, so declining it leaves the folder
// untouched.
bool ModpackPanel::save(bool chooseFolder) {
  QString folder = saveFolder_;
  const bool firstIntoFolder = chooseFolder || folder.isEmpty();
  if (firstIntoFolder) {
    // The folder saved into before, or the packs folder: the carried packs most often go back
    // there or beside it.
    const std::optional<QString> chosen = dialogs_.chooseFolder(
        &window_, packtext::ModpackSaveTitle(), folder.isEmpty() ? packsFolder_ : folder);
    if (!chosen)
      return false;
    folder = *chosen;
  }
  keepShown();
  const NativePath target = CleanFolderPath(ToNativePath(folder));
  struct Write {
    int row;
    NativePath path;
    PackEntries carried;
  };
  // Each item owns its carried entries, so writing does not depend on the model's rows, which
  // setClean() and setSaved() may update during the second pass.
  QList<Write> writes;
  qsizetype replaced = 0, leftOut = 0, written = 0;
  const std::optional<Error> failure = FailureOf([&] {
    for (int row = 0; row < model_->rowCount(); ++row) {
      const ModRow &mod = model_->mods()[row];
      if (!IsCheckable(mod.plan) || mod.check != ModRow::Check::Done)
        continue;
      PackEntries carried = CarryEntries(mod.entries).entries;
      if (carried.isEmpty())
        continue;
      const NativePath path = ModPackPath(target, mod.plan.id);
      if (FileExists(path)) {
        // The comparison is with the exact text that would be written. Of five mods with packs,
        // two with identical files, one with a differing file and two with none, three are written
        // and the question speaks of one replacement.
        if (ReadWholeFile(path) == FormatLanguagePack(carried))
          continue; // as it would be written
        ++replaced;
      }
      writes.append({row, path, std::move(carried)});
    }
    if (firstIntoFolder && replaced > 0 &&
        !dialogs_.askOverwrite(&window_, packtext::ReplaceModPacks(replaced))) {
      writes.clear();
      // Returning from the lambda only ends the FailureOf call, which then reports no failure. The
      // -1 tells the code below that the question was declined, as distinct from 0, nothing to
      // write.
      written = -1;
      return;
    }
    for (const Write &write : writes) {
      // Each mod is marked saved right after its own file is written. If the third write fails,
      // the first two stay marked as saved and the others keep their unsaved state for the next
      // attempt.
      leftOut += WriteModPack(write.path, write.carried, true).value_or(0);
      undoStackOf(write.row)->setClean();
      model_->setSaved(write.row);
      ++written;
    }
  });
  if (written < 0) {
    window_.setStatus(text::SaveDeclined());
    return false;
  }
  if (failure) {
    window_.updateTitle();
    window_.showFailure(*failure);
    return false;
  }
  // Every mod now has its pack in the folder as it stands.
  for (QUndoStack *stack : std::as_const(undoStacks_))
    stack->setClean();
  // A mod edited back to what its file already holds was skipped above and never marked, so the
  // mark is cleared for it here.
  for (int row = 0; row < model_->rowCount(); ++row)
    model_->setSaved(row);
  // Remembered only on success: after a declined or failed first save, the next one asks for the
  // folder again and asks before replacing files.
  saveFolder_ = folder;
  window_.setStatus(written > 0 ? packtext::ModpackSaved(written, folder)
                                : packtext::ModpackUnchanged());
  window_.updateTitle();
  if (leftOut > 0)
    dialogs_.notice(&window_, text::LeftOutOfPack(leftOut));
  return true;
}

// A mod never shown has no stack and cannot have been edited, so looking at the stacks alone is
// enough.
qsizetype ModpackPanel::unsavedMods() const {
  return std::count_if(undoStacks_.cbegin(), undoStacks_.cend(),
                       [](const QUndoStack *stack) { return !stack->isClean(); });
}

// Creates the stack on first use, so save() may also make an empty, clean one for a mod never
// shown. The panel is the parent, but close() deletes the stacks earlier.
QUndoStack *ModpackPanel::undoStackOf(int row) {
  auto found = undoStacks_.find(row);
  if (found == undoStacks_.end())
    found = undoStacks_.insert(row, new QUndoStack(this));
  return *found;
}

QString ModpackPanel::title() const {
  return packtext::ModpackName(ModpackFolderName(modsFolder_));
}

// cleanPath() drops a trailing slash, without which path() would return the packs folder itself:
// "D:/work/packs/" becomes "D:/work/packs", whose path() is "D:/work".
QString ModpackPanel::proposedExportPath() const {
  // Beside the packs folder, not in it: the folder holds packs only.
  const QString folder = QFileInfo(QDir::cleanPath(packsFolder_)).path();
  const QString name = current_ >= 0 ? ModFileStem(model_->mods()[current_].plan.id,
                                                   model_->mods()[current_].plan.mod.version)
                                     : ModpackFolderName(modsFolder_);
  return ShownPath(QDir(folder).filePath(name + QStringLiteral(".json")));
}

// Collects the texts of every checked mod before writing anything, so an empty export and the
// question about existing files are both settled first. Declining leaves the folder as it was.
void ModpackPanel::exportWorklist(ExchangeFormat format) {
  const QString proposed =
      ShownPath(QDir(QFileInfo(QDir::cleanPath(packsFolder_)).path())
                    .filePath(packtext::WorklistFolderName(ModpackFolderName(modsFolder_))));
  // A save dialog is used to name a folder: the chosen name becomes the folder that holds one file
  // per mod, which is why no file filter is given.
  const std::optional<QString> chosen = dialogs_.chooseSaveFile(
      &window_, {packtext::ExportWorklistTitle(QString::fromLatin1(ExchangeExtension(format))),
                 QString(), QString(), proposed});
  if (!chosen)
    return;
  // Brings the shown mod's latest links between worklist and entries into the list, so a text
  // translated a moment ago is not exported as new.
  keepShown();
  const NativePath folder = CleanFolderPath(ToNativePath(*chosen));
  struct Export {
    QString id;
    QList<PackEntry> texts;
  };
  QList<Export> exports;
  qsizetype texts = 0, existing = 0;
  for (const ModRow &mod : model_->mods()) {
    if (!IsCheckable(mod.plan) || mod.check != ModRow::Check::Done)
      continue;
    Export out{mod.plan.id, {}};
    // As the single mod's export lists them: the texts a player reads that no entry holds yet.
    for (const WorkRow &work : mod.worklist)
      if (work.entry < 0 && work.readable && !KeyLeftOutReason(work.section, work.text))
        out.texts.append({work.section, work.text, QString()});
    if (out.texts.isEmpty())
      continue;
    texts += out.texts.size();
    existing += FileExists(ModWorklistPath(folder, out.id, format));
    exports.append(std::move(out));
  }
  if (exports.isEmpty()) {
    dialogs_.notice(&window_, packtext::NothingToSave());
    return;
  }
  if (existing > 0 && !dialogs_.askOverwrite(&window_, packtext::ReplaceWorklists(existing))) {
    window_.setStatus(text::SaveDeclined());
    return;
  }
  // The files are written one after the other. The first failure ends the loop and is shown, and
  // nothing here removes those already written.
  const std::optional<Error> failure = FailureOf([&] {
    for (const Export &out : exports)
      WriteModWorklist(folder, out.id, out.texts, format, true);
  });
  if (failure) {
    window_.showFailure(*failure);
    return;
  }
  window_.setStatus(packtext::WorklistExported(exports.size(), texts, *chosen));
}

// The outputs are set only as far as the search gets: without a shown mod or a current row,
// `sourceRow` keeps the caller's value. Rows are mapped through the filter, so the first visible
// row may be row 7 of the model, and 7 is what the caller receives.
QList<Suggestion> ModpackPanel::suggestionsHere(int *sourceRow, bool *inWorklist) const {
  if (current_ < 0)
    return {};
  *inWorklist = window_.tabs->currentIndex() == 1;
  QString original;
  if (*inWorklist) {
    const QModelIndex at = window_.workFilter_->mapToSource(window_.workView->currentIndex());
    if (!at.isValid())
      return {};
    original = window_.worklist_->rows()[at.row()].text;
    *sourceRow = at.row();
  } else {
    const QModelIndex at = window_.entryFilter_->mapToSource(window_.entryView->currentIndex());
    if (!at.isValid())
      return {};
    original = window_.entries_->rows()[at.row()].original;
    *sourceRow = at.row();
  }
  return memory_->suggest(original);
}

void ModpackPanel::updateSuggestion() {
  if (!open_)
    return;
  // Stays -1 when no row is current, which tells that case, where the label is cleared, from a row
  // for which the memory has nothing, where the label says so.
  int row = -1;
  bool inWorklist = false;
  const QList<Suggestion> found = suggestionsHere(&row, &inWorklist);
  // For a read-only mod the suggestion is still displayed, but it cannot be adopted.
  adoptSuggestionAction->setEnabled(!found.isEmpty() && !window_.entries_->isReadOnly());
  if (row < 0) {
    suggestionLabel->clear();
    return;
  }
  if (found.isEmpty()) {
    suggestionLabel->setText(packtext::NoModpackSuggestion());
    suggestionLabel->setToolTip({});
    return;
  }
  suggestionLabel->setText(SuggestionText(found.first()));
  QStringList all;
  for (const Suggestion &suggestion : found)
    all.append(SuggestionText(suggestion));
  suggestionLabel->setToolTip(all.join(u'\n'));
}

// Asks the memory again instead of reading the label, so it acts on the row that is current now.
// The row is already a model row, so the index is built on the table's model and not on its
// filter.
void ModpackPanel::adoptSuggestion() {
  int row = -1;
  bool inWorklist = false;
  const QList<Suggestion> found = suggestionsHere(&row, &inWorklist);
  if (found.isEmpty())
    return;
  // The first suggestion is taken even when it is a near one, the same one the label shows; the
  // others appear only in the tooltip.
  const QString translation = found.first().translation;
  if (inWorklist)
    window_.worklist_->setData(window_.worklist_->index(row, WorklistModel::TranslationColumn),
                               translation, Qt::EditRole);
  else
    window_.entries_->setData(window_.entries_->index(row, EntriesModel::TranslationColumn),
                              translation, Qt::EditRole);
}

} // namespace brenvik
