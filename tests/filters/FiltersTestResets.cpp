// Process-wide state of the filters that a test may change and that the
// next test must not inherit.
#include "filters/xml/XML.h"
#include "filters/zip/ZipWriter.h"
#include "tests/support/TestSupport.h"

namespace {
const bool kRegistered = [] {
  AddTestReset([] {
    ResetZipSettings();
    XmlTrimText = XmlOdfSpaces = XmlMixedContent = XmlIndent = 0;
  });
  return true;
}();
}  // namespace
