// JSON string literals: escaping, and UTF-16 to UTF-8.
#include "platform/json_text.h"

#include <algorithm>
#include <cstddef>

namespace brenvik {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendEscape(std::string &out, char16_t c) {
  switch (c) {
  case '"':
    out += "\\\"";
    break;
  case '\\':
    out += "\\\\";
    break;
  case '\n':
    out += "\\n";
    break;
  case '\r':
    out += "\\r";
    break;
  case '\t':
    out += "\\t";
    break;
  default:
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
}

// Appends UTF-16 units as the inside of a JSON string literal.
} // namespace

void AppendJsonUnits(std::string &out, const char16_t *p, const char16_t *end) {
  while (p < end) {
    // Most of a text is plain ASCII: a run of it is appended at once rather than a unit at a time.
    const char16_t *const run = p;
    while (p < end && *p < 0x80 && IsPlainJsonByte(static_cast<unsigned char>(*p)))
      ++p;
    if (p > run) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(p - run));
      std::copy(run, p, out.begin() + static_cast<std::ptrdiff_t>(at));
      if (p == end)
        break;
    }
    const char16_t c = *p++;
    if (c < 0x80) {
      if (!IsPlainJsonByte(static_cast<unsigned char>(c)))
        AppendEscape(out, c);
      else
        out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (*p++ - 0xDC00);
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // A lone surrogate has no UTF-8 form: it is written as U+FFFD.
      const char32_t cp = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

void AppendJsonString(std::string &out, const QString &text) {
  out += '"';
  const auto *units = reinterpret_cast<const char16_t *>(text.constData());
  AppendJsonUnits(out, units, units + text.size());
  out += '"';
}

} // namespace brenvik
