// Memory for the pixels of bitmaps.  A picture of a megabyte or more (a
// page, a window's back picture) is mapped in whole huge pages when the
// system offers them: its first writing then costs a few page faults
// instead of one per 4 kB, which on a virtual machine is most of the time
// a fresh page picture takes.
#pragma once
#include <cstddef>
#include <new>

void* AllocatePixels(size_t bytes);
void FreePixels(void* block, size_t bytes);

template <class T>
struct TPixelAllocator {
  using value_type = T;
  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
  void deallocate(T* block, size_t n) { FreePixels(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const TPixelAllocator<U>&) const {
    return true;
  }
};
