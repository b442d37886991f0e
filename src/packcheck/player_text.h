// The rule that tells texts a player reads from names, keys and other strings of code.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace brenvik {

// True for a text a player is likely to read: one with a letter, not shaped like an identifier,
// a resource path or location, a translation key, a class or package name, a descriptor or a
// number. See the definition for the exact rule.
bool LikelyPlayerText(const QString &text);
// LikelyPlayerText of the text whose UTF-8 bytes are `utf8`; ASCII texts are judged without
// being decoded.
bool LikelyPlayerText(QByteArrayView utf8);

} // namespace brenvik
