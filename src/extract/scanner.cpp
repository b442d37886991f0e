// The scanner works on the bytes; its results equal those of the search over hex text.
#include "extract/scanner.h"

#include "platform/utf8.h"

#include <cstring>
#include <string_view>

namespace brenvik {
namespace {

// Bytes that can start an excluded sequence (or are excluded themselves).
constexpr std::array<bool, 256> MakeSuspects() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("\x00\x01j;i(I.)", 9))
    table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kSuspect = MakeSuspects();

inline bool HasAt(const unsigned char *p, const unsigned char *end, std::string_view s) {
  return static_cast<size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// True when the cut holds the byte 00 or 01, or the bytes of an excluded ASCII fragment.
bool IsExcluded(const unsigned char *p, const unsigned char *end) {
  for (; p < end; ++p) {
    if (!kSuspect[*p])
      continue;
    switch (*p) {
    case 0x00:
    case 0x01:
      return true;
    case 'j':
      if (HasAt(p, end, "java"))
        return true;
      break;
    case ';':
      if (HasAt(p, end, ";)"))
        return true;
      break;
    case 'i':
      if (HasAt(p, end, "init>"))
        return true;
      break;
    case '(':
      if (HasAt(p, end, "(II)") || HasAt(p, end, "(I)") || HasAt(p, end, "()"))
        return true;
      break;
    case 'I':
      if (HasAt(p, end, "III)"))
        return true;
      break;
    case '.':
      if (HasAt(p, end, ".name") || HasAt(p, end, ".lang") || HasAt(p, end, ".png"))
        return true;
      break;
    case ')':
      if (HasAt(p, end, ")V"))
        return true;
      break;
    }
  }
  return false;
}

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
    bytes.append(static_cast<char>(value & 0xFF));
  }
  return DecodeUtf8(bytes);
}

QStringList ScanBytes(QByteArrayView bytes) {
  QStringList list;
  static constexpr unsigned char kMagic[] = {0xCA, 0xFE, 0xBA, 0xBE};
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  const size_t n = static_cast<size_t>(bytes.size());
  if (n < 4 || !::memmem(data, n, kMagic, sizeof kMagic))
    return list;

  // A match needs three bytes: 01, 00 and the length byte.
  size_t pos = 0;
  while (pos + 2 < n) {
    const void *hit = std::memchr(data + pos, 0x01, n - 2 - pos);
    if (!hit)
      break;
    const size_t k = static_cast<const unsigned char *>(hit) - data;
    if (data[k + 1] != 0x00) {
      pos = k + 1;
      continue;
    }
    const size_t length = data[k + 2];
    const size_t start = k + 3;
    const size_t cut = std::min(length, n - start);
    if (length > 1 && !IsExcluded(data + start, data + start + cut)) {
      list.append(QString());
      AppendUtf8(list.last(), QByteArrayView(data + start, static_cast<qsizetype>(cut)));
    }
    pos = k + 3; // the search resumes right after the length byte, inside the cut
  }
  return list;
}

QStringList ScanClassFile(const NativePath &path) { return ScanBytes(ReadWholeFile(path)); }

} // namespace brenvik
