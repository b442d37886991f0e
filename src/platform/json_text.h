// JSON string literals, as the command line's output and exported files write them.
#pragma once

#include <QString>
#include <array>
#include <string>

namespace brenvik {

namespace detail {
constexpr std::array<bool, 128> JsonPlainBytes() {
  std::array<bool, 128> table{};
  for (int c = 0x20; c < 0x7F; ++c)
    table[c] = c != '"' && c != '\\';
  return table;
}
inline constexpr std::array<bool, 128> kJsonPlain = JsonPlainBytes();
} // namespace detail

// True for a byte that stands for itself inside a JSON string literal: ASCII other than control
// characters, '"', '\' and DEL (which terminals show badly).
inline bool IsPlainJsonByte(unsigned char c) { return c < 0x80 && detail::kJsonPlain[c]; }

// Appends UTF-16 units as the inside of a JSON string literal: what is not plain ASCII escaped,
// everything else as UTF-8, a lone surrogate (which has no UTF-8 form) as U+FFFD.
void AppendJsonUnits(std::string &out, const char16_t *begin, const char16_t *end);

// Appends `text` as a JSON string literal, quotes included.
void AppendJsonString(std::string &out, const QString &text);

} // namespace brenvik
