// The two tables of the window as Qt models: the changed classes and the differing text pairs.
#pragma once

#include "gui/cells.h"
#include "model/rows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace brenvik {

// How a row stands out, and why. Every cell of the row takes the look; the notes follow the
// cell's own text in its tooltip.
struct RowLook {
  QStringList notes;
  std::optional<QColor> background;
  std::optional<QColor> foreground;
  bool struckOut = false;
};

// A table that is appended to, emptied or replaced whole, shown read-only in a report view.
// Headers and cells share their column's alignment; every cell's tooltip holds its whole text.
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
    const Row &row = rows_[index.row()];
    const RowLook &look = looks_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
      return OneLine(cell(row, index.column()));
    case Qt::ToolTipRole:
      return (QStringList{tip(row, index.column())} + look.notes).join(u'\n');
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignment(index.column()));
    case Qt::BackgroundRole:
      return look.background ? QVariant(*look.background) : QVariant();
    case Qt::ForegroundRole:
      return look.foreground ? QVariant(*look.foreground) : QVariant();
    case Qt::FontRole:
      if (look.struckOut) {
        QFont struck; // only the strike-out is set, the view's font gives the rest
        struck.setStrikeOut(true);
        return struck;
      }
      return {};
    }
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

  // The rows in table order.
  const QList<Row> &rows() const { return rows_; }

  // Appends `more` at the end, in their order.
  void append(const QList<Row> &more) {
    if (more.isEmpty())
      return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + more.size() - 1));
    rows_.append(more);
    for (const Row &row : more)
      looks_.append(lookOf(row));
    endInsertRows();
  }

  // Puts `rows` in place of the table. A table of as many rows changes in place, so that the
  // view keeps its selection and where it is scrolled to.
  void replace(const QList<Row> &rows) {
    if (rows.size() != rows_.size()) {
      beginResetModel();
      rows_ = rows;
      relook();
      endResetModel();
      return;
    }
    rows_ = rows;
    relook();
    if (!rows_.isEmpty())
      emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumns - 1));
  }

  // Removes every row.
  void clear() { replace({}); }

protected:
  virtual QString cell(const Row &row, int column) const = 0;
  // The tooltip's text for a cell: the whole text of the cell unless a table shows more.
  virtual QString tip(const Row &row, int column) const { return cell(row, column); }
  virtual const std::array<QString, kColumns> &headers() const = 0;
  virtual Qt::Alignment alignment(int column) const = 0;
  virtual RowLook lookOf(const Row &) const { return {}; }

  // Looks every row up again, after the rules of the looks have changed.
  void relook() {
    looks_.clear();
    for (const Row &row : rows_)
      looks_.append(lookOf(row));
  }

  QList<Row> rows_;
  QList<RowLook> looks_; // one per row, made when the row comes in
};

// The changed-class table: 序号, 更改过的class, and the two full paths. The paths' columns are
// too narrow to read, so the class name's tooltip names both files.
class ChangedClassModel final : public ReportModel<ChangedClass> {
protected:
  QString cell(const ChangedClass &row, int column) const override;
  QString tip(const ChangedClass &row, int column) const override;
  const std::array<QString, kColumns> &headers() const override;
  Qt::Alignment alignment(int column) const override;
};

// The text table: 序号, 所在class, 文本一, 文本二. Rows that a language pack leaves out are
// struck out, their tooltips saying why; further markers can give rows a look of their own.
class TextModel final : public ReportModel<TextPair> {
public:
  // Adds to the look of a row; markers run in the order they were added.
  using Marker = std::function<void(const TextPair &row, RowLook &look)>;

  TextModel();

  // Adds `marker` and looks every row up again.
  void addMarker(Marker marker);

  // The number of every row that a language pack leaves out, in table order.
  QStringList leftOutOfPack() const;

protected:
  QString cell(const TextPair &row, int column) const override;
  const std::array<QString, kColumns> &headers() const override;
  Qt::Alignment alignment(int column) const override;
  RowLook lookOf(const TextPair &row) const override;

private:
  QList<Marker> markers_;
};

} // namespace brenvik
