// Encoding detection by counting how each candidate reads the whole file, and line splitting.
#include "text/text_encoding.h"

#include "platform/utf8.h"
#include "text/gb18030.h"

#include <cstdint>

namespace brenvik {
namespace {

// Guesses a file's encoding from its bytes, cuts the bytes into lines and decodes them to UTF-16.
// DetectTextEncoding yields an encoding and the size of the byte-order mark, and UndecodedLines
// starts after that mark, takes lines from NextLine and passes them to AppendDecoded. Lines are
// cut before decoding, so the line search must respect the width of a code unit; Unit reads one in
// either byte order for both the search and the decoder.
char16_t Unit(const char *p, TextEncoding encoding) {
  const auto lo = static_cast<std::uint8_t>(p[encoding == TextEncoding::Utf16Le ? 0 : 1]);
  const auto hi = static_cast<std::uint8_t>(p[encoding == TextEncoding::Utf16Le ? 1 : 0]);
  return static_cast<char16_t>(hi << 8 | lo);
}

bool AppendUtf16(QString &out, QByteArrayView bytes, TextEncoding encoding) {
  bool clean = bytes.size() % 2 == 0;
  const qsizetype units = bytes.size() / 2;
  const qsizetype start = out.size();
  // One output unit for an input unit, plus one for the replacement of an odd last byte.
  out.resize(start + units + (clean ? 0 : 1));
  char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t unit = Unit(bytes.data() + 2 * i, encoding);
    // A high surrogate is kept only with a low one right after it, and both are then consumed;
    // otherwise it falls to the replacement branch.
    if (QChar::isHighSurrogate(unit) && i + 1 < units &&
        QChar::isLowSurrogate(Unit(bytes.data() + 2 * i + 2, encoding))) {
      *dst++ = unit;
      *dst++ = Unit(bytes.data() + 2 * ++i, encoding);
    } else if (QChar::isSurrogate(unit)) {
      *dst++ = QChar::ReplacementCharacter; // half of a pair alone
      clean = false;
    } else {
      *dst++ = unit;
    }
  }
  if (bytes.size() % 2 != 0)
    *dst++ = QChar::ReplacementCharacter; // a unit cut in half by the end
  return clean;
}

} // namespace

DetectedEncoding DetectTextEncoding(QByteArrayView bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return {TextEncoding::Utf8, 3};
  if (bytes.startsWith("\xFF\xFE"))
    return {TextEncoding::Utf16Le, 2};
  if (bytes.startsWith("\xFE\xFF"))
    return {TextEncoding::Utf16Be, 2};
  qsizetype characters = 0; // well-formed non-ASCII UTF-8 sequences
  qsizetype faults = 0;     // ill-formed places, each with the continuation bytes after it
  for (qsizetype i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const int length = WellFormedSequenceLength(bytes.sliced(i));
    if (length > 0) {
      ++characters;
      i += length;
      continue;
    }
    ++faults;
    // Continuation bytes after a fault belong to it, so B0 A1 counts as one fault, not two.
    for (++i; i < bytes.size() && (static_cast<std::uint8_t>(bytes[i]) & 0xC0) == 0x80;)
      ++i;
  }
  // Chinese in GB18030 falls into well-formed UTF-8 by chance for a few characters only (about
  // one pair in seven), while a UTF-8 file damaged in a few places has far more characters than
  // faults.
  if (2 * faults > characters && CountGb18030Faults(bytes) < faults)
    return {TextEncoding::Gb18030, 0};
  return {TextEncoding::Utf8, 0};
}

bool AppendDecoded(QString &out, QByteArrayView bytes, TextEncoding encoding) {
  switch (encoding) {
  case TextEncoding::Utf8:
    AppendUtf8(out, bytes);
    return IsAscii(bytes) || IsWellFormedUtf8(bytes);
  case TextEncoding::Gb18030:
    return AppendGb18030(out, bytes) == 0;
  case TextEncoding::Utf16Le:
  case TextEncoding::Utf16Be:
    break;
  }
  return AppendUtf16(out, bytes, encoding);
}

QByteArrayView NextLine(QByteArrayView bytes, qsizetype &at, TextEncoding encoding) {
  const qsizetype start = at;
  const qsizetype size = bytes.size();
  const bool utf16 = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
  const qsizetype step = utf16 ? 2 : 1;
  for (qsizetype i = start; i + step <= size; i += step) {
    // A single byte is enough outside UTF-16: UTF-8 continuation bytes are 80 or more and GB18030
    // trail bytes 30 or more, so neither can look like CR or LF.
    const char16_t c = utf16 ? Unit(bytes.data() + i, encoding) : bytes[i];
    if (c != u'\n' && c != u'\r')
      continue;
    at = i + step;
    // CR LF is one line end, while LF CR is two.
    if (c == u'\r' && at + step <= size &&
        (utf16 ? Unit(bytes.data() + at, encoding) : bytes[at]) == u'\n')
      at += step;
    return bytes.sliced(start, i - start);
  }
  // The last line has no line end. An odd byte at the end of UTF-16 stays in it, so that decoding
  // reports it, and `at` reaches the size to end the caller's loop.
  at = size;
  return bytes.sliced(start);
}

QList<qsizetype> UndecodedLines(QByteArrayView bytes, const DetectedEncoding &detected) {
  QList<qsizetype> lines;
  QString scratch;
  qsizetype number = 0;
  // Text that ends in a line end gives no further empty line, since `at` is then already at the
  // size.
  for (qsizetype at = detected.bomSize; at < bytes.size();) {
    const QByteArrayView line = NextLine(bytes, at, detected.encoding);
    ++number;
    // Emptied for the next line, because AppendDecoded appends; the text itself is not used, just
    // the result.
    scratch.resize(0);
    if (!AppendDecoded(scratch, line, detected.encoding))
      lines.append(number);
  }
  return lines;
}

QString EncodingName(TextEncoding encoding) {
  switch (encoding) {
  case TextEncoding::Utf8:
    return QStringLiteral("UTF-8");
  case TextEncoding::Gb18030:
    return QStringLiteral("GB18030");
  case TextEncoding::Utf16Le:
    return QStringLiteral("UTF-16LE");
  case TextEncoding::Utf16Be:
    break;
  }
  return QStringLiteral("UTF-16BE");
}

} // namespace brenvik
