// Fuzzes the scanner: the byte scanner, whole and streamed (its chunks searched on their own and
// joined, as candidates and as their text), must equal the literal hex-text scan.
#include "extract/scanner.h"
#include "support/reference_scanner.h"
#include "support/streamed_scan.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QStringList fast = brenvik::ScanBytes(bytes);
  if (fast != brenvik::test::ReferenceScan(bytes))
    std::abort();

  // The first byte picks a chunk size, so chunk borders fall everywhere over the corpus.
  const std::int64_t chunk = size > 0 ? 1 + data[0] * 4 : 1;
  if (brenvik::test::ScanInChunks(bytes, chunk) != fast)
    std::abort();
  if (brenvik::test::WriteInChunks(bytes, chunk) != brenvik::test::WriteWhole(bytes))
    std::abort();
  // Asked offset by offset, the cuts are those of the scan, in the same places.
  if (bytes.startsWith("\xCA\xFE\xBA\xBE")) {
    std::vector<QByteArrayView> cuts;
    brenvik::VisitCandidateCuts(bytes, [&cuts](QByteArrayView cut) { cuts.push_back(cut); });
    size_t next = 0;
    for (qsizetype offset = 0; offset <= bytes.size(); ++offset) {
      const std::optional<QByteArrayView> asked = brenvik::CandidateCutAt(bytes, offset);
      const bool scanned = next < cuts.size() && cuts[next].data() == bytes.constData() + offset;
      if (asked.has_value() != scanned || (asked && asked->size() != cuts[next].size()))
        std::abort();
      next += scanned;
    }
  }
  return 0;
}
