// The merge rule of packs, through one text table for the sections and one for their keys.
#include "langpack/pack_merge.h"

#include "platform/case_fold.h"

#include <cstdint>

namespace brenvik {

PackMerge::Place PackMerge::section(const QString &name) {
  const qsizetype number = sections_.findOrAdd(CaseFolded(name));
  const bool added = number == static_cast<qsizetype>(entryCount_.size());
  if (added)
    entryCount_.push_back(0);
  return {number, added};
}

PackMerge::Place PackMerge::key(qsizetype section, const QString &key) {
  const qsizetype number = keys_.findOrAdd(CaseFolded(key), static_cast<std::uint32_t>(section));
  if (number < static_cast<qsizetype>(keyPlaces_.size()))
    return {keyPlaces_[static_cast<size_t>(number)], false};
  keyPlaces_.push_back(entryCount_[static_cast<size_t>(section)]++);
  return {keyPlaces_.back(), true};
}

EntryMerge::EntryMerge(TextOf sectionName, TextOf keyText)
    : sections_(std::move(sectionName)), keys_(std::move(keyText)) {}

EntryMerge::Place EntryMerge::section(QByteArrayView utf8, std::uint32_t id) {
  const FoldedTable::Found found = sections_.findOrAdd(utf8, 0, id);
  return {found.number, found.added};
}

EntryMerge::Place EntryMerge::key(qsizetype section, QByteArrayView utf8, std::uint32_t id) {
  const FoldedTable::Found found = keys_.findOrAdd(utf8, static_cast<std::uint32_t>(section), id);
  return {qsizetype{keys_.id(found.number)}, found.added};
}

} // namespace brenvik
