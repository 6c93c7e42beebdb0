#include "document/files/readers/ReaderContext.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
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
      CurrentPar(DocCore(doc).GetPar(DocCore(doc).ParCount() - 1)),
      DefaultCharFormat(GetDefaultCharFormat()),
      DefaultParFormat(GetDefaultParFormat()),
      FInput(PaddedCopy(input)),
      FSize(input.size()) {
  In = TBoundedReader(FInput.data(), input.size());
  ClearBorderSet(PendingBorders);
}

TReaderContext::TReaderContext(TDoc& doc, std::vector<uint8_t>&& paddedInput, size_t size)
    : Doc(doc),
      CurrentPar(DocCore(doc).GetPar(DocCore(doc).ParCount() - 1)),
      DefaultCharFormat(GetDefaultCharFormat()),
      DefaultParFormat(GetDefaultParFormat()),
      FInput(std::move(paddedInput)),
      FSize(size) {
  // A buffer too short for its padding gets it here (the bytes past the
  // input are zeros either way).
  if (FInput.size() < size + ReaderInputPadding) FInput.resize(size + ReaderInputPadding, 0);
  std::fill(FInput.begin() + static_cast<std::ptrdiff_t>(size), FInput.end(), 0);
  In = TBoundedReader(FInput.data(), size);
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
