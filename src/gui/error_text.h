// How the windows word the core's errors: in Chinese, the main window's given texts aside.
#pragma once

#include "platform/error.h"

#include <QString>

namespace brenvik::text {

// Which wording a window gives the failures that the main window has always shown as they are.
enum class GivenTexts {
  Kept,       // the main window: "Cannot open file …", "Stream read error", "Out of memory" and
              // "Unable to write to …" stay word for word; all else is Chinese
  Translated, // the pack window: every message in Chinese
};

// The message a window shows for `error`. Paths, names and numbers stay as the error gives
// them, and so does the system's own text for its error.
QString ErrorText(const Error &error, GivenTexts given);

// The Chinese wording of one kind, with the same placeholders as its English wording.
QString ChineseWording(ErrorKind kind);

} // namespace brenvik::text
