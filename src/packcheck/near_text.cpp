// The near-text search of gone entries, through the wording index of their class file's texts.
#include "packcheck/near_text.h"

#include "extract/scanner.h"
#include "packcheck/pack_index.h"
#include "packcheck/wording_index.h"
#include "platform/case_fold.h"
#include "platform/parallel.h"
#include "platform/utf8.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace brenvik {

bool NearText(const QString &key, const QList<QString> &candidates, QString *near) {
  std::vector<QString> folded;
  folded.reserve(static_cast<size_t>(candidates.size()));
  for (const QString &candidate : candidates)
    folded.push_back(CaseFolded(candidate));
  const std::optional<NearMatch> best = WordingIndex(std::move(folded)).nearest(CaseFolded(key));
  if (best && near)
    *near = candidates[best->candidate];
  return best.has_value();
}

std::vector<std::pair<std::uint32_t, Near>> NearTexts(const QByteArray &bytes,
                                                      const std::vector<std::uint32_t> &gone,
                                                      qsizetype section, const PackIndex &index) {
  std::vector<QString> texts, folded;
  VisitCandidateCuts(bytes, [&](QByteArrayView cut) {
    if (index.sectionHas(section, cut))
      return;
    texts.push_back(DecodeUtf8(cut));
    folded.push_back(CaseFolded(texts.back()));
  });
  using Found = std::vector<std::pair<std::uint32_t, Near>>;
  Found found;
  if (texts.empty())
    return found;
  const WordingIndex wordings(std::move(folded));
  // Many gone entries of one class (a mod reworded a whole screen) are shared out among the
  // cores, which would otherwise wait for this one class file.
  constexpr size_t kKeysAStep = 128;
  const size_t steps = (gone.size() + kKeysAStep - 1) / kKeysAStep;
  ForEachInOrder<Found>(
      steps,
      [&](size_t step) {
        Found part;
        const size_t end = std::min(gone.size(), (step + 1) * kKeysAStep);
        for (size_t g = step * kKeysAStep; g < end; ++g) {
          const std::uint32_t e = gone[g];
          const QString key = CaseFolded(index.pack().key(e));
          if (const auto best = wordings.nearest(key))
            part.emplace_back(e, Near{best->distance, texts[static_cast<size_t>(best->candidate)]});
        }
        return part;
      },
      [&found](size_t, Found &part) {
        std::move(part.begin(), part.end(), std::back_inserter(found));
      });
  return found;
}

} // namespace brenvik
