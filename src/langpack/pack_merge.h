// The merge rule that packs keep: sections and keys are one whatever their letter case.
#pragma once

#include "platform/text_index.h"

#include <QString>
#include <vector>

namespace brenvik {

// Numbers the sections of a pack, and the keys within each, as packs merge them: letter case
// aside, in the order they first come, so that the first spelling and place of each stay and a
// later value takes an earlier one's place. The reader and the writer of packs both merge
// through it, so that reading a written pack gives back what was written.
class PackMerge {
public:
  struct Place {
    qsizetype at; // the section's number, or the key's place among its section's entries
    bool added;   // first come now
  };
  // The number of the section named `name`; a name not seen yet is numbered next.
  Place section(const QString &name);
  // The place of `key` among the entries of section `section` (a number section() gave); a key
  // not seen yet in it takes the next place.
  Place key(qsizetype section, const QString &key);

private:
  TextIndex sections_;                // folded names
  TextIndex keys_;                    // folded keys, tagged with their section's number
  std::vector<qsizetype> keyPlaces_;  // by key number: its place in its section
  std::vector<qsizetype> entryCount_; // by section: its entries so far
};

} // namespace brenvik
