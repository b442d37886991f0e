// The table of texts kept by its caller, on the one open-addressed number table.
#include "platform/folded_table.h"

#include "platform/case_fold.h"

namespace brenvik {

FoldedTable::FoldedTable(std::function<QByteArrayView(std::uint32_t id)> textOf)
    : textOf_(std::move(textOf)) {}

// The tag is compared first because it is cheaper than fetching and folding a text. A `hash` made
// with another tag or text would make a known pair look absent.
qsizetype FoldedTable::find(QByteArrayView utf8, std::uint32_t tag, std::uint64_t hash) const {
  return numbers_.find(Slot(hash), [&](std::uint32_t number) {
    return tags_[number] == tag && FoldedEqual(textOf_(ids_[number]), utf8);
  });
}

qsizetype FoldedTable::find(QByteArrayView utf8, std::uint32_t tag) const {
  return find(utf8, tag, FoldedHash(utf8, tag));
}

FoldedTable::Found FoldedTable::findOrAdd(QByteArrayView utf8, std::uint32_t tag,
                                          std::uint32_t id) {
  // Numbers are dense, so the count of pairs before the addition is the number a new pair would
  // get.
  const auto next = static_cast<std::uint32_t>(ids_.size());
  const std::uint32_t number =
      numbers_.findOrAdd(Slot(FoldedHash(utf8, tag)), next, [&](std::uint32_t known) {
        return tags_[known] == tag && FoldedEqual(textOf_(ids_[known]), utf8);
      });
  // Known numbers are all below `next`, so any other result means the pair was already filed; its
  // first id stays and `id` is ignored.
  if (number != next)
    return {qsizetype{number}, false};
  // Both vectors grow together, keeping tags_[n] and ids_[n] about the same pair.
  tags_.push_back(tag);
  ids_.push_back(id);
  return {qsizetype{number}, true};
}

} // namespace brenvik
