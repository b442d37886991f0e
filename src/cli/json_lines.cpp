// JSON string escaping and buffered output for the command line.
#include "cli/json_lines.h"

#include <cstdio>

namespace brenvik::cli {

void AppendJsonString(std::string &out, const QString &text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const QByteArray utf8 = text.toUtf8();
  out += '"';
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    switch (b) {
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
      if (b < 0x20 || b == 0x7F) {
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
      } else {
        out += c;
      }
    }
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
