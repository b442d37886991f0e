// A modpack's mods checked and carried one by one: the work that brenvik-cli modpack and the pack
// window both do with each mod, so that both give the same pack for it.
#pragma once

#include "exchange/exchange.h"
#include "mods/modpack.h"
#include "packcheck/pack_check.h"
#include "platform/parallel.h"

#include <QList>
#include <functional>
#include <optional>

namespace brenvik {

// A modpack read and paired.
struct Modpack {
  QList<ModJar> jars;
  QList<ModPlan> plan;
};

// The jars of `modsFolder` read (class files not counted) and their mods paired with the packs of
// `packsFolder`, none for a modpack's first translation. Throws as ReadModsFolder.
Modpack ReadModpack(const std::optional<NativePath> &packsFolder, const NativePath &modsFolder);

// The jar of a mod that one jar declares (Carried, New, Unreadable).
const ModJar &JarOf(const Modpack &modpack, const ModPlan &mod);

// True for the mods whose pack is checked against their jar: Carried and New (no pack yet).
bool IsCheckable(const ModPlan &mod);

// The most mods checked at once, each on every core: many small mods are checked side by side,
// as what is spent on each beside its classes is mostly on one thread.
inline constexpr unsigned kModsInFlight = 12;

// Checks a checkable mod: the entries `readPack` gives (asked only when the mod has a pack; else
// none) against the mod's jar, as CheckPack checks one build. Throws as ReadAndCheckPack.
PackCheckResult CheckModpackMod(const Modpack &modpack, const ModPlan &mod,
                                const std::function<PackEntries()> &readPack,
                                const PackCheckOptions &options);

// What the mods of the plan weigh in flight, by their jars' entries (a mod of no jar weighs
// one): at most twice the heaviest mod is in flight, so that memory follows the largest mods,
// not the modpack.
StepWeights ModWeights(const Modpack &modpack);

// Computes compute(mod) for each mod of the plan, up to kModsInFlight at once within the bound
// of ModWeights, and hands each result to consume(index, result) on the calling thread, in plan
// order (see ForEachInOrder, whose exceptions and `stop` it keeps). Returns false when stopped.
template <typename Result>
bool ForEachModOf(const Modpack &modpack, const std::function<Result(const ModPlan &)> &compute,
                  const std::function<void(qsizetype, Result &)> &consume,
                  const std::function<bool()> &stop = {}) {
  const StepWeights weights = ModWeights(modpack);
  return ForEachInOrder<Result>(
      static_cast<std::size_t>(modpack.plan.size()),
      [&](std::size_t i) { return compute(modpack.plan[static_cast<qsizetype>(i)]); },
      [&](std::size_t i, Result &result) { consume(static_cast<qsizetype>(i), result); }, stop,
      kModsInFlight, kModsInFlight, &weights);
}

// A mod's name for the files made of it: "<id>-<version>", or "<id>" without a version; each
// character a file name cannot hold on Windows or Linux replaced by "_". Files of two versions
// of a mod, or of two mods, then never take each other's place.
QString ModFileStem(const QString &id, const QString &version);

// A modpack's name as its folders give it: the mods folder's own name, or its parent's when the
// mods folder is called "mods" (letter case aside), as launchers name it.
QString ModpackFolderName(const QString &modsFolder);

// Where the pack of mod `id` is in a packs folder: "<folder>/<id>.ini".
NativePath ModPackPath(const NativePath &folder, const QString &id);

// Where the worklist of mod `id` goes in a team's exchange folder: "<folder>/<id>/<id>.json" (or
// the extension of `format`), a folder per mod, as translation platforms lay out a project.
NativePath ModWorklistPath(const NativePath &folder, const QString &id, ExchangeFormat format);

// Makes `folder` and the folders above it that are missing. Throws Error (CannotMakeFolder) when
// it cannot be made.
void MakeFolder(const NativePath &folder);

// Writes the worklist `texts` of mod `id` (entries without translations, see FormatExchange) in
// `format` to ModWorklistPath(folder, id, format) in one step, making the mod's folder first: a
// file already there is replaced only when `replace`. False when a file was there and is kept.
// Throws as MakeFolder and WriteExchangeFile.
bool WriteModWorklist(const NativePath &folder, const QString &id, const QList<PackEntry> &texts,
                      ExchangeFormat format, bool replace);

// Writes a mod's carried pack (CarryPack's entries) to `path` (its ModPackPath) in one step: a
// file already there is replaced only when `replace`. Returns the entries left out (see
// FormatLanguagePack), or nothing when a file was there and is kept. Throws as WriteLanguagePack.
std::optional<qsizetype> WriteModPack(const NativePath &path, const PackEntries &carried,
                                      bool replace);

} // namespace brenvik
