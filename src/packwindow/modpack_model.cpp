// The mods table: each mod of the modpack with its counts, its progress and where it stands.
#include "packwindow/modpack_model.h"

#include "gui/cells.h"
#include "gui/error_text.h"
#include "packwindow/modpack_texts.h"
#include "packwindow/pack_texts.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <QSet>

namespace brenvik {

// Keeps the rows of a modpack's mods beside their counts and turns both into table cells. reset()
// fills the two lists from the plan, setChecked() later puts in what a mod's check found, and
// setRows() takes back the rows as edited; the last two end in changed(), which counts again and
// tells the views. mods_ and counts_ are parallel: data() reads both at one row number, so
// whatever adds or drops a mod must do it in both. A row number holds until the next reset() or
// clear(), and the setters take it unchecked.
ModCounts CountModRows(const QList<EntryRow> &entries, const QList<WorkRow> &worklist) {
  ModCounts counts;
  counts.entries = entries.size();
  QSet<QString> keys;
  keys.reserve(entries.size());
  for (const EntryRow &entry : entries) {
    ++counts.statuses[std::size_t(entry.status)];
    // The key goes in before Gone entries are skipped, so a new text under the key of a gone entry
    // is not counted as to do.
    keys.insert(EntryKey(entry.section, entry.original));
    if (entry.status == RowStatus::Gone)
      continue; // the carry leaves it out, translated or not
    ++(entry.translation.isEmpty() ? counts.toDo : counts.translated);
  }
  for (const WorkRow &work : worklist) {
    if (!work.readable)
      continue;
    ++counts.newTexts;
    if (!keys.contains(EntryKey(work.section, work.text)))
      ++counts.toDo;
  }
  return counts;
}

QStringList WarningsOf(const ModRow &mod) {
  QStringList lines;
  for (const Error &problem : mod.metadataProblems)
    lines.append(text::ErrorText(problem, text::GivenTexts::Translated));
  for (const BuildWarning &warning : mod.buildWarnings)
    lines.append(packtext::BuildWarningText(warning));
  return lines;
}

namespace {

// The plan is asked first: a Removed mod may be Done and an Unreadable one is Failed, yet both are
// named by their plan. Carried and New mods go on to the state of their check.
QString StatusText(const ModRow &mod) {
  switch (mod.plan.status) {
  case ModPlan::Removed:
    return packtext::ModRemoved();
  case ModPlan::Conflict:
    return packtext::ModConflict();
  case ModPlan::Unreadable:
    return packtext::ModUnreadable();
  case ModPlan::Carried:
  case ModPlan::New:
    break;
  }
  switch (mod.check) {
  case ModRow::Check::Waiting:
    return packtext::ModWaiting();
  case ModRow::Check::Stopped:
    return packtext::ModStopped();
  case ModRow::Check::Failed:
    return packtext::ModFailed();
  case ModRow::Check::Done:
    break;
  }
  return mod.plan.status == ModPlan::New ? packtext::ModNew() : packtext::ModChecked();
}

// An Unreadable mod goes by its first jar's file name, or by nothing when it has no jar. The
// others fall back to their id when they have no name.
QString NameOf(const ModRow &mod) {
  if (mod.plan.status == ModPlan::Unreadable)
    return mod.jars.value(0);
  return mod.plan.mod.name.isEmpty() ? mod.plan.id : mod.plan.mod.name;
}

} // namespace

int ModpackModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(mods_.size());
}

int ModpackModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant ModpackModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= mods_.size())
    return {};
  const ModRow &mod = mods_[index.row()];
  const ModCounts &counts = counts_[index.row()];
  // Until the mod is Done its count cells stay empty, since a 0 would read as a mod checked and
  // found without entries.
  const bool counted = mod.check == ModRow::Check::Done;
  const auto count = [counted](qsizetype n) { return counted ? QVariant(n) : QVariant(); };
  switch (role) {
  case Qt::DisplayRole:
    switch (index.column()) {
    case NameColumn:
      return mod.edited ? NameOf(mod) + QStringLiteral(" *") : NameOf(mod);
    case VersionColumn:
      return mod.plan.mod.version;
    case EntriesColumn:
      return count(counts.entries);
    case AppliesColumn:
      return count(counts.statuses[std::size_t(RowStatus::Applies)]);
    case MovedColumn:
      return count(counts.statuses[std::size_t(RowStatus::Moved)]);
    case GoneColumn:
      return count(counts.statuses[std::size_t(RowStatus::Gone)]);
    case NewTextsColumn:
      return count(counts.newTexts);
    case ProgressColumn:
      // The second number is what is left, not the total: "1 / 2" means one translated and two
      // still to do.
      return counted ? QVariant(QStringLiteral("%1 / %2").arg(counts.translated).arg(counts.toDo))
                     : QVariant();
    case StatusColumn:
      return StatusText(mod);
    }
    return {};
  case Qt::ToolTipRole: {
    QStringList lines;
    // Warnings hang on both the name and the status cell, the error on the status cell alone;
    // other columns have no tooltip.
    if (index.column() == NameColumn)
      lines.append(packtext::ModDetail(mod.plan.id, mod.jars.join(QStringLiteral("、"))));
    else if (index.column() != StatusColumn)
      return {};
    if (index.column() == StatusColumn && !mod.error.isEmpty())
      lines.append(mod.error);
    lines.append(WarningsOf(mod));
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
  }
  case Qt::TextAlignmentRole:
    // Relies on the order of Column: the numeric columns lie together from EntriesColumn to
    // ProgressColumn.
    if (index.column() >= EntriesColumn && index.column() <= ProgressColumn)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  case Qt::BackgroundRole:
    if (mod.check == ModRow::Check::Failed || mod.plan.status == ModPlan::Conflict ||
        mod.plan.status == ModPlan::Unreadable)
      return kProblemBackground;
    return {};
  case Qt::ForegroundRole:
    // Mods that are neither checked nor saved are greyed.
    if (!IsCheckable(mod.plan))
      return QPalette().brush(QPalette::Disabled, QPalette::Text);
    return {};
  case Qt::FontRole:
    if (mod.edited) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  return {};
}

