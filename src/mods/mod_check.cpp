// Each mod of a modpack checked against its jar, and its carried pack written under its id.
#include "mods/mod_check.h"

#include "folders/slots.h"
#include "langpack/langpack.h"
#include "platform/error.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace brenvik {

Modpack ReadModpack(const std::optional<NativePath> &packsFolder, const NativePath &modsFolder) {
  Modpack modpack;
  const QList<ModPack> packs = packsFolder ? ListModPacks(*packsFolder) : QList<ModPack>();
  // Leaves each jar's classFiles at 0; ModWeights goes by `entries`, which is filled either way.
  modpack.jars = ReadModsFolder(modsFolder, false);
  // The plan names jars by their index in modpack.jars, so that list must keep its order for as
  // long as the plan is used.
  modpack.plan = PlanModpack(modpack.jars, packs);
  return modpack;
}

const ModJar &JarOf(const Modpack &modpack, const ModPlan &mod) {
  // Needs at least one jar: a Removed mod has none and must not be passed. For a Conflict this is
  // the first jar that declares the id.
  return modpack.jars[mod.jars.first()];
}

bool IsCheckable(const ModPlan &mod) {
  return mod.status == ModPlan::Carried || mod.status == ModPlan::New;
}

PackCheckResult CheckModpackMod(const Modpack &modpack, const ModPlan &mod,
                                const std::function<PackEntries()> &readPack,
                                const PackCheckOptions &options) {
  const bool hasPack = !mod.pack.isEmpty();
  return ReadAndCheckPack([&] { return hasPack ? readPack() : PackEntries(); },
                          JarOf(modpack, mod).path, options);
}

StepWeights ModWeights(const Modpack &modpack) {
  std::vector<std::size_t> weights;
  weights.reserve(static_cast<std::size_t>(modpack.plan.size()));
  std::size_t heaviest = 1;
  for (const ModPlan &mod : modpack.plan) {
    // A Removed mod has no jar to ask, and an unreadable jar has 0 entries; both count as 1.
    const std::size_t weight =
        mod.jars.isEmpty()
            ? 1
            : static_cast<std::size_t>(std::max<qsizetype>(1, JarOf(modpack, mod).entries));
    weights.push_back(weight);
    heaviest = std::max(heaviest, weight);
  }
  // The weights move into the returned function, which outlives this call. Jars of 300, 50 and 0
  // entries weigh 300, 50 and 1, with a bound of 600.
  return {[weights = std::move(weights)](std::size_t i) { return weights[i]; }, 2 * heaviest};
}

QString ModFileStem(const QString &id, const QString &version) {
  QString stem = version.isEmpty() ? id : id + u'-' + version;
  // Runs over the joined stem, so the version is covered too: id "a:b" at version "1/2" gives
  // "a_b-1_2".
  for (QChar &c : stem)
    if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c))
      c = u'_';
  return stem;
}

QString ModpackFolderName(const QString &modsFolder) {
  // cleanPath drops a trailing slash, which would leave fileName() empty: "packs/Sky/mods/"
  // becomes "packs/Sky/mods", and so "Sky".
  QFileInfo folder(QDir::cleanPath(modsFolder));
  if (folder.fileName().compare(QStringLiteral("mods"), Qt::CaseInsensitive) == 0)
    folder.setFile(folder.path());
  return folder.fileName();
}

NativePath ModPackPath(const NativePath &folder, const QString &id) {
  NativePath path = CleanFolderPath(folder);
  if (!path.endsWith('/'))
    path += '/';
  return path + ToNativePath(id + QStringLiteral(".ini"));
}

NativePath ModWorklistPath(const NativePath &folder, const QString &id, ExchangeFormat format) {
  // Cuts the four characters of ".ini" to get the mod's folder: "x/foo.ini" becomes "x/foo", then
  // "x/foo/foo" and the extension.
  return ModPackPath(folder, id).chopped(4) + '/' + ToNativePath(id) + ExchangeExtension(format);
}

namespace {

// The folder above first, then this one, each taken as it is when it is there. Qt's mkpath gives
// up on Windows when another thread makes a folder above meanwhile, and the mods' folders of an
// exchange folder are made at once, on threads of their own.
bool MakeFolderAt(const QString &path) {
  if (QFileInfo(path).isDir())
    return true;
  const QString above = QFileInfo(path).path();
  // A root is its own parent, so the comparison ends the recursion there.
  if (above != path && !MakeFolderAt(above))
    return false;
  // mkdir also fails when another thread has just made the folder; the second look counts that as
  // success.
  return QDir().mkdir(path) || QFileInfo(path).isDir();
}

} // namespace

void MakeFolder(const NativePath &folder) {
  if (!MakeFolderAt(DisplayPath(folder)))
    throw Error(ErrorKind::CannotMakeFolder, {DisplayPath(folder)});
}

bool WriteModWorklist(const NativePath &folder, const QString &id, const QList<PackEntry> &texts,
                      ExchangeFormat format, bool replace) {
  const NativePath path = ModWorklistPath(folder, id, format);
  // ModWorklistPath puts a slash before the file name, so the cut leaves the mod's own folder.
  MakeFolder(path.left(path.lastIndexOf('/')));
  return SaveExchangeFile(path, texts, replace);
}

std::optional<qsizetype> WriteModPack(const NativePath &path, const PackEntries &carried,
                                      bool replace) {
  // Makes no folder itself, unlike WriteModWorklist, which calls MakeFolder first.
  if (replace)
    return WriteLanguagePack(path, carried);
  return CreateLanguagePack(path, carried);
}

} // namespace brenvik
