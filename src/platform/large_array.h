// Storage for the large tables a run fills soon after making them, in huge pages where the system
// gives them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace brenvik {
namespace detail {

// Arrays from this size on are taken from the system apart from the heap.
inline constexpr std::size_t kLargeArray = std::size_t{2} << 20;

// `bytes` (at least kLargeArray) of memory from the system, backed by huge pages where it
// gives them on request, as faulting in a large table 4 KiB at a time costs more than filling it
// on a virtual machine; throws std::bad_alloc when there is none. Give it back with FreeLarge.
void *AllocateLarge(std::size_t bytes);
void FreeLarge(void *memory, std::size_t bytes);

} // namespace detail

// The allocator of std::vector for tables that may run to megabytes, such as a jar's directory:
// arrays of kLargeArray bytes and more go to AllocateLarge, smaller ones to the heap.
template <typename T> struct LargeArrayAllocator {
  using value_type = T;

  LargeArrayAllocator() = default;
  template <typename U> LargeArrayAllocator(const LargeArrayAllocator<U> &) noexcept {}

  T *allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    if (n * sizeof(T) >= detail::kLargeArray)
      return static_cast<T *>(detail::AllocateLarge(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T *p, std::size_t n) noexcept {
    if (n * sizeof(T) >= detail::kLargeArray)
      detail::FreeLarge(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }

  template <typename U> bool operator==(const LargeArrayAllocator<U> &) const noexcept {
    return true;
  }
};

// A vector for tables that may run to megabytes.
template <typename T> using LargeVector = std::vector<T, LargeArrayAllocator<T>>;

} // namespace brenvik
