#include "document/model/doc/ModelCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/TestDocBuilder.h"

namespace {

TModelCheckReport Repair(TDoc& doc) {
  TModelCheckOptions options;
  options.Repair = true;
  return CheckDocumentModel(doc, options);
}

// Each broken structure is found, and mended so that a second check finds
// nothing and the text stays.
TEST(ModelCheck, TablesAreMendedIntoRowsThatEndWithARowEnd) {
  struct TCase {
    const char* Name;
    std::string Description;
    const char* Finding;
    std::string Mended;
  };
  std::string wide;
  for (int i = 0; i < 65; ++i) wide += "c" + std::to_string(i) + "{cell}\n";
  const TCase cases[] = {
      {"a row never closed at the end of the text", "[table=1]a{cell}\n[table=1]b",
       "paragraph 0: a table row without a row end", "a{par}\nb{par}"},
      {"a row never closed before text", "[table=1]a{cell}\n[table=1]b\nafter",
       "paragraph 0: a table row without a row end", "a{par}\nb{par}\nafter{par}"},
      {"a row never closed after a whole table", "a{cell}\n{row 0 2000}\n[table=1]b{cell}\n[table=1]c",
       "paragraph 2: a table row without a row end", "[table=1]a{cell}\n[table=1]{row}\nb{par}\nc{par}"},
      {"a cell end outside a table", "[table=0]a{cell}\nb", "paragraph 0: a cell or row end outside a table",
       "a{par}\nb{par}"},
      {"a row end without cells", "{row 0 2000}\nb", "paragraph 0: a table row without cells", "{par}\nb{par}"},
      {"a paragraph mark inside a paragraph", "a{par}b{cell}\n{row 0 2000}",
       "paragraph 0: a paragraph end inside the paragraph", "[table=1]ab{cell}\n[table=1]{row}"},
      {"a last cell not closed", "a{cell}\n[table=1]b\n{row 0 2000}",
       "paragraph 1: the last cell of a row is not closed", "[table=1]a{cell}\n[table=1]b{cell}\n[table=1]{row}"},
      {"a paragraph without its end mark", "a{nopar}\nb", "paragraph 0: a paragraph without its end mark",
       "a{par}\nb{par}"},
      {"a cell without its end mark", "[table=1]a{nopar}\n{row 0 2000}",
       "paragraph 0: a paragraph without its end mark", "[table=1]a{cell}\n[table=1]{row}"},
  };
  for (const TCase& c : cases) {
    TTestDoc built(c.Description);
    TDoc& doc = built.Doc();
    const TModelCheckReport found = CheckDocumentModel(doc);
    ASSERT_FALSE(found.Sound()) << c.Name;
    EXPECT_EQ(found.Faults[0], c.Finding) << c.Name;
    const TModelCheckReport mended = Repair(doc);
    EXPECT_TRUE(mended.Sound()) << c.Name << ": " << mended.Describe();
    EXPECT_EQ(mended.Repaired[0], c.Finding) << c.Name;
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << c.Name;
    EXPECT_EQ(DumpDocument(doc), c.Mended) << c.Name;
  }
  // A row of 65 cells: the cells past the 63rd join it, and the row gets a
  // definition for each of its cells.
  TTestDoc built(wide + "{row:R 0 100}\n");
  TDoc& doc = built.Doc();
  EXPECT_TRUE(Repair(doc).Sound());
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_EQ(built.Row("R").Def.CellCount(), MaxRowCells);
  EXPECT_EQ(built.Row("R").Def.Cells[1].RightEdge, 820);
  EXPECT_EQ(DocTables(doc).GetCellIndex(64), MaxRowCells - 1);
  EXPECT_EQ(DocTables(doc).GetCellIndex(65), MaxRowCells);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(61)), chCellEnd);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(62)), chParMark);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(63)), chParMark);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(64)), chCellEnd);
}

// Paragraph ends side by side and before a format code, with runs of
// characters between them: each inner end goes, the code and text stay.
TEST(ModelCheck, EveryInnerParagraphEndIsFoundAmongCodesAndRuns) {
  TTestDoc built("a{par}{par}b{par}{b}cd{cell}\n{row 0 2000}");
  TDoc& doc = built.Doc();
  const TModelCheckReport mended = Repair(doc);
  ASSERT_TRUE(mended.Sound()) << mended.Describe();
  ASSERT_FALSE(mended.Repaired.empty());
  EXPECT_EQ(mended.Repaired[0], "paragraph 0: a paragraph end inside the paragraph");
  EXPECT_EQ(DumpDocument(doc), "[table=1]ab{b}cd{cell}\n[table=1]{row}");
}

