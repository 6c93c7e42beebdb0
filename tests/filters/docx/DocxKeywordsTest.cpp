/*
 * Checks the number tables of the DOCX filter and its builders of identifiers. Names are looked up
 * to give numbers and turned back again, with 0 standing for an unknown name, so real entries
 * count from 1. The last test joins short fragments to the fixed strings that schema, content type
 * and relationship identifiers need.
 */
#include <gtest/gtest.h>

#include <string>

#include "filters/docx/DocxKeywords.h"
#include "filters/xml/XML.h"

namespace {

TEST(DocxKeywords, ElementNamesAreFoundExactly) {
  struct TCase {
    const char* Name;
    int Number;
  } cases[] = {
      {"w:pPr", wmlPPr},
      {"w:pStyle", wmlPStyle},
      {"w:pageBreakBefore", wmlPageBreakBefore},  // capitals sort first
      {"w:p", wmlP},
      {"w:zoom", wmlZoom},                        // the only name under z
      {"w:autoHyphenation", wmlAutoHyphenation},  // the only name under a
      {"w:b", wmlB},
      {"w:widowControl", wmlWidowControl},
      {"w:gridCol", 0},  // no names under g
      {"a:blip", 0},
      {"wp:inline", 0},
      {"w:PPr", 0},
      {"p", 0},
      {"w:", 0},
      {"w:pp", 0},
      {"", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LookupWmlElementName(c.Name), c.Number);
  }
  // The node overload must agree with the lookup by name. The node is taken and given back here,
  // while the shared empty node below has no name to find and is not released.
  TXML* node = AcquireXmlNode();
  node->Name = "w:tbl";
  EXPECT_EQ(LookupWmlElement(node), wmlTbl);
  ReleaseXmlTree(node);
  EXPECT_EQ(LookupWmlElement(EmptyXmlNode()), 0);
}

TEST(DocxKeywords, EveryEntryIsFoundUnderItsOwnNumber) {
  BuildDocxKeywordIndex();
  // The table keeps its names without the prefix, so "w:" goes in front before the lookup.
  for (int n = 1; n <= WmlElementCount; ++n)
    EXPECT_EQ(LookupWmlElementName("w:" + std::string(WmlElementName(n))), n) << WmlElementName(n);
  for (int n = 1; n <= WmlValueCount; ++n) EXPECT_EQ(LookupWmlValue(WmlValueName(n)), n) << WmlValueName(n);
  // Numbers just outside the range give an empty name: 0 below the first entry, the count plus one
  // above the last.
  EXPECT_EQ(WmlElementName(0), "");
  EXPECT_EQ(WmlValueName(WmlValueCount + 1), "");
}

TEST(DocxKeywords, ValuesAreCaseSensitive) {
  EXPECT_EQ(LookupWmlValue("left"), wvLeft);
  EXPECT_EQ(LookupWmlValue("Left"), 0);
  EXPECT_EQ(LookupWmlValue(""), 0);
  EXPECT_EQ(LookupWmlValue("none"), wvNone);
  EXPECT_EQ(LookupWmlValue("upperRoman"), wvUpperRoman);
  // The start of a longer name is no match, although "upperRoman" is known.
  EXPECT_EQ(LookupWmlValue("upper"), 0);
}

TEST(DocxKeywords, Identifiers) {
  EXPECT_EQ(BuildSchemaUri("/wordprocessingml/2006/main"),
            "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
  EXPECT_EQ(BuildWmlContentType("document.main"),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  EXPECT_EQ(BuildRelationshipType("styles"),
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
}

}  // namespace
