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
#include "tests/support/TestDocBuilder.h"

struct TRtfRead {
  std::unique_ptr<TDoc> Doc = std::make_unique<TDoc>();
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;

  explicit TRtfRead(std::string_view rtf) {
    Context = std::make_unique<TReaderContext>(*Doc, rtf);
    Ok = ReadRtf(*Context);
  }
  std::string Dump() const {
    static TTestDoc describer("");
    std::string out;
    for (int i = 0; i < Doc->ParCount(); ++i) {
      if (i) out += "\n";
      TPar& par = *Doc->GetPar(i);
      out += describer.DescribeFormat(par.Format) + describer.DescribeText(*par.Text);
    }
    return out;
  }
  std::u16string Text() const {
    std::u16string out;
    for (int i = 0; i < Doc->ParCount(); ++i) {
      TParText text(*Doc->GetPar(i));
      out += text.Text;
    }
    return out;
  }
};
