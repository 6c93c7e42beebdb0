// Page, column and note settings given to a scope, page-number settings
// and envelopes: each one undo step that gives the bytes back.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/List.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace sectionformattest {

namespace {

// Builds small documents from a text notation, points the selection at a place in them, runs a
// section or envelope operation and reads the result back from the section table, the paragraphs
// and the undo list. Tests of undo take a byte snapshot before the operation and compare it with
// one taken after the undo, leaving out the caret. Where an operation adds sections,
// UpdateSectionTable has to run before sections are counted or fetched by index. The envelope
// tests share one request, and the page-count test fills the layout service by hand in place of a
// real layout.
void Select(TDoc& doc, int32_t p0, int32_t o0, int32_t p1, int32_t o1) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), p0, o0, p1, o1);
  DocSelection(doc).Caret = TCaretPos{MakePos(p1, o1), 0, 0};
}

// A paragraph's text without codes and without its mark.
std::string PlainText(TDoc& doc, int32_t par) {
  // Only one trailing unit is dropped, and only when it is below 32, so a text that ends in a
  // letter stays whole. Each UTF-16 unit is narrowed to a char, which keeps the result right for
  // the plain ASCII texts used here.
  TParText text(*DocCore(doc).GetPar(par));
  std::u16string s(text.Text);
  if (!s.empty() && s.back() < 32) s.pop_back();
  return std::string(s.begin(), s.end());
}

// Cuts off the last sizeof(TTextPos) bytes, so it depends on Snapshot writing the caret position
// at its very end. The comparison then covers the document and not where an undo leaves the caret.
std::string WithoutCaret(const std::string& snapshot) { return snapshot.substr(0, snapshot.size() - sizeof(TTextPos)); }

// Reads the newest entry with an unchecked cast, so it belongs after an operation that has
// recorded a step, and the entry has to be a TOperation.
const char* LastName(TDoc& doc) { return static_cast<TOperation*>(DocUndo(doc).UndoList->Last())->Name(); }

class SectionFormat : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
  TFakeDocHost Host;
  TLineLayoutService View;
};

TEST_F(SectionFormat, NewPageSetupForThisSectionStartsOnANewPage) {
  TUndoTestDoc t("a{S}\nb{S}\nc");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  DocSections(doc).UpdateSectionTable();
  // Both breaks start as continuous, so that the next-page kind expected below can come only from
  // the operation.
  DocSections(doc).GetSection(0)->Props.BreakKind = sbContinuous;
  DocSections(doc).GetSection(1)->Props.BreakKind = sbContinuous;
  Select(doc, 1, 0, 1, 0);
  const std::string before = Snapshot(doc);
  TPageParams request;
  PageParamsClear(request);
  request.PageWidth = 15000;
  // The last argument goes with the kind of record passed: 0 with TPageParams here, 1 with
  // TSectionProps and 2 with the pair of TNoteSettings in the tests below. Record and number have
  // to be changed together.
  EXPECT_TRUE(DocFormats(doc).ApplySectionFormat(scThisSection, nullptr, &request, 0));
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(LastName(doc), "change page settings");
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.PageWidth, 15000);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 10000);
  // The breaks before and behind the section become next-page breaks.
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbNextPage);
  // BreakKind belongs to the break that ends a section. Section 0 therefore holds the break before
  // the changed section, and section 1 the break behind it.
  EXPECT_EQ(DocSections(doc).GetSection(1)->Props.BreakKind, sbNextPage);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  // Settings that change nothing record nothing.
  DocUndo(doc).Redo();
  // The redo has already set the width to 15000, so the same request finds nothing to change: it
  // returns false and the list stays at one step.
  EXPECT_FALSE(DocFormats(doc).ApplySectionFormat(scThisSection, nullptr, &request, 0));
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1);
}

