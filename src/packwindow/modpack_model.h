// The list of a modpack's mods beside the pack window's tables: each mod's counts and progress,
// and the rows of its tables kept while another mod is shown.
#pragma once

#include "mods/mod_check.h"
#include "packwindow/pack_rows.h"
#include "platform/error.h"
#include "text/text_encoding.h"

#include <QAbstractTableModel>
#include <array>

namespace brenvik {

// One mod of the open modpack.
struct ModRow {
  ModPlan plan;
  QStringList jars; // the jars that declare it, as shown
  // Stopped: the run was stopped before the mod's turn; opening the modpack again checks it.
  enum class Check { Waiting, Done, Failed, Stopped };
  // Carried and New are checked; a Removed mod's pack is only read (Done: its entries are there).
  Check check = Check::Waiting;
  QString error;           // Failed: why
  QList<EntryRow> entries; // the tables' rows, with their edits
  QList<WorkRow> worklist;
  TextEncoding encoding = TextEncoding::Utf8; // of its pack as read
  QList<qsizetype> undecodedLines;            // of its pack as read, 1-based
  bool edited = false;                        // edits not saved yet
  QList<Error> metadataProblems;              // its jars' metadata files passed over
  QList<BuildWarning> buildWarnings;          // its jar read otherwise than it says (once checked)
};

// What reading mod `mod` passed over or read otherwise, a line each, as the window shows it.
QStringList WarningsOf(const ModRow &mod);

// The counts of one mod's rows that its list row shows.
struct ModCounts {
  qsizetype entries = 0;
  std::array<qsizetype, 4> statuses{}; // by int(RowStatus)
  qsizetype newTexts = 0;              // worklist rows a player likely reads
  qsizetype translated = 0;            // entries the carry keeps with a translation
  // Entries the carry would keep without a translation, and new texts a player likely reads that
  // no entry covers yet.
  qsizetype toDo = 0;
};

// The counts of the rows `entries` and `worklist`.
ModCounts CountModRows(const QList<EntryRow> &entries, const QList<WorkRow> &worklist);

// The mods table: 模组, 版本, 条目, 适用, 已移动, 已失效, 新文本, 已译 / 待译, 状态.
class ModpackModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column {
    NameColumn,
    VersionColumn,
    EntriesColumn,
    AppliesColumn,
    MovedColumn,
    GoneColumn,
    NewTextsColumn,
    ProgressColumn,
    StatusColumn,
    ColumnCount
  };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Replaces every row with the mods of `modpack`, each waiting for its check.
  void reset(const Modpack &modpack);
  void clear();
  const QList<ModRow> &mods() const { return mods_; }

  // Row `row` as checked: its tables' rows, or the error that stopped its check.
  void setChecked(int row, ModRow checked);
  // The rows of mod `row` as the tables hold them now, counted again; `edited` when they hold
  // edits not saved yet.
  void setRows(int row, QList<EntryRow> entries, QList<WorkRow> worklist, bool edited);
  // The run was stopped: the mods still waiting will not be checked. Returns how many.
  qsizetype stopWaiting();
  // Mod `row` saved: no edits left.
  void setSaved(int row);

  // The mods with edits not saved.
  qsizetype editedCount() const;

private:
  void changed(int row);

  QList<ModRow> mods_;
  QList<ModCounts> counts_; // of each row's rows
};

} // namespace brenvik
