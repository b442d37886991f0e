// Process set-up and the command line on POSIX systems.
#include "platform/process.h"

#include <cstdlib>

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
