/*
 * Checks how a document's sections are measured, found and described: page sizes and margins,
 * column geometry, the table that maps paragraphs and pages to sections, and the scopes offered
 * for a section setting. The table and scope tests build a small document from marked-up text,
 * where paragraphs count from 0 and a # line opens another story. They then change sections, the
 * selection or the view through the document's facets and ask which section answers. Lookups
 * refresh the section table when it is marked dirty, so tests run a lookup or an update before
 * reading a section's paragraph range.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "document/model/text/CompoundFragment.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/Paragraph.h"
#include "document/model/formats/Sections.h"
#include "foundation/core/Constant.h"
#include "foundation/core/List.h"
#include "platform/base/StringList.h"
#include "tests/support/SectionTestDoc.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/FakeDocServices.h"

namespace sectionstest {

namespace {

// A test document in which every "{S}" is the break of a new section of the
// document; the document's own first section takes the rest of the text.
class TSectionDoc : public TSectionTestDoc {
 public:
  using TSectionTestDoc::TSectionTestDoc;
  // Gives the document's section by index, counted from 0 in text order. The pointer is the live
  // section and not a copy, so tests write through it and later lookups see the change.
  TSection* S(int i) { return DocSections(Doc()).GetSection(i); }
};

// Makes the selection one range.
void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  // Reset drops ranges that an earlier Add put in, so none survives from a previous step. An item
  // 0 must still exist afterwards, because the next line writes into it.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
}

// ---------------------------------------------------------------------------
// Records

TEST(PageParams, KeepTheirByteLayout) {
  // The numbers are byte offsets from the start of the record, so a new field that shifts one of
  // them fails here. MirrorMargins at 40 and NoEndnotes at 43, for example, leave PageWidthPx at
  // 44 directly after the single-byte fields.
  EXPECT_EQ(offsetof(TPageParams, Orientation), 8u);
  EXPECT_EQ(offsetof(TPageParams, TextHeightPx), 12u);
  EXPECT_EQ(offsetof(TPageParams, LeftMargin), 16u);
  EXPECT_EQ(offsetof(TPageParams, FooterDistance), 36u);
  EXPECT_EQ(offsetof(TPageParams, MirrorMargins), 40u);
  EXPECT_EQ(offsetof(TPageParams, NoEndnotes), 43u);
  EXPECT_EQ(offsetof(TPageParams, PageWidthPx), 44u);
  EXPECT_EQ(offsetof(TPageParams, PageWidthZoomed), 68u);
  EXPECT_EQ(offsetof(TPageParams, LeftMarginZoomed), 76u);
  EXPECT_EQ(offsetof(TPageParams, TextWidth), 92u);
  EXPECT_EQ(offsetof(TPageParams, LineNumberRestart), 108u);
  EXPECT_EQ(offsetof(TSectionProps, Columns), 20u);
}

// The default text width follows from the page and its side margins: 12240 - 1440 - 1440 = 9360.
// The pixel width stays 0, as the defaults fill in no screen measures.
TEST(PageParams, DefaultsAndClearedValues) {
  TPageParams p;
  SetDefaultPageParams(p);
  EXPECT_EQ(p.PageWidth, 12240);
  EXPECT_EQ(p.PageHeight, 15840);
  EXPECT_EQ(p.LeftMargin, 1440);
  EXPECT_EQ(p.HeaderDistance, 720);
  EXPECT_EQ(p.TextWidth, 9360);
  EXPECT_EQ(p.LineNumberStart, 1);
  EXPECT_EQ(p.Orientation, 0);
  EXPECT_EQ(p.PageWidthPx, 0);
  // Clearing marks values as undefined instead of zeroing them: four-byte fields get INT32_MIN and
  // one-byte fields UndefinedByteProp, which keeps them distinct from a real 0. Padding bytes are
  // the exception and become 0.
  PageParamsClear(p);
  EXPECT_EQ(p.PageWidth, INT32_MIN);
  EXPECT_EQ(p.LineNumberStart, INT32_MIN);
  EXPECT_EQ(p.BottomMarginZoomed, INT32_MIN);
  EXPECT_EQ(p.Orientation, UndefinedByteProp);
  EXPECT_EQ(p.NoEndnotes, UndefinedByteProp);
  EXPECT_EQ(p.Pad1[0], 0);
}

// Each row gives raw values and what clamping makes of them. Columns with a leading C hold the
// expected results; the one Header value feeds both the header and the footer distance.
TEST(PageParams, ClampingKeepsATextAreaOnThePage) {
  struct TCase {
    int32_t Width, Height, Left, Right, Top, Bottom, Header;
    int32_t CWidth, CHeight, CLeft, CRight, CTop, CBottom, CHeader;
  };
  // At least 180 is kept for text in each direction, and the left or top margin is served first.
  // With width 12240 and left 12000 the right margin shrinks to 12240 - 12000 - 180 = 60; with
  // left 12100 the left itself is cut to 12060 and the right drops to 0. Header and footer
  // distances stop at two fifths of the page height, 15840 * 0.4 = 6336, rounded to the nearest
  // unit. Negative margins and distances become 0.
  const TCase cases[] = {
      {1000, 40000, 0, 0, 0, 0, 0, 1440, 31680, 0, 0, 0, 0, 0},
      {12240, 15840, 12000, 1440, 1440, 1440, 720, 12240, 15840, 12000, 60, 1440, 1440, 720},
      {12240, 15840, 12100, 1440, 1440, 1440, 720, 12240, 15840, 12060, 0, 1440, 1440, 720},
      {12240, 15840, -5, -5, 16000, 500, 9000, 12240, 15840, 0, 0, 15660, 0, 6336},
      {12240, 15844, 1440, 1440, 1440, 1440, 9000, 12240, 15844, 1440, 1440, 1440, 1440, 6338},  // 6337.6
      {12240, 15840, 1440, 1440, 1440, 1440, -1, 12240, 15840, 1440, 1440, 1440, 1440, 0},
  };
  for (const TCase& c : cases) {
    TPageParams p;
    SetDefaultPageParams(p);
    p.PageWidth = c.Width;
    p.PageHeight = c.Height;
    p.LeftMargin = c.Left;
    p.RightMargin = c.Right;
    p.TopMargin = c.Top;
    p.BottomMargin = c.Bottom;
    p.HeaderDistance = p.FooterDistance = c.Header;
    ClampPageParams(p);
    EXPECT_EQ(p.PageWidth, c.CWidth);
    EXPECT_EQ(p.PageHeight, c.CHeight);
    EXPECT_EQ(p.LeftMargin, c.CLeft) << c.Left;
    EXPECT_EQ(p.RightMargin, c.CRight) << c.Left;
    EXPECT_EQ(p.TopMargin, c.CTop);
    EXPECT_EQ(p.BottomMargin, c.CBottom);
    EXPECT_EQ(p.HeaderDistance, c.CHeader);
    EXPECT_EQ(p.FooterDistance, c.CHeader);
  }
}

TEST(Columns, BoundsOfEqualAndUnequalColumns) {
  TPageParams g;
  SetDefaultPageParams(g);  // text width 9360
  TSectionProps p = DefaultSectionProps();
  struct TCase {
    int32_t Count, Spacing, N;
    TColumnBounds Expected;
  };
  // Three equal columns share what the two gaps leave: (9360 - 2 * 720) / 3 = 2640, so they start
  // at 0, 3360 and 6720. Left and Right lie in the middle of the gaps, which makes neighbours
  // meet: column 0 ends at 2640 + 360 = 3000, where column 1 begins. A spacing of 8000 is cut to
  // 9360 * 7 / 10 = 6552, which leaves (9360 - 6552) / 2 = 1404 for each column.
  const TCase cases[] = {
      {1, 720, 0, {0, 9360, 0, 0, 9360}},             // one column: no spacing
      {3, 720, 0, {0, 2640, 720, 0, 3000}},
      {3, 720, 1, {3360, 2640, 720, 3000, 6360}},
      {3, 720, 2, {6720, 2640, 720, 6360, 9360}},
      {2, 8000, 0, {0, 1404, 6552, 0, 4680}},         // spacing limited to 7/10 of the text
      {0, 720, 0, {0, 9360, 0, 0, 9360}},             // a bad count reads as one
      {3, 720, 7, {6720, 2640, 720, 6360, 9360}},     // a column past the last reads as the last
  };
  for (const TCase& c : cases) {
    p.ColumnCount = c.Count;
    p.Spacing = c.Spacing;
    const TColumnBounds b = GetColumnBounds(p, g, c.N);
    EXPECT_EQ(b.X, c.Expected.X) << c.Count << "/" << c.N;
    EXPECT_EQ(b.Width, c.Expected.Width) << c.Count << "/" << c.N;
    EXPECT_EQ(b.Spacing, c.Expected.Spacing) << c.Count << "/" << c.N;
    EXPECT_EQ(b.Left, c.Expected.Left) << c.Count << "/" << c.N;
    EXPECT_EQ(b.Right, c.Expected.Right) << c.Count << "/" << c.N;
  }
  // With unequal widths each column brings its own width and the spacing after it. Column 1 starts
  // at 2000 + 400 = 2400; half of the gap before it gives Left 2400 - 200 = 2200, and half of the
  // gap after it gives Right 2400 + 3000 + 400 = 5800.
  p.EqualWidth = 0;
  p.ColumnCount = 3;
  p.Columns[0] = {0, 2000, 400, 0, 0};
  p.Columns[1] = {0, 3000, 800, 0, 0};
  p.Columns[2] = {0, 3160, 0, 0, 0};
  const TColumnBounds b = GetColumnBounds(p, g, 1);
  EXPECT_EQ(b.X, 2400);
  EXPECT_EQ(b.Left, 2200);
  EXPECT_EQ(b.Right, 5800);
  EXPECT_EQ(GetColumnBounds(p, g, 2).Right, 9360);
}

TEST(Columns, UnequalWidthsAreFittedToTheTextWidth) {
  TPageParams g;
  SetDefaultPageParams(g);
  TSectionProps p = DefaultSectionProps();
  p.EqualWidth = 0;
  p.ColumnCount = 2;
  p.Columns[0] = {0, 1000, 360, 0, 0};
  p.Columns[1] = {0, 3000, 0, 0, 0};
  // The copy is taken before the fit, so it still holds the old widths and can show that fitting
  // changes the column definition.
  TSectionProps same = p;
  EXPECT_TRUE(SameColumnDefinition(p, same));
  // Only the widths are scaled and the spacing keeps its 360. The widths must therefore fill 9360
  // - 360 = 9000, shared in the proportion 1000 to 3000.
  FitColumnsToTextWidth(p, g);
  EXPECT_EQ(p.Columns[0].Width, 2250);  // 1000 * 9000 / 4000
  EXPECT_EQ(p.Columns[1].Width, 6750);
  EXPECT_FALSE(SameColumnDefinition(p, same));
  same.EqualWidth = 1;
  TSectionProps other = same;
  other.Columns[0].Width = 1;  // ignored for equal widths
  EXPECT_TRUE(SameColumnDefinition(same, other));
}

TEST(Columns, FittingRoundsAndLeavesSettingsItCannotScaleAlone) {
  struct TCase {
    const char* Name;
    int32_t TextWidth;
    int32_t Equal;
    std::vector<std::pair<int32_t, int32_t>> Columns;  // width, spacing after
    std::vector<int32_t> Widths;                       // after fitting
  };
  // In the first row 9360 - 720 = 8640 is to be filled by widths that sum to 7000: 3000 * 8640 /
  // 7000 = 3702.9 gives 3703 and 4000 gives 4937. A width sum of 0 would be a division by zero,
  // and a text width of 600 less 720 of spacing is negative, so both rows keep their widths. A
  // single column is not stretched to the text either.
  const TCase cases[] = {
      {"scaled and rounded", 9360, 0, {{3000, 720}, {4000, 0}}, {3703, 4937}},
      {"already fitting", 9360, 0, {{3000, 720}, {5640, 0}}, {3000, 5640}},
      {"equal widths", 9360, 1, {{3000, 720}, {4000, 0}}, {3000, 4000}},
      {"one column", 9360, 0, {{3000, 0}}, {3000}},
      {"widths summing to 0", 9360, 0, {{0, 720}, {0, 0}}, {0, 0}},
      {"text narrower than the spacings", 600, 0, {{3000, 720}, {4000, 0}}, {3000, 4000}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPageParams g;
    SetDefaultPageParams(g);
    // The fit goes by this field. Page width less margins would still give 9360, so the row with
    // 600 would be scaled if the width were worked out afresh.
    g.TextWidth = c.TextWidth;
    TSectionProps p = DefaultSectionProps();
    p.EqualWidth = c.Equal;
    p.ColumnCount = static_cast<int32_t>(c.Columns.size());
    for (size_t i = 0; i < c.Columns.size(); ++i) p.Columns[i] = {0, c.Columns[i].first, c.Columns[i].second, 0, 0};
    FitColumnsToTextWidth(p, g);
    for (size_t i = 0; i < c.Widths.size(); ++i) EXPECT_EQ(p.Columns[i].Width, c.Widths[i]) << "column " << i;
  }
}

// ---------------------------------------------------------------------------
// The section table

TEST(SectionTable, ADocumentWithoutBreaksHasOneSection) {
  TTestDoc test("one\ntwo\nthree\n#headers\nheader");
  TDoc& doc = test.Doc();
  // Marking the table dirty makes the first lookup below build it; that lookup also clears the
  // mark, as the last check shows. Paragraph 3 is the header: it maps to section 0 although
  // LastPar stops at 2, the end of the main text.
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(DocSections(doc).GetSectionOfPar(p), DocSections(doc).GetSection(0)) << p;
  const TSection& s = *DocSections(doc).GetSection(0);
  EXPECT_EQ(s.Index, 0);
  EXPECT_EQ(s.FirstPar, 0);
  EXPECT_EQ(s.LastPar, 2);
  EXPECT_FALSE(DocCore(doc).Mode(mfSectionTableDirty));
}

// A break closes the section of the paragraph it stands in, so paragraph 2 is still in section 1
// and section 2 starts at paragraph 3. The last section ends with the main story at paragraph 4,
// not with the header.
TEST(SectionTable, BreaksDivideTheMainText) {
  TSectionDoc d("a{S}\nb\nc{S}\nd\ne\n#headers\nh");
  TDoc& doc = d.Doc();
  const int32_t expected[] = {0, 1, 1, 2, 2, 2};  // paragraph 5 is the header
  for (int32_t p = 0; p < 6; ++p) EXPECT_EQ(DocSections(doc).GetSectionOfPar(p), d.S(expected[p])) << p;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.S(i)->Index, i);
  EXPECT_EQ(d.S(1)->FirstPar, 1);
  EXPECT_EQ(d.S(1)->LastPar, 2);
  EXPECT_EQ(d.S(2)->FirstPar, 3);
  EXPECT_EQ(d.S(2)->LastPar, 4);
  EXPECT_EQ(DocCore(doc).GetStoryOfPar(5), stHeadersFooters);
  // A paragraph number past the end of the document is answered with the last story instead of
  // failing.
  EXPECT_EQ(DocCore(doc).GetStoryOfPar(99), stHeadersFooters);
  EXPECT_EQ(DocCore(doc).GetStoryEnd(stMain), 4);
  // The table is rebuilt only when marked dirty.
  d.S(1)->FirstPar = 42;
  DocSections(doc).GetSectionOfPar(0);
  EXPECT_EQ(d.S(1)->FirstPar, 42);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocSections(doc).GetSectionOfPar(0);
  EXPECT_EQ(d.S(1)->FirstPar, 1);
}

// The break in paragraph 1 carries the handle of a section owned by another document. It must not
// divide the text, so paragraphs 1 and 2 stay together in section 1, and the foreign section's own
// paragraph range must not be overwritten.
TEST(SectionTable, ABreakOfAnotherDocumentsSectionIsPassedOver) {
  const TDocPtr otherOwner{NewHeadlessDoc()};
  TDoc& other = *otherOwner;
  TSection* foreign = DocSections(other).GetSection(0);
  TSectionDoc d("a{S}\nb{sect=" + std::to_string(foreign->Handle()) + "}\nc");
  TDoc& doc = d.Doc();
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(2), d.S(1));
  EXPECT_EQ(d.S(1)->FirstPar, 1);
  EXPECT_EQ(foreign->FirstPar, 0);
  EXPECT_EQ(foreign->LastPar, 0);
}

TEST(SectionTable, NoteParagraphsBelongToTheSectionOfTheirReference) {
  TSectionDoc d(
      "a{<r1:3}1{>r1}{S}\n"
      "b\n"
      "c{<r2:3}2{>r2}\n"
      "#footnotes\n"
      "{<b1:2}note one\n"
      "more of note one{>b1}\n"
      "{<b2:2}note two{>b2}\n"
      "#endnotes\n"
      "{<e1:2}endnote{>e1}");
  TDoc& doc = d.Doc();
  TTestDoc& t = *d.Test;
  // A note paragraph finds its section through the link from the note's field to its reference
  // mark. The first mark is in section 0 and the second in section 1; the endnote also links to
  // the first mark, so its answer tells placement by reference apart from placement at the end.
  t.Field("b1").Link = &t.Field("r1");
  t.Field("b2").Link = &t.Field("r2");
  t.Field("e1").Link = &t.Field("r1");
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(3), d.S(0));
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(4), d.S(0));  // a later paragraph of the same note
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(5), d.S(1));
  // Endnotes placed at the end of the document (as by default), and every
  // note in the draft views, belong to the last section.
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(6), d.S(1));
  // Position 0 sends the endnote to the section of its reference and 3 back to the last section.
  // The footnote lookup that follows shows that footnotes ignore this setting.
  d.S(0)->Endnotes.Position = 0;
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(6), d.S(0));
  d.S(0)->Endnotes.Position = 3;
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(6), d.S(1));
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(3), d.S(0));
  DocView(doc).ViewMode = vmDraft;
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(3), d.S(1));
  // With a current field index the reference's range is used.
  DocView(doc).ViewMode = vmPrintLayout;
  DocCore(doc).SetMode(mfFieldIndexDirty, false);
  // The stored range is moved to paragraph 0 while the mark itself stays in paragraph 2. The
  // answer changes to section 0, which shows that the range was used and the text was not searched
  // again.
  MakeRange(t.Field("r2").Range, 0, 1, 0, 2);
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(5), d.S(0));
}

TEST(SectionTable, AnEditedHeaderBelongsToTheSectionOfTheEditedPage) {
  TFakeViewService view;
  TSectionDoc d("a{S}\nb\n#headers\n{<h:5}header{>h}\nfooter");
  TDoc& doc = d.Doc();
  // The fake view maps pages to sections: page 0 shows section 0, pages 1 and 2 show section 1.
  view.PageSections = {d.S(0), d.S(1), d.S(1)};
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(2), d.S(1));  // headers outside editing: the last section
  DocSections(doc).EditedHeaderFooter = &d.Test->Field("h");
  // Only paragraphs inside this range take the section of the edited page. Paragraph 2 is inside
  // and follows page 0; paragraph 3 is outside and keeps the answer for headers that are not being
  // edited.
  MakeRange(DocSections(doc).EditedHeaderFooter->Range, 2, 0, 2, 6);
  DocSections(doc).EditedPage = 0;
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(2), d.S(0));
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(3), d.S(1));  // not in the edited container
  // Page numbers outside the layout are limited to the first or last page. With no pages at all,
  // section 0 is the answer.
  EXPECT_EQ(DocSections(doc).GetSectionOfPage(-3), d.S(0));
  EXPECT_EQ(DocSections(doc).GetSectionOfPage(99), d.S(1));
  view.PageSections.clear();
  EXPECT_EQ(DocSections(doc).GetSectionOfPage(5), d.S(0));
}

TEST(SectionTable, PageGroupsShareThePageParametersOfTheirFirstSection) {
  TSectionDoc d("a{S}\nb{S}\nc");
  TDoc& doc = d.Doc();
  // The break kind belongs to the section that the break closes, so a continuous break on section
  // 0 keeps section 1 in its page group. Section 2 opens a group of its own.
  d.S(0)->Props.BreakKind = sbContinuous;
  d.S(1)->PageParams.PageWidth = 20000;  // inside the first group
  d.S(2)->PageParams.PageWidth = 15000;
  d.S(2)->PageParams.PageHeight = 16000;
  d.S(2)->PageParams.LeftMargin = 0;
  EXPECT_EQ(DocSections(doc).GetPageGroupSection(1), d.S(0));
  EXPECT_EQ(DocSections(doc).GetPageGroupSection(2), d.S(2));
  DocSelection(doc).Caret.Pos = MakePos(1, 0);
  EXPECT_EQ(DocSections(doc).GetCaretPageParams().PageWidth, 12240);
  // Only the first section of each group counts, which leaves out the 20000 set on section 1. The
  // widest text comes from section 2: 15000 - 0 - 1440 = 13560.
  const TPageExtents e = DocSections(doc).GetMaxPageExtents();
  EXPECT_EQ(e.WidestPage, 15000);
  EXPECT_EQ(e.TallestPage, 16000);
  EXPECT_EQ(e.WidestText, 13560);
  EXPECT_EQ(d.S(1)->GetColumnBounds(0).Width, 9360);  // the group's text width
}

TEST(SectionTable, ColumnWidthsAreFittedOnceAfterAChange) {
  TSectionDoc d("a{S}\nb");
  TDoc& doc = d.Doc();
  TSectionProps& p = d.S(1)->Props;
  p.EqualWidth = 0;
  p.ColumnCount = 2;
  p.Columns[0] = {0, 1000, 360, 0, 0};
  p.Columns[1] = {0, 3000, 0, 0, 0};
  // The mode is a one-time request. The next lookup fits the widths, 1000 becoming 2250, and
  // clears the mode; a width written afterwards stays as it is until the mode is set again.
  DocCore(doc).SetMode(mfFitColumnWidths, true);
  DocSections(doc).GetSectionOfPar(0);
  EXPECT_EQ(p.Columns[0].Width, 2250);
  EXPECT_FALSE(DocCore(doc).Mode(mfFitColumnWidths));
  p.Columns[0].Width = 1000;
  DocSections(doc).GetSectionOfPar(0);
  EXPECT_EQ(p.Columns[0].Width, 1000);
}

TEST(SectionTable, SectionsOfRangesAndTheirCommonProperties) {
  TSectionDoc d("a{S}\nb{S}\nc{S}\nd\n#footnotes\nnote");
  TDoc& doc = d.Doc();
  for (int i = 0; i < 4; ++i) d.S(i)->Props.ColumnCount = i < 2 ? 2 : 3;
  TTextRange r;
  MakeRange(r, 0, 0, 2, 0);  // ends at the start of paragraph 2
  // A range that ends at offset 0 of a paragraph holds nothing of it, so section 2 is not in the
  // list. The caller has to give the list back with ReleaseList.
  TList* list = DocSections(doc).GetSectionsOfRange(r);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(1), d.S(1));
  ReleaseList(list);

  // No range has been selected yet, so the caret's section supplies the properties.
  DocSelection(doc).Caret.Pos = MakePos(2, 0);
  EXPECT_EQ(DocSections(doc).GetSelectionSectionProps().ColumnCount, 3);
  Select(doc, 0, 0, 1, 1);
  TSectionProps props = DocSections(doc).GetSelectionSectionProps();
  EXPECT_EQ(props.ColumnCount, 2);
  EXPECT_EQ(props.LineBetween, 0);
  // Sections 0 and 1 have two columns and section 3 has three, so the common count becomes
  // INT32_MIN, meaning mixed. Properties on which the sections agree, such as EqualWidth, keep
  // their value.
  DocSelection(doc).Selection->Add(3, 0, 3, 1);
  props = DocSections(doc).GetSelectionSectionProps();
  EXPECT_EQ(props.ColumnCount, INT32_MIN);
  EXPECT_EQ(props.EqualWidth, 1);
  d.S(3)->Props.LineBetween = 1;
  EXPECT_EQ(DocSections(doc).GetSelectionSectionProps().LineBetween, INT32_MIN);
  // A range in the notes counts with the section of the note.
  Select(doc, 4, 0, 4, 2);
  list = DocSections(doc).GetSectionsOfFragment(*DocSelection(doc).Selection);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Items(0), d.S(3));
  ReleaseList(list);
}

TEST(SectionTable, PagesOfSectionsComeFromTheTextAreas) {
  TFakeViewService view;
  TSectionDoc d("a{S}\nb\nc");
  TDoc& doc = d.Doc();
  // The pages are worked out from each section's paragraph range, so the table has to be current
  // first.
  DocSections(doc).UpdateSectionTable();
  // These areas put paragraph 0 on page 0 and paragraphs 1 and 2 on pages 1 and 2.
  view.TextAreas = {{0, 0}, {1, 1}, {1, 2}, {2, 2}};
  DocSections(doc).UpdateSectionPages();
  EXPECT_EQ(d.S(0)->FirstPage, 0);
  EXPECT_EQ(d.S(0)->LastPage, 0);
  EXPECT_EQ(d.S(1)->FirstPage, 1);
  EXPECT_EQ(d.S(1)->LastPage, 2);
  view.TextAreas = {{0, 0}};
  DocSections(doc).UpdateSectionPages(d.S(1));
  // A section without any text area ends with an inverted range, first page above last page. Code
  // that reads these fields must expect that.
  EXPECT_EQ(d.S(1)->FirstPage, MaxInt);
  EXPECT_EQ(d.S(1)->LastPage, INT32_MIN);
  EXPECT_EQ(d.S(0)->LastPage, 0);
}

TEST(SectionTable, ASectionEndsInARangeThatPassesItsLastCharacter) {
  TSectionDoc d("ab{S}\ncd");
  TDoc& doc = d.Doc();
  DocSections(doc).UpdateSectionTable();
  // The break counts as a character here: a, b and the break take offsets 0 to 2. A range ending
  // at 2 therefore stops just before the break, and one ending at 3 has passed it.
  TSection& s = *d.S(0);  // paragraph 0, three characters
  struct TCase {
    int32_t Par, Offset;
    bool Ends;
  };
  for (const TCase& c : {TCase{0, 2, false}, {0, 3, true}, {1, 0, true}}) {
    TTextRange r;
    MakeRange(r, 0, 0, c.Par, c.Offset);
    EXPECT_EQ(s.EndsInRange(r), c.Ends) << c.Par << ":" << c.Offset;
  }
  // While a selection is copied into a clip the paragraph before counts.
  TTextRange r;
  MakeRange(r, 0, 0, 0, 1);
  DocCore(doc).PushModeOn(mfCopyingToClip);
  EXPECT_TRUE(s.EndsInRange(r));
  DocCore(doc).PopMode();
}

TEST(SectionTable, HeadersAreDimmedWhileTheBodyIsEdited) {
  TFakeDocHost host;
  TTestDoc t("body\n#headers\nheader");
  TDoc& doc = t.Doc();
  EXPECT_FALSE(DocSections(doc).IsParDimmed(0));
  EXPECT_TRUE(DocSections(doc).IsParDimmed(1));
  // The container has no range set; having one registered as edited is enough to turn the dimming
  // round. Print preview then switches dimming off.
  TField container(fkHeaderFooter);
  DocSections(doc).EditedHeaderFooter = &container;
  EXPECT_TRUE(DocSections(doc).IsParDimmed(0));
  EXPECT_FALSE(DocSections(doc).IsParDimmed(1));
  DocView(doc).PrintPreview = 1;
  EXPECT_FALSE(DocSections(doc).IsParDimmed(0));
  // The container is a local declared after the document, so it is destroyed first. Clearing the
  // pointer keeps the document from holding a dangling one during its own destruction.
  DocSections(doc).EditedHeaderFooter = nullptr;
}

TEST(SectionTable, TheDropCapFieldStandsAtTheParagraphStart) {
  TTestDoc t("{<d:8}W{>d}ords\nplain\nx{<e:8}Y{>e}");
  TDoc& doc = t.Doc();
  // Paragraph 0 opens with the field, while in paragraph 2 a character comes first. Paragraph 7
  // does not exist, which gives null and no failure.
  EXPECT_EQ(DocFormats(doc).GetDropCapField(0), &t.Field("d"));
  EXPECT_EQ(DocFormats(doc).GetDropCapField(1), nullptr);
  EXPECT_EQ(DocFormats(doc).GetDropCapField(2), nullptr);  // not at the start
  EXPECT_EQ(DocFormats(doc).GetDropCapField(7), nullptr);
}

// Untidy paragraphs are read from their leading codes: the answer is the
// tidied paragraph's, and a paragraph without a drop cap is not tidied.
TEST(SectionTable, TheDropCapFieldOfAnUntidyParagraph) {
  const struct {
    const char* Text;
    bool DropCap;
  } cases[] = {
      {"{<d:8}W{>d}ords", true},        // at the start
      {"{b}{i}{<d:8}W{>d}ords", true},  // after format codes
      {"{<e:1}{<d:8}W{>d}{>e}", true},  // after a bookmark's mark
      {"{b}{b}{<d:8}W{>d}", true},      // redundant codes that tidying removes
      {"{tab}{<d:8}W{>d}", false},      // after an object
      {"x{<d:8}Y{>d}", false},          // after a character
      {"{<e:1}Y{>e}ords", false},       // another field
      {"plain", false},                 // no field
  };
  for (const auto& c : cases) {
    TTestDoc t(c.Text);
    TPar& par = t.Par(0);
    // Reporting a text change drops the normalized flag. The ASSERT confirms it, since a paragraph
    // that was already tidy would not exercise the reading of leading codes.
    par.TextChanged();
    ASSERT_FALSE(par.Flags & pfNormalized) << c.Text;
    // Field d is looked up only in rows that expect a drop cap, because some of the other texts
    // contain no such field.
    EXPECT_EQ(DocFormats(t.Doc()).GetDropCapField(0), c.DropCap ? &t.Field("d") : nullptr) << c.Text;
    EXPECT_EQ((par.Flags & pfNormalized) != 0, c.DropCap) << c.Text;
  }
}

// ---------------------------------------------------------------------------
// Scopes

TEST(Scopes, TheScopesOfferedFollowTheSelectionAndTheSections) {
  TSectionDoc d("a{S}\nbb\ncc\n#headers\nh");
  TDoc& doc = d.Doc();
  struct TCase {
    int32_t StartPar, StartOffset, EndPar, EndOffset;
    uint32_t Allowed;
    const char* Scopes;
    uint8_t Default;
  };
  // Allowed is a bit mask in which bit n permits scope n: 31 permits 0 to 4, and 0x1D leaves out
  // bit 1. Scope 0 is the whole document, 1 runs from the caret on, 2 is the selected text, 3 is
  // one section and 4 several. The default is the first scope listed. A selection that covers a
  // section exactly is offered as that section, not as text.
  const TCase cases[] = {
      {0, 0, 0, 0, 31, "3 0", 3},                    // caret at the very start
      {1, 1, 1, 1, 31, "3 1 0", 3},                  // caret inside
      {1, 1, 1, 1, 0x1D, "3 0", 3},                  // "this point forward" not allowed
      {1, 0, 1, 2, 31, "2 3 0", 2},                  // text inside one section
      {0, 1, 2, 1, 31, "4 0", 4},                    // across two sections
      {1, 0, 3, 0, 31, "3 0", 3},                    // exactly the second section
      {3, 0, 3, 1, 31, "3 0", 3},                    // in the header story
      {1, 1, 1, 1, 0, "", 0},                        // nothing allowed
  };
  for (const TCase& c : cases) {
    Select(doc, c.StartPar, c.StartOffset, c.EndPar, c.EndOffset);
    DocSelection(doc).Caret.Pos = MakePos(c.StartPar, c.StartOffset);
    TStringList list;
    const uint8_t scope = DocSections(doc).FillApplyToList(list, c.Allowed);
    std::string numbers;
    for (int i = 0; i < list.Count(); ++i)
      numbers += (i ? " " : "") + std::to_string(ListItemId(list, i));
    EXPECT_EQ(numbers, c.Scopes) << c.StartPar << ":" << c.StartOffset;
    EXPECT_EQ(scope, c.Default) << c.StartPar << ":" << c.StartOffset;
  }
  TStringList list;
  DocSelection(doc).Selection->Reset();
  DocSections(doc).FillApplyToList(list, 1);
  EXPECT_EQ(list[0], "Whole document");
}

TEST(Scopes, OneSectionOffersNoSectionScopes) {
  TTestDoc t("abc\ndef");
  TDoc& doc = t.Doc();
  DocSelection(doc).Caret.Pos = MakePos(1, 1);
  TStringList list;
  // Scope 3 is left out because a single section is the same as the whole document. The caret
  // inside the text leaves scopes 1 and 0, and 1 becomes the default.
  EXPECT_EQ(DocSections(doc).FillApplyToList(list, 31), 1);
  EXPECT_EQ(list.Count(), 2);
  Select(doc, 0, 1, 0, 2);
  list.Clear();
  EXPECT_EQ(DocSections(doc).FillApplyToList(list, 31), 2);
  EXPECT_EQ(list.CommaText(), "\"Selected text\",\"Whole document\"");
}

}  // namespace

}  // namespace sectionstest
