// Failures caught in one place: work that may fail, run so that its failure becomes a message.
#pragma once

#include "platform/error.h"

#include <QString>
#include <new>
#include <optional>

namespace brenvik {

// Runs `work`; the message of the Error it throws, or of running out of memory, else nothing.
// Failures of another kind are bugs, and are let through.
template <typename Work> std::optional<QString> FailureOf(Work &&work) {
  try {
    work();
  } catch (const Error &error) {
    return error.message();
  } catch (const std::bad_alloc &) {
    return QString::fromUtf16(kOutOfMemory);
  }
  return std::nullopt;
}

} // namespace brenvik
