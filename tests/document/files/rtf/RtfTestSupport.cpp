/*
 * Runs a document's main text through the normal save path into memory, giving tests the RTF as a
 * string.
 */
#include "tests/document/files/rtf/RtfTestSupport.h"

#include "document/model/doc/facets/DocFiles.h"

std::string WriteToMemory(TDoc& doc, uint8_t flags) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Flags = flags;
  options.Range = MainTextRange(doc);
  // A failed save fails the test without stopping it, so the caller still gets a string.
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  // Copied because the view points into the local buffer.
  return std::string(memory.AsStringView());
}
