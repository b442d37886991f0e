// The entries table: cells, tooltips and looks of the pack's entries, and their edits.
#include "packwindow/pack_tables.h"

#include "gui/cells.h"
#include "packwindow/pack_edits.h"
#include "packwindow/pack_texts.h"

#include <QUndoStack>

namespace brenvik {

using namespace edits;

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. Unchecked leaves through the break and shares the final return.
QString EntriesModel::statusName(RowStatus status) {
  switch (status) {
  case RowStatus::Applies:
    return packtext::Applies();
  case RowStatus::Moved:
    return packtext::Moved();
  case RowStatus::Gone:
    return packtext::Gone();
  case RowStatus::Unchecked:
    break;
  }
  return packtext::Unchecked();
}

namespace {

// Builds the status cell's tooltip. Unlike the cell, which passes the near text through OneLine,
// it gives that text whole, and it lists the classes behind Applies one to a line.
QString StatusDetail(const EntryRow &entry) {
  QStringList names;
  switch (entry.status) {
  case RowStatus::Moved:
    for (const QString &file : entry.classes)
      names.append(SectionOfClassFile(file));
    return packtext::MovedTo(names.join(QStringLiteral("、")));
  case RowStatus::Gone:
    return entry.near.isEmpty() ? packtext::Gone() : packtext::GoneWithNear(entry.near);
  case RowStatus::Applies:
    return entry.classes.join(u'\n');
  case RowStatus::Unchecked:
    break;
  }
  return packtext::Unchecked();
}

QString Names(const QList<EntryProblem> &problems) {
  QStringList names;
  for (const EntryProblem &problem : problems)
    names.append(packtext::ProblemName(problem.code));
  return names.join(QStringLiteral("、"));
}

// The raw codes, in the order of the problems, for ProblemCodesRole; Names turns the same codes
// into display text.
QStringList Codes(const QList<EntryProblem> &problems) {
  QStringList codes;
  for (const EntryProblem &problem : problems)
    codes.append(problem.code);
  return codes;
}

QString Explanations(const QList<EntryProblem> &problems) {
  QStringList lines;
  for (const EntryProblem &problem : problems)
    lines.append(problem.explanation);
  return lines.join(u'\n');
}

} // namespace

// The stack is kept as a plain pointer. setData, adoptNear and confirm push to it without a null
// test, while setTranslation, replaceRow, append and removeLast change rows without touching it.
EntriesModel::EntriesModel(QUndoStack *undo, QObject *parent)
    : QAbstractTableModel(parent), undo_(undo) {}

int EntriesModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int EntriesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant EntriesModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size())
    return {};
  const EntryRow &entry = rows_[index.row()];
  // A left-out entry's look and tooltip come first, so in the problems column too the reason
  // replaces the explanations. The status column keeps its own tooltip, and without a reason the
  // role goes on to the switch below.
  switch (role) {
  case Qt::ForegroundRole:
  case Qt::FontRole:
  case Qt::ToolTipRole:
    if (index.column() != StatusColumn)
      if (const auto why = PackLeftOutReason(entry.section, entry.original, entry.translation))
        return LeftOutData(*why, role);
    break;
  }
  switch (role) {
  case Qt::DisplayRole:
    switch (index.column()) {
    case SectionColumn:
      return entry.section;
    case OriginalColumn:
      return OneLine(entry.original);
    case TranslationColumn:
      return OneLine(entry.translation);
    case StatusColumn: {
      QString status = entry.status == RowStatus::Gone && !entry.near.isEmpty()
                           ? packtext::GoneWithNear(OneLine(entry.near))
                           : statusName(entry.status);
      // One mark at most: an empty translation that also needs review shows the review mark.
      if (entry.review)
        status = packtext::WithMark(status, packtext::NeedsReview());
      else if (untranslated(entry))
        status = packtext::WithMark(status, packtext::Untranslated());
      return status;
    }
    case ProblemsColumn:
      return Names(entry.problems);
    }
    return {};
  case Qt::EditRole:
    // The editor gets the translation itself, not the OneLine form shown in the cell, which would
    // otherwise be written back by an edit.
    return index.column() == TranslationColumn ? entry.translation : data(index, Qt::DisplayRole);
  case Qt::ToolTipRole:
    // The order of these tests matters: explanations of problems win over the plain translation,
    // which is shown when there are none.
    if (!entry.problems.isEmpty() && index.column() == ProblemsColumn)
      return Names(entry.problems) + u'\n' + Explanations(entry.problems);
    if (!entry.problems.isEmpty() && index.column() == TranslationColumn)
      return Explanations(entry.problems);
    if (index.column() == StatusColumn)
      return entry.review ? StatusDetail(entry) + u'\n' + packtext::NeedsReviewDetail()
                          : StatusDetail(entry);
    if (index.column() == OriginalColumn)
      return entry.original;
    if (index.column() == TranslationColumn)
      return entry.translation;
    return {};
  case Qt::BackgroundRole:
    // The column is not tested, so one problem colours the whole row.
    if (!entry.problems.isEmpty())
      return kProblemBackground;
    return {};
  case StatusRole:
    return int(entry.status);
  case ProblemCodesRole:
    return Codes(entry.problems);
  case TodoRole:
    // Tested first, because a key that no pack can hold leaves nothing to do, even when its
    // translation is empty or has problems.
    if (KeyLeftOutReason(entry.section, entry.original))
      return false;
    // A translated entry without problems or review is still to do when it is Gone with a near
    // text, since that can be adopted; Gone without one is not.
    return entry.translation.isEmpty() || !entry.problems.isEmpty() || entry.review ||
           (entry.status == RowStatus::Gone && !entry.near.isEmpty());
  case UntranslatedRole:
    return untranslated(entry);
  case ReviewRole:
    return entry.review;
  case ReadableRole:
    return true;
  }
  return {};
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
  case SectionColumn:
    return packtext::SectionColumn();
  case OriginalColumn:
    return packtext::OriginalColumn();
  case TranslationColumn:
    return packtext::TranslationColumn();
  case StatusColumn:
    return packtext::StatusColumn();
  case ProblemsColumn:
    return packtext::ProblemsColumn();
  }
  return {};
}

