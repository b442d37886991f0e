// Error construction, including the system's text for an errno.
#include "platform/error.h"

namespace brenvik {

Error::Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Error OpenError(const QString &displayPath, int err) {
  return Error(
      QStringLiteral("Cannot open file \"%1\". %2").arg(displayPath, SystemErrorText(err)));
}

Error WriteError(const QString &displayPath, int err) {
  return Error(QStringLiteral("Unable to write to %1\n%2").arg(displayPath, SystemErrorText(err)));
}

} // namespace brenvik