TEST_F(SectionFormat, SelectedTextGetsASectionOfItsOwn) {
  TUndoTestDoc t("one\ntwo\nthree");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // Offsets 0 to 3 cover the letters of "two" but not its paragraph mark; the whole paragraph
  // still becomes the middle section.
  Select(doc, 1, 0, 1, 3);
  const std::string before = Snapshot(doc);
  TSectionProps columns = DefaultSectionProps();
  columns.BreakKind = 255;
  columns.ColumnCount = 2;
  EXPECT_TRUE(DocFormats(doc).ApplySectionFormat(scSelectedText, nullptr, &columns, 1));
  EXPECT_STREQ(LastName(doc), "format sections");
  // The operation has put breaks around the selection, so the table is brought up to date before
  // its sections are counted.
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 3);
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.ColumnCount, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 2);
  EXPECT_EQ(DocSections(doc).GetSection(2)->Props.ColumnCount, 1);
  TTextRange middle;
  MakeRange(middle, DocSections(doc).GetSection(1)->FirstPar, 0, DocSections(doc).GetSection(1)->LastPar, 0);
  // Describe writes codes along with the text, so only the first three characters are compared.
  EXPECT_EQ(t.T().Describe(DocSections(doc).GetSection(1)->FirstPar).substr(0, 3), "two");
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  DocUndo(doc).Redo();
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(doc).SectionCount(), 3);

  // From inside a paragraph to the start of the next: the part before the
  // start stays in the first section.
  TUndoTestDoc t2("one\ntwo\nthree");
  TDoc& doc2 = t2.Doc();
  AttachWindow(doc2);
  // In "two" offset 3 is the mark and offset 4 lies behind it, at the start of "three". The
  // selection is "wo" with its mark, so the sections become "one" and "t", then "wo", then
  // "three".
  Select(doc2, 1, 1, 1, 4);
  EXPECT_TRUE(DocFormats(doc2).ApplySectionFormat(scSelectedText, nullptr, &columns, 1));
  DocSections(doc2).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc2).SectionCount(), 3);
  const TSection& own = *DocSections(doc2).GetSection(1);
  EXPECT_EQ(own.Props.ColumnCount, 2);
  EXPECT_EQ(PlainText(doc2, own.FirstPar), "wo");
  EXPECT_EQ(PlainText(doc2, DocSections(doc2).GetSection(0)->LastPar), "t");
  EXPECT_EQ(PlainText(doc2, DocSections(doc2).GetSection(2)->FirstPar), "three");
}

TEST_F(SectionFormat, ThisPointForwardAndTheWholeDocument) {
  {
    TUndoTestDoc t("one\ntwo");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    Select(doc, 1, 0, 1, 0);
    TSectionProps columns = DefaultSectionProps();
    columns.BreakKind = 255;
    columns.ColumnCount = 3;
    // With only a caret at the start of "two", a single break is needed: the text before it keeps
    // one column and the rest to the end gets three.
    EXPECT_TRUE(DocFormats(doc).ApplySectionFormat(scThisPointForward, nullptr, &columns, 1));
    DocSections(doc).UpdateSectionTable();
    ASSERT_EQ(DocSections(doc).SectionCount(), 2);
    EXPECT_EQ(DocSections(doc).GetSection(0)->Props.ColumnCount, 1);
    EXPECT_EQ(DocSections(doc).GetSection(1)->Props.ColumnCount, 3);
  }
  {
    TUndoTestDoc t("a{S}\nb");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    Select(doc, 0, 0, 0, 0);
    // The array carries footnote settings first and endnote settings second, and the operation
    // takes both at once.
    TNoteSettings notes[2] = {DefaultFootnoteSettings(), DefaultEndnoteSettings()};
    notes[0].StartNumber = 5;
    EXPECT_TRUE(DocFormats(doc).ApplySectionFormat(scWholeDocument, nullptr, notes, 2));
    EXPECT_STREQ(LastName(doc), "footnotes/endnotes");
    EXPECT_EQ(DocSections(doc).GetSection(0)->Footnotes.StartNumber, 5);
    // The caret stands in section 0, so this section can have got its 5 only through the
    // whole-document scope.
    EXPECT_EQ(DocSections(doc).GetSection(1)->Footnotes.StartNumber, 5);
  }
}

