// The streamed scan over bytes in memory.
#include "support/streamed_scan.h"

#include "extract/scanner.h"

#include <algorithm>
#include <cstring>

namespace brenvik::test {

QStringList ScanInChunks(const QByteArray &bytes, std::int64_t chunk) {
  qsizetype offset = 0;
  return ScanStream(
      [&](char *to, std::int64_t n) {
        const qsizetype got = std::min<qsizetype>(n, bytes.size() - offset);
        std::memcpy(to, bytes.constData() + offset, static_cast<size_t>(got));
        offset += got;
        return static_cast<std::int64_t>(got);
      },
      [&] { offset = 0; }, chunk);
}

} // namespace brenvik::test
