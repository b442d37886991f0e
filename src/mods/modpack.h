// A modpack: the jars of a mods folder with the mods they declare, paired by mod id with the
// language packs of a packs folder.
#pragma once

#include "modbuild/build.h"
#include "mods/mod_identity.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brenvik {

// A jar of a mods folder, read.
struct ModJar {
  NativePath path;
  JarMods mods;
  qsizetype classFiles = 0;          // as Build::Open lists them, nested jars included
  qsizetype entries = 0;             // of the jar's own directory: what checking it weighs
  QList<BuildWarning> buildWarnings; // as Build::warnings gives them
  std::optional<Error> error;        // why the jar could not be read; all else empty then
};

// Every jar (*.jar, *.zip, letter case aside) directly in `folder`, hidden files left out, in
// name order (letter case aside), read on every core, one jar in flight per core. A jar that
// cannot be read is given with its `error`, so one damaged jar spoils nothing else. With
// `countClasses` each jar's class files are listed and counted. Throws Error for a `folder` that
// cannot be read, or is no folder.
QList<ModJar> ReadModsFolder(const NativePath &folder, bool countClasses);

// The language packs of a packs folder: "<mod id>.ini" files directly in it, by mod id, in
// name order. Throws as ReadModsFolder.
struct ModPack {
  QString id;
  NativePath path;
};
QList<ModPack> ListModPacks(const NativePath &folder);

// One mod id of the modpack and where it stands.
struct ModPlan {
  enum Status {
    Carried,  // one jar declares it and its pack is there
    New,      // one jar declares it; there is no pack yet
    Removed,  // a pack with no jar declaring its id
    Conflict, // several jars declare it: which one the pack belongs to is not guessed
    // A jar that could not be read (no id; `jars` names it): its mod's pack, if any, shows as
    // Removed, which may not be so.
    Unreadable,
  };
  Status status = New;
  QString id;
  ModId mod;             // as the (first) jar declares it; for Removed only the id
  QList<qsizetype> jars; // of the jars given, in their order; several for a Conflict
  NativePath pack;       // empty when there is none
};

// Pairs the mods of `jars` with `packs` by id (exactly, as file names are): each mod id a jar
// declares once and each jar that could not be read, in jar order, then the packs whose id no
// jar declares, in their order.
QList<ModPlan> PlanModpack(const QList<ModJar> &jars, const QList<ModPack> &packs);

} // namespace brenvik
