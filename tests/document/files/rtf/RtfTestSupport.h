// Reads RTF snippets into a document and describes the result in the
// notation of the test document builder: one line per paragraph, its
// paragraph properties that differ from the default in brackets, then its
// text and codes ({par} for a paragraph mark).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "tests/support/DocumentDump.h"

struct TRtfRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;

  explicit TRtfRead(std::string_view rtf) {
    Context = std::make_unique<TReaderContext>(*Doc, rtf);
    Ok = ReadRtf(*Context);
  }
  std::string Dump() const { return DumpDocument(*Doc); }
  std::u16string Text() const { return DocumentText(*Doc); }
};

// The RTF of a whole document, written to memory.
std::string WriteToMemory(TDoc& doc, uint8_t flags = 0);
