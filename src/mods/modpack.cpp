// A modpack's jars read on every core, and paired with the packs by mod id.
#include "mods/modpack.h"

#include "jar/jar.h"
#include "modbuild/build.h"
#include "platform/error.h"
#include "platform/parallel.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <cerrno>

namespace brenvik {
namespace {

// The regular files of `folder` whose names match `patterns`, in name order, letter case aside.
QList<NativePath> FilesOf(const NativePath &folder, const QStringList &patterns) {
  const QDir dir(QFile::decodeName(folder));
  if (!dir.exists())
    throw OpenError(DisplayPath(folder), FileExists(folder) ? ENOTDIR : ENOENT);
  if (!dir.isReadable())
    throw OpenError(DisplayPath(folder), EACCES);
  QList<NativePath> files;
  for (const QFileInfo &info :
       dir.entryInfoList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase))
    files.append(QFile::encodeName(info.filePath()));
  return files;
}

ModJar ReadModJar(const NativePath &path, bool countClasses) {
  ModJar read;
  read.path = path;
  try {
    read.mods = ReadJarMods(Jar::Open(path));
    if (countClasses) {
      const std::shared_ptr<const Build> build = Build::Open(path);
      read.classFiles = build->size();
      read.buildWarnings = build->warnings();
    }
  } catch (const Error &error) {
    read = ModJar{path, {}, 0, {}, error};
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
    QString id = QFile::decodeName(FileNamePart(path));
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
