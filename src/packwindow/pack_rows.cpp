// The pack window's rows: their problems as the tables show them, their keys, their carry.
#include "packwindow/pack_rows.h"
#include "messages/texts.h"

#include "gui/cells.h"
#include "packwindow/pack_texts.h"
#include "platform/case_fold.h"

#include <QFont>

namespace brenvik {

// ApplyChecks calls this and EntryProblems from its parallel steps, so neither may touch widgets
// or unguarded shared state.
QList<EntryProblem> CheckEntry(const QString &original, const QString &translation) {
  return EntryProblems(EntryTranslationProblems(original, translation));
}

QList<EntryProblem> EntryProblems(TranslationProblems found) {
  QList<EntryProblem> problems;
  if (found.empty())
    return problems;
  // Walking the fixed list of kinds, not the set found, gives each row's problems the order
  // ProblemKinds has.
  for (TranslationProblem kind : kAllTranslationProblems)
    if (found.has(kind))
      problems.append({QString::fromLatin1(ProblemCode(kind)), text::ProblemExplanation(kind)});
  return problems;
}

QList<EntryProblem> ProblemKinds() {
  QList<EntryProblem> kinds;
  // Code and explanation are built just as in EntryProblems, so an entry here compares equal to
  // the same problem on a row.
  for (TranslationProblem kind : kAllTranslationProblems)
    kinds.append({QString::fromLatin1(ProblemCode(kind)), text::ProblemExplanation(kind)});
  return kinds;
}

std::optional<LeftOutReason> KeyLeftOutReason(const QString &section, const QString &key) {
  return PackLeftOutReason(section, key, QStringView());
}

QVariant LeftOutData(LeftOutReason why, int role) {
  switch (role) {
  case Qt::ForegroundRole:
    return kLeftOutForeground;
  // Only the strike-out is set on this font; Qt's styled delegate takes the other attributes from
  // the view's own font.
  case Qt::FontRole: {
    QFont font;
    font.setStrikeOut(true);
    return font;
  }
  case Qt::ToolTipRole:
    return text::NotInPack(packtext::LeftOutReasonText(why));
  }
  return {};
}

QString EntryKey(const QString &section, const QString &original) {
  // The null character marks where the section ends: without it, section "ab" with original "c"
  // and section "a" with original "bc" would both give "abc".
  return CaseFolded(section) + QChar(0) + CaseFolded(original);
}

CarriedPack CarryEntries(const QList<EntryRow> &entries) {
  QList<CarryEntry> carry;
  carry.reserve(entries.size());
  for (const EntryRow &entry : entries) {
    // Stays empty for an unchecked row, so CarryPack can tell "not checked" from Gone.
    std::optional<EntryStatus> status;
    switch (entry.status) {
    case RowStatus::Applies:
      status = EntryStatus::Applies;
      break;
    case RowStatus::Moved:
      status = EntryStatus::Moved;
      break;
    case RowStatus::Gone:
      status = EntryStatus::Gone;
      break;
    case RowStatus::Unchecked:
      break;
    }
    carry.append({{entry.section, entry.original, entry.translation}, status, entry.classes});
  }
  return CarryPack(carry);
}

QString packtext::StatusCounts(qsizetype unchecked, qsizetype applies, qsizetype moved,
                               qsizetype gone) {
  QStringList parts;
  // Unchecked is named only when there are such rows, the other three even at zero: counts 0, 5,
  // 0, 2 give three parts, with 5, 0 and 2.
  if (unchecked > 0)
    parts.append(Unchecked() + u' ' + QString::number(unchecked));
  parts.append(Applies() + u' ' + QString::number(applies));
  parts.append(Moved() + u' ' + QString::number(moved));
  parts.append(Gone() + u' ' + QString::number(gone));
  return parts.join(QStringLiteral(" · "));
}

} // namespace brenvik
