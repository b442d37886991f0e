// The cells, tooltips, headers, alignments and row looks of the window's two tables.
#include "app/table_models.h"

#include "checks/translation_checks.h"
#include "gui/cells.h"
#include "langpack/langpack.h"
#include "messages/texts.h"

namespace brenvik {

// Supplies the column contents and row looks that the shared table model asks for when a view
// reads a cell. Cell texts are worked out from the row at each request, while looks are kept one
// per row and made by lookOf as rows come in. In the text table lookOf runs a list of markers, two
// of them set at construction, so a change to that list needs relook before the view is told to
// repaint.
QString ChangedClassModel::cell(const ChangedClass &row, int column) const {
  switch (column) {
  case 0:
    return QString::number(row.number);
  case 1:
    return row.classFileName;
  case 2:
    return DisplayPath(row.firstPath);
  case 3:
    return DisplayPath(row.secondPath);
  }
  return {};
}

QString ChangedClassModel::tip(const ChangedClass &row, int column) const {
  // Column 1 gives three lines, the class name and then both paths; the others repeat their cell.
  if (column != 1)
    return cell(row, column);
  return QStringList{row.classFileName, DisplayPath(row.firstPath), DisplayPath(row.secondPath)}
      .join(u'\n');
}

const std::array<QString, ChangedClassModel::kColumns> &ChangedClassModel::headers() const {
  // The order must match the column numbers in cell and alignment.
  static const std::array<QString, kColumns> names = {
      QStringLiteral("序号"), QStringLiteral("更改过的class"), QStringLiteral("第一个文件夹"),
      QStringLiteral("第二个文件夹")};
  return names;
}

Qt::Alignment ChangedClassModel::alignment(int column) const {
  return (column == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

TextModel::TextModel() {
  // A translation that would crash the game or garble its text is shown, not refused: the
  // translator may still save it and fix it later.
  markers_.append([](const TextPair &row, RowLook &look) {
    const TranslationProblems problems = CheckTranslation(row.original, row.translation);
    if (problems.empty())
      return;
    look.background = kProblemBackground;
    for (TranslationProblem problem : kAllTranslationProblems)
      if (problems.has(problem))
        look.notes.append(text::ProblemExplanation(problem));
  });
  markers_.append([](const TextPair &row, RowLook &look) {
    if (const std::optional<LeftOutReason> why = PackLeftOutReason(PackEntryOf(row))) {
      look.struckOut = true;
      look.foreground = kLeftOutForeground;
      look.notes.append(text::NotInPack(text::LeftOutReasonText(*why, row.original)));
    }
  });
}

// Rows already in the table hold looks made without the new marker, so they are rebuilt before
// dataChanged makes views read them again. An empty table has no last row to name, hence the
// check.
void TextModel::addMarker(Marker marker) {
  markers_.append(std::move(marker));
  relook();
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumns - 1));
}

QStringList TextModel::leftOutOfPack() const {
  QStringList numbers;
  // The same test as the constructor's second marker, so the numbers returned are those of the
  // struck-out rows.
  for (const TextPair &row : rows_)
    if (PackLeftOutReason(PackEntryOf(row)))
      numbers.append(QString::number(row.number));
  return numbers;
}

QString TextModel::cell(const TextPair &row, int column) const {
  switch (column) {
  case 0:
    return QString::number(row.number);
  case 1:
    return row.classFileName;
  case 2:
    return row.original;
  case 3:
    return row.translation;
  }
  return {};
}

const std::array<QString, TextModel::kColumns> &TextModel::headers() const {
  static const std::array<QString, kColumns> names = {
      QStringLiteral("序号"), QStringLiteral("所在class"), QStringLiteral("文本一"),
      QStringLiteral("文本二")};
  return names;
}

Qt::Alignment TextModel::alignment(int column) const {
  return (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

RowLook TextModel::lookOf(const TextPair &row) const {
  RowLook look;
  // Each marker gets the look its predecessors left: notes add up, but a later colour replaces an
  // earlier one. A row with a translation problem that is also left out keeps the problem
  // background, gains the strike-out and lists its problem notes first.
  for (const Marker &marker : markers_)
    marker(row, look);
  return look;
}

} // namespace brenvik
