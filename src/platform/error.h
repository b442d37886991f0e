// The one error type of the core: a failure nobody foresaw, carrying the text the user is shown.
#pragma once

#include <QString>
#include <exception>

namespace brenvik {

// An unforeseen failure (a file that cannot be opened or read, a pack that cannot be written).
// The message is the product's own text, ready to be shown at the handler or command boundary.
class Error : public std::exception {
public:
  explicit Error(QString message);
  const QString &message() const noexcept { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }

private:
  QString message_;
  QByteArray utf8_;
};

// "Cannot open file "<path>". <system text>" for an open that failed with errno `err`.
Error OpenError(const QString &displayPath, int err);

// "Unable to write to <path>", and on a second line the system's text for errno `err`.
Error WriteError(const QString &displayPath, int err);

// The system's text for errno `err` (on Windows also for the system's own codes that errno has
// no value for, which the platform layer passes on as errno values of their own).
QString SystemErrorText(int err);

// The message used for memory that cannot be had.
inline constexpr char16_t kOutOfMemory[] = u"Out of memory";

// The message of a whole-file load or block read that stopped short.
inline constexpr char16_t kStreamReadError[] = u"Stream read error";

} // namespace brenvik
