// Many short strings made at once, in blocks of storage that they share.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <new>
#include <type_traits>

namespace brenvik {

// Makes strings of `String` (QString or QByteArray) one after another into shared blocks: one
// allocation for some hundred short strings, where one each is most of what listing a wide
// folder or scanning a class file costs. Each string is followed by a terminator of its own, as
// Qt expects of a string's data, and holds a reference to its block, so it acts as any shared
// string: it is copied before it is changed, and the block lives as long as the last string in
// it. For strings made on one thread; the strings themselves go anywhere.
template <typename String> class BlockStrings {
public:
  using Unit = std::conditional_t<std::is_same_v<String, QString>, char16_t, char>;

  // `blockUnits`: the room of a block, which a string longer than it gets one of its own size.
  explicit BlockStrings(qsizetype blockUnits) : blockUnits_(blockUnits) {}
  BlockStrings(const BlockStrings &) = delete;
  BlockStrings &operator=(const BlockStrings &) = delete;
  ~BlockStrings() { release(); }

  // Room for a string of at most `most` units: write its units there, then take() it.
  Unit *room(qsizetype most) {
    if (room_ < most + 1)
      startBlock(std::max(blockUnits_, most + 1));
    return end_;
  }

  // The string of the `count` units (at most room's `most`) just written at room().
  String take(qsizetype count) {
    Unit *const at = end_;
    at[count] = Unit(0);
    block_->ref(); // the string's own, given back by it whatever comes
    end_ += count + 1;
    room_ -= count + 1;
    return String(typename String::DataPointer(block_, at, count));
  }

  // A string of the units of `parts`, end to end.
  template <typename... Parts> String joined(const Parts &...parts) {
    Unit *to = room((qsizetype{0} + ... + parts.size()));
    const auto copy = [&to](const auto &part) { to = std::copy_n(part.data(), part.size(), to); };
    (copy(parts), ...);
    return take(to - end_);
  }

private:
  using Block = QTypedArrayData<Unit>;

  void startBlock(qsizetype units) {
    release();
    auto [header, data] = Block::allocate(units);
    if (!header)
      throw std::bad_alloc();
    block_ = header;
    end_ = data;
    room_ = units;
  }

  void release() {
    if (block_ && !block_->deref())
      Block::deallocate(block_);
    block_ = nullptr;
    room_ = 0;
  }

  qsizetype blockUnits_;
  Block *block_ = nullptr; // the block being filled, held until it is full
  Unit *end_ = nullptr;
  qsizetype room_ = 0;
};

} // namespace brenvik
