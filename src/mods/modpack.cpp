// A modpack's jars read on every core, and paired with the packs by mod id.
#include "mods/modpack.h"

#include "jar/jar.h"
#include "modbuild/build.h"
#include "modbuild/listing.h"
#include "platform/error.h"
#include "platform/folder_reader.h"
#include "platform/parallel.h"
#include "platform/utf8.h"

#include <QHash>
#include <algorithm>
#include <cerrno>

namespace brenvik {
namespace {

// The regular files of `folder` whose names match `patterns`, in name order, letter case aside.
// Read as a build's folder is listed: past the system's path-length limit, Chinese names
// included, hidden files left out by the system's own mark.
QList<NativePath> FilesOf(const NativePath &folder, const QStringList &patterns) {
  if (!RequireExisting(folder).isFolder())
    throw OpenError(DisplayPath(folder), ENOTDIR);
  FolderReader reader(folder);
  if (!reader.isOpen())
    throw OpenError(DisplayPath(folder), reader.error());
  NativePath base = folder;
  if (!base.endsWith('/'))
    base += '/';
  struct Found {
    QString name;
    NativePath path;
  };
  QList<Found> found;
  FolderEntry entry;
  while (reader.next(entry)) {
    if (entry.hidden || entry.kind != FileStatus::Kind::File)
      continue;
    QString name = DecodeUtf8(entry.name);
    if (std::any_of(patterns.cbegin(), patterns.cend(),
                    [&name](const QString &pattern) { return MatchesPattern(name, pattern); }))
      found.append({std::move(name), base + entry.name});
  }
  if (reader.error() != 0)
    throw OpenError(DisplayPath(folder), reader.error());
  std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
    // Names equal but for letter case only meet on case-sensitive file systems.
    return NameLess(a.name, b.name) || (!NameLess(b.name, a.name) && a.path < b.path);
  });
  QList<NativePath> files;
  files.reserve(found.size());
  for (Found &file : found)
    files.append(std::move(file.path));
  return files;
}

ModJar ReadModJar(const NativePath &path, bool countClasses) {
  ModJar read;
  read.path = path;
  try {
    const Jar jar = Jar::Open(path);
    read.entries = jar.size();
    read.mods = ReadJarMods(jar);
    if (countClasses) {
      const std::shared_ptr<const Build> build = Build::Open(path);
      read.classFiles = build->size();
      read.buildWarnings = build->warnings();
    }
  } catch (const Error &error) {
    read = ModJar{path, {}, 0, 0, {}, error};
  }
  return read;
}

} // namespace

QList<ModJar> ReadModsFolder(const NativePath &folder, bool countClasses) {
  const QList<NativePath> paths =
      FilesOf(folder, {QStringLiteral("*.jar"), QStringLiteral("*.zip")});
  QList<ModJar> jars;
  jars.reserve(paths.size());
  ForEachInOrder<ModJar>(
      static_cast<std::size_t>(paths.size()),
      [&paths, countClasses](std::size_t i) {
        return ReadModJar(paths[static_cast<qsizetype>(i)], countClasses);
      },
      [&jars](std::size_t, ModJar &jar) { jars.append(std::move(jar)); });
  return jars;
}

QList<ModPack> ListModPacks(const NativePath &folder) {
  QList<ModPack> packs;
  for (const NativePath &path : FilesOf(folder, {QStringLiteral("*.ini")})) {
    QString id = DecodeUtf8(FileNamePart(path));
    id.chop(4);
    packs.append({id, path});
  }
  return packs;
}

QList<ModPlan> PlanModpack(const QList<ModJar> &jars, const QList<ModPack> &packs) {
  QHash<QString, NativePath> packOf;
  for (const ModPack &pack : packs)
    packOf.insert(pack.id, pack.path);
  QList<ModPlan> plan;
  QHash<QString, qsizetype> planned; // id -> place in `plan`
  for (qsizetype j = 0; j < jars.size(); ++j) {
    if (jars[j].error) {
      plan.append({ModPlan::Unreadable, {}, {}, {j}, {}});
      continue;
    }
    for (const ModId &mod : jars[j].mods.mods) {
      const auto found = planned.constFind(mod.id);
      if (found != planned.cend()) {
        ModPlan &earlier = plan[*found];
        if (!earlier.jars.contains(j)) { // a jar naming one id twice is still one jar
          earlier.jars.append(j);
          earlier.status = ModPlan::Conflict;
        }
        continue;
      }
      const NativePath pack = packOf.value(mod.id);
      planned.insert(mod.id, plan.size());
      plan.append({pack.isEmpty() ? ModPlan::New : ModPlan::Carried, mod.id, mod, {j}, pack});
    }
  }
  for (const ModPack &pack : packs)
    if (!planned.contains(pack.id))
      plan.append({ModPlan::Removed, pack.id, {pack.id, {}, {}}, {}, pack.path});
  return plan;
}

} // namespace brenvik
