/*
 * Adds the allocator's in-use bytes and its separately mapped bytes.
 */
#include "platform/system/HeapUsage.h"

#include <malloc.h>

uint64_t AllocatedHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}
