// Fuzzes the jar reader on any bytes: a jar is refused with a message or lists entries whose
// names unpack inside its folder, each found again by its name, and every entry reads the same
// whole as a few bytes at a time, never past its declared size.
#include "jar/jar.h"
#include "platform/error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Outcome {
  QByteArray bytes;
  QString error;
  bool operator==(const Outcome &) const = default;
};

// Entry `i` read in reads of `chunk` bytes (0: room for all of it at once, up to 1 MiB).
Outcome Read(const brenvik::Jar &jar, qsizetype i, std::int64_t chunk) {
  Outcome outcome;
  try {
    const std::unique_ptr<brenvik::EntryReader> entry = jar.open(i);
    const std::int64_t room =
        chunk > 0 ? chunk : std::min<std::int64_t>(entry->size() + 1, 1 << 20);
    QByteArray buffer(static_cast<qsizetype>(room), '\0');
    for (;;) {
      const std::int64_t got = entry->readFull(buffer.data(), room);
      outcome.bytes.append(buffer.constData(), static_cast<qsizetype>(got));
      if (got < room)
        break;
    }
    if (outcome.bytes.size() > entry->size())
      std::abort();
  } catch (const brenvik::Error &error) {
    outcome.bytes.clear(); // what came before the failure depends on the reads
    outcome.error = error.message();
  }
  return outcome;
}

bool Unpacks(QByteArrayView name) {
  if (name.isEmpty() || name.startsWith('/') || name.endsWith('/'))
    return false;
  for (const QByteArrayView part : QByteArray::fromRawData(name.data(), name.size()).split('/'))
    if (part.isEmpty() || part == "." || part == "..")
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  brenvik::Jar jar;
  try {
    jar = brenvik::Jar::FromBytes(
        "fuzz.jar", QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
  } catch (const brenvik::Error &) {
    return 0;
  }
  for (qsizetype i = 0; i < jar.size(); ++i) {
    if (!Unpacks(jar.name(i)) || jar.find(jar.name(i)) != i)
      std::abort();
    const Outcome whole = Read(jar, i, 0), inPieces = Read(jar, i, 7);
    if (whole != inPieces) {
      std::fprintf(stderr, "entry %lld: %lld bytes, \"%s\" whole; %lld bytes, \"%s\" in pieces\n",
                   static_cast<long long>(i), static_cast<long long>(whole.bytes.size()),
                   qPrintable(whole.error), static_cast<long long>(inPieces.bytes.size()),
                   qPrintable(inPieces.error));
      std::abort();
    }
  }
  return 0;
}
