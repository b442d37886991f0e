// The pack as the check looks it up: its sections and keys numbered letter case aside, and a
// filter that turns away nearly every candidate of a build at the cost of one bit.
#pragma once

#include "langpack/pack_entries.h"
#include "platform/folded_table.h"

#include <QByteArrayView>
#include <cstdint>
#include <span>
#include <vector>

namespace brenvik {

// The pack, indexed for the lookups of every class file; read-only while the check runs, from
// any thread. Sections and keys are numbered in the order they first come, letter case aside.
class PackIndex {
public:
  explicit PackIndex(const PackEntries &pack);
  PackIndex(const PackIndex &) = delete; // its tables refer to it
  PackIndex &operator=(const PackIndex &) = delete;

  const PackEntries &pack() const { return pack_; }
  // The number of the section named `utf8` (a class file's name), letter case aside, or -1.
  qsizetype sectionNamed(QByteArrayView utf8) const;
  // The number of entry e's section, and of its key.
  qsizetype sectionOf(qsizetype e) const {
    return sectionOfStored_[static_cast<size_t>(pack_.sectionNumber(e))];
  }
  std::uint32_t keyOf(qsizetype e) const { return entryKey_[static_cast<size_t>(e)]; }
  const std::vector<std::uint32_t> &entryKeys() const { return entryKey_; }
  qsizetype keyCount() const { return keys_.size(); }
  // The entries keyed `key` (a key number) in section `section`, in pack order.
  std::span<const std::uint32_t> entriesIn(std::uint32_t key, qsizetype section) const;
  // True when section `section` has an entry keyed `utf8`, letter case aside; a section of -1,
  // none of the pack, has none.
  bool sectionHas(qsizetype section, QByteArrayView utf8) const;
  // The number of the key that is the candidate `cut` (UTF-8), letter case aside, or -1.
  qsizetype keyNamed(QByteArrayView cut) const;

private:
  // The bit of the filter for a folded ASCII text of at most 256 bytes: its length and its
  // first two and last two letters.
  static size_t FilterBit(QByteArrayView folded) {
    const size_t size = static_cast<size_t>(folded.size());
    if (size == 0)
      return 0;
    const auto at = [&folded](size_t i) {
      const auto c = static_cast<unsigned char>(folded[i]);
      return static_cast<std::uint64_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    };
    const std::uint64_t letters =
        at(0) | at(size > 1 ? 1 : 0) << 8 | at(size - 1) << 16 | at(size > 1 ? size - 2 : 0) << 24;
    const std::uint64_t mixed = (letters | std::uint64_t{size} << 32) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 44); // the top 20 bits: one of kFilterBits
  }
  bool mayHold(QByteArrayView ascii) const {
    const size_t bit = FilterBit(ascii);
    return (filter_[bit / 64] >> (bit % 64)) & 1;
  }

  PackEntries pack_;
  FoldedTable sections_;                       // filed by the store's section numbers
  std::vector<std::uint32_t> sectionOfStored_; // by the store's section number
  FoldedTable keys_;                           // filed by the entry that first has the key
  std::vector<std::uint32_t> entryKey_;        // by entry
  // The entries of each key, by section and then in pack order: key k's are
  // keyEntries_[keyStart_[k] … keyStart_[k + 1]).
  std::vector<std::uint32_t> keyStart_, keyEntries_;
  // Large enough that a pack of 50,000 keys sets few of its bits; small enough for the cache.
  static constexpr size_t kFilterBits = size_t{1} << 20;
  // A bit for each folded ASCII key (see FilterBit): most candidates of a build find theirs
  // clear, and are turned away without a hash or a probe.
  std::vector<std::uint64_t> filter_;
};

} // namespace brenvik
