// The worklist table: the build's new texts, their translations kept as entries.
#include "packwindow/pack_tables.h"

#include "gui/cells.h"
#include "packwindow/pack_edits.h"
#include "packwindow/pack_texts.h"

#include <QUndoStack>

namespace brenvik {

using namespace edits;

// Shows the build's new texts as a table whose translations live in the entries model, so both
// tables give the same one for a text. Each read finds the row's entry by its link or its key, and
// edits become commands on the undo stack, which are given both models. Changes to entries come
// back as a repaint of the translations and suggestions. Resetting the entries empties this table
// first, so its rows have to be filled after the entries, not before. Suggestions are worked out
// on demand from the memory and are not kept here.
WorklistModel::WorklistModel(EntriesModel *entries, QUndoStack *undo, QObject *parent)
    : QAbstractTableModel(parent), entries_(entries), undo_(undo) {
  // A translation added from here may be edited in the entries table: show it here too.
  connect(entries_, &QAbstractItemModel::dataChanged, this, [this] {
    // With no rows the last index would be row -1, which is no valid range to announce.
    if (!rows_.isEmpty())
      emit dataChanged(index(0, TranslationColumn), index(int(rows_.size()) - 1, SuggestionColumn));
  });
  // The rows link to entries by place: none may outlive the entries they name, not even while
  // the window that replaces both tables is between the two (it counts the rows meanwhile).
  connect(entries_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    if (!rows_.isEmpty())
      reset({});
  });
}

int WorklistModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int WorklistModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant WorklistModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size())
    return {};
  const WorkRow &work = rows_[index.row()];
  // The second and third switches run only for what this one leaves open, since they need the
  // entry looked up.
  switch (role) { // asked of every row by the filter: no look for the row's entry
  case StatusRole:
    return int(RowStatus::Unchecked);
  case ReadableRole:
    return work.readable;
  case Qt::DisplayRole:
    if (index.column() == ClassColumn)
      return work.section;
    if (index.column() == OriginalColumn)
      return OneLine(work.text);
    break;
  }
  // A negative place means the text has no entry yet; its translation then counts as empty.
  const int entry = entryOf(index.row());
  const QString translation = entry >= 0 ? entries_->rows()[entry].translation : QString();
  switch (role) {
  case Qt::ForegroundRole:
  case Qt::FontRole:
  case Qt::ToolTipRole:
    // A left-out reason returns here, so its tooltip goes before the shared warning and the full
    // text below. The class column is passed over and keeps its class file as tooltip.
    if (index.column() != ClassColumn)
      if (const auto why = PackLeftOutReason(work.section, work.text, translation))
        return LeftOutData(*why, role);
    break;
  }
  switch (role) {
  case Qt::DisplayRole: // of the translation: the other columns are answered above
    if (index.column() == SuggestionColumn) {
      const std::optional<Suggestion> offered = suggestion(index.row());
      return offered ? OneLine(offered->translation) : QString();
    }
    return index.column() == TranslationColumn ? QVariant(OneLine(translation)) : QVariant();
  case Qt::EditRole:
    return index.column() == TranslationColumn ? translation : data(index, Qt::DisplayRole);
  case Qt::ToolTipRole:
    if (index.column() == ClassColumn)
      return work.classFile;
    if (index.column() == SuggestionColumn) {
      // The cell shows only the best suggestion; the tooltip lists all the memory gives, one to a
      // line, and nothing once the text is translated.
      if (!memory_ || !translation.isEmpty())
        return {};
      QStringList lines;
      for (const Suggestion &offered : memory_->suggest(work.text))
        lines.append(packtext::SuggestionLine(offered.translation, offered.original, offered.source,
                                              offered.distance == 0));
      return lines.join(u'\n');
    }
    if (work.shared)
      return packtext::SharedWarning();
    return index.column() == OriginalColumn ? work.text : translation;
  case Qt::BackgroundRole:
    // The shared mark outranks whatever background the row's entry has.
    if (work.shared)
      return kProblemBackground;
    if (entry >= 0)
      return entries_->data(entries_->index(entry, 0), Qt::BackgroundRole);
    return {};
  case ProblemCodesRole:
    return entry >= 0 ? entries_->data(entries_->index(entry, 0), ProblemCodesRole) : QStringList();
  case TodoRole:
  case UntranslatedRole:
    // A text whose key no pack can hold never counts as work to do, though its translation stays
    // empty.
    return translation.isEmpty() && !KeyLeftOutReason(work.section, work.text);
  case ReviewRole:
    return entry >= 0 && entries_->rows()[entry].review;
  }
  return {};
}

