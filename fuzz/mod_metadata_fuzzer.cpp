// Fuzzes the readers of mod metadata on any bytes: the TOML reader refuses by line or reads, and
// the lenient JSON clean-up changes nothing of a text that Qt's reader takes as it is.
#include "mods/mod_identity.h"
#include "mods/toml_reader.h"

#include <QJsonDocument>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  // A refusal names a line of the text first.
  brenvik::ErrorCase error;
  if (!brenvik::ReadToml(bytes, &error)) {
    bool number = false;
    const qsizetype line = error.data.value(0).toLongLong(&number);
    if (!number || line < 1 || line > bytes.count('\n') + 1)
      std::abort();
  }

  QJsonParseError strict;
  const QJsonDocument asIs = QJsonDocument::fromJson(bytes.toByteArray(), &strict);
  QJsonParseError lenient;
  const QJsonDocument cleaned = QJsonDocument::fromJson(brenvik::LenientJson(bytes), &lenient);
  if (strict.error == QJsonParseError::NoError &&
      (lenient.error != QJsonParseError::NoError || cleaned != asIs))
    std::abort();
  return 0;
}
