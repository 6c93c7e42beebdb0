// Feeds arbitrary bytes to the check of encrypted documents (header, body
// and check value) with a fixed password, and reads the RTF of a file that
// passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/files/security/EncryptedDocuments.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "foundation/core/Constant.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitConstants(1024, 96, 1024);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string password = GetEncryptionManager().Scramble("fuzz password");
  std::string plain;
  if (!VerifyEncryptedFile(std::string_view(reinterpret_cast<const char*>(data), size), password, &plain)) return 0;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, plain);
  (void)ReadRtf(context);
  return 0;
}
