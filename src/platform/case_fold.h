// Letter case set aside the way packs merge their sections and keys, cheaply for ASCII texts.
#pragma once

#include <QString>

namespace brenvik {

// The case-folded form of `text`, equal to text.toCaseFolded() for every text: ASCII texts,
// most of any pack or build, are folded without Unicode's tables, and a text that folding leaves
// as it is comes back shared, not copied.
QString CaseFolded(const QString &text);

} // namespace brenvik
