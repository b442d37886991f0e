// The pack's key table: keys filed by the entries that hold them, and the candidates' filter.
#include "packcheck/pack_index.h"

#include "platform/case_fold.h"
#include "platform/utf8.h"

#include <algorithm>

namespace brenvik {
// The functions given to both tables capture `this` and read pack_, so the index must stay at the
// address where it was built.
PackIndex::PackIndex(const PackEntries &pack)
    : pack_(pack), sections_([this](std::uint32_t section) { return pack_.sectionName(section); }),
      keys_([this](std::uint32_t entry) { return pack_.keyUtf8(entry); }),
      filter_(kFilterBits / 64, 0) {
  sectionOfStored_.reserve(static_cast<size_t>(pack.sectionCount()));
  // Stored sections whose names differ only in letter case share one number: names A, B, a give 0,
  // 1, 0.
  for (qsizetype s = 0; s < pack.sectionCount(); ++s)
    sectionOfStored_.push_back(static_cast<std::uint32_t>(
        sections_.findOrAdd(pack.sectionName(s), 0, static_cast<std::uint32_t>(s)).number));

  const auto entries = static_cast<size_t>(pack.size());
  entryKey_.reserve(entries);
  for (qsizetype e = 0; e < pack.size(); ++e) {
    const QByteArrayView key = pack.keyUtf8(e);
    // A key met again, letter case aside, gets the number of its first entry, so entryKey_ can
    // hold the same number many times.
    const FoldedTable::Found found = keys_.findOrAdd(key, 0, static_cast<std::uint32_t>(e));
    entryKey_.push_back(static_cast<std::uint32_t>(found.number));
    if (!found.added)
      continue;
    // Long ASCII keys set no bit, since keyNamed asks the filter about short ASCII cuts only. A
    // short key without its bit would never be found.
    if (IsShortAscii(key)) {
      const size_t bit = FilterBit(key);
      filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    } else if (!IsAscii(key)) {
      // A sign such as KELVIN SIGN folds to an ASCII letter, which ASCII candidates may be.
      const QByteArray folded = CaseFoldedUtf8(key);
      if (IsShortAscii(folded)) {
        const size_t bit = FilterBit(folded);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
      }
    }
  }

  // A counting sort: entries with keys 0, 1, 0 give the counts 0, 2, 1 and then the starts 0, 2,
  // 3, so key 0 owns slots 0 and 1 of keyEntries_.
  keyStart_.assign(static_cast<size_t>(keys_.size()) + 1, 0);
  for (std::uint32_t key : entryKey_)
    ++keyStart_[key + 1];
  for (size_t k = 1; k < keyStart_.size(); ++k)
    keyStart_[k] += keyStart_[k - 1];
  keyEntries_.resize(entries);
  std::vector<std::uint32_t> filled(keyStart_.begin(), keyStart_.end() - 1);
  bool bySection = true;
  for (size_t e = 0; e < entries; ++e) {
    std::uint32_t &at = filled[entryKey_[e]];
    // Comparing neighbours is enough: if no entry of a key has a lower section than the one before
    // it, the whole run is in order.
    if (at > keyStart_[entryKey_[e]] &&
        sectionOf(keyEntries_[at - 1]) > sectionOf(static_cast<qsizetype>(e)))
      bySection = false;
    keyEntries_[at++] = static_cast<std::uint32_t>(e);
  }
  if (!bySection) // entries of a pack not read from a file may come in any order
    for (size_t k = 0; k + 1 < keyStart_.size(); ++k)
      std::stable_sort(
          keyEntries_.begin() + keyStart_[k], keyEntries_.begin() + keyStart_[k + 1],
          [this](std::uint32_t a, std::uint32_t b) { return sectionOf(a) < sectionOf(b); });
}

qsizetype PackIndex::sectionNamed(QByteArrayView utf8) const { return sections_.find(utf8); }

// `key` must be a number from keyNamed, not -1. A `section` of -1 matches no entry and gives an
// empty span.
std::span<const std::uint32_t> PackIndex::entriesIn(std::uint32_t key, qsizetype section) const {
  const auto first = keyEntries_.begin() + keyStart_[key];
  const auto last = keyEntries_.begin() + keyStart_[key + 1];
  if (last - first == 1) // the common case
    return sectionOf(*first) == section ? std::span(first, last) : std::span(first, first);
  // For sections 1, 3, 3, 7 and `section` 3, the two searches stop at positions 1 and 3, giving
  // the middle two entries.
  const auto from = std::partition_point(
      first, last, [this, section](std::uint32_t e) { return sectionOf(e) < section; });
  const auto to = std::partition_point(
      from, last, [this, section](std::uint32_t e) { return sectionOf(e) == section; });
  return std::span(from, to);
}

bool PackIndex::sectionHas(qsizetype section, QByteArrayView utf8) const {
  if (section < 0)
    return false;
  const qsizetype key = keyNamed(utf8);
  return key >= 0 && !entriesIn(static_cast<std::uint32_t>(key), section).empty();
}

qsizetype PackIndex::keyNamed(QByteArrayView cut) const {
  if (IsShortAscii(cut))
    return mayHold(cut) ? keys_.find(cut, 0, FoldedAsciiHash(cut)) // most candidates of a build
                        : -1;                                      // end here
  // Long or non-ASCII cuts skip the filter, as a clear bit proves nothing about them.
  return keys_.find(cut);
}

} // namespace brenvik
