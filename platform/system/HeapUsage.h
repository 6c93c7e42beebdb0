// How much memory the process's allocator has handed out.
#pragma once
#include <cstdint>

// The bytes allocated and not yet freed, small blocks and mapped large ones
// together.
uint64_t AllocatedHeapBytes();
