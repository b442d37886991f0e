// The two tables of the window as Qt models: the changed classes and the differing text pairs.
#pragma once

#include "model/rows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <array>

namespace brenvik {

// A table that is only appended to and emptied whole, shown read-only in a report view.
// Headers and cells share their column's alignment.
template <typename Row> class ReportModel : public QAbstractTableModel {
public:
  static constexpr int kColumns = 4;

  int rowCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : kColumns;
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || index.row() >= rows_.size())
      return {};
    if (role == Qt::DisplayRole)
      return cell(rows_[index.row()], index.column());
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(alignment(index.column()));
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
      return {};
    if (role == Qt::DisplayRole)
      return headers()[section];
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(alignment(section));
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // The rows in the order they were added.
  const QList<Row> &rows() const { return rows_; }

  // Appends `more` at the end, in their order.
  void append(const QList<Row> &more) {
    if (more.isEmpty())
      return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size() - 1));
    rows_.append(more);
    endInsertRows();
  }

  // Removes every row.
  void clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
  }

protected:
  virtual QString cell(const Row &row, int column) const = 0;
  virtual const std::array<QString, kColumns> &headers() const = 0;
  virtual Qt::Alignment alignment(int column) const = 0;

  QList<Row> rows_;
};

// The changed-class table: 序号, 更改过的class, and the two full paths.
class ChangedClassModel final : public ReportModel<TChangedClassRow> {
protected:
  QString cell(const TChangedClassRow &row, int column) const override;
  const std::array<QString, kColumns> &headers() const override;
  Qt::Alignment alignment(int column) const override;
};

// The text table: 序号, 所在class, 文本一, 文本二.
class TextModel final : public ReportModel<TTextRow> {
public:
  // Exchanges TextOne and TextTwo in every row; Number and ClassFileName stay.
  void swapTexts();

protected:
  QString cell(const TTextRow &row, int column) const override;
  const std::array<QString, kColumns> &headers() const override;
  Qt::Alignment alignment(int column) const override;
};

} // namespace brenvik