TEST(ModelCheck, RowDefinitionsFollowTheRowsCells) {
  TTestDoc built("a{cell}\nb{cell}\n{row:R 0 1000 2000 3000}\nc{cell}\nd{cell}\n{row:S 0 1500}");
  TDoc& doc = built.Doc();
  EXPECT_EQ(CheckDocumentModel(doc).Faults,
            (std::vector<std::string>{"paragraph 2: a row of 2 cells with 3 cell definitions",
                                      "paragraph 5: a row of 2 cells with 1 cell definitions"}));
  EXPECT_TRUE(Repair(doc).Sound());
  EXPECT_EQ(built.Row("R").Def.CellCount(), 2);
  ASSERT_EQ(built.Row("S").Def.CellCount(), 2);
  EXPECT_EQ(built.Row("S").Def.Cells[1].RightEdge, 2220);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
}

// A shape anchored in a paragraph that does not list it kept a paragraph
// that went, whose place a new one took (undo and redo met it as a shape
// anchored past that paragraph's end): the paragraph that holds the anchor
// tells it again.
TEST(ModelCheck, AShapeIsAnchoredOnlyInAParagraphThatToldItSo) {
  TModelObjectServicesScope services;
  TTestDoc built("ab{<f:7}d{>f}\nxyz");
  TDoc& doc = built.Doc();
  auto* floating = new TShape(nullptr);
  floating->Props.WrapKind = wkSquare;
  DocObjects(doc).AddShape(floating);
  DocObjects(doc).FloatingShapes.push_back(floating);
  built.Field("f").Object = floating->Handle();
  DocCore(doc).GetPar(0)->TextChanged();
  DocCore(doc).GetPar(0)->Normalize();
  ASSERT_EQ(floating->AnchorPar, DocCore(doc).GetPar(0));
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());

  floating->AnchorPar = DocCore(doc).GetPar(1);
  EXPECT_EQ(CheckDocumentModel(doc).Faults,
            (std::vector<std::string>{"paragraph 1: a shape anchored in a paragraph that did not tell it so"}));
  EXPECT_TRUE(Repair(doc).Sound());
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_EQ(floating->AnchorPar, DocCore(doc).GetPar(0));
  EXPECT_EQ(floating->AnchorOffset, 2);
  EXPECT_EQ(floating->AnchorField, &built.Field("f"));
  DocObjects(doc).FloatingShapes.clear();
}

TEST(ModelCheck, StyleListAndAnchorReferencesResolve) {
  TTestDoc built("[style=7 listlevel=2]a\nb");
  TDoc& doc = built.Doc();
  const TDocPtr otherOwner{NewHeadlessDoc()};
  TDoc& other = *otherOwner;
  const TAutoList* foreign = DocLists(other).AddAutoList(std::make_unique<TAutoList>());
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppList, static_cast<int32_t>(foreign->Handle()));
  TDocFormats& formats = DocFormats(doc);
  formats.Styles->Append(formats.Styles->NewStyle());
  formats.Styles->Style(0)->BasedOn = 5;
  formats.Styles->Style(0)->Next = 9;
  TShape shape(&doc);
  shape.AnchorPar = DocCore(doc).GetPar(1);
  shape.AnchorOffset = 40;
  DocObjects(doc).FloatingShapes.push_back(&shape);
  const TModelCheckReport found = CheckDocumentModel(doc);
  EXPECT_EQ(found.Faults, (std::vector<std::string>{"style 0: based on a style that does not exist",
                                                    "style 0: followed by a style that does not exist",
                                                    "paragraph 0: a style that does not exist",
                                                    "paragraph 0: a list that is not the document's",
                                                    "paragraph 1: a floating shape anchored outside the paragraph"}));
  EXPECT_TRUE(Repair(doc).Sound());
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_EQ(DocFormats(doc).Styles->Style(0)->BasedOn, NoStyle);
  EXPECT_EQ(DocFormats(doc).Styles->Style(0)->Next, 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), 0);
  EXPECT_EQ(DocLists(doc).GetParList(0), nullptr);
  EXPECT_EQ(shape.AnchorOffset, 1);
  DocObjects(doc).FloatingShapes.clear();
  // A list of the document and its levels pass, and so does a handle of
  // no list (read as none).
  ParFormatSetProp(DocCore(doc).GetPar(1)->Format, ppList, 12345);
  TAutoList* list = DocLists(doc).AddAutoList(std::make_unique<TAutoList>());
  DocLists(doc).SetParList(0, list, 3);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
}

