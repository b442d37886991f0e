// Case folding with a fast path for ASCII.
#include "platform/case_fold.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstring>

namespace brenvik {

QString CaseFolded(const QString &text) {
  const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
  const qsizetype size = text.size();
  qsizetype first = -1; // the first capital letter
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = units[i];
    if (c >= 0x80)
      return text.toCaseFolded(); // beyond ASCII, a sign such as KELVIN SIGN folds to "k"
    if (first < 0 && c >= u'A' && c <= u'Z')
      first = i;
  }
  if (first < 0)
    return text;
  QString folded = text;
  char16_t *out = reinterpret_cast<char16_t *>(folded.data());
  for (qsizetype i = first; i < size; ++i)
    if (out[i] >= u'A' && out[i] <= u'Z')
      out[i] = static_cast<char16_t>(out[i] + (u'a' - u'A'));
  return folded;
}

} // namespace brenvik

namespace brenvik {
namespace {

// The ASCII letters of eight ASCII bytes lowered at once: a capital's byte gets 0x20 added.
std::uint64_t LoweredWord(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t set = word | kHigh; // no borrow crosses a byte below
  const std::uint64_t fromA = set - 0x4141414141414141ull;
  const std::uint64_t pastZ = set - 0x5B5B5B5B5B5B5B5Bull;
  return word | ((fromA & ~pastZ & kHigh) >> 2);
}

// Eight bytes a step, each mixed by a multiplication, as TextIndex hashes; `lower`: ASCII
// letters are lowered first.
std::uint64_t HashBytes(QByteArrayView bytes, std::uint32_t tag, bool lower) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = (static_cast<std::uint64_t>(bytes.size()) << 32 | tag) * kMultiplier;
  const char *at = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  const auto mix = [&](std::uint64_t word) {
    hash = (hash ^ (lower ? LoweredWord(word) : word)) * kMultiplier;
    hash ^= hash >> 29;
  };
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    mix(word);
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, left);
    mix(word);
  }
  return hash * kMultiplier;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

} // namespace

QByteArray CaseFoldedUtf8(QByteArrayView utf8) {
  if (!IsAscii(utf8))
    return CaseFolded(DecodeUtf8(utf8)).toUtf8();
  QByteArray folded(utf8.data(), utf8.size());
  for (char &c : folded)
    c = LowerAscii(c);
  return folded;
}

std::uint64_t FoldedHash(QByteArrayView utf8, std::uint32_t tag) {
  if (IsAscii(utf8))
    return HashBytes(utf8, tag, true);
  // Also a sign such as KELVIN SIGN, which folds to an ASCII letter: hashed as that letter.
  return HashBytes(CaseFoldedUtf8(utf8), tag, false);
}

std::uint64_t FoldedAsciiHash(QByteArrayView ascii, std::uint32_t tag) {
  return HashBytes(ascii, tag, true);
}

bool FoldedEqual(QByteArrayView a, QByteArrayView b) {
  // While both are ASCII, characters and bytes are one: a pair that differs lowered decides.
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    const char x = a[i], y = b[i];
    if ((x | y) & 0x80)
      return CaseFoldedUtf8(a.sliced(i)) == CaseFoldedUtf8(b.sliced(i));
    if (LowerAscii(x) != LowerAscii(y))
      return false;
  }
  // One is the other's start, and the longer has characters more: no character folds to none.
  return a.size() == b.size();
}

} // namespace brenvik