TEST_F(SectionFormat, PageNumbersOfTheSelectedSections) {
  TUndoTestDoc t("a{S}\nb{S}\nc");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // The selection runs from the start of "b" into "c", so it touches sections 1 and 2 and leaves
  // section 0 out.
  Select(doc, 1, 0, 2, 1);
  const std::string before = Snapshot(doc);
  TPageNumberFormat settings{0x0103, 5};
  DocState(doc).DoDataOperation(ocSetPageNumbers, &settings);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(LastName(doc), "Page Numbers");
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageNumberFormat, 0);
  // Of the format 0x0103 only 0x03 is stored in the section; the 0x01 above it is dropped.
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageNumberFormat, 3) << "the low byte";
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageNumberStart, 5);
  EXPECT_EQ(DocSections(doc).GetSection(2)->PageNumberStart, 5);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  // The caret's section alone without a selection.
  Select(doc, 0, 0, 0, 0);
  DocState(doc).DoDataOperation(ocSetPageNumbers, &settings);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageNumberStart, 5);
  // This section had start number 5 until the undo. The -1 of a section without a start number
  // shows that the second operation stayed in the caret's section.
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageNumberStart, -1);
}

// The page fields of the section show the new numbering at once, in a
// step chained to the numbering's, so that one undo takes both back.
TEST_F(SectionFormat, PageNumbersBringThePageFieldsUpToDate) {
  TTestDoc t("page {<p:0:33}1{>p}");
  // The notation gives the field's place and its old result "1"; its code is set separately. On
  // the first page a start number of 5 then turns the result into "5".
  t.Field("p").Code = u"PAGE";
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  Select(doc, 0, 0, 0, 0);
  const std::string before = t.DescribeAll();
  TPageNumberFormat settings{0, 5};
  DocState(doc).DoDataOperation(ocSetPageNumbers, &settings);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageNumberStart, 5);
  EXPECT_EQ(t.DescribeAll(), "page {<p}5{>p}");
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 2);
  EXPECT_STREQ(LastName(doc), "Page Numbers");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageNumberStart, -1);
}

class Envelopes : public SectionFormat {
 protected:
  TEnvelopeRequest Request() {
    TEnvelopeRequest r;
    r.Width = 13680;
    r.Height = 5940;
    r.ReturnLeft = 300;
    r.ReturnTop = 500;
    r.AddresseeLeft = 4000;
    r.AddresseeTop = 5000;
    // Both addresses end in two line breaks to show how these are trimmed. The one kept here ends
    // "Here", so that "You" begins a paragraph of its own, and no empty paragraph comes between
    // the blocks.
    r.ReturnAddress = u"Me\r\nHere\r\n\r\n";
    r.Addressee = u"You\r\nThere\r\n\r\n";
    return r;
  }
  // Gives -1 for a paragraph without a style, so that the comparison fails in the test instead of
  // following a null pointer.
  int32_t StyleOf(TDoc& doc, int32_t par) {
    const TStyle* s = DocCore(doc).GetPar(par)->GetStyle();
    return s ? s->BuiltInId : -1;
  }
};

