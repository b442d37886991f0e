// JSON Lines output: one JSON value per line, UTF-8, control characters escaped.
#pragma once

#include "platform/files.h"
#include "platform/json_text.h"

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace brenvik::cli {

using brenvik::AppendJsonString;

// Appends bytes meant as UTF-8 as a JSON string literal: as they are when well formed, else as
// their decoding (each ill-formed part a U+FFFD).
void AppendJsonUtf8(std::string &out, QByteArrayView bytes);

// Appends a path as a JSON string literal: its bytes as they are when they are UTF-8, else
// its DisplayPath.
void AppendJsonPath(std::string &out, const NativePath &path);

// Appends one line holding a JSON object of string members, in the order given.
void AppendJsonObjectLine(std::string &out,
                          std::initializer_list<std::pair<const char *, const QString *>> members);

// Writes `bytes` to standard output now. A failed write is remembered for StdoutFailure, and
// the command goes on: its exit status tells.
void WriteStdout(std::string_view bytes);

// The system's error number of the first write to standard output that failed, or 0. Flushes
// what the C library still holds first, so a late failure counts too.
int StdoutFailure();

// Buffered standard output; flushed when large and at exit of the command.
class Output {
public:
  ~Output() { flush(); }
  std::string &buffer() { return buffer_; }
  void lineDone() {
    if (buffer_.size() >= (1u << 16))
      flush();
  }
  void flush();

private:
  std::string buffer_;
};

} // namespace brenvik::cli
