// The filter and sort in front of either table of the pack window.
#include "packwindow/pack_tables.h"

namespace brenvik {

// Narrows a table to the rows that pass each condition set: status, readability, a boolean mark
// role, problem codes and search text. The setters store a condition and invalidate the filter, so
// that Qt asks filterAcceptsRow about the rows again. Except for the search, conditions are read
// as data roles of a row's first column, so the source model must answer them there.
TableFilter::TableFilter(QObject *parent) : QSortFilterProxyModel(parent) {
  // A changed cell neither moves nor hides its row at once: an edited row stays in place until a
  // setter invalidates the filter or a sort is asked for.
  setDynamicSortFilter(false);
  setSortCaseSensitivity(Qt::CaseInsensitive);
  setSortLocaleAware(true);
}

void TableFilter::setStatus(std::optional<RowStatus> status) {
  status_ = status;
  invalidateFilter();
}

void TableFilter::setMark(std::optional<int> role) {
  mark_ = role;
  invalidateFilter();
}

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

bool TableFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  const QAbstractItemModel *model = sourceModel();
  const QModelIndex first = model->index(sourceRow, 0, sourceParent);
  if (status_ && first.data(StatusRole).toInt() != int(*status_))
    return false;
  if (readableOnly_ && !first.data(ReadableRole).toBool())
    return false;
  if (mark_ && !first.data(*mark_).toBool())
    return false;
  if (problem_ != ProblemFilter::Any) {
    const QStringList codes = first.data(ProblemCodesRole).toStringList();
    // The code given to setProblem matters only in the last case, where a row with several codes
    // passes if one of them equals it.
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

} // namespace brenvik
