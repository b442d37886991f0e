// Minimal class files for the window's tests and screenshot, made from their string constants.
#pragma once

#include "support/temp_tree.h"

#include <QByteArray>
#include <QStringList>

namespace brenvik::test {

// The bytes of a minimal class file whose constant pool holds `strings` as UTF-8 entries.
inline QByteArray ClassFile(const QStringList &strings) {
  QByteArray bytes = Hex("CA FE BA BE 00 00 00 34");
  for (const QString &text : strings) {
    const QByteArray utf8 = text.toUtf8();
    bytes += Hex("01 00") + char(utf8.size()) + utf8;
  }
  return bytes + Hex("00 21");
}

} // namespace brenvik::test
