// Feeds arbitrary bytes to the readers of the stored eBook metadata: the
// list of blocks and one block.  What reads must write back to bytes that
// read to the same thing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "filters/epub/EbookMetadataStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto list = ReadEbookMetadataList(bytes);
  if (ReadEbookMetadataList(WriteEbookMetadataList(list)) != list) std::abort();
  TEbookMetadata metadata;
  (void)ReadEbookMetadataBlock(bytes, metadata);
  TEbookMetadata again;
  if (!ReadEbookMetadataBlock(WriteEbookMetadataBlock(metadata), again)) std::abort();
  if (WriteEbookMetadataBlock(again) != WriteEbookMetadataBlock(metadata)) std::abort();
  return 0;
}
