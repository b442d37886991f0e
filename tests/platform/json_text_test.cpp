// JSON string literals: the escaping of every kind of unit, wherever it stands in a text.
#include "platform/json_text.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace brenvik {
namespace {

// The rules read plainly, a unit at a time.
std::string ReferenceLiteral(const std::u16string &text) {
  std::string out = "\"";
  // Packs a code point into one to four bytes, the lead byte taking the top bits and each later
  // byte six more. U+4E2D gives E4 (E0 | 4), B8 (80 | 38) and AD (80 | 2D).
  const auto utf8 = [&out](char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, in hexadecimal. The low half is then
      // skipped, or the next turn would write it again as a lone surrogate.
      utf8(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      utf8(high || low ? 0xFFFD : c);
    }
  }
  return out + "\"";
}

TEST(JsonText, LiteralsFollowTheRulesWhereverAUnitStands) {
  // Units are drawn singly, so surrogate halves meet as a pair only by chance and otherwise stand
  // alone or in the wrong order, which must give U+FFFD.
  const std::u16string units = u"a~ \"\\\n\r\t\x01\x1f\x7f\u00e9\u4e2d\xd83d\xde00\xdc00\xd800";
  std::mt19937 rng(25);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    for (int i = static_cast<int>(rng() % 40); i > 0; --i)
      text += rng() % 3 == 0 ? units[rng() % units.size()] : char16_t('a' + rng() % 26);
    std::string out = "x"; // appended to what is there
    AppendJsonString(out, QString::fromStdU16String(text));
    ASSERT_EQ(out, "x" + ReferenceLiteral(text)) << round;
  }
}

} // namespace
} // namespace brenvik
