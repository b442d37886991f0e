// GB18030 decoding: the two-byte table, the BMP's four-byte ranges and the planes by arithmetic.
#include "text/gb18030.h"

#include "text/gb18030_table.h"

#include <algorithm>
#include <cstdint>

namespace brenvik {
namespace {

// Turns GB18030 bytes into UTF-16 or counts the bytes that cannot be turned.
// DecodeGb18030Character looks at the front of a view and picks the one-, two- or four-byte form.
// TwoByte and FourByte then look the code up and answer 0 for an unassigned one. AppendGb18030 and
// CountGb18030Faults walk the input with it and step over one byte at a fault, so they must
// advance alike for their counts to agree.
constexpr std::uint32_t kSupplementaryFirst = 189000; // the number of 90308130
constexpr std::uint32_t kSupplementaryCount = 0x100000;

bool IsLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }
bool IsDigit(std::uint8_t b) { return b >= 0x30 && b <= 0x39; }

char32_t TwoByte(std::uint8_t lead, std::uint8_t trail) {
  // Trail 7F is not used, so the columns close the gap: 7E is column 62 and 80 is column 63, which
  // makes 190 columns a lead.
  const int column = trail < 0x7F ? trail - 0x40 : trail - 0x41;
  const char16_t unit = gb18030::kTwoByte[(lead - 0x81) * 190 + column];
  // A zero unit means the table has no BMP character here; the short list is searched before the
  // code counts as unassigned.
  if (unit != 0)
    return unit;
  const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
  for (const gb18030::TwoByteSupplementary &s : gb18030::kTwoByteSupplementary)
    if (s.code == code)
      return s.character;
  return 0;
}

// The character of the four-byte code numbered `number` from 81308130, or 0 when unassigned.
char32_t FourByte(std::uint32_t number) {
  // The first test keeps the unsigned subtraction from wrapping. Number 189000 gives U+10000 and
  // 1237575 gives U+10FFFF.
  if (number >= kSupplementaryFirst && number - kSupplementaryFirst < kSupplementaryCount)
    return 0x10000 + (number - kSupplementaryFirst);
  if (number >= gb18030::kFourByteBmpEnd)
    return 0;
  const gb18030::FourByteRange *begin = gb18030::kFourByteRanges;
  const gb18030::FourByteRange *end = begin + gb18030::kFourByteRangeCount;
  // Finds the first range that starts after the number and steps back one. The ranges must be
  // sorted by `first` and begin at or below the number, or the step would leave the array.
  const gb18030::FourByteRange *range =
      std::upper_bound(
          begin, end, number,
          [](std::uint32_t n, const gb18030::FourByteRange &r) { return n < r.first; }) -
      1;
  return range->character == 0 ? 0 : range->character + (number - range->first);
}

} // namespace

Gb18030Character DecodeGb18030Character(QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
  const qsizetype size = bytes.size();
  if (p[0] < 0x80)
    return {p[0], 1};
  if (!IsLead(p[0]) || size < 2)
    return {};
  const std::uint8_t second = p[1];
  // Trail bytes begin at 40 and digits end at 39, so the second byte alone decides between the two
  // forms.
  if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
    const char32_t c = TwoByte(p[0], second);
    return c == 0 ? Gb18030Character{} : Gb18030Character{c, 2};
  }
  if (!IsDigit(second) || size < 4 || !IsLead(p[2]) || !IsDigit(p[3]))
    return {};
  // Mixed-radix digits of 126, 10, 126 and 10 values: 81308130 is 0, 81308230 is 10 and 90308130
  // is 15 * 12600 = 189000.
  const std::uint32_t number =
      ((static_cast<std::uint32_t>(p[0] - 0x81) * 10 + (second - 0x30)) * 126 + (p[2] - 0x81)) *
          10 +
      (p[3] - 0x30);
  const char32_t c = FourByte(number);
  return c == 0 ? Gb18030Character{} : Gb18030Character{c, 4};
}

qsizetype AppendGb18030(QString &out, QByteArrayView bytes) {
  qsizetype faults = 0;
  const qsizetype start = out.size();
  out.resize(start + bytes.size()); // never more units than bytes
  // Taken after the resize, which may move the buffer.
  char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
  char16_t *const first = dst;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      *dst++ = b;
      ++i;
      continue;
    }
    const Gb18030Character c = DecodeGb18030Character(bytes.sliced(i));
    if (c.length == 0) {
      *dst++ = 0xFFFD;
      ++faults;
      // One byte is skipped, so in 81 0A the line feed survives.
      ++i;
      continue;
    }
    // Split into a surrogate pair: U+10000 becomes D800 DC00.
    if (c.character >= 0x10000) {
      *dst++ = static_cast<char16_t>(0xD800 + ((c.character - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((c.character - 0x10000) & 0x3FF));
    } else {
      *dst++ = static_cast<char16_t>(c.character);
    }
    i += c.length;
  }
  out.resize(start + (dst - first));
  return faults;
}

qsizetype CountGb18030Faults(QByteArrayView bytes) {
  qsizetype faults = 0;
  for (qsizetype i = 0; i < bytes.size();) {
    if (static_cast<std::uint8_t>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const int length = DecodeGb18030Character(bytes.sliced(i)).length;
    faults += length == 0;
    i += length == 0 ? 1 : length;
  }
  return faults;
}

} // namespace brenvik
