// The cells, headers and alignments of the window's two tables.
#include "app/table_models.h"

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

const std::array<QString, ChangedClassModel::kColumns> &ChangedClassModel::headers() const {
  static const std::array<QString, kColumns> names = {
      QStringLiteral("序号"), QStringLiteral("更改过的class"), QStringLiteral("第一个文件夹"),
      QStringLiteral("第二个文件夹")};
  return names;
}

Qt::Alignment ChangedClassModel::alignment(int column) const {
  return (column == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

void TextModel::swapTexts() {
  for (TTextRow &row : rows_)
    std::swap(row.TextOne, row.TextTwo);
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 2), index(int(rows_.size()) - 1, 3), {Qt::DisplayRole});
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

} // namespace brenvik
