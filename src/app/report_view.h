// The report view of the window's two tables: rows selected whole, tooltips as plain text.
#pragma once

#include <QSet>
#include <QTableView>

namespace brenvik {

// A read-only table of whole-row selection in the look of a report list. It keeps its sideways
// position when a row is selected or added, so the first columns do not slide out of sight.
class ReportView final : public QTableView {
public:
  ReportView(QAbstractItemModel *model, QWidget *parent);

  // Cells of `column` that do not fit lose their middle, not their end: two long class names
  // that differ only near their end stay apart.
  void elideInTheMiddle(int column);

  // Makes the last row the selected and current row and shows it whole, also once a scroll bar
  // that the new rows bring has taken its room.
  void showNewest();

  // Scrolls up and down only; the sideways position stays where the user left it.
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
  bool viewportEvent(QEvent *event) override;

private:
  QSet<int> middleElided_;
  friend class ReportDelegate;
};

} // namespace brenvik
