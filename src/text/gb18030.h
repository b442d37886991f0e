// A GB18030 decoder of our own, so that packs decode alike on every system.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace brenvik {

// One character of GB18030 bytes.
struct Gb18030Character {
  char32_t character = 0;
  int length = 0; // 1, 2 or 4 bytes; 0 when no valid sequence begins there
};

// The character that begins `bytes` (which must not be empty), mapped as the 2005 edition has it
// (and as the GNU C library decodes it): ASCII, a two-byte code, or a four-byte code of the BMP or
// of the supplementary planes. A byte 80 or FF, an unassigned code, an ill-formed or cut-off
// sequence is no character (length 0).
Gb18030Character DecodeGb18030Character(QByteArrayView bytes);

// Appends the UTF-16 form of `bytes` to `out`. Each byte that begins no character gives one
// U+FFFD, and decoding goes on with the next byte. Returns the number of such bytes.
qsizetype AppendGb18030(QString &out, QByteArrayView bytes);

// The number of bytes of `bytes` that AppendGb18030 would replace, without decoding.
qsizetype CountGb18030Faults(QByteArrayView bytes);

} // namespace brenvik
