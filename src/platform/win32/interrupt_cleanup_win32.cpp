// Windows implementation of the removal of covered files on Ctrl+C, Ctrl+Break and a closing
// console window.
#include "platform/interrupt_cleanup.h"

#include "platform/win32/placing_turn.h"
#include "platform/win32/wide_path.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <windows.h>

namespace brenvik {
namespace {

constexpr int kSlots = 32;

// The covered paths, wide, ready for DeleteFileW. As on POSIX, a slot's path belongs to whoever
// takes it out of the slot: its object, to free it, or the handler, to remove the file.
std::atomic<wchar_t *> covered[kSlots];
std::atomic<bool> held[kSlots];

// Saves moving a file into place hold it shared, the handler while it removes files alone.
SRWLOCK placing = SRWLOCK_INIT;

// Runs on a thread of its own that the system starts, while the save's threads go on; returning
// FALSE lets the next handler (in the end the default one, which ends the process) run. The
// save shares its temporary for deletion, so it can be removed while it is written; the name
// then goes when the ended process lets go of the file.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    AcquireSRWLockExclusive(&placing);
    for (std::atomic<wchar_t *> &slot : covered)
      if (wchar_t *path = slot.exchange(nullptr))
        DeleteFileW(path);
    ReleaseSRWLockExclusive(&placing);
  }
  return FALSE;
}

wchar_t *Copy(const std::wstring &text) {
  auto *copy = static_cast<wchar_t *>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy)
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  return copy;
}

} // namespace

namespace win32 {

PlacingTurn::PlacingTurn() { AcquireSRWLockShared(&placing); }
PlacingTurn::~PlacingTurn() { ReleaseSRWLockShared(&placing); }

} // namespace win32

void InterruptCleanup::cover(const NativePath &path) {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
  for (int i = 0; slot_ < 0 && i < kSlots; ++i)
    if (!held[i].exchange(true))
      slot_ = i;
  if (slot_ < 0)
    return;
  std::free(covered[slot_].exchange(Copy(win32::WidePath(path))));
}

InterruptCleanup::~InterruptCleanup() {
  if (slot_ < 0)
    return;
  std::free(covered[slot_].exchange(nullptr));
  held[slot_].store(false);
}

} // namespace brenvik
