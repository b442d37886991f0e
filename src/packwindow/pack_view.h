// The table view of the pack window: keys as translators expect them, one cell to edit per row.
#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <initializer_list>

namespace brenvik {

// A table whose rows have one editable cell (`editColumn`): Enter and F2 edit that cell of the
// current row, typing starts editing it, and Tab (while editing too) goes on to the next row
// that still wants work, Shift+Tab to the one before.
class PackTableView final : public QTableView {
  Q_OBJECT
public:
  PackTableView(int editColumn, QWidget *parent = nullptr);

  // Makes the next (or previous) row that wants work current, from the current row on and
  // round the end, and opens its editor when `edit`. False when no row wants work.
  bool moveToTodo(bool forward, bool edit);

  // Opens the editor of the current row's editable cell.
  void editCurrent();

  // The text columns share the width that the others leave, whatever the window's size, so
  // every column shows without scrolling sideways; the others keep the widths they are given.
  void setTextColumns(std::initializer_list<int> columns);
  // Fits `columns` to their contents, up to a quarter of the view each.
  void fitColumns(std::initializer_list<int> columns);
  // Fits `column` to its contents, up to the width that each text column has beside it then, so
  // it shows as much as a text column does; as the view is resized, it keeps to that rule.
  void fitBesideTextColumns(int column);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool focusNextPrevChild(bool next) override;
  void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  // Sets the width of the column fitted beside the text columns from its contents' width.
  void placeBesideTextColumns();

  int editColumn_;
  int besideColumn_ = -1;  // the column fitted beside the text columns, if any
  int besideContents_ = 0; // the width its contents asked for
};

// The editor of a translation cell: one line, line breaks shown as "↵" (and carriage returns as
// "␍", see VisibleBreaks), and turned back into breaks when the edit is taken. Enter takes the
// edit at once, into the row the editor was opened on.
class TranslationDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

protected:
  bool eventFilter(QObject *object, QEvent *event) override;
};

} // namespace brenvik
