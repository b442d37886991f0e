// Fuzzes the readers of mod metadata on any bytes: the TOML reader refuses by line or reads, the
// lenient JSON clean-up changes nothing of a text that Qt's reader takes as it is, and the text
// rules walked by hand (file names, player text, an XML declaration's encoding) give what their
// regular-expression forms in the test tree give.
#include "exchange/formats.h"
#include "mods/mod_identity.h"
#include "mods/toml_reader.h"
#include "packcheck/player_text.h"
#include "platform/utf8.h"
#include "support/regex_reference.h"

#include <QJsonDocument>
#include <cstdlib>
#include <cstring>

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

  // The bytes as UTF-16 units too, so that ill-formed UTF-16 (a lone surrogate) is met.
  QString units(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  std::memcpy(units.data(), data, size / 2 * 2);
  const QString decoded = brenvik::DecodeUtf8(bytes);
  for (const QString &text : {decoded, units}) {
    if (!(brenvik::ModFromFileName(text) == brenvik::test::ReferenceModFromFileName(text)) ||
        brenvik::LikelyPlayerText(text) != brenvik::test::ReferenceLikelyPlayerText(text))
      std::abort();
  }
  if (brenvik::LikelyPlayerText(bytes) != brenvik::test::ReferenceLikelyPlayerText(decoded) ||
      brenvik::exchange::DeclaredXmlEncoding(bytes) !=
          brenvik::test::ReferenceDeclaredXmlEncoding(bytes))
    std::abort();
  return 0;
}
