// The one rule of what a pack carried to a new build holds, and how its entries' translations
// are judged: the command line and the pack window both go through it.
#pragma once

#include "packcheck/pack_check.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace brenvik {

// One entry as the carry takes it.
struct CarryEntry {
  PackEntry entry;
  // Where its key stands in the build it was checked against; none: not checked yet.
  std::optional<EntryStatus> status;
  // Applies, moved: the class files that hold the key, as the build lists them, in listing order.
  QStringList classFiles;
};

// The pack for the new build, and what it leaves out.
struct CarriedPack {
  PackEntries entries; // in the order of the entries they come from
  qsizetype gone = 0;  // entries whose key no class file holds
  // Entries with an empty translation: written, they would blank their text in the game.
  qsizetype untranslated = 0;
};

// The carried pack: sections named as the build names its class files now. An entry that applies
// goes under the name of the first class file that holds its key (its own section when none is
// known, as for an entry re-keyed by hand); a moved entry under the name of each class file that
// holds it; an entry not checked keeps its section. Gone and untranslated entries are left out and
// counted, gone first.
CarriedPack CarryPack(const QList<CarryEntry> &entries);
// CarryPack of the entries as CheckPack checked them; the carried entries share their texts.
CarriedPack CarryPack(const CheckedEntries &checked);

// The section a class file of a build is filed under: its name after the last "/", as listed.
QString SectionOfClassFile(const QString &listedPath);

// The problems of an entry's translation as both the check and the pack window judge them: an
// empty translation is untranslated, not wrong (the carry leaves it out), so it has none.
TranslationProblems EntryTranslationProblems(QStringView key, QStringView value);

} // namespace brenvik
