// Numbers for texts letter case aside, in an open-addressed table that keeps no copy of them.
#pragma once

#include "platform/number_table.h"

#include <QByteArrayView>
#include <cstdint>
#include <functional>
#include <vector>

namespace brenvik {

// Gives each distinct (tag, text) pair, letter case aside (FoldedEqual), a number 0, 1, 2, … in
// the order of first addition. The caller keeps the texts: each pair is filed with an id, and
// `textOf(id)` gives its text back when a lookup needs to compare it. The tag keeps texts of
// different groups apart (a section's number for its keys).
class FoldedTable {
public:
  explicit FoldedTable(std::function<QByteArrayView(std::uint32_t id)> textOf);

  struct Found {
    qsizetype number;
    bool added; // the pair was new, and is now filed under the id given
  };
  // The number of (tag, utf8); a pair not yet known gets the next number, filed under `id`.
  Found findOrAdd(QByteArrayView utf8, std::uint32_t tag, std::uint32_t id);
  // The number of (tag, utf8), or -1; `hash` is FoldedHash(utf8, tag), for a caller that has it.
  qsizetype find(QByteArrayView utf8, std::uint32_t tag, std::uint64_t hash) const;
  qsizetype find(QByteArrayView utf8, std::uint32_t tag = 0) const;

  // The id that pair `number` was filed under.
  std::uint32_t id(qsizetype number) const { return ids_[static_cast<size_t>(number)]; }
  qsizetype size() const { return static_cast<qsizetype>(ids_.size()); }

private:
  // The table's hash: the folded hash's upper half, which its last multiplication mixes best.
  static std::uint32_t Slot(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  std::function<QByteArrayView(std::uint32_t)> textOf_;
  NumberTable numbers_;
  std::vector<std::uint32_t> tags_; // by number
  std::vector<std::uint32_t> ids_;  // by number
};

} // namespace brenvik
