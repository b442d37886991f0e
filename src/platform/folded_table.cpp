// The open-addressed table of texts kept by its caller.
#include "platform/folded_table.h"

#include "platform/case_fold.h"

namespace brenvik {

FoldedTable::FoldedTable(std::function<QByteArrayView(std::uint32_t id)> textOf)
    : textOf_(std::move(textOf)), slots_(16, 0) {}

qsizetype FoldedTable::probe(QByteArrayView utf8, std::uint32_t tag, std::uint64_t hash,
                             size_t *slot) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash >> 32 & mask;; at = (at + 1) & mask) {
    const std::uint32_t filled = slots_[at];
    if (filled == 0) {
      *slot = at;
      return -1;
    }
    const size_t number = filled - 1;
    if (hashes_[number] == hash && tags_[number] == tag &&
        FoldedEqual(textOf_(ids_[number]), utf8)) {
      *slot = at;
      return static_cast<qsizetype>(number);
    }
  }
}

qsizetype FoldedTable::find(QByteArrayView utf8, std::uint32_t tag, std::uint64_t hash) const {
  size_t slot;
  return probe(utf8, tag, hash, &slot);
}

qsizetype FoldedTable::find(QByteArrayView utf8, std::uint32_t tag) const {
  return find(utf8, tag, FoldedHash(utf8, tag));
}

FoldedTable::Found FoldedTable::findOrAdd(QByteArrayView utf8, std::uint32_t tag,
                                          std::uint32_t id) {
  const std::uint64_t hash = FoldedHash(utf8, tag);
  size_t slot;
  if (const qsizetype found = probe(utf8, tag, hash, &slot); found >= 0)
    return {found, false};
  const qsizetype number = size();
  slots_[slot] = static_cast<std::uint32_t>(number + 1);
  hashes_.push_back(hash);
  tags_.push_back(tag);
  ids_.push_back(id);
  if (ids_.size() * 2 > slots_.size())
    grow();
  return {number, true};
}

void FoldedTable::grow() {
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (size_t number = 0; number < hashes_.size(); ++number) {
    size_t at = hashes_[number] >> 32 & mask;
    while (slots_[at] != 0)
      at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(number + 1);
  }
}

} // namespace brenvik
