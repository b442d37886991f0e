// The literal hex-text scanner over PCRE2, and a decoder written straight from the UTF-8 table.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "support/reference_scanner.h"

#include <array>
#include <pcre2.h>
#include <stdexcept>
#include <vector>

namespace brenvik::test {
namespace {

// Finds candidate strings in a byte array by searching its hex text, where each byte takes three
// characters. ReferenceScan turns the bytes into that text, asks Pattern for one match after
// another, reads the length byte each match captured and cuts out that many bytes. Cuts that pass
// the exclusions go through HexCutToString back to bytes and then to ReferenceDecodeUtf8, which
// tries the rows of WellFormed at each place.
struct Range {
  unsigned char lo, hi;
};
using Row = std::vector<Range>;

// The table of well-formed UTF-8 byte sequences.
const std::vector<Row> &WellFormed() {
  // The narrower second ranges after E0 and F0 keep out overlong forms, the one after ED keeps out
  // surrogates, and the one after F4 ends at U+10FFFF. C0 and C1 have no row, since they could
  // only begin overlong forms.
  static const std::vector<Row> rows = {
      {{0x00, 0x7F}},
      {{0xC2, 0xDF}, {0x80, 0xBF}},
      {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
      {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
      {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
  };
  return rows;
}

// Searched for as text anywhere in a cut. The space after each byte keeps matches on byte
// boundaries: "F0 0F" does not hold "00".
const std::array<std::string, 13> kExcluded = {
    "00",       "01",    "6A 61 76 61", "3B 29",          "69 6E 69 74 3E", "28 49 49 29",
    "28 49 29", "28 29", "49 49 49 29", "2E 6E 61 6D 65", "2E 6C 61 6E 67", "2E 70 6E 67",
    "29 56"};

// Owns the compiled pattern and one block of match data. group1 overwrites that block although it
// is const, so calls on one instance must not overlap.
class Pattern {
public:
  Pattern() {
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    int error;
    PCRE2_SIZE offset;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("01 00 (.{2}?)"), PCRE2_ZERO_TERMINATED,
                          PCRE2_UTF, &error, &offset, context);
    pcre2_compile_context_free(context);
    if (!code_)
      throw std::runtime_error("pattern does not compile");
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE); // falls back to the interpreter without JIT
    match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Pattern() {
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
  }
  // The 0-based offset of group 1 of the first match at or after `start`, or -1.
  long long group1(const std::string &subject, size_t start) const {
    // The UTF check can be skipped because the hex text is plain ASCII.
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               start, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK, match_, nullptr);
    // Errors are negative too, so they end the search just as no match does.
    if (rc < 0)
      return -1;
    // Slots 0 and 1 hold the bounds of the whole match; slot 2 is where group 1 starts.
    return static_cast<long long>(pcre2_get_ovector_pointer(match_)[2]);
  }

private:
  pcre2_code *code_ = nullptr;
  pcre2_match_data *match_ = nullptr;
};

QString HexCutToString(const std::string &cut) {
  QByteArray bytes;
  size_t i = 0;
  while (i < cut.size()) {
    const size_t space = cut.find(' ', i);
    const size_t end = space == std::string::npos ? cut.size() : space;
    if (end > i)
      bytes.append(static_cast<char>(std::stoi(cut.substr(i, end - i), nullptr, 16)));
    i = end + 1;
  }
  return ReferenceDecodeUtf8(bytes);
}

} // namespace

QString ReferenceDecodeUtf8(const QByteArray &bytes) {
  QString out;
  qsizetype i = 0;
  while (i < bytes.size()) {
    // The best partial match over all rows sets how much one U+FFFD stands for: E2 82 41 gives one
    // for E2 82, then "A".
    size_t longestPrefix = 0;
    bool done = false;
    for (const Row &row : WellFormed()) {
      size_t k = 0;
      while (k < row.size() && i + static_cast<qsizetype>(k) < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if (b < row[k].lo || b > row[k].hi)
          break;
        ++k;
      }
      if (k == row.size()) {
        char32_t cp = 0;
        for (size_t j = 0; j < k; ++j) {
          const auto b = static_cast<unsigned char>(bytes[i + j]);
          // The shift leaves the lead byte's payload bits: for C3 A9, k is 2, C3 & 1F is 3, and (3
          // << 6) | 29 is E9.
          cp = j == 0 ? (k == 1 ? b : b & (0xFF >> (k + 1))) : (cp << 6) | (b & 0x3F);
        }
        out += QString::fromUcs4(&cp, 1);
        i += k;
        done = true;
        break;
      }
      longestPrefix = std::max(longestPrefix, k);
    }
    if (!done) {
      out += QChar(0xFFFD);
      i += std::max<size_t>(longestPrefix, 1);
    }
  }
  return out;
}

std::string ReferenceHexText(const QByteArray &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte from 80 up would otherwise give a negative index.
    const auto b = static_cast<unsigned char>(c);
    hex += digits[b >> 4];
    hex += digits[b & 15];
    hex += ' ';
  }
  return hex;
}

QStringList ReferenceScan(const QByteArray &bytes) {
  static const Pattern pattern;
  const std::string hex = ReferenceHexText(bytes);
  QStringList list;
  if (hex.find("CA FE BA BE") == std::string::npos)
    return list;
  size_t start = 0; // 0-based here; the text's positions are this plus one
  for (;;) {
    const long long g = pattern.group1(hex, start);
    if (g < 0)
      break;
    const size_t i = static_cast<size_t>(g) + 1; // 1-based position of group 1
    const int length = std::stoi(hex.substr(i - 1, 2), nullptr, 16);
    const size_t cutStart = i + 3; // 1-based
    // In "01 00 02 41 42 " g is 6, i is 7, length is 2 and the cut is "41 42 ". A length that runs
    // past the end gives a shorter cut, even an empty one, and that still counts as a candidate.
    const std::string cut =
        cutStart - 1 < hex.size() ? hex.substr(cutStart - 1, 3 * static_cast<size_t>(length)) : "";
    bool excluded = length <= 1;
    for (const std::string &sequence : kExcluded)
      excluded = excluded || cut.find(sequence) != std::string::npos;
    if (!excluded)
      list.append(HexCutToString(cut));
    // This is the space after the length byte, so the next match may begin inside the cut just
    // taken, but not at the length byte itself.
    start = (i + 2) - 1; // resume at position i + 2
  }
  return list;
}

} // namespace brenvik::test
