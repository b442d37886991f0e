// The pack window: a pack checked against a build, its entries fixed and translated, and saved.
#pragma once

#include "gui/dialogs.h"
#include "packwindow/pack_job.h"
#include "packwindow/pack_run.h"
#include "suggest/translation_memory.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QUndoGroup;
class QUndoStack;

namespace brenvik {

class EntriesModel;
class ModpackPanel;
class PackTableView;
class TableFilter;
class WorklistModel;

// The window. Handlers run on the window's thread; a run (a PackRunJob) reads and checks on a
// worker thread and reports back through its signals.
class PackWindow final : public QMainWindow {
  Q_OBJECT
public:
  // `dialogs` answers every question the window asks and must outlive it.
  explicit PackWindow(Dialogs &dialogs, QWidget *parent = nullptr);
  ~PackWindow() override;

  // Opening as the menu entries do, without their choosers (for drops and the command line).
  void openPack(const QString &path);
  void newPack();
  void openBuild(const QString &path);
  // Opens a modpack: the packs folder (a pack per mod, "<mod id>.ini") and the mods folder, its
  // mods listed beside the tables and checked off the window's thread (see ModpackPanel).
  void openModpack(const QString &packsFolder, const QString &modsFolder);
  // Opens a pack and checks it against a build in one run, as the command line asks.
  void openPackAndBuild(const QString &pack, const QString &build);
  // The run of openPackAndBuild, started before any window exists so that it goes while the
  // window is made (the command line's pack and build); null when `build` is no build. Show it
  // with showRun.
  static std::unique_ptr<PackRunJob> StartPackAndBuild(const QString &pack, const QString &build);
  // Shows a run as the window's own: its progress, its checked entries and its end. A run that
  // opens a pack replaces the open one; otherwise the entries keep their edits.
  void showRun(std::unique_ptr<PackRunJob> job, bool opensPack);

  // Opens the pack and build the window had open last time (as remembered in the user's
  // settings), those of them still there; nothing when there are none.
  void reopenLast();

  // Saves to the last saved path, or asks for one. True when the pack was written.
  bool save();
  bool saveAs();
  void importFile();
  void exportFile();
  // Takes the near text of the current gone entry as its new original.
  void adoptNear();
  // Confirms the current entry's translation as it is: it no longer wants review.
  void confirmTranslation();
  // Takes the suggestion of the current new text as its translation (one undo step).
  void acceptSuggestion();

  // The memory the suggestions for new texts come from. It holds the open pack's translations
  // (gone entries' too) as the source packtext::ThisPackSource(), kept up to date; more sources
  // (the packs of other mods of a modpack) may be set in it, then announced with memoryChanged.
  TranslationMemory &translationMemory() { return memory_; }
  void memoryChanged();

  bool isRunning() const { return job_ != nullptr; }
  bool hasUnsavedEdits() const;

  EntriesModel *entries() const { return entries_; }
  WorklistModel *worklist() const { return worklist_; }
  TableFilter *entryFilter() const { return entryFilter_; }
  TableFilter *workFilter() const { return workFilter_; }
  // The undo stack of the tables as shown: the open pack's, or the shown mod's.
  QUndoStack *undoStack() const { return undo_; }
  // Makes `stack` the one the tables' edits go onto and the undo actions work on (null: the
  // window's own, for a single pack). The commands on it must name the rows as the tables hold
  // them now.
  void useUndoStack(QUndoStack *stack);
  ModpackPanel *modpack() const { return modpack_; }

  // The controls, for the tests.
  QTabWidget *tabs;
  PackTableView *entryView, *workView;
  QComboBox *statusBox, *problemBox;
  QCheckBox *allLiteralsBox;
  QLineEdit *searchBox, *packEdit, *buildEdit;
  QLabel *statusLine, *countsLabel, *progressLabel;
  QProgressBar *progressBar;
  QAction *openPackAction, *newPackAction, *openFolderAction, *openJarAction, *openModpackAction,
      *saveAction, *saveAsAction, *importAction, *exportAction, *exportWorklistAction, *quitAction,
      *undoAction, *redoAction, *findAction, *adoptNearAction, *confirmAction,
      *acceptSuggestionAction, *stopAction;
  // The entries of exportWorklistAction's menu: ParaTranz JSON, CSV, XLIFF, PO.
  QList<QAction *> exportWorklistFormats;

signals:
  // A run against a build has its entries checked and shown; the build's new texts follow.
  void entriesChecked();
  // A run has ended: completed, stopped, or ended by an error (after its error box).
  void runFinished();

protected:
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  friend class ModpackPanel; // shows the chosen mod in the tables and saves the modpack

  void buildActions();
  void buildLayout();
  void updateTitle();
  void updatePackBox();
  // Keeps the pack and build open now in the user's settings, for reopenLast.
  void rememberOpened();
  // Where Save As proposes to save: beside the pack opened, named after the build, never the
  // opened pack itself.
  QString proposedPackPath() const;
  void updateCounts();
  void setStatus(const QString &text);
  void applyStatusFilter();
  void applyProblemFilter();
  // Saving or dropping unsaved edits before they would be lost; false: keep them, stop here.
  bool settleUnsaved();
  // Leaves an open modpack, its unsaved edits settled first, with empty tables; false: stay.
  bool leaveModpack();
  bool saveTo(const QString &path, bool askOverwrite);
  template <typename Work> bool guarded(Work work);
  // The error box for `error`, worded for this window.
  void showFailure(const Error &error);

  void startRun(PackRunInput input, bool opensPack);
  void finishRun(PackRunResult *result, const Error *failure);
  // The checked entries of a run in the entries table; the worklist empties until the run ends.
  void showCheckedEntries(PackRunResult &result);
  void stopRun();
  void setIdle(bool idle);

  Dialogs &dialogs_;
  TranslationMemory memory_;
  QUndoStack *undo_;      // the one in use
  QUndoStack *ownUndo_;   // the single pack's
  QUndoGroup *undoGroup_; // the undo actions and the title follow the stack in use
  EntriesModel *entries_;
  WorklistModel *worklist_;
  TableFilter *entryFilter_, *workFilter_;
  ModpackPanel *modpack_ = nullptr;

  std::optional<NativePath> packPath_;  // the pack opened, if any
  std::optional<NativePath> buildPath_; // the build checked against, if any
  QString savePath_;                    // where the last save went
  bool editsBeforeRun_ = false;         // unsaved edits carried through a re-check

  std::unique_ptr<PackRunJob> job_;
  std::optional<NativePath> runPack_, runBuild_;
  bool runKeepsEdits_ = false;
  bool runShownEntries_ = false; // the run's checked entries are in the table already
};

} // namespace brenvik
