// Reads RTF snippets into a document and describes the result in the
// notation of the test document builder: one line per paragraph, its
// paragraph properties that differ from the default in brackets, then its
// text and codes ({par} for a paragraph mark).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/Document.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/DocumentDump.h"

struct TRtfRead {
  std::unique_ptr<TDoc> Doc = std::make_unique<TDoc>();
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;

  explicit TRtfRead(std::string_view rtf) {
    Context = std::make_unique<TReaderContext>(*Doc, rtf);
    Ok = ReadRtf(*Context);
  }
  std::string Dump() const { return DumpDocument(*Doc); }
  std::u16string Text() const { return DocumentText(*Doc); }
};
