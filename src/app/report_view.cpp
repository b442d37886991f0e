// The report view: its look, its sideways position, the newest row and the cells' tooltips.
#include "app/report_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace brenvik {

// Draws the cells with their column's elision, and shows a cell's tooltip as the plain text it
// is: a text holding "<b>" or the like would otherwise be taken for markup and shown changed.
class ReportDelegate final : public QStyledItemDelegate {
public:
  explicit ReportDelegate(ReportView *view) : QStyledItemDelegate(view), view_(view) {}

  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      return true;
    }
    // Rich text in which the whole text is escaped and keeps its blanks and line breaks.
    const QString shown = QStringLiteral("<p style='white-space:pre-wrap'>") + tip.toHtmlEscaped() +
                          QStringLiteral("</p>");
    QToolTip::showText(event->globalPos(), shown, view, option.rect);
    return true;
  }

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (view_->middleElided_.contains(index.column()))
      option->textElideMode = Qt::ElideMiddle;
  }

private:
  ReportView *view_;
};

ReportView::ReportView(QAbstractItemModel *model, QWidget *parent) : QTableView(parent) {
  setModel(model);
  setItemDelegate(new ReportDelegate(this));
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the table for the next control instead of walking its cells.
  setTabKeyNavigation(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView *header = horizontalHeader();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(1);
  // The selection stays as visible when another control has the focus.
  QPalette shades = palette();
  shades.setColor(QPalette::Inactive, QPalette::Highlight,
                  shades.color(QPalette::Active, QPalette::Highlight));
  shades.setColor(QPalette::Inactive, QPalette::HighlightedText,
                  shades.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(shades);
}

void ReportView::elideInTheMiddle(int column) {
  middleElided_.insert(column);
  viewport()->update();
}

void ReportView::showNewest() {
  const int last = model()->rowCount() - 1;
  if (last < 0)
    return;
  const QModelIndex index = model()->index(last, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
  // The new rows may bring scroll bars that change the viewport only later; viewportEvent
  // scrolls again then.
  executeDelayedItemsLayout();
  scrollTo(index, EnsureVisible);
}

void ReportView::scrollTo(const QModelIndex &index, ScrollHint hint) {
  const int sideways = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  horizontalScrollBar()->setValue(sideways);
}

bool ReportView::viewportEvent(QEvent *event) {
  const bool handled = QTableView::viewportEvent(event);
  // A viewport that shrank under the newest row (a scroll bar came) would hide half of it.
  if (event->type() == QEvent::Resize) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == model()->rowCount() - 1)
      scrollTo(current, EnsureVisible);
  }
  return handled;
}

} // namespace brenvik