Qt::ItemFlags EntriesModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A translation of a text no pack can hold would be lost at the save.
  const EntryRow &entry = rows_[index.row()];
  return index.column() == TranslationColumn && !readOnly_ &&
                 !KeyLeftOutReason(entry.section, entry.original)
             ? flags | Qt::ItemIsEditable
             : flags;
}

// Repeats the conditions of flags, as a caller can reach this without going through an editor.
bool EntriesModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || readOnly_ || !index.isValid() ||
      index.column() != TranslationColumn || index.row() >= rows_.size() ||
      KeyLeftOutReason(rows_[index.row()].section, rows_[index.row()].original))
    return false;
  const QString translation = value.toString();
  // An unchanged text adds no undo step but still counts as accepted. A changed one is not written
  // here: push runs the command's redo at once.
  if (translation != rows_[index.row()].translation)
    undo_->push(new EntryTranslationCommand(this, index.row(), translation));
  return true;
}

// Replaces the problems, or clears them when no check is set. It emits nothing, so callers
// announce the change themselves.
void EntriesModel::recheck(EntryRow &entry) const {
  entry.problems = check_ ? check_(entry.original, entry.translation) : QList<EntryProblem>{};
}

void EntriesModel::setProblemCheck(ProblemCheck check) {
  check_ = std::move(check);
  for (EntryRow &entry : rows_)
    recheck(entry);
  // With no rows the last index would be for row -1, which is invalid.
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ProblemsColumn));
}

// With `problemsFound` the rows keep the problems they came with. Otherwise they are checked
// before the reset ends, so views read finished rows.
void EntriesModel::reset(QList<EntryRow> rows, bool problemsFound) {
  keysStale_ = true;
  beginResetModel();
  rows_ = std::move(rows);
  if (!problemsFound)
    for (EntryRow &entry : rows_)
      recheck(entry);
  endResetModel();
  emit countsChanged();
}

