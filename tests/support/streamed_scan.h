// The streamed scan run over bytes in memory, as the tests and the fuzzer drive it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace brenvik::test {

// ScanStream over `bytes`, delivered in pieces of `chunk` bytes.
QStringList ScanInChunks(const QByteArray &bytes, std::int64_t chunk);

} // namespace brenvik::test
