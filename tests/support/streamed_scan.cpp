// The streamed scan over bytes in memory.
#include "support/streamed_scan.h"

#include "extract/scanner.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace brenvik::test {
namespace {

// Reads `bytes` from `offset` on, as a stream would deliver them.
std::function<std::int64_t(char *, std::int64_t)> ReadFrom(const QByteArray &bytes,
                                                           qsizetype &offset) {
  return [&bytes, &offset](char *to, std::int64_t n) {
    const qsizetype got = std::min<qsizetype>(n, bytes.size() - offset);
    std::memcpy(to, bytes.constData() + offset, static_cast<size_t>(got));
    offset += got;
    return static_cast<std::int64_t>(got);
  };
}

// A candidate's line: the hex of its cut.
void AppendLine(QByteArrayView cut, std::string &out) {
  out += cut.toByteArray().toHex().toStdString();
  out += '\n';
}

} // namespace

QStringList ScanInChunks(const QByteArray &bytes, std::int64_t chunk) {
  qsizetype offset = 0;
  return ScanStream(
      ReadFrom(bytes, offset), [&] { offset = 0; }, chunk);
}

std::string WriteInChunks(const QByteArray &bytes, std::int64_t chunk) {
  qsizetype offset = 0;
  std::string text;
  WriteStreamCandidates(
      ReadFrom(bytes, offset), [&] { offset = 0; }, AppendLine,
      [&text](std::string_view lines) { text += lines; }, chunk);
  return text;
}

std::string WriteWhole(const QByteArray &bytes) {
  std::string text;
  VisitCandidateCuts(bytes, [&text](QByteArrayView cut) { AppendLine(cut, text); });
  return text;
}

} // namespace brenvik::test
