// A document described in the notation of the test document builder: one
// line per paragraph, its paragraph properties that differ from the
// default in brackets, then its text and codes ({par} for a paragraph
// mark).  For tests of every reader.
#pragma once
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/TestDocBuilder.h"

inline std::string DumpDocument(const TDoc& whole) {
  const TDocCore& doc = DocCore(whole);
  static TTestDoc describer("");
  std::string out;
  for (int i = 0; i < doc.ParCount(); ++i) {
    if (i) out += "\n";
    TPar& par = *doc.GetPar(i);
    out += describer.DescribeFormat(par.Format) + describer.DescribeText(*par.Text);
  }
  return out;
}

// The plain text of every paragraph, one after the other.
inline std::u16string DocumentText(const TDoc& whole) {
  const TDocCore& doc = DocCore(whole);
  std::u16string out;
  for (int i = 0; i < doc.ParCount(); ++i) {
    TParText text(*doc.GetPar(i));
    out += text.Text;
  }
  return out;
}
