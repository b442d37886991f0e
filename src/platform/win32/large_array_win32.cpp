// Large tables on Windows: from the heap, which gives them pages of the usual size.
#include "platform/large_array.h"

#include <new>

namespace brenvik::detail {

void *AllocateLarge(std::size_t bytes) { return ::operator new(bytes); }

void FreeLarge(void *memory, std::size_t) { ::operator delete(memory); }

} // namespace brenvik::detail
