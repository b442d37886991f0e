// Class-like bytes for fixtures: the signature, then each string as a constant entry.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace brenvik::test {

// CA FE BA BE, a version, then 01 00 L and the UTF-8 bytes of each string (each under 256 bytes).
inline QByteArray ClassBytes(const QStringList &strings) {
  QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
  for (const QString &s : strings) {
    const QByteArray utf8 = s.toUtf8();
    bytes += QByteArray("\x01\x00", 2) + static_cast<char>(utf8.size()) + utf8;
  }
  return bytes;
}

} // namespace brenvik::test
