/*
 * Holds the one pointer through which document reads and writes reach their implementation; a null
 * object takes its place at the start and after nil, so callers need no check.
 */
#include "document/editing/clipboard/ClipboardIo.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

class TNullClipDocumentIo : public TClipDocumentIo {
 public:
  bool Read(TDoc&, const TClipReadRequest&, TClipReadResult&) override { return false; }
  std::string Write(TDoc&, const TTextRange&, int32_t, int32_t, const std::string&) override { return std::string(); }
};

TNullClipDocumentIo gNullIo;
TClipDocumentIo* gIo = &gNullIo;
KST_SEAM("ClipDocumentIo", [] { return gIo == &gNullIo; });

}  // namespace

void SetClipDocumentIo(TClipDocumentIo* io) { gIo = io ? io : &gNullIo; }

TClipDocumentIo& ClipDocumentIo() { return *gIo; }
