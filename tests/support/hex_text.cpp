// Hex text and whole-file scans for the tests.
#include "support/hex_text.h"

#include "extract/scanner.h"
#include "platform/utf8.h"

namespace brenvik::test {
namespace {

// Turns bytes into spaced hex text and back, and flattens a scan's cuts into strings. HexDigit
// serves the way back and gives 0 for a character that is no hex digit.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  return 0;
}

} // namespace

QString FileToHexText(const NativePath &path) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  const QByteArray bytes = ReadWholeFile(path);
  // Three characters per byte, the last space included: 0x4A becomes "4A ". The loop fills every
  // uninitialized character.
  QString hex(bytes.size() * 3, Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(hex.data());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0x0F];
    *out++ = u' ';
  }
  return hex;
}

QString HexTextToString(QStringView cut) {
  QByteArray bytes;
  bytes.reserve(cut.size() / 3 + 1);
  qsizetype i = 0;
  while (i < cut.size()) {
    if (cut[i] == u' ') {
      ++i;
      continue;
    }
    unsigned value = 0;
    for (; i < cut.size() && cut[i] != u' '; ++i)
      value = value * 16 + HexDigit(cut[i].unicode());
    // Only the low 8 bits of a token stay: "1FF" gives FF, a lone "A" gives 0A.
    bytes.append(static_cast<char>(value & 0xFF));
  }
  return DecodeUtf8(bytes);
}

QStringList ScanClassFile(ClassFile *file) {
  const CandidateCuts cuts = ScanClassFileCuts(file);
  QStringList list;
  for (qsizetype i = 0; i < cuts.size(); ++i)
    list.append(cuts.text(i));
  return list;
}

} // namespace brenvik::test
