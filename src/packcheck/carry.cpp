// The carry rule: which entries a pack for a new build holds, and under which sections.
#include "packcheck/carry.h"

#include <vector>

namespace brenvik {
namespace {

// Where the rule puts one entry.
enum class Carried {
  Gone,           // left out, counted
  Untranslated,   // left out, counted
  EachClassFile,  // under the name of each class file that holds its key
  FirstClassFile, // under the name of the first (the other class files of that name share it)
  OwnSection,     // under its own section
};

Carried CarriedAs(std::optional<EntryStatus> status, bool untranslated, bool anyClassFile) {
  if (status == EntryStatus::Gone)
    return Carried::Gone;
  if (untranslated)
    return Carried::Untranslated;
  if (status == EntryStatus::Moved)
    return Carried::EachClassFile;
  return status && anyClassFile ? Carried::FirstClassFile : Carried::OwnSection;
}

} // namespace

CarriedPack CarryPack(const QList<CarryEntry> &entries) {
  CarriedPack carried;
  for (const CarryEntry &carry : entries) {
    const PackEntry &entry = carry.entry;
    switch (CarriedAs(carry.status, entry.value.isEmpty(), !carry.classFiles.isEmpty())) {
    case Carried::Gone:
      ++carried.gone;
      break;
    case Carried::Untranslated:
      ++carried.untranslated;
      break;
    case Carried::EachClassFile:
      for (const QString &file : carry.classFiles)
        carried.entries.append({SectionOfClassFile(file), entry.key, entry.value});
      break;
    case Carried::FirstClassFile:
      carried.entries.append(
          {SectionOfClassFile(carry.classFiles.first()), entry.key, entry.value});
      break;
    case Carried::OwnSection:
      carried.entries.append(entry);
      break;
    }
  }
  return carried;
}

CarriedPack CarryPack(const CheckedEntries &checked) {
  const PackEntries &pack = checked.pack();
  CarriedPack carried;
  carried.entries = pack.sharingTexts();
  // By class file number: its name's section in the carried pack, made once.
  std::vector<qsizetype> sectionOfFile(static_cast<size_t>(checked.paths().size()), -1);
  const auto sectionOf = [&](std::uint32_t file) {
    qsizetype &section = sectionOfFile[file];
    if (section < 0)
      section = carried.entries.addSection(
          SectionOfClassFile(DisplayPath(checked.paths()[file])).toUtf8());
    return section;
  };
  qsizetype lastSection = -1; // of the pack, and its number in the carried pack
  qsizetype lastCarried = -1;
  for (qsizetype e = 0; e < pack.size(); ++e) {
    const std::span<const std::uint32_t> files = checked.classNumbers(e);
    switch (CarriedAs(checked.status(e), pack.valueUtf8(e).isEmpty(), !files.empty())) {
    case Carried::Gone:
      ++carried.gone;
      break;
    case Carried::Untranslated:
      ++carried.untranslated;
      break;
    case Carried::EachClassFile:
      for (std::uint32_t file : files)
        carried.entries.appendEntryOf(pack, e, sectionOf(file));
      break;
    case Carried::FirstClassFile:
      carried.entries.appendEntryOf(pack, e, sectionOf(files.front()));
      break;
    case Carried::OwnSection:
      if (pack.sectionNumber(e) != lastSection) {
        lastSection = pack.sectionNumber(e);
        lastCarried = carried.entries.addSection(pack.sectionUtf8(e));
      }
      carried.entries.appendEntryOf(pack, e, lastCarried);
      break;
    }
  }
  return carried;
}

QString SectionOfClassFile(const QString &listedPath) {
  return DisplayFileNamePart(listedPath).toString();
}

TranslationProblems EntryTranslationProblems(QStringView key, QStringView value) {
  return value.isEmpty() ? TranslationProblems{} : CheckTranslation(key, value);
}

} // namespace brenvik
