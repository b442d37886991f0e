// Which encoding a text file is in, decided from the whole file, and its lines decoded.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace brenvik {

enum class TextEncoding { Utf8, Gb18030, Utf16Le, Utf16Be };

struct DetectedEncoding {
  TextEncoding encoding = TextEncoding::Utf8;
  qsizetype bomSize = 0; // the byte-order mark's bytes at the start, not part of the text
};

// The encoding of a whole file's bytes. A byte-order mark decides (UTF-8, UTF-16 LE or BE).
// Without one the file is UTF-8, unless its ill-formed
// UTF-8 places number more than half its well-formed non-ASCII UTF-8 characters and GB18030
// reads it with fewer faults than UTF-8 does: then it is GB18030. So a UTF-8 file with a few
// stray bytes stays UTF-8 (the stray bytes are its faults), and so does a file both read cleanly.
DetectedEncoding DetectTextEncoding(QByteArrayView bytes);

// Appends the decoded `bytes` (a part of the text that begins on a character's boundary) to
// `out`; every ill-formed or cut-off place gives U+FFFD. Returns true when there was none.
bool AppendDecoded(QString &out, QByteArrayView bytes, TextEncoding encoding);

// The bytes of the next line of `bytes` from `at` (without its CR LF, LF or CR), in `encoding`;
// `at` moves past the line end. A UTF-16 line end is a code unit, never a byte of another one.
QByteArrayView NextLine(QByteArrayView bytes, qsizetype &at, TextEncoding encoding);

// The 1-based numbers of the lines of `bytes` (after the byte-order mark) that hold places the
// encoding cannot decode, as AppendDecoded finds them line by line.
QList<qsizetype> UndecodedLines(QByteArrayView bytes, const DetectedEncoding &detected);

// The encoding's name as people know it: "UTF-8", "GB18030", "UTF-16LE", "UTF-16BE".
QString EncodingName(TextEncoding encoding);

} // namespace brenvik
