// The cells, tooltips, headers, alignments and row looks of the window's two tables.
#include "app/table_models.h"

#include "checks/translation_checks.h"
#include "gui/cells.h"
#include "langpack/langpack.h"
#include "messages/texts.h"

namespace brenvik {

QString ChangedClassModel::cell(const TChangedClassRow &row, int column) const {
  switch (column) {
  case 0:
    return row.Number;
  case 1:
    return row.ClassFileName;
  case 2:
    return DisplayPath(row.FirstFolderPath);
  case 3:
    return DisplayPath(row.SecondFolderPath);
  }
  return {};
}

QString ChangedClassModel::tip(const TChangedClassRow &row, int column) const {
  if (column != 1)
    return cell(row, column);
  return QStringList{row.ClassFileName, DisplayPath(row.FirstFolderPath),
                     DisplayPath(row.SecondFolderPath)}
      .join(u'\n');
}

const std::array<QString, ChangedClassModel::kColumns> &ChangedClassModel::headers() const {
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
  markers_.append([](const TTextRow &row, RowLook &look) {
    const TranslationProblems problems = CheckTranslation(row.TextOne, row.TextTwo);
    if (problems.empty())
      return;
    look.background = kProblemBackground;
    for (TranslationProblem problem : kAllTranslationProblems)
      if (problems.has(problem))
        look.notes.append(ProblemExplanation(problem));
  });
  markers_.append([](const TTextRow &row, RowLook &look) {
    if (const std::optional<LeftOutReason> why = PackLeftOutReason(row)) {
      look.struckOut = true;
      look.foreground = kLeftOutForeground;
      look.notes.append(text::NotInPack(text::LeftOutReasonText(*why, row)));
    }
  });
}

void TextModel::addMarker(Marker marker) {
  markers_.append(std::move(marker));
  relook();
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kColumns - 1));
}

QStringList TextModel::leftOutOfPack() const {
  QStringList numbers;
  for (const TTextRow &row : rows_)
    if (PackLeftOutReason(row))
      numbers.append(row.Number);
  return numbers;
}

QString TextModel::cell(const TTextRow &row, int column) const {
  switch (column) {
  case 0:
    return row.Number;
  case 1:
    return row.ClassFileName;
  case 2:
    return row.TextOne;
  case 3:
    return row.TextTwo;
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

RowLook TextModel::lookOf(const TTextRow &row) const {
  RowLook look;
  for (const Marker &marker : markers_)
    marker(row, look);
  return look;
}

} // namespace brenvik
