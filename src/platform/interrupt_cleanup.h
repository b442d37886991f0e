// Files that must not outlive an interrupted process: a save's hidden temporary file.
#pragma once

#include "platform/files.h"

namespace brenvik {

// While this object lives, the path given to cover() is removed if the process is ended by an
// interrupt or a termination request (Ctrl+C, a kill, a closing terminal); the process then
// ends as it would have. A request the process ignores stays ignored, and a handler the program
// set earlier is called after the removal. A kill that cannot be caught leaves the file.
// Several objects may live at once, on any threads (up to 32 of them cover a path; any more
// cover nothing).
class InterruptCleanup {
public:
  InterruptCleanup() = default;
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup &) = delete;
  InterruptCleanup &operator=(const InterruptCleanup &) = delete;

  // Covers `path` instead of the path covered before, if any. Cover a new file's name before
  // creating it, so that it is never there uncovered.
  void cover(const NativePath &path);

private:
  int slot_ = -1; // the slot of the table of covered paths that this object holds
};

} // namespace brenvik