QVariant WorklistModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
  case ClassColumn:
    return packtext::ClassColumn();
  case SuggestionColumn:
    return packtext::SuggestionColumn();
  case OriginalColumn:
    return packtext::OriginalColumn();
  case TranslationColumn:
    return packtext::TranslationColumn();
  }
  return {};
}

Qt::ItemFlags WorklistModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A translation of a text no pack can hold would be lost at the save.
  const WorkRow &work = rows_[index.row()];
  return index.column() == TranslationColumn && !entries_->isReadOnly() &&
                 !KeyLeftOutReason(work.section, work.text)
             ? flags | Qt::ItemIsEditable
             : flags;
}

bool WorklistModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  // The conditions of flags() are tested again because setData can be called without an editor.
  if (role != Qt::EditRole || entries_->isReadOnly() || !index.isValid() ||
      index.column() != TranslationColumn || index.row() >= rows_.size() ||
      KeyLeftOutReason(rows_[index.row()].section, rows_[index.row()].text))
    return false;
  const QString translation = value.toString();
  const int entry = entryOf(index.row());
  const QString before = entry >= 0 ? entries_->rows()[entry].translation : QString();
  // Closing an editor on unchanged text leaves no empty undo step, yet counts as success.
  if (translation != before)
    undo_->push(new WorkTranslationCommand(entries_, this, index.row(), translation));
  return true;
}

void WorklistModel::reset(QList<WorkRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// The whole list goes into one command, so a single undo takes it all back.
void WorklistModel::addEntries(QList<EntryRow> added, QList<int> workRows) {
  if (!added.isEmpty() && !entries_->isReadOnly())
    undo_->push(new AddEntriesCommand(entries_, this, std::move(added), std::move(workRows)));
}

// A link of 0 or more is used as it is: 7 gives 7 with no lookup, while -1 goes by section and
// text. `row` must be in range, as it is not checked here.
int WorklistModel::entryOf(int row) const {
  const WorkRow &work = rows_[row];
  return work.entry >= 0 ? work.entry : entries_->rowOfKey(EntryKey(work.section, work.text));
}

// Only the pointer is kept, so the memory must outlive its use here; null turns suggestions off.
void WorklistModel::setMemory(const TranslationMemory *memory) {
  memory_ = memory;
  memoryChanged();
}

void WorklistModel::memoryChanged() {
  if (!rows_.isEmpty())
    emit dataChanged(index(0, SuggestionColumn), index(int(rows_.size()) - 1, SuggestionColumn));
}

std::optional<Suggestion> WorklistModel::suggestion(int row) const {
  if (!memory_ || row < 0 || row >= rows_.size())
    return std::nullopt;
  const WorkRow &work = rows_[row];
  // No suggestion for a text that setData would refuse to translate.
  if (KeyLeftOutReason(work.section, work.text))
    return std::nullopt;
  if (const int entry = entryOf(row); entry >= 0 && !entries_->rows()[entry].translation.isEmpty())
    return std::nullopt;
  return memory_->best(work.text);
}

// The link is a place, not a key, so it holds only while the entries keep their order.
void WorklistModel::link(int row, int entry) {
  rows_[row].entry = entry;
  emit dataChanged(index(row, 0), index(row, TranslationColumn));
}

} // namespace brenvik
