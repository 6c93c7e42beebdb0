// CRC-32 with the reflected polynomial 0xEDB88320, as zip files and PNG
// chunks carry it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/core/List.h"

// The 256 entries of the byte table.
TConstTableView<uint32_t> Crc32Table();
// Continues a CRC over more bytes: start with 0, pass each result on.
uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t size);
inline uint32_t Crc32(const void* data, size_t size) { return UpdateCrc32(0, data, size); }
