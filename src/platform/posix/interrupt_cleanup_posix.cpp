// POSIX implementation of the removal of covered files on SIGINT, SIGTERM and SIGHUP.
#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace brenvik {
namespace {

constexpr int kSlots = 32;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The covered paths. A slot's path belongs to whoever takes it out of the slot: its object, to
// free it, or the handler, to remove the file (and leave the copy, as freeing is not safe in
// a handler). So neither ever uses a path that the other freed.
std::atomic<char *> covered[kSlots];
std::atomic<bool> held[kSlots]; // slots that an object holds
struct sigaction earlier[std::size(kSignals)];

static_assert(std::atomic<char *>::is_always_lock_free, "the handler needs lock-free slots");

// Only async-signal-safe calls: unlink, sigaction, raise.
void OnSignal(int signal, siginfo_t *info, void *context) {
  const int savedErrno = errno;
  for (std::atomic<char *> &slot : covered)
    if (char *path = slot.exchange(nullptr))
      ::unlink(path);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != signal)
      continue;
    const struct sigaction &before = earlier[i];
    if (before.sa_flags & SA_SIGINFO) {
      before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    } else {
      // End as the signal ends a process, so its parent sees the signal. It is blocked while
      // this runs, and arrives once this returns.
      ::sigaction(signal, &before, nullptr);
      ::raise(signal);
    }
  }
  errno = savedErrno;
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction before;
    if (::sigaction(kSignals[i], nullptr, &before) != 0)
      continue;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN)
      continue; // ignored (a job in the background, nohup): it stays so
    earlier[i] = before;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals)
      sigaddset(&action.sa_mask, other); // one removal at a time
    ::sigaction(kSignals[i], &action, nullptr);
  }
}

} // namespace

void InterruptCleanup::cover(const NativePath &path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  for (int i = 0; slot_ < 0 && i < kSlots; ++i)
    if (!held[i].exchange(true))
      slot_ = i;
  if (slot_ < 0)
    return;
  char *copy = ::strdup(path.constData());
  std::free(covered[slot_].exchange(copy));
}

InterruptCleanup::~InterruptCleanup() {
  if (slot_ < 0)
    return;
  std::free(covered[slot_].exchange(nullptr));
  held[slot_].store(false);
}

} // namespace brenvik