QVariant ModpackModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (section) {
  case NameColumn:
    return packtext::ModNameColumn();
  case VersionColumn:
    return packtext::ModVersionColumn();
  case EntriesColumn:
    return packtext::ModEntriesColumn();
  case AppliesColumn:
    return packtext::Applies();
  case MovedColumn:
    return packtext::Moved();
  case GoneColumn:
    return packtext::Gone();
  case NewTextsColumn:
    return packtext::ModNewTextsColumn();
  case ProgressColumn:
    return packtext::ModProgressColumn();
  case StatusColumn:
    return packtext::ModStatusColumn();
  }
  return {};
}

void ModpackModel::reset(const Modpack &modpack) {
  beginResetModel();
  mods_.clear();
  counts_.clear();
  for (const ModPlan &plan : modpack.plan) {
    ModRow mod;
    mod.plan = plan;
    // plan.jars holds positions in modpack.jars. The names and problems are copied out here, since
    // the model does not keep the modpack.
    for (qsizetype jar : plan.jars) {
      mod.jars.append(DisplayPath(FileNamePart(modpack.jars[jar].path)));
      mod.metadataProblems.append(modpack.jars[jar].mods.problems);
    }
    // No check brings a result for such a mod, so its failure is set here. The plan must name at
    // least one jar, and the first must carry its error.
    if (plan.status == ModPlan::Unreadable) {
      mod.check = ModRow::Check::Failed;
      mod.error =
          text::ErrorText(*modpack.jars[plan.jars.first()].error, text::GivenTexts::Translated);
    }
    mods_.append(std::move(mod));
    counts_.append(ModCounts());
  }
  endResetModel();
}

void ModpackModel::clear() {
  beginResetModel();
  mods_.clear();
  counts_.clear();
  endResetModel();
}

// The plan, the jars and the metadata problems stay as reset() set them; the check's row replaces
// the rest, except the edited mark.
void ModpackModel::setChecked(int row, ModRow checked) {
  ModRow &mod = mods_[row];
  mod.check = checked.check;
  mod.error = std::move(checked.error);
  mod.entries = std::move(checked.entries);
  mod.worklist = std::move(checked.worklist);
  mod.encoding = checked.encoding;
  mod.undecodedLines = std::move(checked.undecodedLines);
  mod.buildWarnings = std::move(checked.buildWarnings);
  changed(row);
}

void ModpackModel::setRows(int row, QList<EntryRow> entries, QList<WorkRow> worklist, bool edited) {
  ModRow &mod = mods_[row];
  mod.entries = std::move(entries);
  mod.worklist = std::move(worklist);
  mod.edited = edited;
  changed(row);
}

qsizetype ModpackModel::stopWaiting() {
  qsizetype stopped = 0;
  for (int row = 0; row < mods_.size(); ++row)
    if (mods_[row].check == ModRow::Check::Waiting && IsCheckable(mods_[row].plan)) {
      // Mods that are not checkable stay Waiting, as no check was due for them. The count cells
      // are empty before and after, so the status cell alone is signalled.
      mods_[row].check = ModRow::Check::Stopped;
      ++stopped;
      emit dataChanged(index(row, StatusColumn), index(row, StatusColumn));
    }
  return stopped;
}

void ModpackModel::setSaved(int row) {
  if (!mods_[row].edited)
    return;
  mods_[row].edited = false;
  // The whole row is signalled because the name loses its " *" and the cells their bold font. The
  // counts do not change, so nothing is counted again.
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

qsizetype ModpackModel::editedCount() const {
  return std::count_if(mods_.cbegin(), mods_.cend(), [](const ModRow &mod) { return mod.edited; });
}

// Call it after the mod's rows are stored: it counts from them, then signals the whole row, as the
// counts, the name's mark, the font and the background can all have changed.
void ModpackModel::changed(int row) {
  counts_[row] = CountModRows(mods_[row].entries, mods_[row].worklist);
  emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

} // namespace brenvik
