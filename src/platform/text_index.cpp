// The open-addressed text table.
#include "platform/text_index.h"

#include <algorithm>
#include <cstring>

namespace brenvik {

std::uint64_t TextIndex::Hash(QStringView text, std::uint32_t tag) {
  // Eight bytes (four UTF-16 units) a step, each mixed by a multiplication; the length and the
  // tag seed it, so that "ab" and "ab\0" differ.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = (static_cast<std::uint64_t>(text.size()) << 32 | tag) * kMultiplier;
  const char *bytes = reinterpret_cast<const char *>(text.utf16());
  size_t left = static_cast<size_t>(text.size()) * 2;
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
    bytes += 8;
    left -= 8;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, left);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  return hash * kMultiplier;
}

qsizetype TextIndex::probe(QStringView text, std::uint32_t tag, std::uint64_t hash,
                           size_t *slot) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash >> 32 & mask;; at = (at + 1) & mask) {
    const Slot &s = slots_[at];
    if (s.number < 0) {
      *slot = at;
      return -1;
    }
    if (s.hash == hash && s.tag == tag && texts_[static_cast<size_t>(s.number)] == text) {
      *slot = at;
      return s.number;
    }
  }
}

qsizetype TextIndex::find(QStringView text, std::uint32_t tag) const {
  if (slots_.empty())
    return -1;
  size_t slot;
  return probe(text, tag, Hash(text, tag), &slot);
}

qsizetype TextIndex::findOrAdd(const QString &text, std::uint32_t tag) {
  if ((texts_.size() + 1) * 2 > slots_.size())
    grow();
  const std::uint64_t hash = Hash(text, tag);
  size_t slot;
  const qsizetype found = probe(text, tag, hash, &slot);
  if (found >= 0)
    return found;
  slots_[slot] = {hash, static_cast<std::int32_t>(texts_.size()), tag};
  filled_.push_back(static_cast<std::uint32_t>(slot));
  texts_.push_back(text);
  return static_cast<qsizetype>(texts_.size()) - 1;
}

void TextIndex::clear() {
  if (slots_.size() > 4096) {
    slots_ = {};
  } else if (filled_.size() * 8 < slots_.size()) {
    // A table grown once for a large group is mostly empty for the small ones after it: only
    // the slots in use are emptied.
    for (std::uint32_t slot : filled_)
      slots_[slot] = Slot{};
  } else {
    std::fill(slots_.begin(), slots_.end(), Slot{});
  }
  filled_.clear();
  texts_.clear();
}

void TextIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  filled_.clear();
  for (const Slot &s : old) {
    if (s.number < 0)
      continue;
    size_t at = s.hash >> 32 & mask;
    while (slots_[at].number >= 0)
      at = (at + 1) & mask;
    slots_[at] = s;
    filled_.push_back(static_cast<std::uint32_t>(at));
  }
}

} // namespace brenvik
