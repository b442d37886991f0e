// The near-text rule checked candidate by candidate with the plain edit-distance table.
#include "support/near_reference.h"

#include "platform/case_fold.h"

#include <algorithm>
#include <vector>

namespace brenvik::test {

// Finds the nearest text by brute force: both sides are case-folded, the full table is filled for
// each candidate, and the best one so far is kept. Cell [i][j] holds the fewest edits from the
// first i units of `a` to the first j of `b`, so the last cell is the distance.
int PlainEditDistance(const QString &a, const QString &b) {
  std::vector<std::vector<int>> table(static_cast<size_t>(a.size()) + 1,
                                      std::vector<int>(static_cast<size_t>(b.size()) + 1));
  for (qsizetype i = 0; i <= a.size(); ++i)
    table[i][0] = static_cast<int>(i);
  for (qsizetype j = 0; j <= b.size(); ++j)
    table[0][j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= a.size(); ++i)
    for (qsizetype j = 1; j <= b.size(); ++j)
      table[i][j] = std::min({table[i - 1][j] + 1, table[i][j - 1] + 1,
                              table[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  return table[a.size()][b.size()];
}

std::optional<QString> ReferenceNearText(const QString &key, const QList<QString> &candidates) {
  const QString folded = CaseFolded(key);
  std::optional<QString> best;
  int bestDistance = 0;
  for (const QString &candidate : candidates) {
    const QString other = CaseFolded(candidate);
    if (other == folded)
      continue;
    const qsizetype longer = std::max(folded.size(), other.size());
    const qsizetype shorter = std::min(folded.size(), other.size());
    const int distance = PlainEditDistance(folded, other);
    // The division rounds down: "iron ores" against "iron ore" allows 9 / 3 = 3 edits and needs 1.
    // Texts under three units allow none, so they match nothing. The strict comparison keeps the
    // earlier of equals.
    if (distance <= longer / 3 && distance < shorter && (!best || distance < bestDistance)) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

} // namespace brenvik::test
