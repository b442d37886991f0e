// What java.util.Formatter makes of a text: whether it throws, and which arguments it reads.
#pragma once

#include <QStringView>

namespace brenvik {

// Whether `text` is a Java format string: it holds at least one specifier that reads an argument
// (anything but "%n" and "%%"), and some list of arguments formats it without an exception.
bool IsJavaFormatString(QStringView text);

// Whether `translation` fails as a replacement for the Java format string `original`: it throws
// for some list of arguments with which `original` formats, or the set of argument positions
// whose values show in the text differs from the original's. False when `original` is no Java
// format string. The arguments considered are a string, a Character, an Integer, a Long, a
// BigInteger, a Double, a BigDecimal and a Calendar: between them they meet every conversion.
bool BreaksJavaFormat(QStringView original, QStringView translation);

} // namespace brenvik
