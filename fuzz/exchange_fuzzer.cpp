// Fuzzes one reader of the exchange formats (chosen when built): any bytes either give a clear
// Error or entries that, written out in the same format and read again, come back unchanged.
#include "exchange/exchange.h"
#include "platform/error.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  constexpr auto format = brenvik::ExchangeFormat::BRENVIK_FUZZ_FORMAT;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  brenvik::ImportedEntries read;
  try {
    read = brenvik::ParseExchange(bytes, format, QStringLiteral("fuzz"));
  } catch (const brenvik::Error &) {
    return 0; // refused with a message: fine
  }
  QByteArray written;
  try {
    written = brenvik::FormatExchange(read.entries, format);
  } catch (const brenvik::Error &) {
    return 0; // a text the format cannot hold (PO: U+0000), refused by name
  }
  const brenvik::ImportedEntries again =
      brenvik::ParseExchange(written, format, QStringLiteral("again"));
  if (again.entries != read.entries || again.untranslated != 0)
    std::abort();
  return 0;
}
