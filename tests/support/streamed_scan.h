// The streamed scan run over bytes in memory, as the tests and the fuzzer drive it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <string>

namespace brenvik::test {

// ScanStream over `bytes`, delivered in pieces of `chunk` bytes.
QStringList ScanInChunks(const QByteArray &bytes, std::int64_t chunk);

// WriteStreamCandidates over `bytes` in pieces of `chunk` bytes, each candidate written as the
// hex of its cut on a line of its own: the text form, which a search of large chunks makes on
// several threads.
std::string WriteInChunks(const QByteArray &bytes, std::int64_t chunk);

// The same lines from the search over the whole of `bytes` at once.
std::string WriteWhole(const QByteArray &bytes);

} // namespace brenvik::test
