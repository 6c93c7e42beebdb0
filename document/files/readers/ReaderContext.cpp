#include "document/files/readers/ReaderContext.h"

#include <cstring>

#include "document/model/doc/Document.h"
#include "foundation/files/ZipReader.h"
#include "platform/base/Streams.h"

namespace {

std::vector<uint8_t> PaddedCopy(std::string_view input) {
  // Copied, then padded with zeros: the input is not cleared first.
  std::vector<uint8_t> copy;
  copy.reserve(input.size() + ReaderInputPadding);
  copy.assign(input.begin(), input.end());
  copy.resize(input.size() + ReaderInputPadding, 0);
  return copy;
}

}  // namespace

TReaderContext::TReaderContext(TDoc& doc, std::string_view input)
    : Doc(doc),
      CurrentPar(doc.GetPar(doc.ParCount() - 1)),
      DefaultCharFormat(GetDefaultCharFormat()),
      DefaultParFormat(GetDefaultParFormat()),
      FInput(PaddedCopy(input)),
      FSize(input.size()) {
  In = TBoundedReader(FInput.data(), input.size());
  ClearBorderSet(PendingBorders);
}

TReaderContext::~TReaderContext() {
  // The input may be the plaintext of an encrypted document.
  if (!FInput.empty()) ::explicit_bzero(FInput.data(), FInput.size());
}

void TReaderContext::ReplaceInput(std::string_view input) {
  std::vector<uint8_t> copy = PaddedCopy(input);
  if (!FInput.empty()) ::explicit_bzero(FInput.data(), FInput.size());
  FInput.swap(copy);
  FSize = input.size();
  In = TBoundedReader(FInput.data(), input.size());
}