TEST_F(Envelopes, AnEnvelopeIsASectionOfItsOwnWithBothAddresses) {
  TUndoTestDoc t("Dear Sir,");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  DocFormats(doc).Styles->InitDefault();
  // "Dear Sir," has nine characters, so the caret stands at the end of the letter.
  Select(doc, 0, 9, 0, 9);
  const std::string before = Snapshot(doc);
  const TEnvelopeRequest request = Request();
  DocState(doc).DoDataOperation(ocInsertEnvelope, const_cast<TEnvelopeRequest*>(&request));
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(LastName(doc), "Envelope");
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  const TSection& envelope = *DocSections(doc).GetSection(1);
  EXPECT_EQ(envelope.PageParams.PageWidth, 13680);
  EXPECT_EQ(envelope.PageParams.PageHeight, 5940);
  EXPECT_EQ(envelope.PageParams.LeftMargin, 0);
  EXPECT_EQ(envelope.PageParams.TopMargin, 0);
  EXPECT_EQ(envelope.PageParams.HeaderDistance, 0);
  // A section with an empty slot shows the container of the section before it. The envelope has
  // one of its own in every slot, so the letter's headers and footers don't appear on it.
  for (TField* container : envelope.HeadersFooters) {
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Kind, fkHeaderFooter);
  }
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 12240) << "the letter keeps its page";
  // Return address: two lines, one final break kept; addressee: two lines,
  // its final breaks gone.
  const int32_t first = envelope.FirstPar;
  EXPECT_EQ(PlainText(doc, first - 1), "Dear Sir,");
  EXPECT_EQ(DocCore(doc).GetPar(first - 1)->GetEndingSection(), DocSections(doc).GetSection(0))
      << "the letter ends with the break";
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbNextPage);
  EXPECT_EQ(PlainText(doc, first), "Me");
  EXPECT_EQ(PlainText(doc, first + 1), "Here");
  EXPECT_EQ(PlainText(doc, first + 2), "You");
  EXPECT_EQ(PlainText(doc, first + 3), "There");
  // GetStoryEnd gives the last paragraph itself, not the one behind it, so "There" is the last of
  // the main story and the addressee's final breaks have left no empty paragraph.
  EXPECT_EQ(first + 3, DocCore(doc).GetStoryEnd(stMain));
  EXPECT_EQ(StyleOf(doc, first), bsEnvelopeReturn);
  EXPECT_EQ(StyleOf(doc, first + 1), bsEnvelopeReturn);
  EXPECT_EQ(StyleOf(doc, first + 2), bsEnvelopeAddress);
  EXPECT_EQ(StyleOf(doc, first + 3), bsEnvelopeAddress);
  auto prop = [&](int32_t par, int n) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, n); };
  // The request gives positions in ten-thousandths of the envelope's size. ReturnLeft 300 of the
  // width 13680 is 410.4, stored as 410, and ReturnTop 500 of the height 5940 is 297.
  EXPECT_EQ(prop(first, ppLeftIndent), 410);
  EXPECT_EQ(prop(first + 1, ppLeftIndent), 410);
  EXPECT_EQ(prop(first, ppSpaceBefore), 297);
  // AddresseeLeft 4000 of 13680 gives 5472, and AddresseeTop 5000 of 5940 gives 2970 from the top.
  // The return block takes 2 * 240 + 297 = 777 of that, which leaves 2193 as space before.
  EXPECT_EQ(prop(first + 2, ppLeftIndent), 5472);
  // Its space before loses the height of the return block: two lines of
  // 240 twips and its space before.
  EXPECT_EQ(prop(first + 2, ppSpaceBefore), 2970 - (2 * 240 + 297));
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(first, 1))[cpSize], 20);
  EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(first + 2, 1))[cpSize], 24);
  DocUndo(doc).Undo();
  EXPECT_TRUE(WithoutCaret(Snapshot(doc)) == WithoutCaret(before));
  // The addressee's paragraphs carried this style before the undo, so the step had to add it to
  // the style list, and undoing has to take it out again.
  EXPECT_EQ(DocFormats(doc).Styles->FindByBuiltInId(bsEnvelopeAddress), -1);
}

