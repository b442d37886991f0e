// Windows implementation of the removal of covered files on Ctrl+C, Ctrl+Break and a closing
// console window.
#include "platform/interrupt_cleanup.h"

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

// Runs on a thread of its own that the system starts; returning FALSE lets the next handler
// (in the end the default one, which ends the process) run.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    for (std::atomic<wchar_t *> &slot : covered)
      if (wchar_t *path = slot.exchange(nullptr))
        DeleteFileW(path);
  return FALSE;
}

wchar_t *Copy(const std::wstring &text) {
  auto *copy = static_cast<wchar_t *>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy)
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
  return copy;
}

} // namespace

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
