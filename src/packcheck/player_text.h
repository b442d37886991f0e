// Which texts a player likely reads: the rule that keeps identifiers, paths and keys out of the
// worklist.
#pragma once

#include "platform/utf8.h"

#include <QByteArrayView>
#include <QString>

namespace brenvik {

// True for at most 256 bytes, all ASCII: what the fast paths fold or copy on the stack.
inline bool IsShortAscii(QByteArrayView bytes) { return bytes.size() <= 256 && IsAscii(bytes); }

// True for a text a player is likely to read: one with a letter, not shaped like an identifier,
// a resource path or location, a translation key, a class or package name, a descriptor or a
// number. See the definition for the exact rule.
bool LikelyPlayerText(const QString &text);
// LikelyPlayerText of the text whose UTF-8 bytes are `utf8`; ASCII texts are judged without
// being decoded.
bool LikelyPlayerText(QByteArrayView utf8);

} // namespace brenvik