TEST_F(Envelopes, AnEmptyFirstParagraphIsReusedWhenAsked) {
  for (bool reuse : {true, false}) {
    TUndoTestDoc t("");
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    DocFormats(doc).Styles->InitDefault();
    Select(doc, 0, 0, 0, 0);
    TEnvelopeRequest request = Request();
    request.ReuseEmptySection = reuse;
    // Without a return address the addressee comes first in the envelope, which is why "You" is
    // expected in its first paragraph.
    request.ReturnAddress.clear();
    // A return block taller than the addressee's top leaves no negative
    // space.
    request.AddresseeTop = 0;
    DocState(doc).DoDataOperation(ocInsertEnvelope, &request);
    DocSections(doc).UpdateSectionTable();
    // With reuse the empty paragraph becomes part of the envelope and there is one section.
    // Without it the empty text keeps section 0 and the envelope follows as section 1, so the last
    // section is the envelope either way.
    EXPECT_EQ(DocSections(doc).SectionCount(), reuse ? 1 : 2);
    const int32_t first = DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1)->FirstPar;
    EXPECT_EQ(PlainText(doc, first), "You");
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(first)->Format, ppSpaceBefore), 0);
    EXPECT_EQ(DocSections(doc).GetSection(DocSections(doc).SectionCount() - 1)->PageParams.PageWidth, 13680);
  }
}

TEST_F(Envelopes, TrailingEnvelopePagesAreCounted) {
  // Paragraphs marked "e" are in the envelope address style.
  auto count = [&](const char* styles, std::vector<std::pair<int32_t, int32_t>> areas) {
    std::string description;
    // Puts each letter into a paragraph of its own: "llee" becomes four paragraphs, and the index
    // of a letter is the index of its paragraph.
    for (const char* c = styles; *c; ++c) description += std::string(description.empty() ? "" : "\n") + *c;
    TUndoTestDoc t(description);
    TDoc& doc = t.Doc();
    DocFormats(doc).Styles->InitDefault();
    TStyle* address = DocFormats(doc).Styles->NewStyle();
    address->InternalName = u"Envelope Address";
    const int32_t style = DocFormats(doc).Styles->Append(address);
    GetStyleManager().LocalizeStyleNames(*DocFormats(doc).Styles);
    for (int32_t p = 0; styles[p]; ++p)
      if (styles[p] == 'e') {
        TParFormat f = DocCore(doc).GetPar(p)->Format;
        ParFormatSetProp(f, ppStyle, style);
        DocCore(doc).GetPar(p)->Format = f;
      }
    // One entry per page, all for the same section. The page count comes from the last area, so
    // the areas have to be in page order: a last area {2, 3} gives three pages.
    View.PageSections.assign(areas.empty() ? 0 : static_cast<size_t>(areas.back().first + 1),
                             DocSections(doc).GetSection(0));
    // Each pair is a page and the first paragraph of its text area. The area reaches to the
    // paragraph where the next one starts, so {0, 0}, {1, 2} puts paragraphs 0 and 1 on page 0.
    View.TextAreas = areas;
    return DocFormats(doc).CountEnvelopePages();
  };
  EXPECT_EQ(count("llee", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 2);
  EXPECT_EQ(count("llee", {{0, 0}, {1, 2}, {2, 3}}), 2);
  // Page 0 holds "l", "l" and "e", and page 1 the last "e". The envelope line on the first page
  // adds nothing, so the count is 1.
  EXPECT_EQ(count("llee", {{0, 0}, {1, 3}}), 1);
  // The first page never counts, and the count stops at the first page
  // from the end without an envelope line.
  EXPECT_EQ(count("ee", {{0, 0}}), 0);
  EXPECT_EQ(count("ee", {{0, 0}, {1, 1}}), 1);
  EXPECT_EQ(count("lel", {{0, 0}, {1, 1}, {2, 2}}), 0);
  // Counting from the end, page 3 is an envelope page and page 2 is not, so the envelope line on
  // page 1 is never reached.
  EXPECT_EQ(count("lele", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 1);
}

}  // namespace

}  // namespace sectionformattest
