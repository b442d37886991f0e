// The pack window's tables: entries and worklist as models, their undoable edits, the filter.
#include "packwindow/pack_tables.h"

#include "checks/translation_checks.h"
#include "gui/cells.h"
#include "packwindow/pack_texts.h"
#include "platform/case_fold.h"

#include <QUndoCommand>
#include <QUndoStack>

namespace brenvik {

// Holds the pack's entries and the build's uncovered texts as two Qt table models, with a proxy
// that filters either. An edit reaches setData, which pushes a command; the push runs its redo,
// which changes the rows through EntriesModel, has their problems worked out again and signals the
// views. The worklist stores no translations: it finds each row's entry by link or by key and
// reads it there. Commands remember rows by number, so both models must work on one undo stack and
// rely on its strict order.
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

// The long form of the status, for the tooltip: moved rows name the sections that now hold the
// text, applying rows list their class files one to a line, and gone rows show the likely new
// wording in full, where the cell shortens it with OneLine.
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

// Codes rather than names, because TableFilter looks for its chosen code in this list by exact
// match.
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

// An edit of one entry's translation. The old text is taken when the command is made, before the
// push runs redo, so undo can put it back.
class EntryTranslationCommand final : public QUndoCommand {
public:
  EntryTranslationCommand(EntriesModel *model, int row, QString after)
      : model_(model), row_(row), before_(model->rows()[row].translation),
        after_(std::move(after)) {
    setText(packtext::TranslationColumn());
  }
  void redo() override { model_->setTranslation(row_, after_); }
  void undo() override { model_->setTranslation(row_, before_); }

private:
  EntriesModel *model_;
  int row_;
  QString before_, after_;
};

// Entries appended at once, some of them translations of worklist rows.
class AddEntriesCommand final : public QUndoCommand {
public:
  // The two lists run side by side: workRows[i] is the worklist row that added[i] translates, or
  // negative when it belongs to none. It must not be longer than the list of entries.
  AddEntriesCommand(EntriesModel *entries, WorklistModel *work, QList<EntryRow> added,
                    QList<int> workRows)
      : entries_(entries), work_(work), added_(std::move(added)), workRows_(std::move(workRows)) {
    setText(packtext::ImportAction());
  }
  void redo() override {
    // Taken before the append, so it is the row the first new entry will get. With 10 entries
    // already there, added[2] becomes row 12, and that is the number linked.
    const int first = int(entries_->rows().size());
    // Hands over a copy: added_ has to stay whole for a redo after an undo.
    entries_->append(added_);
    for (int i = 0; i < workRows_.size(); ++i)
      if (workRows_[i] >= 0)
        work_->link(workRows_[i], first + i);
  }
  // Commands are undone newest first, so the entries this one added are still the last.
  void undo() override {
    // The links go before the entries do. A link left in place would point past the end of the
    // entries, and the worklist indexes them by it without a check.
    for (int row : workRows_)
      if (row >= 0)
        work_->link(row, -1);
    entries_->removeLast(added_.size());
  }

private:
  EntriesModel *entries_;
  WorklistModel *work_;
  QList<EntryRow> added_;
  QList<int> workRows_;
};

// Re-keys a gone entry to its likely new wording. The whole row is kept, since the original, the
// near text, the status and the problems all change together and undo has to restore each of them.
class AdoptNearCommand final : public QUndoCommand {
public:
  AdoptNearCommand(EntriesModel *model, int row)
      : model_(model), row_(row), before_(model->rows()[row]) {
    setText(packtext::AdoptNearAction());
  }
  void redo() override {
    EntryRow entry = before_;
    entry.original = entry.near;
    entry.near.clear();
    // Set without another run against the build: the near text is taken as the wording the build
    // now holds. The problems are worked out by replaceRow, as the translation now stands against
    // another original.
    entry.status = RowStatus::Applies;
    model_->replaceRow(row_, std::move(entry));
  }
  void undo() override { model_->replaceRow(row_, before_); }

private:
  EntriesModel *model_;
  int row_;
  EntryRow before_;
};

// A translation typed into the worklist: the first adds an entry, later ones edit it.
class WorkTranslationCommand final : public QUndoCommand {
public:
  WorkTranslationCommand(EntriesModel *entries, WorklistModel *work, int row, QString after)
      : entries_(entries), work_(work), row_(row), after_(std::move(after)) {
    setText(packtext::TranslationColumn());
  }
  void redo() override {
    const WorkRow &work = work_->rows()[row_];
    // Decided at each redo, not when the command is made. The lookup also goes by key, so a text
    // that already has an entry, even one added from another worklist row with the same section
    // and text, is edited instead of added twice.
    if (const int entry = work_->entryOf(row_); entry >= 0) {
      target_ = entry;
      before_ = entries_->rows()[entry].translation;
      entries_->setTranslation(entry, after_);
      return;
    }
    added_ = true;
    EntryRow entry;
    entry.section = work.section;
    entry.original = work.text;
    entry.translation = after_;
    // The text came from the build's own listing, so its status and class file are known without a
    // check.
    entry.status = RowStatus::Applies;
    entry.classes = {work.classFile};
    entries_->append({std::move(entry)});
    // Linked only after the append: link signals the views, which may read the entry at this
    // number straight away.
    work_->link(row_, int(entries_->rows().size() - 1));
  }
  void undo() override {
    if (added_) {
      // Commands are undone newest first, so the entry this one added is still the last.
      work_->link(row_, -1);
      entries_->removeLast(1);
      // Cleared so that the next redo decides afresh whether to add or to edit.
      added_ = false;
      return;
    }
    // Uses the row noted by redo, so undo changes the same entry without another lookup.
    entries_->setTranslation(target_, before_);
  }

private:
  EntriesModel *entries_;
  WorklistModel *work_;
  int row_;
  int target_ = -1;
  QString after_, before_;
  bool added_ = false;
};

} // namespace

