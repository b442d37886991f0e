// Fuzzes the scanner: the byte scanner, whole and streamed, must equal the literal hex-text scan.
#include "extract/scanner.h"
#include "support/reference_scanner.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QStringList fast = brenvik::ScanBytes(bytes);
  if (fast != brenvik::test::ReferenceScan(bytes))
    std::abort();

  // The first byte picks a chunk size, so chunk borders fall everywhere over the corpus.
  const std::int64_t chunk = size > 0 ? 1 + data[0] * 4 : 1;
  qsizetype offset = 0;
  const QStringList streamed = brenvik::ScanStream(
      [&](char *to, std::int64_t n) {
        const qsizetype got = std::min<qsizetype>(n, bytes.size() - offset);
        std::memcpy(to, bytes.constData() + offset, static_cast<size_t>(got));
        offset += got;
        return static_cast<std::int64_t>(got);
      },
      [&] { offset = 0; }, chunk);
  if (streamed != fast)
    std::abort();
  return 0;
}
