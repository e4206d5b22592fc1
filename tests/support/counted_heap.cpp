/*
 * Reports heap traffic to two hooks, one given the size of each allocation and one called at each
 * release. Normally it replaces the global new and delete operators with ones built on malloc and
 * free, so direct malloc calls go unseen; under ThreadSanitizer the runtime's own hooks forward to
 * the same two pointers. Until setHooks is called both are null and memory is handed out
 * unreported.
 */
#include "tests/support/counted_heap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Initialised at compile time, so allocations made by other static constructors already find a
// valid null here.
std::atomic<void (*)(std::size_t)> allocateHook{nullptr};
std::atomic<void (*)()> releaseHook{nullptr};
}  // namespace

#ifdef SORV_THREAD_SANITIZER
// clang's ThreadSanitizer runtime defines the allocation operators itself, so
// they cannot be replaced: its allocator's hooks see every allocation instead,
// malloc's as well as new's.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onRelease)(const volatile void*));

namespace {
void allocated(const volatile void*, std::size_t size) {
  // Loaded once into a local: the pointer tested is the one called, even if setHooks clears it in
  // between.
  if (auto hook = allocateHook.load(std::memory_order_relaxed)) hook(size);
}

void released(const volatile void*) {
  if (auto hook = releaseHook.load(std::memory_order_relaxed)) hook();
}
}  // namespace
#else
namespace {
// The hook sees the size asked for, before any rounding, and runs even if the allocation then
// fails. A hook that uses new itself comes back in here.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
  if (auto hook = allocateHook.load(std::memory_order_relaxed)) hook(size);
  // malloc(0) may return null, which allocateOrThrow would take for a failure.
  size = size == 0 ? 1 : size;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 =
  // 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

void release(void* p) noexcept {
  // Deleting null is legal and frees nothing, so it is not reported.
  if (!p) return;
  if (auto hook = releaseHook.load(std::memory_order_relaxed)) hook();
  std::free(p);
}

// Equal to the limit tested in allocate, so plain requests go to malloc.
constexpr std::size_t kPlain = alignof(std::max_align_t);
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(a));
}
// All forms of delete end alike: free takes memory from malloc and aligned_alloc, and needs
// neither size nor alignment.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
#endif

void counted_heap::setHooks(void (*onAllocate)(std::size_t), void (*onRelease)()) {
#ifdef SORV_THREAD_SANITIZER
  // A static local, so the runtime's hooks are installed once; later calls only swap the pointers
  // below.
  [[maybe_unused]] static const int installed = __sanitizer_install_malloc_and_free_hooks(allocated, released);
#endif
  // Two separate stores: another thread may briefly see the new allocation hook with the old
  // release hook.
  allocateHook = onAllocate;
  releaseHook = onRelease;
}