// The paragraphs are walked once for every check, yet the findings keep
// the order of the checks (paragraph ends, tables, styles, references),
// found or mended, and a mend of one check is seen by the next.
TEST(ModelCheck, FindingsKeepTheOrderOfTheChecks) {
  const std::string description = "[style=7]a{par}b\n[table=0]c{cell}\n[table=1]d{cell}\ne\n[style=9]f";
  const std::vector<std::string> findings = {
      "paragraph 0: a paragraph without its end mark",    "paragraph 0: a paragraph end inside the paragraph",
      "paragraph 1: a cell or row end outside a table",   "paragraph 2: a table row without a row end",
      "style 0: followed by a style that does not exist", "paragraph 0: a style that does not exist",
      "paragraph 3: a list that is not the document's",   "paragraph 4: a style that does not exist"};
  for (const bool repair : {false, true}) {
    SCOPED_TRACE(repair);
    TTestDoc built(description);
    TDoc& doc = built.Doc();
    DocFormats(doc).Styles->Append(DocFormats(doc).Styles->NewStyle());
    DocFormats(doc).Styles->Style(0)->Next = 9;
    // Lists of the document pass whichever of them a paragraph names; one
    // of another document does not.
    const TDocPtr otherOwner{NewHeadlessDoc()};
    TDoc& other = *otherOwner;
    const TAutoList* foreign = DocLists(other).AddAutoList(std::make_unique<TAutoList>());
    DocLists(doc).AddAutoList(std::make_unique<TAutoList>());
    TAutoList* second = DocLists(doc).AddAutoList(std::make_unique<TAutoList>());
    DocLists(doc).SetParList(2, second, 1);
    ParFormatSetProp(DocCore(doc).GetPar(3)->Format, ppList, static_cast<int32_t>(foreign->Handle()));
    TModelCheckOptions options;
    options.Repair = repair;
    const TModelCheckReport report = CheckDocumentModel(doc, options);
    EXPECT_EQ(repair ? report.Repaired : report.Faults, findings);
    if (!repair) continue;
    EXPECT_TRUE(report.Sound()) << report.Describe();
    EXPECT_TRUE(CheckDocumentModel(doc).Sound());
    EXPECT_EQ(DumpDocument(doc), "ab{par}\nc{par}\n[list=" + std::to_string(second->Handle()) +
                                     " listlevel=1]d{par}\n[listlevel=0x80000000]e{par}\nf{par}");
    EXPECT_EQ(DocLists(doc).GetParList(2), second);
  }
}

// A field with one of its marks only (the other lost by an edit or never
// written) is found, and loses the mark that is left; its text stays, and
// fields with both marks, across paragraphs too, stay as they are.
TEST(ModelCheck, AFieldWithOneMarkLosesIt) {
  TTestDoc built("{<h:0:88}ab\nc{<k:0:88}d{<s:0:88}e\nf{>s}g{>k}\n{<e:0:88}h{>e}i");
  TDoc& doc = built.Doc();
  // The start mark of e goes: its end is left alone.
  TMemory& text = *DocCore(doc).GetPar(3)->Text;
  ASSERT_TRUE(IsCodeAt(text.Data()) && CodeAt(text.Data()) == icFieldStart);
  text.DeleteBytes(0, InlineCodeSize);
  DocCore(doc).GetPar(3)->TextChanged();
  const std::vector<std::string> findings = {"paragraph 0: a field with only its start mark",
                                             "paragraph 3: a field with only its end mark"};
  EXPECT_EQ(CheckDocumentModel(doc).Faults, findings);
  const TModelCheckReport mended = Repair(doc);
  EXPECT_TRUE(mended.Sound()) << mended.Describe();
  EXPECT_EQ(mended.Repaired, findings);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_EQ(built.DescribeAll(), "ab\nc{<k}d{<s}e\nf{>s}g{>k}\nhi");
}

