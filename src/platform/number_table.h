// Numbers of items kept elsewhere, found by their hashes: the one open-addressed table behind the
// text index, the jar's names and the pack check's keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brenvik {

// Finds the number of an item from a 32-bit hash of it and a test of sameness. The items, their
// numbers and their hashes are the owner's: the table holds each number with its item's hash,
// so that a lookup tests only the items whose hashes agree. Linear probing over a power of two
// of slots, at most half full; the position is the hash's low bits, so the hash must spread
// there.
class NumberTable {
public:
  // The number filed under `hash` whose item `same(number)` accepts, or -1.
  template <typename Same> std::int64_t find(std::uint32_t hash, Same &&same) const {
    if (slots_.empty())
      return -1;
    return std::int64_t{slots_[probe(hash, same)].stored} - 1;
  }

  // The number filed under `hash` whose item `same` accepts; when there is none, `number` is
  // filed and given back.
  template <typename Same>
  std::uint32_t findOrAdd(std::uint32_t hash, std::uint32_t number, Same &&same) {
    if ((filled_.size() + 1) * 2 > slots_.size())
      reserve(filled_.size() + 1);
    const std::size_t at = probe(hash, same);
    Slot &slot = slots_[at];
    if (slot.stored != 0)
      return slot.stored - 1;
    slot = {number + 1, hash};
    filled_.push_back(static_cast<std::uint32_t>(at));
    return number;
  }

  // Makes room for `count` numbers in all, so that filing up to that many moves none.
  void reserve(std::size_t count) {
    std::size_t size = std::max<std::size_t>(slots_.size(), kSmallest);
    while (size < 2 * count)
      size *= 2;
    if (size == slots_.size())
      return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    const std::size_t mask = size - 1;
    for (std::uint32_t &filled : filled_) {
      const Slot &slot = old[filled];
      std::size_t at = slot.hash & mask;
      while (slots_[at].stored != 0)
        at = (at + 1) & mask;
      slots_[at] = slot;
      filled = static_cast<std::uint32_t>(at);
    }
  }

  // Asks for the slot of `hash` to be fetched into the cache, for a lookup soon after: a table
  // larger than the caches is filled faster a few items ahead.
  void prefetch(std::uint32_t hash) const {
    if (!slots_.empty())
      __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // Forgets every number; the table keeps its room, unless it grew large, for the next use.
  void clear() {
    if (slots_.size() > kKeptSlots) {
      slots_ = {};
    } else if (filled_.size() * 8 < slots_.size()) {
      // A table grown once for a large group is mostly empty for the small ones after it: only
      // the slots in use are emptied.
      for (const std::uint32_t at : filled_)
        slots_[at] = Slot{};
    } else {
      std::fill(slots_.begin(), slots_.end(), Slot{});
    }
    filled_.clear();
  }

  // The count of numbers filed.
  std::size_t size() const { return filled_.size(); }

private:
  static constexpr std::size_t kSmallest = 16;
  static constexpr std::size_t kKeptSlots = 4096;

  struct Slot {
    std::uint32_t stored = 0; // the number + 1; 0 when free
    std::uint32_t hash = 0;
  };

  // The slot that holds a number of `hash` that `same` accepts, or the free one where it goes.
  template <typename Same> std::size_t probe(std::uint32_t hash, Same &same) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot &slot = slots_[at];
      if (slot.stored == 0 || (slot.hash == hash && same(slot.stored - 1)))
        return at;
    }
  }

  std::vector<Slot> slots_;           // a power of two in size, at most half full
  std::vector<std::uint32_t> filled_; // the slots in use
};

} // namespace brenvik
