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

// A well-formed class file `name` (internal form, "net/demo/Gui") whose string literals are
// `texts`: what javac makes of `class Gui { String[] t = {texts…}; }`, without javac.
inline QByteArray LiteralClassBytes(const QString &name, const QStringList &texts) {
  QByteArray bytes("\xCA\xFE\xBA\xBE\x00\x00\x00\x34", 8);
  auto u2 = [&bytes](int value) {
    bytes += char(value >> 8);
    bytes += char(value & 0xff);
  };
  auto utf8 = [&](const QString &text) {
    const QByteArray encoded = text.toUtf8();
    bytes += '\x01';
    u2(int(encoded.size()));
    bytes += encoded;
  };
  u2(5 + 2 * int(texts.size())); // the pool's count: one more than its entries
  utf8(name);                    // #1
  bytes += '\x07';               // #2: this class
  u2(1);
  utf8(QStringLiteral("java/lang/Object")); // #3
  bytes += '\x07';                          // #4: its super class
  u2(3);
  for (int i = 0; i < texts.size(); ++i) {
    utf8(texts[i]); // #5 + 2i, and the literal of it
    bytes += '\x08';
    u2(5 + 2 * i);
  }
  u2(0x21); // public super
  u2(2);
  u2(4);
  for (int none = 0; none < 4; ++none) // interfaces, fields, methods, attributes
    u2(0);
  return bytes;
}

} // namespace brenvik::test
