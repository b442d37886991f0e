// Large tables on POSIX systems: mapped apart from the heap, aligned to huge pages and marked for
// them.
#include "platform/large_array.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace brenvik::detail {
namespace {

// The size of a huge page on the systems Brenvik runs on (x86-64 and 64-bit ARM with 4 KiB
// pages); only the whole ones within a mapping can be huge, so mappings are aligned to it.
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

} // namespace

void *AllocateLarge(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  // Mapped with a huge page to spare, whose unaligned ends are given back.
  void *const mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start)
    ::munmap(mapped, aligned - start);
  if (const std::uintptr_t end = start + size + kHugePage; end > aligned + size)
    ::munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE); // a hint: ignored if refused
#endif
  return reinterpret_cast<void *>(aligned);
}

void FreeLarge(void *memory, std::size_t bytes) { ::munmap(memory, Rounded(bytes)); }

} // namespace brenvik::detail
