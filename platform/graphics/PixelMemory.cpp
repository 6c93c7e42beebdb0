#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Blocks from this size on are mapped in huge pages (rounded up to whole
// ones).  The address sanitizer keeps every block on its own heap, to
// watch its edges.
#if defined(__SANITIZE_ADDRESS__) || !defined(MADV_HUGEPAGE)
constexpr size_t kMappedFrom = SIZE_MAX;
#else
constexpr size_t kMappedFrom = size_t(1) << 20;
#endif

size_t MappedBytes(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

void* AllocatePixels(size_t bytes) {
  if (bytes < kMappedFrom) return ::operator new(bytes);
  const size_t size = MappedBytes(bytes);
  // Mapped with a huge page to spare, so that a block aligned to one fits;
  // the ends around it go back at once.
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw), end = start + size + kHugePage;
  const uintptr_t block = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (block > start) munmap(raw, block - start);
  if (end > block + size) munmap(reinterpret_cast<void*>(block + size), end - (block + size));
#ifdef MADV_HUGEPAGE
  // Only advice: without huge pages the block is ordinary memory.
  madvise(reinterpret_cast<void*>(block), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(block);
}

void FreePixels(void* block, size_t bytes) {
  if (!block) return;
  if (bytes < kMappedFrom) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedBytes(bytes));
}
