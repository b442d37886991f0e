// The merge rule that packs keep: sections and keys are one whatever their letter case.
#pragma once

#include "platform/folded_table.h"

#include <QByteArrayView>
#include <cstdint>
#include <functional>

namespace brenvik {

// Numbers the sections of a pack, and finds the first entry of each key within a section, as
// packs merge them: letter case aside, in the order they first come, so that the first spelling
// and place of each stay and a later value takes an earlier one's place. The reader and the
// writer of packs both merge through it, so that reading a written pack gives back what was
// written. Texts are UTF-8, kept by the caller: sections and entries are filed under the
// caller's ids, and `sectionName(id)` and `keyText(id)` give their texts back when a later one
// must be compared with them.
class PackMerge {
public:
  using TextOf = std::function<QByteArrayView(std::uint32_t id)>;
  PackMerge(TextOf sectionName, TextOf keyText);

  struct Place {
    qsizetype at; // the section's number (0, 1, … in the order of first coming), or the id of
                  // the entry that first had the key in its section
    bool added;   // first come now
  };
  // The number of the section named `utf8`; a name not seen yet is numbered next, filed as `id`.
  Place section(QByteArrayView utf8, std::uint32_t id);
  // The first entry of section `section` (a number section() gave) keyed `utf8`; a key not
  // seen yet in it is filed as entry `id`.
  Place key(qsizetype section, QByteArrayView utf8, std::uint32_t id);

private:
  FoldedTable sections_;
  FoldedTable keys_; // tagged with their section's number
};

} // namespace brenvik
