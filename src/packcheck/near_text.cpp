// Edit distance, bounded so that most candidates are given up early.
#include "packcheck/near_text.h"

#include "platform/case_fold.h"

#include <algorithm>

namespace brenvik {
namespace {

// Levenshtein distance of two case-folded texts, or nothing once it must exceed `limit`.
std::optional<int> BoundedDistance(QStringView a, QStringView b, int limit) {
  if (a.size() < b.size())
    std::swap(a, b);
  if (a.size() - b.size() > limit)
    return std::nullopt;
  std::vector<int> row(static_cast<size_t>(b.size()) + 1);
  for (size_t j = 0; j < row.size(); ++j)
    row[j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit)
      return std::nullopt; // every path through this row costs more already
  }
  const int distance = row.back();
  return distance <= limit ? std::optional<int>(distance) : std::nullopt;
}

// The distance of a near text, or nothing when `candidate` is not near `key` (both folded).
std::optional<int> NearDistance(QStringView key, QStringView candidate) {
  if (key == candidate)
    return std::nullopt;
  const qsizetype longer = std::max(key.size(), candidate.size());
  const qsizetype shorter = std::min(key.size(), candidate.size());
  // At most a third of the longer text changed, and never the whole of the shorter one.
  const int limit = static_cast<int>(std::min<qsizetype>(longer / 3, shorter - 1));
  if (limit < 0)
    return std::nullopt;
  return BoundedDistance(key, candidate, limit);
}

} // namespace

// The candidate most like `key` (folded), if one is like it enough; the first of equals wins.
std::optional<Near> Nearest(QStringView key, const std::vector<NearCandidate> &candidates) {
  std::optional<Near> best;
  for (const NearCandidate &c : candidates) {
    const std::optional<int> distance = NearDistance(key, c.folded);
    if (distance && (!best || *distance < best->distance))
      best = Near{*distance, c.text};
  }
  return best;
}

bool NearText(const QString &key, const QList<QString> &candidates, QString *near) {
  std::vector<NearCandidate> folded;
  folded.reserve(static_cast<size_t>(candidates.size()));
  for (const QString &candidate : candidates)
    folded.push_back({candidate, CaseFolded(candidate)});
  const std::optional<Near> best = Nearest(CaseFolded(key), folded);
  if (best && near)
    *near = best->text;
  return best.has_value();
}

} // namespace brenvik
