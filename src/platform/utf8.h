// UTF-8 to UTF-16 decoding that never fails: each ill-formed part becomes U+FFFD.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace brenvik {

// Appends the UTF-16 form of `bytes` to `out`. Well-formed characters are kept as they stand
// (a U+FEFF at the start too); every maximal ill-formed subpart (Unicode's recommended practice)
// gives one U+FFFD, and decoding goes on after it. Overlong forms such as C0 80, encoded
// surrogates (ED A0 80..ED BF BF) and the bytes C0, C1, F5..FF are ill-formed.
void AppendUtf8(QString &out, QByteArrayView bytes);

// Writes the UTF-16 form of `bytes` (as AppendUtf8 gives it) to `out`, which must have room for
// bytes.size() units; returns the number of units written.
qsizetype DecodeUtf8To(char16_t *out, QByteArrayView bytes);

// The length of the well-formed non-ASCII sequence that begins bytes[0] (2 to 4), or 0 when an
// ill-formed part begins there.
int WellFormedSequenceLength(QByteArrayView bytes);

// True when every byte of `bytes` is below 80 (ASCII, which decodes to itself).
bool IsAscii(QByteArrayView bytes);

// True for at most 256 bytes, all ASCII: what fast paths fold or copy on the stack.
inline bool IsShortAscii(QByteArrayView bytes) { return bytes.size() <= 256 && IsAscii(bytes); }

// True when `bytes` is well-formed UTF-8 throughout (decoding would give no U+FFFD of its own).
bool IsWellFormedUtf8(QByteArrayView bytes);

// The decoded string of `bytes`, as AppendUtf8 gives it.
QString DecodeUtf8(QByteArrayView bytes);

} // namespace brenvik