QList<EntryProblem> CheckEntry(const QString &original, const QString &translation) {
  return EntryProblems(EntryTranslationProblems(original, translation));
}

QList<EntryProblem> EntryProblems(TranslationProblems found) {
  QList<EntryProblem> problems;
  if (found.empty())
    return problems;
  // Walks the fixed list of kinds rather than the found set, so a row's problems come in the same
  // order as ProblemKinds gives them.
  for (TranslationProblem kind : kAllTranslationProblems)
    if (found.has(kind))
      problems.append({QString::fromLatin1(ProblemCode(kind)), ProblemExplanation(kind)});
  return problems;
}

QList<EntryProblem> ProblemKinds() {
  QList<EntryProblem> kinds;
  for (TranslationProblem kind : kAllTranslationProblems)
    kinds.append({QString::fromLatin1(ProblemCode(kind)), ProblemExplanation(kind)});
  return kinds;
}

// Must be used both for filling and for asking EntriesModel's key table. Letter case is folded in
// both parts, so "Play" and "PLAY" in one section are the same entry.
QString EntryKey(const QString &section, const QString &original) {
  return CaseFolded(section) + QChar(0) + CaseFolded(original);
}

// ---- EntriesModel

EntriesModel::EntriesModel(QUndoStack *undo, QObject *parent)
    : QAbstractTableModel(parent), undo_(undo) {}

