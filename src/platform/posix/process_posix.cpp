// Process set-up and the command line on POSIX systems.
#include "platform/process.h"
#include "platform/thread_own.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace brenvik {

void PrepareProcess() {
  // Without TZ, glibc rereads /etc/localtime for every local-time conversion. Naming the same
  // zone file keeps the zone as it was and lets glibc reuse it.
  ::setenv("TZ", ":/etc/localtime", 0);
}

std::vector<QByteArray> CommandLineArguments(int argc, char **argv) {
  std::vector<QByteArray> arguments;
  for (int i = 1; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  return arguments;
}

} // namespace brenvik

namespace brenvik::detail {

void DestroyAtThreadExit(void (*destroy)(void *), void *object) {
  // glibc runs the destructors of thread_local objects while the thread's storage is still there.
  struct Pending {
    std::vector<std::pair<void (*)(void *), void *>> objects;
    ~Pending() {
      for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        it->first(it->second);
    }
  };
  thread_local Pending pending;
  pending.objects.emplace_back(destroy, object);
}

} // namespace brenvik::detail
