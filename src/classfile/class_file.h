// A precise reader of a class file's constant pool: which texts are string literals, and which of
// those the class also uses as a name, so that replacing the text would change more than a string.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace brenvik {

// One CONSTANT_Utf8 entry of the pool.
struct Utf8Constant {
  std::uint16_t index = 0;  // its place in the constant pool (1-based)
  qsizetype offset = 0;     // byte offset of its text (after tag and length) in the file
  std::uint16_t length = 0; // byte length of its text
  QString text;             // decoded from modified UTF-8: C0 80 is U+0000, surrogates as stored
  bool literal = false;     // the target of a CONSTANT_String: a string literal of the code
  // Also used otherwise: as a class, member, descriptor, signature or attribute name, a
  // module version, or an annotation's value. A literal that is shared is one text for both
  // uses, so a replacement at runtime changes the name too.
  bool shared = false;
};

struct ClassFileConstants {
  std::uint16_t majorVersion = 0;
  std::vector<Utf8Constant> utf8; // in pool order, which is file order
};

// The Utf8 constants of a whole class file, or nothing when `bytes` are not a well-formed class
// file: a wrong magic number, an unknown tag, an index out of range or to the wrong kind of
// constant, a structure that runs past the end, or bytes after it. Never reads out of bounds.
// Without `withTexts` the texts are left empty, for callers that go by offsets alone.
std::optional<ClassFileConstants> ReadClassFileConstants(QByteArrayView bytes,
                                                         bool withTexts = true);

// The text of modified UTF-8 bytes as the class-file format stores them. A byte or sequence that
// is not modified UTF-8 (00, F0..FF, an overlong form other than C0 80, a cut-off sequence)
// gives one U+FFFD per byte; surrogates are kept as stored, paired or not.
QString DecodeModifiedUtf8(QByteArrayView bytes);

} // namespace brenvik
