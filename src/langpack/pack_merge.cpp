// The merge rule of packs, through one table for the sections and one for their keys.
#include "langpack/pack_merge.h"

namespace brenvik {

PackMerge::PackMerge(TextOf sectionName, TextOf keyText)
    : sections_(std::move(sectionName)), keys_(std::move(keyText)) {}

PackMerge::Place PackMerge::section(QByteArrayView utf8, std::uint32_t id) {
  const FoldedTable::Found found = sections_.findOrAdd(utf8, 0, id);
  return {found.number, found.added};
}

PackMerge::Place PackMerge::key(qsizetype section, QByteArrayView utf8, std::uint32_t id) {
  const FoldedTable::Found found = keys_.findOrAdd(utf8, static_cast<std::uint32_t>(section), id);
  return {qsizetype{keys_.id(found.number)}, found.added};
}

} // namespace brenvik