bool EntriesModel::untranslated(const EntryRow &entry) {
  return entry.translation.isEmpty() && !KeyLeftOutReason(entry.section, entry.original);
}

// Writes directly, without an undo step. The key index stays valid because keys are made of
// section and original, which do not change here. `row` must be in range.
void EntriesModel::setTranslation(int row, const QString &translation, bool review) {
  EntryRow &entry = rows_[row];
  entry.translation = translation;
  entry.review = review;
  recheck(entry);
  emit dataChanged(index(row, 0), index(row, ProblemsColumn));
  emit countsChanged();
}

// The new entry may have another section or original, hence the stale key index.
void EntriesModel::replaceRow(int row, EntryRow entry) {
  keysStale_ = true;
  recheck(entry);
  rows_[row] = std::move(entry);
  emit dataChanged(index(row, 0), index(row, ProblemsColumn));
  emit countsChanged();
}

void EntriesModel::append(QList<EntryRow> more) {
  keysStale_ = true;
  if (more.isEmpty())
    return;
  for (EntryRow &entry : more)
    recheck(entry);
  // The last row is inclusive: 3 rows added to 10 are announced as 10 to 12. This must come before
  // rows_ grows.
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  rows_.append(std::move(more));
  endInsertRows();
  emit countsChanged();
}

// Takes rows off the end, so the numbers of the remaining rows hold. `count` must not exceed the
// number of rows.
void EntriesModel::removeLast(qsizetype count) {
  keysStale_ = true;
  if (count <= 0)
    return;
  beginRemoveRows({}, int(rows_.size() - count), int(rows_.size()) - 1);
  rows_.resize(rows_.size() - count);
  endRemoveRows();
  emit countsChanged();
}

EntriesModel::Adoption EntriesModel::adoptNear(int row) {
  if (readOnly_ || row < 0 || row >= rows_.size() || rows_[row].status != RowStatus::Gone ||
      rows_[row].near.isEmpty())
    return Adoption::NoNearText;
  // The near text is looked up as an original in the same section, so a row that already has it
  // blocks the adoption.
  if (rowOfKey(EntryKey(rows_[row].section, rows_[row].near)) >= 0)
    return Adoption::AlreadyAnEntry;
  undo_->push(new AdoptNearCommand(this, row));
  return Adoption::Adopted;
}

bool EntriesModel::confirm(int row) {
  if (readOnly_ || row < 0 || row >= rows_.size() || !rows_[row].review)
    return false;
  // Pushed directly, because setData would drop a translation equal to the present one.
  undo_->push(new EntryTranslationCommand(this, row, rows_[row].translation));
  return true;
}

// The index is rebuilt on the first lookup after a change marked it stale, so a series of changes
// costs one rebuild. When rows 2 and 5 share a key, the descending pass writes 5 and then 2,
// leaving the first row. A missing key gives -1.
int EntriesModel::rowOfKey(const QString &key) const {
  if (keysStale_) {
    keyRows_.clear();
    keyRows_.reserve(rows_.size());
    for (int row = 0; row < rows_.size(); ++row)
      keyRows_.insert(EntryKey(rows_[row].section, rows_[row].original), row);
    // The first row of a key is the one the pack writer keeps in place.
    for (int row = int(rows_.size()) - 1; row >= 0; --row)
      keyRows_[EntryKey(rows_[row].section, rows_[row].original)] = row;
    keysStale_ = false;
  }
  return keyRows_.value(key, -1);
}

// Indexed by the status's integer value, so each RowStatus must lie in 0 to 3; the four counts add
// up to the number of rows.
std::array<qsizetype, 4> EntriesModel::statusCounts() const {
  std::array<qsizetype, 4> counts{};
  for (const EntryRow &entry : rows_)
    ++counts[std::size_t(entry.status)];
  return counts;
}

} // namespace brenvik
