// A UTF-8 decoder with an ASCII fast path, following the Unicode table of well-formed sequences.
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace brenvik {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one sequence that starts with the non-ASCII lead byte at p[0]. Returns how many bytes
// it consumed; writes one or two UTF-16 units (or one U+FFFD for an ill-formed part).
inline size_t DecodeOne(const std::uint8_t *p, const std::uint8_t *end, char16_t *&out) {
  const std::uint8_t lead = p[0];
  size_t need;
  std::uint8_t lo = 0x80, hi = 0xBF; // range allowed for the second byte
  std::uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0)
      lo = 0xA0;
    else if (lead == 0xED)
      hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0)
      lo = 0x90;
    else if (lead == 0xF4)
      hi = 0x8F;
  } else {
    *out++ = kReplacement; // a continuation byte without a lead, C0, C1 or F5..FF
    return 1;
  }
  size_t used = 1;
  for (size_t k = 0; k < need; ++k) {
    if (p + used >= end) {
      *out++ = kReplacement; // cut short by the end of the bytes
      return used;
    }
    const std::uint8_t b = p[used];
    const std::uint8_t min = k == 0 ? lo : 0x80;
    const std::uint8_t max = k == 0 ? hi : 0xBF;
    if (b < min || b > max) {
      *out++ = kReplacement; // the maximal subpart ends before the offending byte
      return used;
    }
    cp = (cp << 6) | (b & 0x3F);
    ++used;
  }
  if (cp >= 0x10000) {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *out++ = static_cast<char16_t>(cp);
  }
  return used;
}

} // namespace

qsizetype DecodeUtf8To(char16_t *out, QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
  const auto *end = p + bytes.size();
  char16_t *dst = out;
  while (p < end) {
    // ASCII fast path: eight bytes at a time while none has its high bit set.
    while (end - p >= 8) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, 8);
      if (chunk & 0x8080808080808080ULL)
        break;
      for (int k = 0; k < 8; ++k)
        dst[k] = p[k];
      p += 8;
      dst += 8;
    }
    if (p == end)
      break;
    if (*p < 0x80)
      *dst++ = *p++;
    else
      p += DecodeOne(p, end, dst);
  }
  return dst - out;
}

void AppendUtf8(QString &out, QByteArrayView bytes) {
  const qsizetype start = out.size();
  // UTF-16 never needs more units than UTF-8 has bytes.
  out.resize(start + bytes.size());
  const qsizetype units = DecodeUtf8To(reinterpret_cast<char16_t *>(out.data()) + start, bytes);
  out.resize(start + units);
}

int WellFormedSequenceLength(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
  char16_t units[2];
  char16_t *dst = units;
  const size_t used = DecodeOne(p, p + bytes.size(), dst);
  // U+FFFD comes from an ill-formed part, unless the bytes were the character's own EF BF BD.
  if (units[0] == kReplacement && !(used == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD))
    return 0;
  return static_cast<int>(used);
}

bool IsAscii(QByteArrayView bytes) {
  // Eight at a time: most texts, names and keys of a build are ASCII.
  qsizetype i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ULL)
      return false;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80)
      return false;
  return true;
}

bool IsWellFormedUtf8(QByteArrayView bytes) {
  for (qsizetype i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const int length = WellFormedSequenceLength(bytes.sliced(i));
    if (length == 0)
      return false;
    i += length;
  }
  return true;
}

QString DecodeUtf8(QByteArrayView bytes) {
  QString out;
  AppendUtf8(out, bytes);
  return out;
}

} // namespace brenvik
