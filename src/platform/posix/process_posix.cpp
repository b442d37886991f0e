// Process set-up and the command line on POSIX systems.
#include "platform/process.h"
#include "platform/thread_own.h"

#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brenvik {
namespace {

#if defined(__GLIBC__)
// A run's stages make and free tables of megabytes one after another (a jar's directory, its
// listing, the paths of its files). Beside the system's own work, most of what a listing costs
// is faulting such memory in, 4 KiB at a time, which a virtual machine makes dear: some 14 us a
// page where this was measured, against 0.3 us for each 4 KiB of memory in huge pages.
// - Blocks up to this size come from the heap, and what a stage frees there stays for the next,
//   rather than each block being mapped apart, given back when freed and faulted in afresh.
//   (glibc moves to about these values itself, but only once it has freed such a block.)
constexpr std::size_t kMappedApartFrom = std::size_t{32} << 20;
// - The heap's first stretch is made at start and marked for huge pages, where the system gives
//   them on request: a fault then brings in 2 MiB. Memory in it is held in pieces of that size
//   once touched, so the stretch is kept to what a listing of a wide tree needs, and a long run
//   whose memory is scattered holds at most this much more than it uses.
constexpr std::size_t kHugeStretch = std::size_t{16} << 20;

void PrepareHeap() {
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedApartFrom));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kMappedApartFrom));
  const auto brk = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
  const std::uintptr_t start = brk();
  void *volatile block = std::malloc(kHugeStretch); // volatile: a block unused is not made
  std::free(block); // the heap grew by it, and keeps it as free room
  const std::uintptr_t end = brk();
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (start + page - 1) / page * page;
  if (end > from) // none where the heap could not grow, and the block was mapped apart
    ::madvise(reinterpret_cast<void *>(from), end - from, MADV_HUGEPAGE);
}
#else
void PrepareHeap() {}
#endif

} // namespace

void PrepareProcess() {
  // Without TZ, glibc rereads /etc/localtime for every local-time conversion. Naming the same
  // zone file keeps the zone as it was and lets glibc reuse it.
  ::setenv("TZ", ":/etc/localtime", 0);
  PrepareHeap();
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
