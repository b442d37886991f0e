// Process set-up and the command line on POSIX systems.
#include "platform/process.h"
#include "platform/thread_own.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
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
// - Blocks up to this size come from the heap rather than each being mapped apart, given back
//   when freed and faulted in afresh. (glibc moves to about this value itself, but only once it
//   has freed such a block.)
constexpr std::size_t kMappedApartFrom = std::size_t{32} << 20;
// - What a heap keeps free at its top before giving memory back to the system, so that what a
//   stage frees mostly stays for the next. Each thread that allocates has a heap of its own, one
//   a core: a run on many cores (a modpack's mods side by side) would hold this much in each, so
//   it stays a few megabytes.
constexpr std::size_t kKeptAtTop = std::size_t{8} << 20;
// - The main heap's first stretch is made at start and marked for huge pages, where the system
//   gives them on request: a fault then brings in 2 MiB. A small block is left above it, so that
//   the stretch, free room inside the heap rather than at its top, is never given back. Memory in
//   it is held in pieces of 2 MiB once touched, so the stretch is kept to what a listing of a wide
//   tree needs, and a long run whose memory is scattered holds at most this much more than it
//   uses.
constexpr std::size_t kHugeStretch = std::size_t{16} << 20;

// Only its first page is touched.
constexpr std::size_t kFenceSize = std::size_t{64} << 10;
// Above the stretch for the whole run; reachable, so that leak checkers pass it by.
void *heapFence = nullptr;

void PrepareHeap() {
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedApartFrom));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptAtTop));
  const auto brk = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
  const std::uintptr_t start = brk();
  void *volatile block = std::malloc(kHugeStretch); // volatile: a block unused is not made
  // The fence must come from above the block, not from room a block freed earlier left: small
  // blocks freed are many at start, so the fence is larger than most, and the rare room below
  // that could hold it is taken and handed back once the fence is placed.
  void *taken[8];
  int takenCount = 0;
  while ((heapFence = std::malloc(kFenceSize)) != nullptr &&
         std::less<void *>()(heapFence, block) && takenCount < 8)
    taken[takenCount++] = heapFence;
  while (takenCount > 0)
    std::free(taken[--takenCount]);
  std::free(block); // free room below the fence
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
