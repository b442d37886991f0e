// Plain, literal implementations kept only in the test tree, as oracles for the real scanner.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

namespace brenvik::test {

// UTF-8 decoding by the definition: at each place, a sequence that matches a whole row of the
// table of well-formed byte sequences is a character; otherwise the longest prefix of any row
// (at least one byte) is one ill-formed part and gives one U+FFFD.
QString ReferenceDecodeUtf8(const QByteArray &bytes);

// The file's bytes as hex text, two uppercase digits and a space per byte.
std::string ReferenceHexText(const QByteArray &bytes);

// The candidate list by the literal algorithm over hex text: signature test as a substring
// test, "01 00 (.{2}?)" searched with PCRE2 (UTF mode, any newline, not-empty, JIT when the
// library has it), cuts taken as substrings, the exclusions as substring tests, then the cut
// split into tokens, turned into bytes and decoded.
QStringList ReferenceScan(const QByteArray &bytes);

} // namespace brenvik::test
