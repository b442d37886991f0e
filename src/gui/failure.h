// Failures caught in one place: work that may fail, run so that its failure becomes a message.
#pragma once

#include "platform/error.h"

#include <new>
#include <optional>

namespace brenvik {

// Runs `work`; the Error it throws, or that of running out of memory, else nothing. Failures of
// another kind are bugs, and are let through.
template <typename Work> std::optional<Error> FailureOf(Work &&work) {
  try {
    work();
  } catch (const Error &error) {
    return error;
  } catch (const std::bad_alloc &) {
    return Error(ErrorKind::OutOfMemory);
  }
  return std::nullopt;
}

} // namespace brenvik
