// The carry rule: which entries a pack for a new build holds, and under which sections.
#include "packcheck/carry.h"

namespace brenvik {

CarriedPack CarryPack(const QList<CarryEntry> &entries) {
  CarriedPack carried;
  for (const CarryEntry &carry : entries) {
    const PackEntry &entry = carry.entry;
    if (carry.status == EntryStatus::Gone) {
      ++carried.gone;
    } else if (entry.value.isEmpty()) {
      ++carried.untranslated;
    } else if (carry.status == EntryStatus::Moved) {
      for (const QString &file : carry.classFiles)
        carried.entries.append({SectionOfClassFile(file), entry.key, entry.value});
    } else if (carry.status && !carry.classFiles.isEmpty()) {
      // The other class files of that name share the section.
      carried.entries.append(
          {SectionOfClassFile(carry.classFiles.first()), entry.key, entry.value});
    } else {
      carried.entries.append(entry);
    }
  }
  return carried;
}

CarriedPack CarryPack(const QList<EntryCheck> &checked) {
  QList<CarryEntry> entries;
  entries.reserve(checked.size());
  for (const EntryCheck &check : checked) {
    QStringList files;
    // Of an entry that applies only the first class file names its section.
    const qsizetype named = check.status == EntryStatus::Applies
                                ? std::min<qsizetype>(check.classes.size(), 1)
                                : check.classes.size();
    files.reserve(named);
    for (qsizetype i = 0; i < named; ++i)
      files.append(DisplayPath(check.classes[i]));
    entries.append({check.entry, check.status, std::move(files)});
  }
  return CarryPack(entries);
}

QString SectionOfClassFile(const QString &listedPath) {
  return DisplayFileNamePart(listedPath).toString();
}

TranslationProblems EntryTranslationProblems(QStringView key, QStringView value) {
  return value.isEmpty() ? TranslationProblems{} : CheckTranslation(key, value);
}

} // namespace brenvik
