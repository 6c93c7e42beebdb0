// Process-wide state of the filters that a test may change and that the
// next test must not inherit.
#include "filters/docx/DocxReader.h"
#include "filters/html/HtmlReader.h"
#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "tests/support/TestSupport.h"

namespace {
const bool kRegistered = [] {
  AddTestReset([] {
    ResetZipSettings();
    XmlTrimText = XmlOdfSpaces = XmlMixedContent = XmlIndent = 0;
    // The picture seams as the reader tests expect them: empty until a
    // test registers the filters or a sink of its own.
    SetDocxPictureInserter(nullptr);
    SetHtmlObjectSink(nullptr);
  });
  return true;
}();
}  // namespace
