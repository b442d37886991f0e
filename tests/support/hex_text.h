// The hex-text forms the scanner's results were first defined over, for the tests that check
// the scanner against them, and the scan of a whole file as a list of strings.
#pragma once

#include "modbuild/build.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace brenvik::test {

// The file's bytes as hex text: two uppercase digits and a space per byte. Empty when the path
// names no existing file. Throws as ReadWholeFile does.
QString FileToHexText(const NativePath &path);

// The UTF-8 decoding of the bytes that a piece of hex text (space-separated tokens) stands for.
QString HexTextToString(QStringView cut);

// The candidates of `file` as strings, in file order (none without a file).
QStringList ScanClassFile(ClassFile *file);

} // namespace brenvik::test
