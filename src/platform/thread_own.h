// Objects of a thread's own that live as long as the thread: scratch kept between calls.
#pragma once

namespace brenvik {
namespace detail {

// Calls destroy(object) when the calling thread ends, the latest registered first.
void DestroyAtThreadExit(void (*destroy)(void *), void *object);

} // namespace detail

// This thread's own T for the place that Tag names, default-made at its first use on the thread
// and destroyed when the thread ends. Used in place of a thread_local object with a destructor:
// with MinGW's runtime such destructors may run after the thread's storage is freed, which
// corrupts the heap when threads end (the pointer kept here has nothing to destroy). Qt Core
// holds one such object, QRegularExpression's JIT stack, for each thread that matches: so the
// core uses no QRegularExpression off the UI thread.
template <typename T, typename Tag> T &ThreadOwn() {
  thread_local T *own = nullptr;
  if (!own) {
    own = new T();
    detail::DestroyAtThreadExit([](void *object) { delete static_cast<T *>(object); }, own);
  }
  return *own;
}

} // namespace brenvik
