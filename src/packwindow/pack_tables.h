// The pack window's tables: the pack's entries, the build's new texts, and their filter.
#pragma once

#include "packwindow/pack_rows.h"
#include "suggest/translation_memory.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <array>
#include <optional>

class QUndoStack;

namespace brenvik {

// The entries table: 区段, 原文, 译文 (editable), 状态, 问题. Every change goes through the
// undo stack, so that Ctrl+Z takes it back.
class EntriesModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { SectionColumn, OriginalColumn, TranslationColumn, StatusColumn, ProblemsColumn };

  explicit EntriesModel(QUndoStack *undo, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // An edit of a translation cell becomes a command on the undo stack.
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

  // The check that fills the problems column; the problems are worked out again now.
  void setProblemCheck(ProblemCheck check);

  // Replaces every row; the problems are worked out from the check set above, unless
  // `problemsFound`: the caller found them with CheckEntry already (off the window's thread).
  void reset(QList<EntryRow> rows, bool problemsFound = false);
  const QList<EntryRow> &rows() const { return rows_; }

  // Sets a translation and its review mark without the undo stack (the commands' own step).
  void setTranslation(int row, const QString &translation, bool review);
  // Replaces a row whole, problems worked out again (the commands' own step).
  void replaceRow(int row, EntryRow entry);
  // Appends rows and removes the last `count` (the commands' own steps), in one change of the
  // table each, so that a large import costs one update of the views.
  void append(QList<EntryRow> more);
  void removeLast(qsizetype count);

  // Pushes the command that takes a gone entry's near text as its new original: the entry then
  // applies, its translation marked for review. Nothing is pushed when the row has no near text,
  // or when its section has an entry for that text already (a pack holds a key once).
  enum class Adoption { Adopted, NoNearText, AlreadyAnEntry };
  Adoption adoptNear(int row);
  // Pushes the command that confirms a row's translation as it is, clearing its review mark.
  // False when there is nothing to confirm.
  bool confirm(int row);

  // The status as the status column names it.
  static QString statusName(RowStatus status);

  // The first row whose section and original give `key` (see EntryKey), or -1.
  int rowOfKey(const QString &key) const;

  // The number of rows of each status, indexed by int(RowStatus).
  std::array<qsizetype, 4> statusCounts() const;

signals:
  // The statuses or the rows changed, so counts shown elsewhere must be redone.
  void countsChanged();

private:
  // No translation yet, for a text a pack could hold.
  static bool untranslated(const EntryRow &entry);
  void recheck(EntryRow &entry) const;

  QUndoStack *undo_;
  ProblemCheck check_;
  QList<EntryRow> rows_;
  mutable QHash<QString, int> keyRows_; // made again on the first look after a change of keys
  mutable bool keysStale_ = true;
};

// The worklist table: class文件, 原文, 译文 (editable), 建议. A typed translation is added to the
// entries as a new entry under the text's class file; the cell then shows that entry's
// translation, wherever it is edited. An untranslated text shows the translation memory's best
// suggestion for it, all of them in the tooltip.
class WorklistModel final : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { ClassColumn, OriginalColumn, TranslationColumn, SuggestionColumn };

  WorklistModel(EntriesModel *entries, QUndoStack *undo, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;

  void reset(QList<WorkRow> rows);
  const QList<WorkRow> &rows() const { return rows_; }

  // Pushes one command that appends `added` to the entries; where `workRows[i]` is a row of
  // this table (not -1), entry i is that row's translation.
  void addEntries(QList<EntryRow> added, QList<int> workRows);

  // Links a row to the entry its translation went to (-1: none); the commands' own step.
  void link(int row, int entry);

  // The memory the suggestions come from (null: none); it must outlive the model. Call
  // memoryChanged after changing it.
  void setMemory(const TranslationMemory *memory);
  void memoryChanged();
  // The translation suggested for row `row`: the memory's best for its text, while the row has
  // no translation and a pack could hold one.
  std::optional<Suggestion> suggestion(int row) const;

  // The entry that holds row `row`'s text: the one its translation was added as, or any entry
  // of the same section and original (a gone entry re-keyed to it, say); -1 for none.
  int entryOf(int row) const;

private:
  EntriesModel *entries_;
  QUndoStack *undo_;
  QList<WorkRow> rows_;
  const TranslationMemory *memory_ = nullptr;
};

// The filter and sort in front of either table: by status, by problem, player texts only, and
// a search over originals and translations (letter case aside). Rows are filtered and sorted
// when the user changes a setting, not while a row is edited, so a row does not jump away
// from under the cursor.
class TableFilter final : public QSortFilterProxyModel {
  Q_OBJECT
public:
  enum class ProblemFilter { Any, With, Without, Code };

  explicit TableFilter(QObject *parent = nullptr);

  void setStatus(std::optional<RowStatus> status);
  // Keeps only the rows for which `role` (UntranslatedRole, ReviewRole) is true; nothing: all.
  void setMark(std::optional<int> role);
  // `code` is used with ProblemFilter::Code only.
  void setProblem(ProblemFilter filter, const QString &code = {});
  void setReadableOnly(bool readableOnly);
  void setSearch(const QString &text);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  std::optional<RowStatus> status_;
  std::optional<int> mark_;
  ProblemFilter problem_ = ProblemFilter::Any;
  QString code_;
  bool readableOnly_ = false;
  QString search_;
};

} // namespace brenvik
