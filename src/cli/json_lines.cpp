// JSON string escaping and buffered output for the command line.
#include "cli/json_lines.h"

#include "platform/json_text.h"
#include "platform/utf8.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenvik::cli {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// True when none of the bytes of x (a few bytes of text, in the low `bytes` bytes of x) must be
// escaped or decoded: none below 20, no '"', '\\' or 7F, none above 7F.
inline bool PlainWord(std::uint64_t x, unsigned bytes) {
  const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t special = (x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) |
                                hasZeroByte(x ^ ('"' * kOnes)) | hasZeroByte(x ^ ('\\' * kOnes)) |
                                hasZeroByte(x ^ (0x7F * kOnes));
  return (bytes == 8 ? special : special & ((std::uint64_t{1} << (8 * bytes)) - 1)) == 0;
}

// True when all n bytes at p are plain ASCII. Candidates are short: under sixteen bytes, two
// overlapping words are looked at, so a text's length costs no loop.
bool AllPlain(const unsigned char *p, size_t n) {
  if (n >= 16) {
#if defined(__SSE2__)
    const auto plain = [](const unsigned char *at) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
      // Signed, bytes of 80 and above are below 20 as well.
      const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x20)),
                                                        _mm_cmpeq_epi8(x, _mm_set1_epi8('"'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')),
                                                        _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))));
      return _mm_movemask_epi8(special) == 0;
    };
    for (size_t i = 0; i + 16 < n; i += 16)
      if (!plain(p + i))
        return false;
    return plain(p + n - 16);
#else
    for (size_t i = 0; i + 8 < n; i += 8)
      if (!AllPlain(p + i, 8))
        return false;
    return AllPlain(p + n - 8, 8);
#endif
  }
  std::uint64_t head = 0, tail = 0;
  if (n >= 8) {
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    return PlainWord(head, 8) && PlainWord(tail, 8);
  }
  if (n >= 4) {
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return PlainWord(head, 4) && PlainWord(tail, 4);
  }
  for (size_t i = 0; i < n; ++i)
    head |= std::uint64_t{p[i]} << (8 * i);
  return PlainWord(head, static_cast<unsigned>(n));
}

// How many bytes from p on are plain ASCII, written as they are.
size_t PlainPrefixLength(const unsigned char *p, const unsigned char *end) {
  const unsigned char *const begin = p;
  while (p < end && IsPlainJsonByte(*p))
    ++p;
  return static_cast<size_t>(p - begin);
}

} // namespace

void AppendJsonPath(std::string &out, const NativePath &path) {
  AppendJsonUtf8(out, SystemPath(path));
}

void AppendJsonUtf8(std::string &out, QByteArrayView bytes) {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  const auto *end = p + bytes.size();
  if (AllPlain(p, static_cast<size_t>(bytes.size()))) { // nearly every candidate
    out += '"';
    out.append(bytes.data(), static_cast<size_t>(bytes.size()));
    out += '"';
    return;
  }
  const size_t mark = out.size();
  out += '"';
  while (p < end) {
    const size_t plain = PlainPrefixLength(p, end);
    out.append(reinterpret_cast<const char *>(p), plain);
    p += plain;
    if (p == end)
      break;
    if (*p < 0x80) {
      const char16_t unit = *p++;
      AppendJsonUnits(out, &unit, &unit + 1);
      continue;
    }
    const int length = WellFormedSequenceLength(QByteArrayView(p, static_cast<qsizetype>(end - p)));
    if (length == 0) {
      // Ill-formed: written as its decoding, each ill-formed part a U+FFFD. Short (every
      // candidate is) on the stack, so no string is made for it.
      out.resize(mark);
      char16_t small[256];
      std::vector<char16_t> large;
      char16_t *units = small;
      if (bytes.size() > static_cast<qsizetype>(std::size(small))) {
        large.resize(static_cast<size_t>(bytes.size()));
        units = large.data();
      }
      out += '"';
      AppendJsonUnits(out, units, units + DecodeUtf8To(units, bytes));
      out += '"';
      return;
    }
    out.append(reinterpret_cast<const char *>(p), static_cast<size_t>(length));
    p += length;
  }
  out += '"';
}

void AppendJsonObjectLine(std::string &out,
                          std::initializer_list<std::pair<const char *, const QString *>> members) {
  out += '{';
  bool first = true;
  for (const auto &[name, value] : members) {
    if (!first)
      out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
    AppendJsonString(out, *value);
  }
  out += "}\n";
}

namespace {
int stdoutError = 0;

void NoteStdoutFailure() {
  if (stdoutError == 0)
    stdoutError = errno != 0 ? errno : EIO;
}
} // namespace

void WriteStdout(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0)
    NoteStdoutFailure();
}

int StdoutFailure() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    NoteStdoutFailure();
  return stdoutError;
}

void Output::flush() {
  WriteStdout(buffer_);
  buffer_.clear();
}

} // namespace brenvik::cli