// A valid parent means a cell, and cells of a flat table have no children; Qt's models expect zero
// there.
int EntriesModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int EntriesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant EntriesModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size())
    return {};
  const EntryRow &entry = rows_[index.row()];
  switch (role) {
  case Qt::DisplayRole:
    switch (index.column()) {
    case SectionColumn:
      return entry.section;
    case OriginalColumn:
      return OneLine(entry.original);
    case TranslationColumn:
      return OneLine(entry.translation);
    case StatusColumn:
      return entry.status == RowStatus::Gone && !entry.near.isEmpty()
                 ? packtext::GoneWithNear(OneLine(entry.near))
                 : statusName(entry.status);
    case ProblemsColumn:
      return Names(entry.problems);
    }
    return {};
  case Qt::EditRole:
    // The editor has to get the untouched translation: if it got the one-line form, closing it
    // could store that form as an edit. Other columns answer with their displayed text.
    return index.column() == TranslationColumn ? entry.translation : data(index, Qt::DisplayRole);
  case Qt::ToolTipRole:
    // Problems win over the full text in the translation column; the status and original columns
    // keep their own tooltips.
    if (!entry.problems.isEmpty() &&
        (index.column() == TranslationColumn || index.column() == ProblemsColumn))
      return Explanations(entry.problems);
    if (index.column() == StatusColumn)
      return StatusDetail(entry);
    if (index.column() == OriginalColumn)
      return entry.original;
    if (index.column() == TranslationColumn)
      return entry.translation;
    return {};
  case Qt::BackgroundRole:
    if (!entry.problems.isEmpty())
      return kProblemBackground;
    return {};
  case StatusRole:
    return int(entry.status);
  case ProblemCodesRole:
    return Codes(entry.problems);
  case TodoRole:
    // A row is still to do when it has no translation, has problems, or is gone with a likely new
    // wording to adopt. A gone row without one is not counted for that alone, as there is nothing
    // to adopt.
    return entry.translation.isEmpty() || !entry.problems.isEmpty() ||
           (entry.status == RowStatus::Gone && !entry.near.isEmpty());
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
  return index.column() == TranslationColumn ? flags | Qt::ItemIsEditable : flags;
}

bool EntriesModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != TranslationColumn ||
      index.row() >= rows_.size())
    return false;
  const QString translation = value.toString();
  // An editor closed without a change leaves no step on the undo stack, yet the call still reports
  // success. The push runs the command at once, so the row is already changed when this returns.
  if (translation != rows_[index.row()].translation)
    undo_->push(new EntryTranslationCommand(this, index.row(), translation));
  return true;
}

// Without a check set, the problems are cleared rather than left as they were.
void EntriesModel::recheck(EntryRow &entry) const {
  entry.problems = check_ ? check_(entry.original, entry.translation) : QList<EntryProblem>{};
}

// Judges every row again, since problems found by the former check no longer count. Statuses do
// not depend on the check, so countsChanged is not sent.
void EntriesModel::setProblemCheck(ProblemCheck check) {
  check_ = std::move(check);
  for (EntryRow &entry : rows_)
    recheck(entry);
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ProblemsColumn));
}

// With problemsFound the rows keep the problems they bring, which spares a second check of a whole
// pack; otherwise each is checked here. The undo stack is not touched, so the caller must see that
// no command made for the old rows is run on the new ones.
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

// The row must exist. Neither the key nor the status changes here, so the key table stays valid
// and no counts are sent.
void EntriesModel::setTranslation(int row, const QString &translation) {
  EntryRow &entry = rows_[row];
  entry.translation = translation;
  recheck(entry);
  emit dataChanged(index(row, 0), index(row, ProblemsColumn));
}

void EntriesModel::replaceRow(int row, EntryRow entry) {
  // The new row may have another original, and with it another key.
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
  // Qt wants the first and last new row, both inclusive: 2 rows added to 3 are announced as 3 to
  // 4. The signal must come before the list changes and endInsertRows after, or views and proxies
  // lose track of the rows.
  beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size()) - 1);
  rows_.append(std::move(more));
  endInsertRows();
  emit countsChanged();
}

// Takes rows off the end only, so the numbers held by links and commands for earlier rows stay
// right. The count must not exceed the rows there are.
void EntriesModel::removeLast(qsizetype count) {
  keysStale_ = true;
  if (count <= 0)
    return;
  beginRemoveRows({}, int(rows_.size() - count), int(rows_.size()) - 1);
  rows_.resize(rows_.size() - count);
  endRemoveRows();
  emit countsChanged();
}

// Refuses, with nothing pushed, any row that is out of range, not gone, or without a likely new
// wording. AdoptNearCommand relies on this and checks nothing itself.
bool EntriesModel::adoptNear(int row) {
  if (row < 0 || row >= rows_.size() || rows_[row].status != RowStatus::Gone ||
      rows_[row].near.isEmpty())
    return false;
  undo_->push(new AdoptNearCommand(this, row));
  return true;
}

