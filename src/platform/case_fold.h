// Letter case set aside the way packs merge their sections and keys, cheaply for ASCII texts.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace brenvik {

// The case-folded form of `text`, equal to text.toCaseFolded() for every text: ASCII texts,
// most of any pack or build, are folded without Unicode's tables, and a text that folding leaves
// as it is comes back shared, not copied.
QString CaseFolded(const QString &text);

} // namespace brenvik

namespace brenvik {

// The case-folded form of the UTF-8 text `utf8`, as UTF-8: CaseFolded of its decoded text.
QByteArray CaseFoldedUtf8(QByteArrayView utf8);

// A hash of (tag, the case-folded form of the UTF-8 text `utf8`): equal for texts that
// FoldedEqual holds equal. ASCII texts are hashed on their bytes, without decoding.
std::uint64_t FoldedHash(QByteArrayView utf8, std::uint32_t tag = 0);

// FoldedHash of a text known to be ASCII, without looking at it again.
std::uint64_t FoldedAsciiHash(QByteArrayView ascii, std::uint32_t tag = 0);

// True when the UTF-8 texts `a` and `b` are equal letter case aside (their CaseFolded forms are).
bool FoldedEqual(QByteArrayView a, QByteArrayView b);

} // namespace brenvik
