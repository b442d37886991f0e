// The pack window's modpack side: the list of mods beside the tables, choosing a mod, its edits
// kept while another is shown, saving every changed mod's pack, and suggestions from other mods.
#pragma once

#include "exchange/exchange.h"
#include "packwindow/modpack_job.h"
#include "packwindow/modpack_model.h"
#include "suggest/translation_memory.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QUndoStack;

namespace brenvik {

class Dialogs;
class PackWindow;

class ModpackPanel final : public QWidget {
  Q_OBJECT
public:
  // Hidden until a modpack is opened. `window` shows the chosen mod in its tables.
  ModpackPanel(PackWindow &window, Dialogs &dialogs, QWidget *parent = nullptr);
  ~ModpackPanel() override;

  // Opens the modpack of `modsFolder` with the packs of `packsFolder`: the mods are listed as soon
  // as the folder is read, and checked one after the other off the window's thread. The window's
  // tables must hold nothing unsaved.
  void open(const QString &packsFolder, const QString &modsFolder);
  // Leaves the modpack: its run stopped, its list emptied, the panel hidden.
  void close();
  // Stops the run, if any, at once; mods not checked yet stay waiting.
  void stop();
  // Asks the run to stop, as Esc does: the mods checked so far stay listed and usable, the others
  // are marked as not checked once it has ended (runFinished).
  void requestStop();
  bool isOpen() const { return open_; }
  bool isRunning() const { return job_ != nullptr; }

  // Shows mod `row` of the list in the window's tables, the shown mod's rows kept with its edits.
  void choose(int row);
  // The mod shown, or -1.
  int current() const { return current_; }

  // Writes the pack of every mod whose carried pack differs from the file of its id in the save
  // folder, asking for that folder first when `chooseFolder` or none was chosen yet; replacing
  // files there is asked once, on the first save into a folder. True when nothing is left
  // unsaved.
  bool save(bool chooseFolder);

  // The mods with edits not saved, the shown one included.
  qsizetype unsavedMods() const;
  // The window's title for the modpack.
  QString title() const;
  // Where an export of the shown mod is proposed: beside the packs folder, named after the mod's
  // id and version (see ModFileStem); with no mod shown, after the modpack.
  QString proposedExportPath() const;

  // Exports the new texts not translated yet of every checked mod, a file per mod in `format`
  // (see ModWorklistPath) in a folder the translator names (proposed beside the packs folder,
  // after the modpack), for the team to translate on a platform; files there are replaced only
  // after a question.
  void exportWorklist(ExchangeFormat format);

  // Takes the first suggestion for the current row of the table shown.
  void adoptSuggestion();

  ModpackModel *mods() const { return model_; }
  // How the runs opened from now on check each mod (CheckModForWindow by default): the tests hold
  // mods back with it to stop a run at a moment of their choosing.
  void setModCheck(ModCheckForWindow check) { modCheck_ = std::move(check); }
  // The controls, for the tests.
  QTableView *modView;
  QLabel *suggestionLabel;
  QAction *adoptSuggestionAction;

signals:
  // The run has ended: every mod is checked, or it was stopped or failed.
  void runFinished();

private:
  // Columns wide enough for their contents and the counts to come, and room for them beside the
  // tables.
  void fitColumns();
  void takePlan(const Modpack &modpack);
  void takeChecked(int row, ModRow &checked);
  void finishRun(const Error *failure);
  // Keeps the tables' rows, with their edits, in the shown mod's row.
  void keepShown();
  void show(int row);
  void showNote(const ModRow &mod);
  QUndoStack *undoStackOf(int row);
  // The suggestions for the current row of the table shown.
  QList<Suggestion> suggestionsHere(int *sourceRow, bool *inWorklist) const;
  void updateSuggestion();

  PackWindow &window_;
  Dialogs &dialogs_;
  ModpackModel *model_;
  // The translations of the mods' packs, a source per mod id, the shown mod's own left out.
  std::unique_ptr<TranslationMemory> memory_;
  std::unique_ptr<ModpackJob> job_;
  ModCheckForWindow modCheck_ = CheckModForWindow;
  QString packsFolder_, modsFolder_, saveFolder_;
  bool open_ = false;
  bool stopRequested_ = false;
  int current_ = -1;
  // Each mod's undo history, by row, made when the mod is first shown.
  QHash<int, QUndoStack *> undoStacks_;
  bool showing_ = false; // the tables are being filled with a mod's rows
};

} // namespace brenvik
