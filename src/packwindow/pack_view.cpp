// The pack window's table view and translation editor.
#include "packwindow/pack_view.h"

#include "gui/cells.h"
#include "packwindow/pack_tables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace brenvik {

PackTableView::PackTableView(int editColumn, QWidget *parent)
    : QTableView(parent), editColumn_(editColumn) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setItemDelegateForColumn(editColumn, new TranslationDelegate(this));
  // Tab goes from row to row that wants work (see focusNextPrevChild), not from cell to cell.
  setTabKeyNavigation(false);
  setSortingEnabled(true);
  setWordWrap(false);
  setAlternatingRowColors(true);
  // Uniform rows let the view place 50,000 of them without measuring each.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  // Fitting a column to its contents measures this many rows, not a thousand: each costs a
  // layout of its text, and the rows shown first tell the width well enough.
  horizontalHeader()->setResizeContentsPrecision(200);
  horizontalHeader()->setSortIndicatorShown(true);
  // Start unsorted: the pack's own order until the user clicks a header.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void PackTableView::setTextColumns(std::initializer_list<int> columns) {
  horizontalHeader()->setStretchLastSection(false);
  for (int column : columns)
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void PackTableView::fitColumns(std::initializer_list<int> columns) {
  // The cap goes by the width the table has: beside the modpack's list far less than the
  // window's. A table not yet laid out (its window or its tab not shown yet) is a few pixels wide;
  // the nearest shown widget around it has its width, or else the window will have at least its
  // smallest.
  int room = window()->minimumWidth();
  for (const QWidget *around = viewport(); around; around = around->parentWidget())
    if (around->isVisible()) {
      room = around->width();
      break;
    }
  for (int column : columns) {
    resizeColumnToContents(column);
    const int header = horizontalHeader()->sectionSizeHint(column);
    setColumnWidth(column, std::max(header, std::min(columnWidth(column), room / 4)));
  }
}

void PackTableView::fitBesideTextColumns(int column) {
  resizeColumnToContents(column);
  besideColumn_ = column;
  besideContents_ = std::max(horizontalHeader()->sectionSizeHint(column), columnWidth(column));
  placeBesideTextColumns();
}

void PackTableView::placeBesideTextColumns() {
  if (besideColumn_ < 0 || !model())
    return;
  // The room the text columns share, were this column one of them.
  const int room = std::max(viewport()->width(), window()->minimumWidth());
  int others = 0, textColumns = 1;
  for (int column = 0; column < model()->columnCount(); ++column) {
    if (column == besideColumn_ || isColumnHidden(column))
      continue;
    if (horizontalHeader()->sectionResizeMode(column) == QHeaderView::Stretch)
      ++textColumns;
    else
      others += columnWidth(column);
  }
  const int share = std::max(0, room - others) / textColumns;
  setColumnWidth(besideColumn_, std::max(horizontalHeader()->sectionSizeHint(besideColumn_),
                                         std::min(besideContents_, share)));
}

void PackTableView::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  placeBesideTextColumns();
}

void PackTableView::editCurrent() {
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  if (!model() || row >= model()->rowCount())
    return;
  const QModelIndex cell = model()->index(row, editColumn_);
  setCurrentIndex(cell);
  edit(cell);
}

bool PackTableView::moveToTodo(bool forward, bool openEditor) {
  if (!model())
    return false;
  const int rows = model()->rowCount();
  const int start = currentIndex().isValid() ? currentIndex().row() : (forward ? -1 : rows);
  for (int step = 1; step <= rows; ++step) {
    const int row = ((forward ? start + step : start - step) % rows + rows) % rows;
    const QModelIndex cell = model()->index(row, editColumn_);
    if (!cell.data(TodoRole).toBool())
      continue;
    setCurrentIndex(cell);
    scrollTo(cell);
    if (openEditor)
      edit(cell);
    return true;
  }
  return false;
}

void PackTableView::keyPressEvent(QKeyEvent *event) {
  if (state() != EditingState) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      editCurrent();
      event->accept();
      return;
    }
    // Typing goes into the translation whichever cell of the row is current.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        currentIndex().isValid() && currentIndex().column() != editColumn_)
      setCurrentIndex(model()->index(currentIndex().row(), editColumn_));
  }
  QTableView::keyPressEvent(event);
}

bool PackTableView::focusNextPrevChild(bool next) {
  // With nothing left to do, Tab leaves the table as usual.
  if (state() != EditingState && moveToTodo(next, false))
    return true;
  return QTableView::focusNextPrevChild(next);
}

void PackTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem) {
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    moveToTodo(hint == QAbstractItemDelegate::EditNextItem, true);
    return;
  }
  QTableView::closeEditor(editor, hint);
}

bool TranslationDelegate::eventFilter(QObject *object, QEvent *event) {
  // Qt takes an edit ended by Enter a moment later, through a queued call that names the editor:
  // by then the translator may have gone on to edit another row, and the edit went astray or to
  // an editor gone. Taken now, it lands where it was typed.
  auto *editor = qobject_cast<QLineEdit *>(object);
  if (editor && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TranslationDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    line->setText(VisibleBreaks(index.data(Qt::EditRole).toString()));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TranslationDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const {
  if (auto *line = qobject_cast<QLineEdit *>(editor)) {
    model->setData(index, ActualBreaks(line->text()), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace brenvik
