// JSON string escaping and buffered output for the command line.
#include "cli/json_lines.h"

#include "platform/utf8.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <vector>

namespace brenvik::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that JSON needs escaped (and DEL, which terminals show badly).
constexpr std::array<bool, 128> MakeNeedsEscape() {
  std::array<bool, 128> table{};
  for (int c = 0; c < 0x20; ++c)
    table[c] = true;
  table['"'] = table['\\'] = table[0x7F] = true;
  return table;
}
constexpr std::array<bool, 128> kNeedsEscape = MakeNeedsEscape();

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
void AppendUnits(std::string &out, const char16_t *p, const char16_t *end) {
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      if (kNeedsEscape[c])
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

} // namespace

void AppendJsonString(std::string &out, const QString &text) {
  out += '"';
  const auto *units = reinterpret_cast<const char16_t *>(text.constData());
  AppendUnits(out, units, units + text.size());
  out += '"';
}

void AppendJsonPath(std::string &out, const NativePath &path) { AppendJsonUtf8(out, path); }

void AppendJsonUtf8(std::string &out, QByteArrayView bytes) {
  if (!IsWellFormedUtf8(bytes)) {
    // Decoded on the stack when short (every candidate is), so no string is made for it.
    char16_t small[256];
    std::vector<char16_t> large;
    char16_t *units = small;
    if (bytes.size() > static_cast<qsizetype>(std::size(small))) {
      large.resize(static_cast<size_t>(bytes.size()));
      units = large.data();
    }
    out += '"';
    AppendUnits(out, units, units + DecodeUtf8To(units, bytes));
    out += '"';
    return;
  }
  out += '"';
  const char *p = bytes.data();
  const char *end = p + bytes.size();
  while (p < end) {
    // Copy the run up to the next byte that needs escaping in one go.
    const char *run = p;
    while (p < end && !(static_cast<unsigned char>(*p) < 0x80 && kNeedsEscape[*p]))
      ++p;
    out.append(run, static_cast<size_t>(p - run));
    if (p < end)
      AppendEscape(out, static_cast<unsigned char>(*p++));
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

void Output::flush() {
  if (!buffer_.empty())
    std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
  buffer_.clear();
  std::fflush(stdout);
}

} // namespace brenvik::cli