// A field whose end mark stands before its start mark (an edit that moved
// one of them past the other) is found, and loses both marks, in whichever
// paragraphs they stand; its text stays.
TEST(ModelCheck, AFieldWithItsEndBeforeItsStartLosesBothMarks) {
  TTestDoc built("{<r:0:88}a\nb{>r}c\n{<k:0:88}d{>k}");
  TDoc& doc = built.Doc();
  // Takes the first field mark of the paragraph out, as 9 bytes.
  auto takeMark = [&](int32_t par) {
    TMemory& text = *DocCore(doc).GetPar(par)->Text;
    for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(text.Data() + at))
      if (IsCodeAt(text.Data() + at) && IsFieldMark(CodeAt(text.Data() + at))) {
        std::vector<uint8_t> code(text.Data() + at, text.Data() + at + InlineCodeSize);
        text.DeleteBytes(at, InlineCodeSize);
        return code;
      }
    ADD_FAILURE() << "no field mark in paragraph " << par;
    return std::vector<uint8_t>{};
  };
  const std::vector<uint8_t> start = takeMark(0), end = takeMark(1);
  ASSERT_EQ(start.size(), static_cast<size_t>(InlineCodeSize));
  ASSERT_EQ(end.size(), static_cast<size_t>(InlineCodeSize));
  DocCore(doc).GetPar(0)->Text->InsertBytes(end.data(), 0, InlineCodeSize);
  DocCore(doc).GetPar(1)->Text->InsertBytes(start.data(), 0, InlineCodeSize);
  for (int32_t p : {0, 1}) DocCore(doc).GetPar(p)->TextChanged();
  const std::vector<std::string> findings = {"paragraph 0: a field with its end mark before its start mark"};
  EXPECT_EQ(CheckDocumentModel(doc).Faults, findings);
  const TModelCheckReport mended = Repair(doc);
  EXPECT_EQ(mended.Repaired, findings);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_EQ(built.DescribeAll(), "a\nbc\n{<k}d{>k}");
}

// A header or footer whose end mark stands inside a table (a cell, or a row
// end with more rows behind it) leaves the rest of the table to no
// container: the end mark goes to the table's last row end.  One that ends
// behind the table, or at its last row end, is sound.
TEST(ModelCheck, AHeaderOrFooterEndsBehindItsTables) {
  const struct {
    const char* Name;
    std::string Headers;
    const char* Finding;  // empty: sound
    std::string Mended;
  } cases[] = {
      {"in the first cell", "{<h:5}{>h}a{cell}\nb{cell}\n{row 0 1000 2000}\n{<f:5}f{>f}",
       "paragraph 1: a header, footer or note text that ends inside a table",
       "[table=1]{<h}a{cell}\n[table=1]b{cell}\n[table=1]{>h}{row}\n{<f}f{>f}"},
      {"at a row end with a row behind", "{<h:5}a{cell}\n{>h}{row 0 1000}\nb{cell}\n{row 0 1000}\nc",
       "paragraph 2: a header, footer or note text that ends inside a table",
       "[table=1]{<h}a{cell}\n[table=1]{row}\n[table=1]b{cell}\n[table=1]{>h}{row}\nc"},
      {"at the table's last row end", "{<h:5}a{cell}\n{>h}{row 0 1000}\nc", "", ""},
      {"behind the table", "{<h:5}a{cell}\n{row 0 1000}\n{>h}c", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestDoc built("main\n#headers\n" + c.Headers);
    TDoc& doc = built.Doc();
    const TModelCheckReport found = CheckDocumentModel(doc);
    if (!*c.Finding) {
      EXPECT_TRUE(found.Sound()) << found.Describe();
      continue;
    }
    EXPECT_EQ(found.Faults, std::vector<std::string>{c.Finding});
    const TModelCheckReport mended = Repair(doc);
    EXPECT_EQ(mended.Repaired, std::vector<std::string>{c.Finding});
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    EXPECT_EQ(built.DescribeAll(), "main\n" + c.Mended);
  }
}

// Stories that do not add up to the paragraphs cannot be mended.
TEST(ModelCheck, StoriesThatDoNotAddUpAreAFault) {
  TTestDoc built("a\nb");
  TDoc& doc = built.Doc();
  ++DocCore(doc).StoryCounts[stMain];
  EXPECT_FALSE(Repair(doc).Sound());
  --DocCore(doc).StoryCounts[stMain];
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
}

}  // namespace
