// The pack window's rows: an entry of the open pack, a new text of the build, and what the
// tables answer of each.
#pragma once

#include "checks/translation_checks.h"
#include "langpack/langpack.h"
#include "packcheck/carry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>
#include <functional>

namespace brenvik {

// Where an entry's original text stands in the build it was checked against.
enum class RowStatus { Unchecked, Applies, Moved, Gone };

// A fault a translation would bring into the game: a short code and its explanation.
struct EntryProblem {
  QString code;
  QString explanation;

  friend bool operator==(const EntryProblem &, const EntryProblem &) = default;
};

// The problems of `translation` as a rendering of `original`.
using ProblemCheck =
    std::function<QList<EntryProblem>(const QString &original, const QString &translation)>;

// The problems of a translation as the pack check judges them (see EntryTranslationProblems), as
// the tables show them.
QList<EntryProblem> CheckEntry(const QString &original, const QString &translation);
// The problems the translation checks found, as the tables show them.
QList<EntryProblem> EntryProblems(TranslationProblems found);

// Every kind of problem the checks find, in their listing order.
QList<EntryProblem> ProblemKinds();

// One entry of the open pack, with what the check found for it.
struct EntryRow {
  QString section;     // the class file name the entry is filed under
  QString original;    // the key: the text as the build holds it
  QString translation; // the value
  RowStatus status = RowStatus::Unchecked;
  QStringList classes; // applies, moved: the class files that hold the original, as listed
  QString near;        // gone: the likely new wording, or empty
  QList<EntryProblem> problems;
  // The translation was kept though the original changed (re-keyed): it wants a look, until it
  // is edited or confirmed. Exports carry it where the format has such a mark.
  bool review = false;
};

// One text of the build that no entry covers: a string literal of a class file.
struct WorkRow {
  QString classFile;    // the class file as listed
  QString section;      // its file name: the section a translation is filed under
  QString text;         // the literal
  bool shared = false;  // also a class, member, descriptor or attribute name
  bool readable = true; // likely read by a player (the default list shows only these)
  int entry = -1;       // the entry its translation was added as, or -1
};

// Roles every table of the window answers on each row, whatever the column.
enum PackRole {
  StatusRole = Qt::UserRole + 1, // int(RowStatus); worklist rows: Unchecked
  ProblemCodesRole,              // QStringList of the row's problem codes
  TodoRole,                      // bool: the row still wants the translator's work
  ReadableRole,                  // bool: a player likely reads the text
  UntranslatedRole,              // bool: no translation yet, and a pack could hold one
  ReviewRole,                    // bool: the translation wants a look (EntryRow::review)
};

// The pack that saving the entries writes: CarryPack of the rows as checked.
CarriedPack CarryEntries(const QList<EntryRow> &entries);

// Why a pack cannot hold the text `key` of section `section` whatever its translation, or
// nothing: such a row is not for translating.
std::optional<LeftOutReason> KeyLeftOutReason(const QString &section, const QString &key);

// What a row that a saved pack leaves out for `why` answers for `role` (struck out, greyed, the
// reason in its tooltip); an invalid value for the other roles.
QVariant LeftOutData(LeftOutReason why, int role);

// The key that tells entries apart as the pack writer does: section and original, letter case
// aside.
QString EntryKey(const QString &section, const QString &original);

} // namespace brenvik