// The row holding the key, or -1. The table is built on the first question after a change and kept
// until the next one, so a worklist asking for row after row does not search the entries each
// time. Whatever changes a section, an original or the number of rows must set keysStale_.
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

// Indexed by the value of RowStatus, so the order is unchecked, applies, moved, gone, as
// StatusCounts takes them. A further status would need a larger array.
std::array<qsizetype, 4> EntriesModel::statusCounts() const {
  std::array<qsizetype, 4> counts{};
  for (const EntryRow &entry : rows_)
    ++counts[std::size_t(entry.status)];
  return counts;
}

// ---- WorklistModel

WorklistModel::WorklistModel(EntriesModel *entries, QUndoStack *undo, QObject *parent)
    : QAbstractTableModel(parent), entries_(entries), undo_(undo) {
  // A translation added from here may be edited in the entries table: show it here too.
  connect(entries_, &QAbstractItemModel::dataChanged, this, [this] {
    // The signal does not say which worklist rows show the changed entry, as they may find it by
    // key, so the whole column is refreshed. An empty table has no valid index to send.
    if (!rows_.isEmpty())
      emit dataChanged(index(0, TranslationColumn),
                       index(int(rows_.size()) - 1, TranslationColumn));
  });
}

int WorklistModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int WorklistModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant WorklistModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size())
    return {};
  const WorkRow &work = rows_[index.row()];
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
  // From here on the answer depends on the entry, and finding it may mean folding the row's text
  // into a key.
  const int entry = entryOf(index.row());
  const QString translation = entry >= 0 ? entries_->rows()[entry].translation : QString();
  switch (role) {
  case Qt::DisplayRole: // of the translation: the other columns are answered above
    return index.column() == TranslationColumn ? QVariant(OneLine(translation)) : QVariant();
  case Qt::EditRole:
    return index.column() == TranslationColumn ? translation : data(index, Qt::DisplayRole);
  case Qt::ToolTipRole:
    if (index.column() == ClassColumn)
      return work.classFile;
    // The warning takes the place of the full text for both the original and the translation, as a
    // shared literal is also a name in the code.
    if (work.shared)
      return packtext::SharedWarning();
    return index.column() == OriginalColumn ? work.text : translation;
  case Qt::BackgroundRole:
    if (work.shared)
      return kProblemBackground;
    if (entry >= 0)
      return entries_->data(entries_->index(entry, 0), Qt::BackgroundRole);
    return {};
  case ProblemCodesRole:
    return entry >= 0 ? entries_->data(entries_->index(entry, 0), ProblemCodesRole) : QStringList();
  case TodoRole:
    // Only a missing translation counts here; one with problems is still to do in the entries
    // table.
    return translation.isEmpty();
  }
  return {};
}

QVariant WorklistModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
  case ClassColumn:
    return packtext::ClassColumn();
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
  return index.column() == TranslationColumn ? flags | Qt::ItemIsEditable : flags;
}

bool WorklistModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != TranslationColumn ||
      index.row() >= rows_.size())
    return false;
  const QString translation = value.toString();
  const int entry = entryOf(index.row());
  // A row without an entry counts as having an empty translation, so leaving its editor empty adds
  // no entry.
  const QString before = entry >= 0 ? entries_->rows()[entry].translation : QString();
  if (translation != before)
    undo_->push(new WorkTranslationCommand(entries_, this, index.row(), translation));
  return true;
}

