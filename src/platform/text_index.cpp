// The text index: texts numbered through the number table.
#include "platform/text_index.h"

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

namespace {

// The bits of the hash that the table takes: its high half, which the last multiplication mixes
// best.
std::uint32_t TableHash(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

} // namespace

qsizetype TextIndex::find(QStringView text, std::uint32_t tag) const {
  return table_.find(TableHash(Hash(text, tag)), [&](std::uint32_t number) {
    return tags_[number] == tag && texts_[number] == text;
  });
}

qsizetype TextIndex::findOrAdd(const QString &text, std::uint32_t tag) {
  const auto next = static_cast<std::uint32_t>(texts_.size());
  const std::uint32_t number =
      table_.findOrAdd(TableHash(Hash(text, tag)), next, [&](std::uint32_t known) {
        return tags_[known] == tag && texts_[known] == text;
      });
  if (number == next) {
    texts_.push_back(text);
    tags_.push_back(tag);
  }
  return number;
}

void TextIndex::clear() {
  table_.clear();
  texts_.clear();
  tags_.clear();
}

} // namespace brenvik
