// Translation memory: originals folded, indexed with the near-wording search, and looked up.
#include "suggest/translation_memory.h"

#include "packcheck/wording_index.h"
#include "platform/case_fold.h"

#include <algorithm>

namespace brenvik {

// Keeps translation pairs by source name and answers lookups from an index derived from them.
// Changing a source only marks that index stale; the next suggest() rebuilds it in full, which is
// why the derived members are mutable. A lookup folds the original's letter case, tries the hash
// for an exact match and, if asked, the wording index for a near one.
TranslationMemory::TranslationMemory() = default;
TranslationMemory::~TranslationMemory() = default;

// A name set again keeps its place in order_, and with it its rank among equally used
// translations. The contains() test must come before pairs_[name], which inserts the name.
void TranslationMemory::setSource(const QString &name, const QList<MemoryPair> &pairs) {
  if (!pairs_.contains(name))
    order_.append(name);
  QList<MemoryPair> &kept = pairs_[name];
  kept.clear();
  for (const MemoryPair &pair : pairs)
    if (!pair.original.isEmpty() && !pair.translation.isEmpty())
      kept.append(pair);
  stale_ = true;
}

void TranslationMemory::removeSource(const QString &name) {
  if (pairs_.remove(name) > 0) {
    order_.removeOne(name);
    stale_ = true;
  }
}

void TranslationMemory::rebuild() const {
  stale_ = false;
  originals_.clear();
  byFolded_.clear();
  std::vector<QString> folded;
  for (const QString &name : order_) {
    for (const MemoryPair &pair : pairs_[name]) {
      QString key = CaseFolded(pair.original);
      auto found = byFolded_.constFind(key);
      if (found == byFolded_.cend()) {
        found = byFolded_.insert(key, qsizetype(originals_.size()));
        originals_.push_back({pair.original, {}});
        // Pushed in step with originals_, so that a candidate number from the index is also a
        // place in originals_.
        folded.push_back(std::move(key));
      }
      QList<Made> &made = originals_[size_t(*found)].made;
      // Translations are compared exactly, letter case included. With Stone→Stein in one source
      // and stone→Stein in a later one, a single entry remains, under the first source, with uses
      // 2.
      auto same = std::find_if(made.begin(), made.end(),
                               [&](const Made &m) { return m.translation == pair.translation; });
      if (same == made.end())
        made.append({pair.translation, name, 1});
      else
        ++same->uses;
    }
  }
  // The most used translation of an original first; equals keep the order they came in.
  for (Original &original : originals_)
    std::stable_sort(original.made.begin(), original.made.end(),
                     [](const Made &a, const Made &b) { return a.uses > b.uses; });
  index_ = std::make_unique<WordingIndex>(std::move(folded));
}

QList<Suggestion> TranslationMemory::of(const Original &original, int distance) const {
  QList<Suggestion> suggestions;
  for (const Made &made : original.made)
    suggestions.append({original.text, made.translation, made.source, distance, made.uses});
  return suggestions;
}

QList<Suggestion> TranslationMemory::suggest(const QString &original, bool withNearest) const {
  if (stale_)
    rebuild();
  QList<Suggestion> suggestions;
  // stale_ starts out false, so there is no index until a source has been set.
  if (!index_ || original.isEmpty())
    return suggestions;
  const QString folded = CaseFolded(original);
  if (const auto exact = byFolded_.constFind(folded); exact != byFolded_.cend())
    suggestions = of(originals_[size_t(*exact)], 0);
  if (withNearest)
    if (const std::optional<NearMatch> near = index_->nearest(folded))
      suggestions.append(of(originals_[size_t(near->candidate)], near->distance));
  return suggestions;
}

std::optional<Suggestion> TranslationMemory::best(const QString &original) const {
  // The nearest original is looked for only when no translation of this very one is known.
  QList<Suggestion> found = suggest(original, false);
  // Reached only without an exact match, so whatever this second call finds comes from the nearest
  // original.
  if (found.isEmpty())
    found = suggest(original, true);
  if (found.isEmpty())
    return std::nullopt;
  return found.first();
}

} // namespace brenvik