// The new rows bring their own links, which must be -1 or a row of the entries model as it stands.
void WorklistModel::reset(QList<WorkRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Adds all entries as one undo step; an empty list leaves the stack as it was.
void WorklistModel::addEntries(QList<EntryRow> added, QList<int> workRows) {
  if (!added.isEmpty())
    undo_->push(new AddEntriesCommand(entries_, this, std::move(added), std::move(workRows)));
}

// The link comes first as it costs no lookup. Without one the key decides, so a row whose text
// gets an entry by another way, such as an adopted wording, shows that translation too.
int WorklistModel::entryOf(int row) const {
  const WorkRow &work = rows_[row];
  return work.entry >= 0 ? work.entry : entries_->rowOfKey(EntryKey(work.section, work.text));
}

// An entry of -1 removes the link, after which entryOf goes by key again. All three columns are
// signalled because the background of the whole row may change.
void WorklistModel::link(int row, int entry) {
  rows_[row].entry = entry;
  emit dataChanged(index(row, 0), index(row, TranslationColumn));
}

// ---- TableFilter

TableFilter::TableFilter(QObject *parent) : QSortFilterProxyModel(parent) {
  // Changes in the source do not filter or sort again by themselves, so a row being edited stays
  // in place even when it no longer fits the filter. The setters below apply the filter anew.
  setDynamicSortFilter(false);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  setSortLocaleAware(true);
}

// An empty value lets every status through. Worklist rows all answer Unchecked, so any other
// status hides the whole worklist.
void TableFilter::setStatus(std::optional<RowStatus> status) {
  status_ = status;
  invalidateFilter();
}

// The code matters only when the filter is neither Any, With nor Without.
void TableFilter::setProblem(ProblemFilter filter, const QString &code) {
  problem_ = filter;
  code_ = code;
  invalidateFilter();
}

void TableFilter::setReadableOnly(bool readableOnly) {
  readableOnly_ = readableOnly;
  invalidateFilter();
}

void TableFilter::setSearch(const QString &text) {
  search_ = text;
  invalidateFilter();
}

// The conditions must all hold. The cheap ones come first; the problem codes and the search may
// make the worklist look up an entry for each row.
bool TableFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  const QAbstractItemModel *model = sourceModel();
  const QModelIndex first = model->index(sourceRow, 0, sourceParent);
  if (status_ && first.data(StatusRole).toInt() != int(*status_))
    return false;
  if (readableOnly_ && !first.data(ReadableRole).toBool())
    return false;
  if (problem_ != ProblemFilter::Any) {
    const QStringList codes = first.data(ProblemCodesRole).toStringList();
    const bool keep = problem_ == ProblemFilter::With      ? !codes.isEmpty()
                      : problem_ == ProblemFilter::Without ? codes.isEmpty()
                                                           : codes.contains(code_);
    if (!keep)
      return false;
  }
  if (search_.isEmpty())
    return true;
  // Both tables keep the original in column 1 and the translation in column 2.
  for (int column : {1, 2})
    if (model->index(sourceRow, column, sourceParent)
            .data(Qt::EditRole)
            .toString()
            .contains(search_, Qt::CaseInsensitive))
      return true;
  return false;
}

// ---- carrying

CarriedPack CarryEntries(const QList<EntryRow> &entries) {
  QList<CarryEntry> carry;
  carry.reserve(entries.size());
  for (const EntryRow &entry : entries) {
    // Left empty for an unchecked row, so CarryPack can tell "not checked" from the three results.
    std::optional<EntryStatus> status;
    switch (entry.status) {
    case RowStatus::Applies:
      status = EntryStatus::Applies;
      break;
    case RowStatus::Moved:
      status = EntryStatus::Moved;
      break;
    case RowStatus::Gone:
      status = EntryStatus::Gone;
      break;
    case RowStatus::Unchecked:
      break;
    }
    carry.append({{entry.section, entry.original, entry.translation}, status, entry.classes});
  }
  return CarryPack(carry);
}

QString packtext::StatusCounts(qsizetype unchecked, qsizetype applies, qsizetype moved,
                               qsizetype gone) {
  QStringList parts;
  // Left out when zero, so after a full check the line starts with the entries that apply.
  if (unchecked > 0)
    parts.append(Unchecked() + u' ' + QString::number(unchecked));
  parts.append(Applies() + u' ' + QString::number(applies));
  parts.append(Moved() + u' ' + QString::number(moved));
  parts.append(Gone() + u' ' + QString::number(gone));
  return parts.join(QStringLiteral(" · "));
}

} // namespace brenvik
