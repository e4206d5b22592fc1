#pragma once
// A binary built with counted_heap.cpp sends every operator new and delete
// (under ThreadSanitizer, every allocation, malloc's too) through the hooks
// set here, so that its tests can count what a thread allocates. Only test
// binaries of their own may link it: it replaces the global operators.

#include <cstddef>

namespace counted_heap {
// Any thread; the hooks must not allocate. Null: nothing is counted.
void setHooks(void (*onAllocate)(std::size_t size), void (*onRelease)());
}  // namespace counted_heap
