// The translations of a modpack's mods by original text.
#include "mods/modpack_memory.h"

#include <algorithm>

namespace brenvik {

// Keeps two indexes in step: uses by original, which suggest groups by translation and ranks, and
// each mod's originals, by which setMod finds that mod's old uses to drop before adding the new. A
// mod's place in mods_ ties them together and stays valid because mods_ only grows.
void ModpackMemory::setMod(const QString &mod, const QList<PackEntry> &entries) {
  qsizetype place = mods_.indexOf(mod);
  if (place < 0) {
    place = mods_.size();
    mods_.append(mod);
    originals_.append(QStringList());
  }
  // Only the originals this mod gave are looked at again: a modpack's other mods stay as they are.
  for (const QString &original : std::as_const(originals_[place])) {
    const auto uses = uses_.find(original);
    // An original the mod gave twice is listed twice, and the first round may already have erased
    // its uses.
    if (uses == uses_.end())
      continue;
    uses->removeIf([place](const Use &use) { return use.mod == place; });
    if (uses->isEmpty())
      uses_.erase(uses);
  }
  originals_[place].clear();
  for (const PackEntry &entry : entries) {
    if (entry.value.isEmpty())
      continue;
    uses_[entry.key].append({place, entry.value});
    originals_[place].append(entry.key);
  }
}

QList<ModpackMemory::Suggestion> ModpackMemory::suggest(const QString &original,
                                                        const QString &exceptMod) const {
  // An unknown mod gives -1, which matches no use, so nothing is left out.
  const qsizetype except = mods_.indexOf(exceptMod);
  struct Found {
    Suggestion suggestion;
    qsizetype firstMod;
    qsizetype uses = 0;
  };
  QList<Found> found;
  for (const Use &use : uses_.value(original)) {
    if (use.mod == except)
      continue;
    auto same = std::find_if(found.begin(), found.end(), [&use](const Found &f) {
      return f.suggestion.translation == use.translation;
    });
    if (same == found.end()) {
      found.append({{use.translation, mods_[use.mod]}, use.mod, 1});
      continue;
    }
    same->uses += 1;
    // Uses may be out of mod order: setting mod 0 again puts its use behind mod 1's.
    same->firstMod = std::min(same->firstMod, use.mod);
    same->suggestion.mod = mods_[same->firstMod];
  }
  // Both counts and places tie when one mod gives two translations; the stable sort then keeps
  // their order.
  std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
    return a.uses != b.uses ? a.uses > b.uses : a.firstMod < b.firstMod;
  });
  QList<Suggestion> suggestions;
  for (const Found &f : found)
    suggestions.append(f.suggestion);
  return suggestions;
}

} // namespace brenvik
