/*
 * Maps an open file read-only in the constructor and unmaps it in the destructor; any failure
 * leaves the null view that Valid reports.
 */
#include "platform/system/FileMapping.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/base/Streams.h"

TFileMapping::TFileMapping(const TFileStream& file) {
  struct stat st{};
  // mmap refuses a length of zero, so an empty file stops here.
  if (file.Descriptor() < 0 || ::fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
    return;
  const size_t size = static_cast<size_t>(st.st_size);
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
  if (p == MAP_FAILED) return;
  FData = static_cast<const uint8_t*>(p);
  FSize = size;
}

TFileMapping::~TFileMapping() {
  if (FData) ::munmap(const_cast<uint8_t*>(FData), FSize);
}
