#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxLayout.h"
#include "document/layout/boxes/PageFields.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"

namespace paginationtest {

namespace {

struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

// Every character of the test font at 12 points is 120 twips wide and a
// line is 300 twips high.  The fixture's pages are 3000 by 3000 twips with
// margins of 300: 20 characters a line, 8 lines a page.
constexpr int32_t LineH = 300;

class PaginationTest : public testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    TestFont = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
  }
  void TearDown() override {
    Doc.reset();
    Manager.reset();
    Font.reset();
  }

  // "{S}" in the description makes a new section; every paragraph is in the
  // test font.
  TDoc& Build(std::string description) {
    std::vector<TSection*> made;
    for (size_t at; (at = description.find("{S}")) != std::string::npos;) {
      made.push_back(new TSection(nullptr));
      description.replace(at, 3, "{sect=" + std::to_string(made.back()->Handle()) + "}");
    }
    const std::string font = "{font=" + std::to_string(TestFont) + "}";
    std::string withFont;
    size_t start = 0;
    while (start <= description.size()) {
      size_t end = description.find('\n', start);
      if (end == std::string::npos) end = description.size();
      std::string line = description.substr(start, end - start);
      if (!line.empty() && line[0] != '#') {
        const size_t bracket = line[0] == '[' ? line.find(']') + 1 : 0;
        line.insert(bracket, font);
      }
      withFont += line;
      if (end < description.size()) withFont += '\n';
      start = end + 1;
    }
    Doc = std::make_unique<TTestDoc>(withFont);
    TDoc& doc = Doc->Doc();
    for (size_t i = 0; i < made.size(); ++i) {
      made[i]->Doc = &doc;
      DocSections(doc).Sections->Insert(static_cast<int>(i), made[i]);
    }
    DocCore(doc).SetMode(mfSectionTableDirty, true);
    DocSections(doc).UpdateSectionTable();
    for (int i = 0; i < DocSections(doc).SectionCount(); ++i) SmallPage(*DocSections(doc).GetSection(i));
    return doc;
  }

  static void SmallPage(TSection& s) {
    TPageParams& g = s.PageParams;
    g.PageWidth = g.PageHeight = 3000;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
    g.HeaderDistance = g.FooterDistance = 150;
    g.TextWidth = 2400;
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t TestFont = 0;
};

// The main-text lines of every page as "paragraph.first character" with
// their top in page twips.
std::vector<std::string> PageLines(TDoc& doc) {
  std::vector<std::string> out;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TPage& page = *GetPage(doc, k);
    TList* lines = page.GetLines(AreaBit(akMain));
    std::string s;
    for (int i = 0; i < lines->Count(); ++i) {
      const TLine& l = *static_cast<const TLine*>(lines->Items(i));
      const TBox& box = *static_cast<const TBox*>(l.Box);
      const TPoint o = box.GetOriginTwips(TPoint{0, l.Y}, nullptr);
      if (!s.empty()) s += ' ';
      s += std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" + std::to_string(o.Y);
    }
    ReleaseList(lines);
    out.push_back(s);
  }
  return out;
}

using TPages = std::vector<std::string>;

// The same for the footnote lines.
std::vector<std::string> PageNoteLines(TDoc& doc) {
  std::vector<std::string> out;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TList* lines = GetPage(doc, k)->GetLines(AreaBit(akFootnotes));
    std::string s;
    for (int i = 0; i < lines->Count(); ++i) {
      const TLine& l = *static_cast<const TLine*>(lines->Items(i));
      if (static_cast<const TBox*>(l.Box)->AreaKind != akFootnotes) continue;
      const TPoint o = static_cast<const TBox*>(l.Box)->GetOriginTwips(TPoint{0, l.Y}, nullptr);
      if (!s.empty()) s += ' ';
      s += std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" + std::to_string(o.Y);
    }
    ReleaseList(lines);
    out.push_back(s);
  }
  return out;
}

// The tree of a page: one line per box, indented by depth: its role, its
// twips rectangle and its line count.
std::string DescribeBox(const TBox& b, int depth) {
  std::string role = b.Kind == bkPage               ? "page"
                     : (b.Flags & bfRowEnd)         ? "rowend"
                     : b.Kind == bkCell             ? "cell"
                     : b.Kind == bkTable            ? "table"
                     : (b.Flags & bfSectionBody)    ? "body"
                     : (b.Flags & bfColumn)         ? "column"
                     : (b.Flags & bfLineBox)        ? "lines"
                     : (b.Flags & bfFooterArea)     ? "footer"
                     : b.AreaKind == akHeaderFooter ? "header"
                                                    : "area";
  std::string s = std::string(size_t(depth) * 2, ' ') + role + " " + std::to_string(b.Twips.Left) + "," +
                  std::to_string(b.Twips.Top) + "," + std::to_string(b.Twips.Right) + "," +
                  std::to_string(b.Twips.Bottom);
  if (b.LineCount() > 0) s += " x" + std::to_string(b.LineCount());
  s += "\n";
  for (int i = 0; i < b.ChildCount(); ++i) s += DescribeBox(*b.Child(i), depth + 1);
  return s;
}
std::string DescribeTree(TDoc& doc, int32_t page) { return DescribeBox(*GetPage(doc, page), 0); }

// Every page tree of the document, one after the other.
std::string DescribeAll(TDoc& doc) {
  std::string s;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) s += DescribeTree(doc, k);
  return s;
}

// n words of four letters: five lines of 20 characters per 20 words.
std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i + 1 < n ? "wxyz " : "wxyz");
  return s;
}

TEST_F(PaginationTest, FlowOfParagraphsOverPages) {
  const std::string four = "p0\np1\np2\np3\n";
  const std::string five = four + "p4\n";
  struct TCase {
    const char* Name;
    std::string Description;
    TPages Expected;
  };
  const TCase cases[] = {
      {"short paragraphs", "aaaa\nbbbb\ncccc", {"0.0@300 1.0@600 2.0@900"}},
      {"a paragraph crosses the page",
       four + Words(20),
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 4.20@1800 4.40@2100 4.60@2400", "4.80@300"}},
      {"widow control moves the second-to-last line along",
       four + "[p9=1]" + Words(20),
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 4.20@1800 4.40@2100", "4.60@300 4.80@600"}},
      {"keep-together moves the whole paragraph",
       four + "[p7=1]" + Words(20),
       {"0.0@300 1.0@600 2.0@900 3.0@1200", "4.0@300 4.20@600 4.40@900 4.60@1200 4.80@1500"}},
      {"an orphan moves with its paragraph",
       five + "p5\np6\n[p9=1]" + Words(10),
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100", "7.0@300 7.20@600 7.40@900"}},
      {"keep-with-next takes the paragraph to the next page with its successor",
       five + "p5\np6\n[p6=1]p7\np8",
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100", "7.0@300 8.0@600"}},
      {"a keep chain that begins at the page top is placed as far as it fits",
       "[p6=1]k0\n[p6=1]k1\n[p6=1]k2\n[p6=1]k3\n[p6=1]k4\n[p6=1]k5\n[p6=1]k6\n[p6=1]k7\n[p6=1]k8\nk9",
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400", "8.0@300 9.0@600"}},
      {"a keep chain longer than a page moves to the next page, then is placed as far as it fits",
       "p0\n[p6=1]k1\n[p6=1]k2\n[p6=1]k3\n[p6=1]k4\n[p6=1]k5\n[p6=1]k6\n[p6=1]k7\n[p6=1]k8\n[p6=1]k9\nk10",
       {"0.0@300", "1.0@300 2.0@600 3.0@900 4.0@1200 5.0@1500 6.0@1800 7.0@2100 8.0@2400", "9.0@300 10.0@600"}},
      {"page break before", "a\nb\n[p8=1]c\nd", {"0.0@300 1.0@600", "2.0@300 3.0@600"}},
      {"a page break character ends the page", "aa{page}bb\ncc", {"0.0@300", "0.3@300 1.0@600"}},
      // A line's top is where its space before begins.
      {"space after and before overlap", "[p12=400]a\n[p11=200]b\n[p11=600]c", {"0.0@300 1.0@1000 2.0@1300"}},
      {"automatic spacing is 280 twips", "[p11=-20 p12=-20]a\n[p11=-20 p12=-20]b", {"0.0@300 1.0@880"}},
      {"no space before at the top of a page",
       five + "p5\np6\np7\n[p11=500]top",
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400", "8.0@300"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Description);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    EXPECT_EQ(LayoutStateDepth(), 0) << c.Name;
  }
}

// A paragraph, cell or note taller than a page that starts at the top of a
// page: only its first line may be forced there, the rest go on to the
// next pages, and no line ever reaches below the bottom margin.
TEST_F(PaginationTest, TextTallerThanAPageGoesOnToTheNextPages) {
  struct TCase {
    const char* Name;
    std::string Description;
    int32_t Pages;
  };
  const std::string note = "a{<r:3}1{>r}\n#footnotes\n{<b:2}" + Words(120) + "{>b}";
  const TCase cases[] = {
      // 75 lines of 8 a page.
      {"a first paragraph", Words(300), 10},
      {"a paragraph after a page break", "a{page}" + Words(300), 11},
      {"a table cell", Words(300) + "{cell}\n{row 0 2400}\nend", 10},
      // 30 lines of note, each page's notes area below its separator.
      {"a footnote", note, 5},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Description);
    if (c.Description == note) {
      Doc->Field("r").Link = &Doc->Field("b");
      Doc->Field("b").Link = &Doc->Field("r");
    }
    Paginate(doc, 0, INT32_MAX);
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    EXPECT_EQ(GetPageCount(doc), c.Pages) << c.Name;
    // Every line of every story is placed once, inside its page's text area.
    int32_t placed = 0;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      TList* lines = GetPage(doc, k)->GetLines(asMainAndNotes);
      for (int i = 0; i < lines->Count(); ++i) {
        const TLine& l = *static_cast<const TLine*>(lines->Items(i));
        const TPoint o = static_cast<const TBox*>(l.Box)->GetOriginTwips(TPoint{0, l.Y}, nullptr);
        EXPECT_LE(o.Y + l.Height, 2700) << c.Name << ": page " << k << " paragraph " << l.Par->GetIndex() << "."
                                        << l.FirstChar;
        ++placed;
      }
      ReleaseList(lines);
    }
    int32_t total = 0;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) total += DocCore(doc).GetPar(p)->GetLineCount();
    EXPECT_EQ(placed, total) << c.Name;
  }
  // A first paragraph of 2,400 words on Letter pages with margins of an
  // inch: 160 lines of 15 words, 43 lines a page.
  TDoc& doc = Build(Words(2400));
  TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
  g.PageWidth = 12240;
  g.PageHeight = 15840;
  g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 1440;
  g.TextWidth = 9360;
  Paginate(doc, 0, INT32_MAX);
  EXPECT_EQ(DocCore(doc).GetPar(0)->GetLineCount(), 160);
  EXPECT_EQ(GetPageCount(doc), 4);
}

TEST_F(PaginationTest, LineNumbersRestartAsTheSectionAsks) {
  struct TCase {
    uint8_t Restart;  // 0 each page, 1 each section, 2 continuous
    std::vector<int32_t> Expected;
  };
  // Eight lines fill page 0; page 1 holds a line, a table cell (never
  // numbered), the line that ends the first section and a line of the
  // second.
  const TCase cases[] = {
      {0, {5, 6, 7, 8, 9, 10, 11, 12, 5, 0, 6, 7}},
      {1, {5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 14, 5}},
      {2, {5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 14, 15}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("a\nb\nc\nd\ne\nf\ng\nh\ni\ncell{cell}\n{row 0 1200}\nj{S}\nk");
    for (int i = 0; i < 2; ++i) {
      TPageParams& g = DocSections(doc).GetSection(i)->PageParams;
      g.LineNumberStep = 1;
      g.LineNumberStart = 5;
      g.LineNumberRestart = c.Restart;
    }
    DocSections(doc).GetSection(0)->Props.BreakKind = sbContinuous;
    Paginate(doc, 0, INT32_MAX);
    std::vector<int32_t> got;
    for (int32_t p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) got.push_back(DocCore(doc).GetLine(p, 0)->LineNumber);
    EXPECT_EQ(got, c.Expected) << int(c.Restart);
  }
}

TEST_F(PaginationTest, TwoColumnsFlowAndBalance) {
  // Equal columns: 840 twips of text each, 720 between them.
  TDoc& doc = Build("a1\na2\na3\na4\na5\na6\na7\na8\na9\na10");
  DocSections(doc).GetSection(0)->Props.ColumnCount = 2;
  Paginate(doc, 0, INT32_MAX);
  // A section that ends with the page: column by column, no balancing.
  EXPECT_EQ(PageLines(doc), (TPages{"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400 "
                                    "8.0@300 9.0@600"}));
  EXPECT_EQ(DescribeTree(doc, 0),
            "page 0,0,3000,3000\n"
            "  body 0,300,3000,2700\n"
            "    column 0,0,1500,2400\n"
            "      area 0,0,1500,2400\n"
            "        lines 0,0,1500,2400 x8\n"
            "    column 1500,0,3000,2400\n"
            "      area 0,0,1500,648\n"
            "        lines 0,0,1500,648 x2\n");
  const TBox& column = *GetPage(doc, 0)->Child(0)->Child(1);
  EXPECT_EQ(column.Margins, Rect(360, 0, 300, 0));
  EXPECT_EQ(column.ColumnIndex, 1);

  // A section that ends with a continuous break: both columns get the
  // smallest height at which the section still fits, and the next section
  // goes on below.
  TDoc& balanced = Build("a1\na2\na3\na4\na5{S}\nafter\nmore");
  TSection& s = *DocSections(balanced).GetSection(0);
  s.Props.ColumnCount = 2;
  s.Props.BreakKind = sbContinuous;
  s.Props.LineBetween = 1;
  Paginate(balanced, 0, INT32_MAX);
  EXPECT_EQ(PageLines(balanced), (TPages{"0.0@300 1.0@600 2.0@900 3.0@300 4.0@600 5.0@1200 6.0@1500"}));
  EXPECT_EQ(DescribeTree(balanced, 0),
            "page 0,0,3000,3000\n"
            "  body 0,300,3000,1200\n"
            "    column 0,0,1500,900\n"
            "      area 0,0,1500,900\n"
            "        lines 0,0,1500,900 x3\n"
            "    column 1500,0,3000,900\n"
            "      area 0,0,1500,648\n"
            "        lines 0,0,1500,648 x2\n"
            "  body 0,1200,3000,2700\n"
            "    column 0,0,3000,1500\n"
            "      area 0,0,3000,648\n"
            "        lines 0,0,3000,648 x2\n");
  EXPECT_EQ(GetPage(balanced, 0)->Child(0)->ColumnRuleHeight, 900);
}

TEST_F(PaginationTest, DraftPagesAreTallAndHaveOneColumn) {
  std::string d;
  for (int i = 0; i < 12; ++i) d += "p" + std::to_string(i) + "\n";
  TDoc& doc = Build(d + "last");
  DocSections(doc).GetSection(0)->Props.ColumnCount = 2;
  DocView(doc).ViewMode = vmDraft;
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(GetPageCount(doc), 1);
  TPage& page = *GetPage(doc, 0);
  EXPECT_EQ(page.Height(), DraftPageHeight);
  EXPECT_EQ(page.HeaderArea, nullptr);
  const TBox& body = *page.Child(0);
  ASSERT_EQ(body.ChildCount(), 1);
  EXPECT_EQ(body.Child(0)->ColumnIndex, NoColumnIndex);
  EXPECT_EQ(body.Child(0)->Width(), 2400);  // the text width, without margins
  EXPECT_EQ(body.Child(0)->Margins, TRect{});
  EXPECT_EQ(page.CountLines(AreaBit(akMain)), 13);
}

TEST_F(PaginationTest, SectionBreaksStartPages) {
  struct TCase {
    uint8_t Kind;
    TPages Expected;
  };
  const TCase cases[] = {
      {sbNextPage, {"0.0@300", "1.0@300"}},
      {sbEvenPage, {"0.0@300", "1.0@300"}},     // the second page is an even page
      {sbOddPage, {"0.0@300", "", "1.0@300"}},  // the second page stays empty
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("a{S}\nb");
    DocSections(doc).GetSection(0)->Props.BreakKind = c.Kind;
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << int(c.Kind);
  }
}

TEST_F(PaginationTest, HeaderAndFooterAreasFrameTheBody) {
  TDoc& doc = Build("a1\na2\n#headers\n{<h:5}Head{>h}\n{<f:5}Foot{>f}");
  TSection& s = *DocSections(doc).GetSection(0);
  s.HeadersFooters[hfHeader] = &Doc->Field("h");
  s.HeadersFooters[hfFooter] = &Doc->Field("f");
  Paginate(doc, 0, INT32_MAX);
  TPage& page = *GetPage(doc, 0);
  // The areas keep their size but not their lines: painting lays them out.
  EXPECT_EQ(DescribeTree(doc, 0),
            "page 0,0,3000,3000\n"
            "  header 0,150,3000,450\n"
            "  body 0,450,3000,2550\n"
            "    column 0,0,3000,2100\n"
            "      area 0,0,3000,648\n"
            "        lines 0,0,3000,648 x2\n"
            "  footer 0,2550,3000,2850\n");
  EXPECT_EQ(page.HeaderShown, &Doc->Field("h"));
  EXPECT_EQ(page.FooterShown, &Doc->Field("f"));
  EXPECT_EQ(page.GetBodyTop(), 450);
  EXPECT_EQ(page.GetBodyBottomMargin(), 450);
  RelayoutHeaderFooter(page, page.HeaderShown);
  RelayoutHeaderFooter(page, page.FooterShown);
  EXPECT_EQ(page.HeaderArea->Child(0)->Twips, Rect(0, 0, 3000, 300));
  EXPECT_EQ(page.FooterArea->Child(0)->Twips, Rect(0, 0, 3000, 300));
  EXPECT_EQ(page.FooterArea->Child(0)->LineCount(), 1);

  // A header taller than the top margin pushes the body down; a page
  // without text of its own shows no header.
  TDoc& tall = Build("a1\n#headers\n{<h:5}h1\nh2\nh3{>h}");
  DocSections(tall).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  Paginate(tall, 0, INT32_MAX);
  EXPECT_EQ(GetPage(tall, 0)->HeaderArea->Twips, Rect(0, 150, 3000, 1050));
  EXPECT_EQ(PageLines(tall), (TPages{"0.0@1050"}));
}

TEST_F(PaginationTest, PagesChooseTheirHeaders) {
  struct TCase {
    uint8_t TitlePage, OddEven;
    std::vector<std::string> Expected;  // the header shown on each page
  };
  const TCase cases[] = {
      {0, 0, {"h", "h", "h"}},
      {1, 0, {"first", "h", "h"}},
      {0, 1, {"h", "even", "h"}},
      {1, 1, {"first", "even", "h"}},
  };
  std::string d;
  for (int i = 0; i < 18; ++i) d += "p" + std::to_string(i) + "\n";
  d += "#headers\n{<h:5}h{>h}\n{<first:5}f{>first}\n{<even:5}e{>even}";
  for (const TCase& c : cases) {
    TDoc& doc = Build(d);
    TSection& s = *DocSections(doc).GetSection(0);
    s.HeadersFooters[hfHeader] = &Doc->Field("h");
    s.HeadersFooters[hfFirstHeader] = &Doc->Field("first");
    s.HeadersFooters[hfEvenHeader] = &Doc->Field("even");
    s.PageParams.TitlePage = c.TitlePage;
    s.PageParams.OddEvenHeaders = c.OddEven;
    Paginate(doc, 0, INT32_MAX);
    std::vector<std::string> got;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      const TField* shown = GetPage(doc, k)->HeaderShown;
      got.push_back(shown == &Doc->Field("h")       ? "h"
                    : shown == &Doc->Field("first") ? "first"
                    : shown == &Doc->Field("even")  ? "even"
                                                    : "none");
    }
    EXPECT_EQ(got, c.Expected) << int(c.TitlePage) << int(c.OddEven);
  }
}

// A table of two columns: cells from 0 to 1200 and 1200 to 2400 twips.
std::string Row(const std::string& a, const std::string& b, const std::string& tag = "row") {
  return a + "{cell}\n" + b + "{cell}\n{" + tag + " 0 1200 2400}\n";
}

TEST_F(PaginationTest, ATableCrossesThePageWithItsHeadingRowRepeated) {
  std::string d = "intro\n" + Row("H1", "H2", "row:H");
  for (int i = 1; i <= 8; ++i) d += Row("r" + std::to_string(i), "x");
  d += "end";
  TDoc& doc = Build(d);
  Doc->Row("H").Def.Header = 1;
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(GetPageCount(doc), 2);
  // Page 0: the intro and seven rows; page 1: room for the heading row, then
  // the last two rows and the paragraph after the table.
  EXPECT_EQ(PageLines(doc)[1], "22.0@600 23.0@600 24.0@600 25.0@900 26.0@900 27.0@900 28.0@1200");
  auto tableOf = [&](int32_t page) -> TTableBox& {
    TBox& area = *GetPage(doc, page)->Child(0)->Child(0)->Child(0);
    for (int i = 0; i < area.ChildCount(); ++i)
      if (area.Child(i)->Kind == bkTable) return static_cast<TTableBox&>(*area.Child(i));
    throw std::logic_error("no table");
  };
  TTableBox& t0 = tableOf(0);
  TTableBox& t1 = tableOf(1);
  EXPECT_EQ(t0.Flags & (bfTableBegins | bfTableEnds), bfTableBegins);
  EXPECT_EQ(t1.Flags & (bfTableBegins | bfTableEnds), bfTableEnds);
  EXPECT_EQ(t0.HeadingRows, 1);
  EXPECT_EQ(t0.HeadingHeight, 300);
  EXPECT_EQ(t1.HeadingHeight, 300);
  EXPECT_FALSE(GetPage(doc, 0)->Flags & bfRepeatsHeading);
  EXPECT_TRUE(GetPage(doc, 1)->Flags & bfRepeatsHeading);
  EXPECT_EQ(t0.Twips, Rect(0, 300, 3000, 2400));
  EXPECT_EQ(t0.Outline, Rect(300, 0, 2700, 2100));   // seven rows of cells
  EXPECT_EQ(t1.Outline, Rect(300, 300, 2700, 900));  // below the heading room
  // Each row's cells and its row-end box share the row's top and bottom.
  const TCellBox& rowEnd = static_cast<const TCellBox&>(*t1.Child(2));
  EXPECT_TRUE(rowEnd.Flags & bfRowEnd);
  EXPECT_EQ(rowEnd.Twips.Top, 300);
  EXPECT_EQ(rowEnd.Twips.Bottom, 600);
  EXPECT_EQ(rowEnd.CellIndex, -1);
}

// Each continued portion of a table that runs over several pages finds the
// portion where it began (its heading rows), also when the pages from the
// middle are laid out again; the page the portion remembers for it is only
// where the search starts.
TEST_F(PaginationTest, EveryPortionOfALongTableFindsWhereItBegan) {
  std::string d = "intro\n" + Row("H1", "H2", "row:H");
  for (int i = 1; i <= 30; ++i) d += Row("r" + std::to_string(i), "x");
  d += "end";
  TDoc& doc = Build(d);
  Doc->Row("H").Def.Header = 1;
  auto portions = [&] {
    std::vector<TTableBox*> out;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      TBox& area = *GetPage(doc, k)->Child(0)->Child(0)->Child(0);
      for (int i = 0; i < area.ChildCount(); ++i)
        if (area.Child(i)->Kind == bkTable) out.push_back(static_cast<TTableBox*>(area.Child(i)));
    }
    return out;
  };
  auto expectEveryPortionFindsTheFirst = [&](const char* when) {
    const std::vector<TTableBox*> t = portions();
    ASSERT_EQ(t.size(), 5u) << when;
    ASSERT_TRUE(t[0]->Flags & bfTableBegins) << when;
    for (size_t k = 1; k < t.size(); ++k) {
      EXPECT_EQ(FirstTablePortion(*t[k]), t[0]) << when << " page " << k;
      EXPECT_EQ(t[k]->HeadingHeight, 300) << when << " page " << k;
      EXPECT_TRUE(GetPage(doc, static_cast<int32_t>(k))->Flags & bfRepeatsHeading) << when << " page " << k;
    }
  };
  Paginate(doc, 0, INT32_MAX);
  expectEveryPortionFindsTheFirst("laid out");
  Paginate(doc, 2, INT32_MAX);
  expectEveryPortionFindsTheFirst("laid out from page 2");
  // A remembered page that does not hold the first portion (or none at all)
  // leaves the search to every page.
  TTableBox& last = *portions().back();
  for (const int32_t wrong : {3, 4, 99}) {
    last.FirstPortionPage = wrong;
    EXPECT_EQ(FirstTablePortion(last), portions()[0]) << wrong;
  }
}

TEST_F(PaginationTest, CellMarginsBordersRowHeightsAndAlignment) {
  struct TCase {
    const char* Name;
    int32_t Height;     // row height: positive at least, negative exactly
    int32_t Alignment;  // 0 left, 1 centre, 2 right
    TRect Cell;         // the first cell in its table box
    int32_t LineTop;    // page y of the first cell's first line
    int32_t TableBottom;
  };
  // Cells 600 wide; row padding 100 left and right, 50 top and bottom; a
  // top border of 20 and a left border of 240 on the first cell.
  const TCase cases[] = {
      {"automatic height, left", 0, 0, Rect(300, 10, 900, 720), 370, 720},
      {"at least 900, centred", 900, 1, Rect(900, 10, 1500, 910), 370, 910},
      {"exactly 450, right", -450, 2, Rect(1500, 10, 2100, 460), 370, 460},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("[p20=1]one\ntwo{cell}\nb{cell}\n{row:R 0 600 1200}\nend");
    TRowDefinition& d = Doc->Row("R").Def;
    d.Height = c.Height;
    d.Alignment = c.Alignment;
    d.Padding[0] = d.Padding[2] = 100;
    d.Padding[1] = d.Padding[3] = 50;
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 4; ++k) d.Cells[i].Padding[k] = UndefinedProp;
    d.Cells[0].Borders[bsTop] = TBorderSide{20, BorderSingle};
    d.Cells[0].Borders[bsLeft] = TBorderSide{240, BorderSingle};
    Paginate(doc, 0, INT32_MAX);
    TBox& area = *GetPage(doc, 0)->Child(0)->Child(0)->Child(0);
    const TTableBox& t = static_cast<const TTableBox&>(*area.Child(0));
    const TCellBox& cell = static_cast<const TCellBox&>(*t.Child(0));
    EXPECT_EQ(cell.Twips, c.Cell) << c.Name;
    // Inner margins: the padding, at least half the left border, and half
    // the shared border above the row.
    EXPECT_EQ(cell.Margins, Rect(120, 60, 100, 50)) << c.Name;
    const TLine& first = *static_cast<const TLine*>(DocCore(doc).GetPar(0)->Lines->Items(0));
    const TBox& lines = *static_cast<const TBox*>(first.Box);
    EXPECT_EQ(lines.GetOriginTwips({0, first.Y}, nullptr).Y, c.LineTop) << c.Name;
    EXPECT_EQ(t.Twips.Bottom, c.TableBottom) << c.Name;
    // Both cells of the row share its bottom.
    EXPECT_EQ(t.Child(1)->Twips.Bottom, cell.Twips.Bottom) << c.Name;
  }
}

TEST_F(PaginationTest, RowsThatDoNotFit) {
  // Six lines of text, then a row whose first cell has three lines: it
  // fits only in part.
  const std::string before = "p0\np1\np2\np3\np4\np5\n";
  const std::string row = "[p20=1]c1\n[p20=1]c2\nc3{cell}\nx{cell}\n{row:R 0 1200 2400}\nend";
  struct TCase {
    const char* Name;
    bool Keep;
    TPages Expected;
  };
  const TCase cases[] = {
      {"a row that may break splits",
       false,
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400 9.0@2100 10.0@2100", "8.0@300 11.0@600"}},
      {"a row that may not break moves whole",
       true,
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800", "6.0@300 7.0@600 8.0@900 9.0@300 10.0@300 11.0@1200"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(before + row);
    Doc->Row("R").Def.Keep = c.Keep ? 1 : 0;
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
  }
}

TEST_F(PaginationTest, ARowTallerThanAPageContinuesOnTheNext) {
  std::string cell;
  for (int i = 0; i < 10; ++i) cell += "[p20=1]" + std::to_string(i) + "\n";
  struct TCase {
    const char* Name;
    bool Keep;
    TPages Expected;
  };
  const TCase cases[] = {
      {"a row that may break starts at once",
       false,
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400 12.0@600 13.0@600",
        "8.0@300 9.0@600 10.0@900 11.0@1200 14.0@1500"}},
      // At the top of a page even a row that may not break does.
      {"a row that may not break starts on a page of its own",
       true,
       {"0.0@300", "1.0@300 2.0@600 3.0@900 4.0@1200 5.0@1500 6.0@1800 7.0@2100 8.0@2400 12.0@300 13.0@300",
        "9.0@300 10.0@600 11.0@900 14.0@1200"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("intro\n" + cell + "x{cell}\ny{cell}\n{row:R 0 1200 2400}\nend");
    Doc->Row("R").Def.Keep = c.Keep ? 1 : 0;
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
    // The continuation is a cell box of the same cell; the other cell, done
    // on the first page, has an empty box there, and the row-end mark stays
    // on the first page.
    TPage& last = *GetPage(doc, GetPageCount(doc) - 1);
    TBox& area = *last.Child(0)->Child(0)->Child(0);
    ASSERT_EQ(area.Child(0)->Kind, bkTable) << c.Name;
    TTableBox& t = static_cast<TTableBox&>(*area.Child(0));
    ASSERT_EQ(t.ChildCount(), 2) << c.Name;
    const TCellBox& cont = static_cast<const TCellBox&>(*t.Child(0));
    EXPECT_EQ(cont.CellRange.Start.Pos.Par, 1) << c.Name;
    EXPECT_FALSE(cont.Flags & bfCellBegins) << c.Name;
    EXPECT_TRUE(cont.Flags & bfCellEnds) << c.Name;
    EXPECT_TRUE(t.Child(1)->IsEmpty()) << c.Name;
    EXPECT_EQ(t.Child(1)->Height(), cont.Height()) << c.Name;
  }
}

// Every line that a paragraph has placed is listed by a box of the page
// trees, and the pages list no other line.
bool PlacedLinesAreOnThePages(TDoc& doc) {
  int32_t placed = 0, listed = 0;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    for (int32_t i = 0; i < par.GetLineCount(); ++i)
      if (static_cast<const TLine*>(par.Lines->Items(i))->Box) ++placed;
  }
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TList* lines = GetPage(doc, k)->GetLines(0xff);
    listed += lines->Count();
    ReleaseList(lines);
  }
  return placed == listed && FirstPageWithStaleLine(doc) < 0;
}

// Below a heading row that leaves room for one line, a long paragraph of
// the next row goes on a line a page: every line once, in order, broken
// for its cell's width (also when the pages from the middle are laid out
// again for a narrower cell).
TEST_F(PaginationTest, ALongParagraphGoesOnALineAPageBelowATallHeadingRow) {
  TDoc& doc = Build("intro\n" + Row("H1", "H2", "row:H") + Row(Words(24), "x", "row:R") + "end");
  Doc->Row("H").Def.Header = 1;
  Doc->Row("H").Def.Height = 2100;
  const TPar& par = *DocCore(doc).GetPar(4);  // the long paragraph
  auto line = [&](int32_t i) -> const TLine& { return *static_cast<const TLine*>(par.Lines->Items(i)); };
  // Page 0 holds the intro and the heading row; each page after it the
  // heading row again and a line; the lines from line `from` on are broken
  // for the width.
  auto expectALineAPage = [&](const char* when, int32_t from, int32_t width) {
    ASSERT_GT(par.GetLineCount(), 4) << when;
    for (int32_t i = 0; i < par.GetLineCount(); ++i) {
      EXPECT_EQ(PageOfLine(line(i)), 1 + i) << when << " line " << i;
      if (i >= from) {
        EXPECT_EQ(line(i).AvailableWidth, width) << when << " line " << i;
      }
    }
    EXPECT_TRUE(PlacedLinesAreOnThePages(doc)) << when;
  };
  Paginate(doc, 0, INT32_MAX);
  const int32_t lines = par.GetLineCount();
  const int32_t width = line(0).AvailableWidth;
  expectALineAPage("laid out", 0, width);
  // The cell narrower from page 3 (line 2) on.
  Doc->Row("R").Def.Cells[0].RightEdge = 900;
  Paginate(doc, 3, INT32_MAX);
  expectALineAPage("narrower from line 2", 2, width - 300);
  EXPECT_EQ(line(1).AvailableWidth, width);
  EXPECT_GT(par.GetLineCount(), lines);
}

// A row that keeps with the next (one of its paragraphs keeps with the
// next) and is taller than the page: the cells' paragraphs flow on over the
// pages, and the row after it follows, as for any row that may break.  The
// chain belongs to the table: filling a cell never rolls it back.
TEST_F(PaginationTest, ARowThatKeepsWithTheNextAndIsTallerThanAPage) {
  std::string cell;
  for (int i = 0; i < 10; ++i) cell += "[p20=1 keepnext=1]" + std::to_string(i) + "\n";
  TDoc& doc =
      Build("intro\n" + cell + "x{cell}\ny{cell}\n{row:R 0 1200 2400}\na{cell}\nb{cell}\n{row:S 0 1200 2400}\nend");
  Paginate(doc, 0, INT32_MAX);
  EXPECT_EQ(PageLines(doc),
            (TPages{"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2400 12.0@600 13.0@600",
                    "8.0@300 9.0@600 10.0@900 11.0@1200 14.0@1500 15.0@1500 16.0@1500 17.0@1800"}));
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
}

// A text that ends in a table whose last row is split over pages, an
// earlier cell of the row running on past its last cell: the pages go on
// until every cell's text is placed, each line in one box; a cell that
// ended on an earlier page has an empty box where the row goes on.  Laid
// out again from any page, the pages are the same.
TEST_F(PaginationTest, ALastRowWhoseEarlierCellRunsLongestIsPlacedWhole) {
  auto cell = [](const std::string& name, int pars) {
    std::string s;
    for (int i = 0; i < pars; ++i)
      s += (i + 1 < pars ? "[p20=1]" : "") + name + std::to_string(i) + (i + 1 < pars ? "\n" : "{cell}\n");
    return s;
  };
  struct TCase {
    const char* Name;
    std::string Description;
    int32_t Pages;
  };
  const TCase cases[] = {
      // Seven lines of the row on the first page, below the intro.
      {"two cells, the first running onto the next page",
       "intro\n" + cell("a", 10) + cell("b", 1) + "{row 0 1200 2400}", 2},
      {"three cells, the middle one running over two more pages",
       "intro\n" + cell("a", 3) + cell("b", 20) + cell("c", 1) + "{row 0 800 1600 2400}", 3},
      {"three cells, the first and second running on, the first longest",
       cell("a", 20) + cell("b", 10) + cell("c", 2) + "{row 0 800 1600 2400}", 3},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Description);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    EXPECT_EQ(GetPageCount(doc), c.Pages) << c.Name;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
      const TPar& par = *DocCore(doc).GetPar(p);
      ASSERT_GT(par.GetLineCount(), 0) << c.Name << ": paragraph " << p;
      for (int32_t i = 0; i < par.GetLineCount(); ++i)
        EXPECT_NE(static_cast<const TLine*>(par.Lines->Items(i))->Box, nullptr) << c.Name << ": paragraph " << p;
    }
    EXPECT_TRUE(PlacedLinesAreOnThePages(doc)) << c.Name;
    // On the last page the cells that ended before are empty.
    TPage& last = *GetPage(doc, GetPageCount(doc) - 1);
    TBox& area = *last.Child(0)->Child(0)->Child(0);
    ASSERT_EQ(area.Child(0)->Kind, bkTable) << c.Name;
    const TBox& t = *area.Child(0);
    int ended = 0;
    for (int i = 0; i < t.ChildCount(); ++i) {
      const TCellBox& box = static_cast<const TCellBox&>(*t.Child(i));
      const int32_t end = box.CellRange.End.Pos.Par;
      if (PageOfPar(doc, end) < GetPageCount(doc) - 1) {
        EXPECT_TRUE(box.IsEmpty()) << c.Name << ": cell " << i;
        ++ended;
      }
    }
    EXPECT_GT(ended, 0) << c.Name;
    const std::string whole = DescribeAll(doc);
    for (int32_t k = GetPageCount(doc) - 1; k >= 0; --k) {
      Paginate(doc, k, INT32_MAX);
      EXPECT_EQ(DescribeAll(doc), whole) << c.Name << ": from page " << k;
      EXPECT_TRUE(PlacedLinesAreOnThePages(doc)) << c.Name << ": from page " << k;
    }
  }
}

// The model check knows a page that still lists a line its paragraph gave
// back; repairing lets the pages go, and they are laid out again.
TEST_F(PaginationTest, TheModelCheckFindsPagesThatListLinesGivenBack) {
  TScopedSeam<TDocViewService> view(SetDocViewService, GetDocViewService, &LayoutViewService());
  TDoc& doc = Build("one\n" + Words(40) + "\nthree");
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(GetPageCount(doc), 2);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  // The paragraph of the second page gives its lines back without its page.
  DocCore(doc).GetPar(2)->FreeLines();
  EXPECT_EQ(FirstPageWithStaleLine(doc), 1);
  EXPECT_EQ(CheckDocumentModel(doc).Describe(), "page 1: a line that no paragraph holds there\n");
  TModelCheckOptions repair;
  repair.Repair = true;
  EXPECT_EQ(CheckDocumentModel(doc, repair).Repaired,
            std::vector<std::string>{"page 1: a line that no paragraph holds there"});
  EXPECT_EQ(GetPageCount(doc), 0);
  Paginate(doc, 0, INT32_MAX);
  EXPECT_TRUE(CheckDocumentModel(doc).Sound());
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
}

// Rows that keep with the paragraph after the table and do not fit with it
// go to the next page, and the page after goes on with them: the table box
// they leave is no longer the one where the table ends.
// One step of an undo gives back a placed paragraph's lines, and a later
// step breaks another paragraph again, which then has no place and gives
// its new lines back to a full pool; the pages are laid out once the whole
// undo is done.  The new lines are never those the pages still list (the
// box read a freed line when the pages were laid out again).
TEST_F(PaginationTest, LinesGivenBackWhilePagesListThemGoToNoOtherParagraph) {
  TDoc& doc = Build("one\ntwo\nthree");
  Paginate(doc, 0, INT32_MAX);
  TrimLinePool();
  std::vector<TLine*> spare;
  for (int32_t i = 0; i < KeptFreeLines; ++i) spare.push_back(AcquireLine());
  for (TLine* line : spare) ReleaseLine(line);
  DocCore(doc).GetPar(0)->FreeLines();
  TPar& par = *DocCore(doc).GetPar(1);
  par.Text->SetLength(0);
  par.CharCount = Doc->AppendItems(*par.Text, "{font=" + std::to_string(TestFont) + "}" + Words(8) + "{par}");
  par.TextChanged();
  par.Flags |= pfLaidOut;
  ASSERT_FALSE(RelayoutPlacedPar(doc, 1));
  TList* listed = GetPage(doc, 0)->GetLines(0xff);
  for (int32_t i = 0; i < par.GetLineCount(); ++i) EXPECT_FALSE(listed->Contains(par.Lines->Items(i))) << "line " << i;
  ReleaseList(listed);
  par.Relayout(false, 0);
  Paginate(doc, 0, INT32_MAX);
  EXPECT_EQ(PageLines(doc), (TPages{"0.0@300 1.0@600 1.20@900 2.0@1200"}));
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
  TrimLinePool();
}

TEST_F(PaginationTest, RowsRolledBackWithTheirKeepChainStartTheNextPage) {
  std::string d;
  for (int i = 0; i < 5; ++i) d += "p" + std::to_string(i) + "\n";
  d += Row("r1", "x") + Row("[keepnext=1]r2", "x") + Row("[keepnext=1]r3", "x") + "after";
  TDoc& doc = Build(d);
  Paginate(doc, 0, INT32_MAX);
  // Page 0: five paragraphs and the first row; the kept rows go on with the
  // paragraph after the table.
  EXPECT_EQ(PageLines(doc), (TPages{"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@1800 7.0@1800",
                                    "8.0@300 9.0@300 10.0@300 11.0@600 12.0@600 13.0@600 14.0@900"}));
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
}

// A chain of rows that keep with the next, longer than a page, then a row
// that does not, then a chain of four rows that does not fit below it: the
// second chain starts the next page, its rows together (the end found for
// the first chain, taken up again on each of its pages, is not the
// second's).  Laid out again from any page, the pages are the same.
TEST_F(PaginationTest, KeepChainsLayOutTheSameFromEveryPage) {
  auto rows = [](int count, bool keep) {
    std::string d;
    for (int i = 0; i < count; ++i) d += Row(std::string(keep ? "[keepnext=1]" : "") + "r", "x");
    return d;
  };
  // Paragraph 0, the rows of the first chain from 1, the plain row from 34,
  // the second chain from 37 and the row after it from 49.
  TDoc& doc = Build("intro\n" + rows(11, true) + rows(1, false) + rows(4, true) + rows(1, false) + "end");
  Paginate(doc, 0, INT32_MAX);
  ASSERT_TRUE(IsPaginationComplete(doc));
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
  const int32_t secondChain = PageOfPar(doc, 37);
  EXPECT_EQ(secondChain, PageOfPar(doc, 34) + 1);
  EXPECT_EQ(PageOfPar(doc, 49), secondChain);
  const std::string whole = DescribeAll(doc);
  for (int32_t k = GetPageCount(doc) - 1; k >= 0; --k) {
    Paginate(doc, k, INT32_MAX);
    EXPECT_EQ(DescribeAll(doc), whole) << "from page " << k;
  }
}

// A row-end mark that anchors a floating shape is placed once the shape is:
// the page is laid out again with the shape, and the mark's line with it.
TEST_F(PaginationTest, ARowEndMarkThatAnchorsAFloatingShapeIsPlaced) {
  TDoc& doc = Build("intro\na{cell}\nb{cell}\n{<s:7}{>s}{row 0 1200 2400}\nend");
  auto* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  DocObjects(doc).FloatingShapes.push_back(shape);
  shape->Props.WrapKind = wkTopBottom;
  shape->Props.Position = Rect(0, 0, 600, 300);
  for (int32_t id : {spPosH, spPosRelH, spPosV, spPosRelV}) shape->Props.SetProp(id, 0);
  shape->AnchorPar = DocCore(doc).GetPar(3);
  Doc->Field("s").Object = shape->Handle();
  Paginate(doc, 0, INT32_MAX);
  EXPECT_TRUE(DocCore(doc).GetPar(3)->IsPlaced());
  EXPECT_EQ(GetPage(doc, 0)->Shapes->Count(), 1);
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
}

TEST_F(PaginationTest, AVerticallyMergedCellContinuesOnTheNextPage) {
  // The first cell of the table spans its three rows.
  const std::string table =
      "A{cell}\nb0{cell}\n{row 0 1200+ 2400}\n"
      "{cell}\nb1{cell}\n{row 0 1200^ 2400}\n"
      "{cell}\nb2{cell}\n{row 0 1200^ 2400}\n"
      "end";
  struct TCase {
    const char* Name;
    std::string Before;
    TPages Expected;
  };
  const TCase cases[] = {
      {"on one page", "", {"0.0@300 1.0@300 2.0@300 3.0@600 4.0@600 5.0@600 6.0@900 7.0@900 8.0@900 9.0@1200"}},
      {"over two pages",
       "p0\np1\np2\np3\np4\np5\n",
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800 6.0@2100 7.0@2100 8.0@2100 9.0@2400 10.0@2400 "
        "11.0@2400",
        "12.0@300 13.0@300 14.0@300 15.0@600"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Before + table);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
    const int32_t a = c.Before.empty() ? 0 : 6;  // the merged cell's paragraph
    TPage& last = *GetPage(doc, GetPageCount(doc) - 1);
    TBox& area = *last.Child(0)->Child(0)->Child(0);
    TTableBox* t = nullptr;
    for (int i = 0; i < area.ChildCount(); ++i)
      if (area.Child(i)->Kind == bkTable) t = static_cast<TTableBox*>(area.Child(i));
    ASSERT_NE(t, nullptr) << c.Name;
    const TCellBox& merged = static_cast<const TCellBox&>(*t->Child(0));
    EXPECT_EQ(merged.CellRange.Start.Pos.Par, a) << c.Name;
    EXPECT_FALSE(merged.Flags & bfMergedCont) << c.Name;
    // The merged cell reaches the bottom of the table's last row here.
    int32_t bottom = 0;
    for (int i = 0; i < t->ChildCount(); ++i)
      if (!(t->Child(i)->Flags & bfMergedCont)) bottom = std::max(bottom, t->Child(i)->Twips.Bottom);
    EXPECT_EQ(merged.Twips.Bottom, bottom) << c.Name;
    // Continuation cells are laid out but never found by the hit test.
    last.UpdatePixelRects();
    for (int i = 0; i < t->ChildCount(); ++i) {
      TBox& box = *t->Child(i);
      if (!(box.Flags & bfMergedCont)) continue;
      const TPoint o = box.ToPagePixels({});
      EXPECT_NE(FindNearestBox(last, o.X + 1, o.Y, asMainAndNotes, true), &box) << c.Name;
    }
  }
}

// Cells of no width share their right edge with the cell beside them, and
// a long one runs over several pages.  On each page after the first a
// vertical merge goes on in its own cell only, and once: the row's long
// cell placed on the page before is not taken for it, nor is one merge
// taken for two continuations at its edge, nor a plain cell at its edge.
// So no paragraph is laid out in two boxes (the second took the lines the
// first still listed, and the layout read their freed paragraph), every
// line is listed once and the whole merge is shown.
TEST_F(PaginationTest, ACellAtTheEdgeOfAVerticalMergeIsNotTakenForTheMerge) {
  struct TCase {
    const char* Name;
    std::string Table;
  };
  const TCase cases[] = {
      {"the continuation first",
       "A{cell}\nb0{cell}\n{row 0 1200+ 2400}\n{cell}\n" + Words(30) + "{cell}\n{row 0 1200^ 1200}\nend"},
      {"the long cell first",
       "b0{cell}\nA{cell}\n{row 0 1200 1200+}\n" + Words(30) + "{cell}\n{cell}\n{row 0 1200 1200^}\nend"},
      {"two continuations at the merge's edge", "A{cell}\n" + Words(30) +
                                                    "{cell}\nb0{cell}\n{row 0 1200+ 1200+ 2400}\n"
                                                    "{cell}\n{cell}\nb1{cell}\n{row 0 1200^ 1200^ 2400}\nend"},
      {"a plain cell at the merge's edge", "A{cell}\n[table=1]" + Words(10) + "\n[table=1]" + Words(10) + "\n" +
                                               Words(10) +
                                               "{cell}\n{cell}\n{row 0 1200 2400+ 2400}\n"
                                               "b1{cell}\n{cell}\n{cell}\n{row 0 1200 2400^ 2400}\nend"},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Table);
    Paginate(doc, 0, INT32_MAX);
    ASSERT_GE(GetPageCount(doc), 2) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
      EXPECT_TRUE(DocCore(doc).GetPar(p)->IsPlaced() || DocTables(doc).IsMergedCellContinuation(p))
          << c.Name << ": paragraph " << p;
    EXPECT_TRUE(PlacedLinesAreOnThePages(doc)) << c.Name;
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << c.Name;
  }
}

TEST_F(PaginationTest, FootnotesGoToTheBottomOfTheReferencesPage) {
  struct TCase {
    const char* Name;
    std::string Main;  // "{ref}" marks the reference
    int NoteLines;
    TPages Expected;
    TPages ExpectedNotes;
  };
  const std::string six = "p0\np1\np2\np3\np4\np5\n";
  // The notes area takes 270 twips for its separator line, then the note's
  // lines; it sits at the bottom of the text area (which ends at 2700), less
  // the 48 twips kept below a column's last area.
  const TCase cases[] = {
      {"a one-line note", "a{ref}\nb", 1, {"0.0@300 1.0@600"}, {"2.0@2352"}},
      {"a line whose note does not fit moves with it",
       six + "c{ref}\nd",
       2,
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800", "6.0@300 7.0@600"},
       {"", "8.0@2052 8.20@2352"}},
      {"a long note continues on the next page",
       "c{ref}\nd",
       10,
       {"0.0@300", "1.0@300"},
       {"2.0@870 2.20@1170 2.40@1470 2.60@1770 2.80@2070 2.100@2370", "2.120@1500 2.140@1800 2.160@2100 2.180@2400"}},
  };
  for (const TCase& c : cases) {
    std::string main = c.Main;
    main.replace(main.find("{ref}"), 5, "{<r:3}1{>r}");
    TDoc& doc = Build(main + "\n#footnotes\n{<b:2}" + Words(c.NoteLines * 4) + "{>b}");
    Doc->Field("r").Link = &Doc->Field("b");
    Doc->Field("b").Link = &Doc->Field("r");
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
    EXPECT_EQ(PageNoteLines(doc), c.ExpectedNotes) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
  }
}

TEST_F(PaginationTest, EndnotesFollowTheEndOfTheText) {
  struct TCase {
    const char* Name;
    std::string Main;
    int NoteLines;
    TPages Expected;
    TPages ExpectedNotes;  // endnote lines
  };
  const TCase cases[] = {
      {"after the text", "a{ref}\nb", 1, {"0.0@300 1.0@600"}, {"2.0@1170"}},
      {"on to the next page",
       "p0\np1\np2\np3\np4\na{ref}",
       4,
       {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500 5.0@1800"},
       {"6.0@2370", "6.20@570 6.40@870 6.60@1170"}},
  };
  for (const TCase& c : cases) {
    std::string main = c.Main;
    main.replace(main.find("{ref}"), 5, "{<r:3}1{>r}");
    TDoc& doc = Build(main + "\n#endnotes\n{<e:2}" + Words(c.NoteLines * 4) + "{>e}");
    Doc->Field("r").Link = &Doc->Field("e");
    Doc->Field("e").Link = &Doc->Field("r");
    Doc->Field("e").NoteClass = 1;
    Paginate(doc, 0, INT32_MAX);
    TPages expected = c.Expected;
    expected.resize(c.ExpectedNotes.size());
    EXPECT_EQ(PageLines(doc), expected) << c.Name;
    std::vector<std::string> notes;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      TList* lines = GetPage(doc, k)->GetLines(AreaBit(akEndnotes));
      std::string s;
      for (int n = 0; n < lines->Count(); ++n) {
        const TLine& l = *static_cast<const TLine*>(lines->Items(n));
        if (static_cast<const TBox*>(l.Box)->AreaKind != akEndnotes) continue;
        const TPoint o = static_cast<const TBox*>(l.Box)->GetOriginTwips(TPoint{0, l.Y}, nullptr);
        if (!s.empty()) s += ' ';
        s += std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" + std::to_string(o.Y);
      }
      ReleaseList(lines);
      notes.push_back(s);
    }
    EXPECT_EQ(notes, c.ExpectedNotes) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
  }
}

TEST_F(PaginationTest, LayoutAfterAnEditEqualsLayoutFromScratch) {
  std::string d;
  for (int i = 0; i < 14; ++i) d += "par" + std::to_string(i) + "\n";
  d += Row("a", "b") + "last";
  const std::string edited = "par3 " + Words(8);  // one line more
  std::string expectedDescription = d;
  expectedDescription.replace(expectedDescription.find("par3"), 4, edited);

  TDoc& fresh = Build(expectedDescription);
  Paginate(fresh, 0, INT32_MAX);
  std::string expected;
  for (int32_t k = 0; k < GetPageCount(fresh); ++k) expected += DescribeTree(fresh, k);
  const TPages expectedLines = PageLines(fresh);

  TDoc& doc = Build(d);
  // Pages are made lazily: the first page only, and the text after it is
  // not even broken into lines.
  Paginate(doc, 0, 0);
  ASSERT_EQ(GetPageCount(doc), 1);
  EXPECT_FALSE(IsPaginationComplete(doc));
  EXPECT_EQ(DocCore(doc).GetPar(12)->GetLineCount(), 0);
  PaginateAll(doc);
  // The edit: paragraph 3 gets longer and the pages from its page on are
  // laid out again.
  TPar& par = *DocCore(doc).GetPar(3);
  const int32_t page = PageOfPar(doc, 3);
  EXPECT_EQ(page, 0);
  par.Text->SetLength(0);
  par.CharCount = Doc->AppendItems(*par.Text, "{font=" + std::to_string(TestFont) + "}" + edited + "{par}");
  par.TextChanged();
  Paginate(doc, page, INT32_MAX);
  std::string got;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) got += DescribeTree(doc, k);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(PageLines(doc), expectedLines);
  // Paginating from beyond the last page starts at the page count.
  Paginate(doc, 99, INT32_MAX);
  EXPECT_EQ(PageLines(doc), expectedLines);
}

TEST_F(PaginationTest, AnEditedParagraphIsBrokenAgainInPlaceOrThePagesFollow) {
  // Paragraph 3 lies on page 0; paragraph 9 crosses into page 1, where a
  // table cell (paragraph 10) follows.
  std::vector<std::string> base;
  for (int i = 0; i < 9; ++i) base.push_back("par" + std::to_string(i));
  base.push_back(Words(8));
  base.push_back("cell{cell}");
  base.push_back("b{cell}");
  base.push_back("{row 0 1200 2400}");
  base.push_back("last");
  auto join = [](const std::vector<std::string>& lines) {
    std::string d;
    for (const std::string& l : lines) d += (d.empty() ? "" : "\n") + l;
    return d;
  };
  struct TCase {
    const char* Name;
    int32_t Par;
    std::string Line;  // the paragraph's description after the edit
    bool InPlace;
  };
  const TCase cases[] = {
      {"a typed character that keeps the lines", 3, "parx3", true},
      {"a deleted character that keeps the lines", 3, "pr3", true},
      {"typing in a paragraph that crosses the page", 9, "wxyzw" + Words(8).substr(4), true},
      {"typing in a table cell", 10, "cells{cell}", true},
      {"an insertion that adds a line", 3, "par3 " + Words(5), false},
      {"a deletion that removes a line", 9, "wxyz wxyz", false},
      {"a character that makes a line taller", 3, "par3{size=40}x", false},
      {"a table cell that gets a line more", 10, "cell " + Words(3) + "{cell}", false},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> edited = base;
    edited[static_cast<size_t>(c.Par)] = c.Line;
    TDoc& fresh = Build(join(edited));
    Paginate(fresh, 0, INT32_MAX);
    const std::string expected = DescribeAll(fresh);
    const TPages expectedLines = PageLines(fresh);

    TDoc& doc = Build(join(base));
    Paginate(doc, 0, INT32_MAX);
    const int32_t page = PageOfPar(doc, c.Par);
    const TPage* firstPage = GetPage(doc, 0);
    TPar& par = *DocCore(doc).GetPar(c.Par);
    const bool cell = c.Line.find("{cell}") != std::string::npos;
    par.Text->SetLength(0);
    par.CharCount =
        Doc->AppendItems(*par.Text, "{font=" + std::to_string(TestFont) + "}" + c.Line + (cell ? "" : "{par}"));
    // The text changed; the lines are still in their boxes.
    const uint32_t laidOut = par.Flags & pfLaidOut;
    par.TextChanged();
    par.Flags |= laidOut;
    EXPECT_TRUE(CanRelayoutInPlace(par)) << c.Name;
    EXPECT_EQ(RelayoutPlacedPar(doc, c.Par), c.InPlace) << c.Name;
    if (c.InPlace) {
      EXPECT_EQ(GetPage(doc, 0), firstPage) << c.Name;  // nothing was laid out again
    } else {
      EXPECT_FALSE(par.IsPlaced()) << c.Name;
      Paginate(doc, std::max(page - 1, 0), INT32_MAX);
    }
    EXPECT_EQ(DescribeAll(doc), expected) << c.Name;
    EXPECT_EQ(PageLines(doc), expectedLines) << c.Name;
    if (cell) {
      const TBox* box = static_cast<TBox*>(DocCore(doc).GetLine(c.Par, 0)->Box)->GetCellBox();
      ASSERT_TRUE(box && box->Kind == bkCell) << c.Name;
      EXPECT_EQ(static_cast<const TCellBox*>(box)->CellRange.End.Pos.Offset, DocCore(doc).GetParLength(c.Par))
          << c.Name;
    }
  }
}

TEST_F(PaginationTest, ParagraphsThatMayNotKeepTheirPlaces) {
  struct TCase {
    const char* Name;
    std::string Description;  // paragraph 1 is the one asked about
  };
  const TCase cases[] = {
      {"a page break", "a\nb{page}c\nd"},
      {"a column break", "a\nb{col}c\nd"},
      {"a note reference", "a\nb{<r:3}{noteref}{>r}\nd\n#footnotes\n{<b:2}note{>b}"},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Description);
    if (c.Description.find("{<r") != std::string::npos) {
      Doc->Field("r").Link = &Doc->Field("b");
      Doc->Field("b").Link = &Doc->Field("r");
    }
    Paginate(doc, 0, INT32_MAX);
    ASSERT_TRUE(DocCore(doc).GetPar(1)->IsPlaced()) << c.Name;
    EXPECT_FALSE(CanRelayoutInPlace(*DocCore(doc).GetPar(1))) << c.Name;
    EXPECT_FALSE(RelayoutPlacedPar(doc, 1)) << c.Name;
    // Nothing was broken or freed: the pages are intact.
    EXPECT_TRUE(DocCore(doc).GetPar(1)->IsPlaced()) << c.Name;
  }
  // Lines that were never placed.
  TDoc& doc = Build("a\nb");
  EXPECT_FALSE(CanRelayoutInPlace(*DocCore(doc).GetPar(1)));
}

TEST_F(PaginationTest, EndnotesAtTheEndOfEachSection) {
  // Two sections on pages of their own, an endnote reference in each; the
  // endnote story holds the first note (paragraph 3) and the second
  // (paragraph 4).
  struct TCase {
    const char* Name;
    uint8_t PassOn;  // the first section passes its endnotes on
    TPages Expected;
  };
  const TCase cases[] = {
      {"each section's notes follow its text", 0, {"0.0@300 3.0@870", "1.0@300 2.0@600 4.0@1170"}},
      {"notes passed on to the next section", 1, {"0.0@300", "1.0@300 2.0@600 3.0@1170 4.0@1470"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("a{<r1:3}1{>r1}{S}\nb\nc{<r2:3}2{>r2}\n#endnotes\n{<e1:2}one{>e1}\n{<e2:2}two{>e2}");
    for (const char* n : {"1", "2"}) {
      TField& r = Doc->Field(std::string("r") + n);
      TField& e = Doc->Field(std::string("e") + n);
      r.Link = &e;
      e.Link = &r;
      e.NoteClass = 1;
    }
    for (int i = 0; i < DocSections(doc).SectionCount(); ++i) DocSections(doc).GetSection(i)->Endnotes.Position = 0;
    DocSections(doc).GetSection(0)->PageParams.NoEndnotes = c.PassOn;
    Paginate(doc, 0, INT32_MAX);
    std::vector<std::string> got;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) {
      TList* lines = GetPage(doc, k)->GetLines(asMainAndNotes);
      std::string s;
      for (int n = 0; n < lines->Count(); ++n) {
        const TLine& l = *static_cast<const TLine*>(lines->Items(n));
        if (static_cast<const TBox*>(l.Box)->AreaKind == akFootnotes) continue;
        const TPoint o = static_cast<const TBox*>(l.Box)->GetOriginTwips(TPoint{0, l.Y}, nullptr);
        if (!s.empty()) s += ' ';
        s += std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" + std::to_string(o.Y);
      }
      ReleaseList(lines);
      got.push_back(s);
    }
    EXPECT_EQ(got, c.Expected) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
  }
}

// A window that shows the document with some heading ranges collapsed.
class TCollapsedView : public NullDocViewService {
 public:
  explicit TCollapsedView(std::vector<std::pair<int32_t, int32_t>> ranges) : Ranges(std::move(ranges)) {
    SetDocViewService(this);
  }
  ~TCollapsedView() override { SetDocViewService(nullptr); }
  bool IsParHidden(TDoc&, int32_t par) override {
    for (const auto& r : Ranges)
      if (r.first <= par && par <= r.second) return true;
    return false;
  }
  int32_t VisibleParIndex(TDoc& doc, int32_t par) override {
    while (par > 0 && IsParHidden(doc, par)) --par;
    return par;
  }
  std::vector<std::pair<int32_t, int32_t>> CollapsedRanges(TDoc&) override { return Ranges; }
  std::vector<std::pair<int32_t, int32_t>> Ranges;
};

TEST_F(PaginationTest, TheLayoutJumpsOverCollapsedHeadingRanges) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Collapsed;
    TPages Expected;
  };
  // Headings (outline level 0) are paragraphs 0, 3 and 6; paragraph 4 ends
  // the first section.
  const std::string d = "[p16=0]h0\nb1\nb2\n[p16=0]h3\nb4{S}\nb5\n[p16=0]h6\nb7";
  const TCase cases[] = {
      {"nothing collapsed", {}, {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500", "5.0@300 6.0@600 7.0@900"}},
      {"a body in the middle", {{1, 2}}, {"0.0@300 3.0@600 4.0@900", "5.0@300 6.0@600 7.0@900"}},
      {"a body with the section's end goes on a new page",
       {{4, 5}},
       {"0.0@300 1.0@600 2.0@900 3.0@1200", "6.0@300 7.0@600"}},
      {"a body that ends the text", {{7, 7}}, {"0.0@300 1.0@600 2.0@900 3.0@1200 4.0@1500", "5.0@300 6.0@600"}},
  };
  for (const TCase& c : cases) {
    TCollapsedView view(c.Collapsed);
    TDoc& doc = Build(d);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    for (const auto& r : c.Collapsed)
      for (int32_t p = r.first; p <= r.second; ++p)
        EXPECT_FALSE(DocCore(doc).GetPar(p)->IsPlaced()) << c.Name << " " << p;
  }
}

TEST_F(PaginationTest, AParagraphOfOnlyASectionMarkSharesTheLineBefore) {
  struct TCase {
    const char* Name;
    std::string Description;
    TPages Expected;
  };
  const TCase cases[] = {
      {"after a line", "abc\n{S}\nnext", {"0.0@300 1.0@300", "2.0@300"}},
      {"after a table cell it takes its own row",
       "x{cell}\n{row 0 1200}\n{S}\nnext",
       {"0.0@300 1.0@300 2.0@600", "3.0@300"}},
      {"a mark alone at the top of the text", "{S}\nnext", {"0.0@300", "1.0@300"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(c.Description);
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLines(doc), c.Expected) << c.Name;
  }
  // The mark's x positions continue the line before, at least 150 twips wide.
  TDoc& doc = Build("abc\n{S}\nnext");
  Paginate(doc, 0, INT32_MAX);
  const TLine& before = *DocCore(doc).GetLine(0, 0);
  const TLine& mark = *DocCore(doc).GetLine(1, 0);
  EXPECT_EQ(mark.XArray[1], before.XArray[1 + before.Count]);
  EXPECT_GE(mark.XArray[2] - mark.XArray[1], TwipsToDocUnits(150, &DocZoom(doc)));
  EXPECT_TRUE(mark.Flags & lfSharedY);
  EXPECT_TRUE(before.Flags & lfSharedY);
  EXPECT_EQ(mark.Box, before.Box);
  // Laid out again (the mark's paragraph alone, from its page), it joins the
  // same line once more.
  Paginate(doc, 0, INT32_MAX);
  EXPECT_EQ(DocCore(doc).GetLine(1, 0)->XArray[1],
            DocCore(doc).GetLine(0, 0)->XArray[1 + DocCore(doc).GetLine(0, 0)->Count]);
}

TEST_F(PaginationTest, NoteReferencesAreNumberedPageByPage) {
  struct TCase {
    const char* Name;
    uint8_t Restart;  // 0 continuous, 2 each page
    int32_t Start;
    std::vector<int32_t> Expected;  // references 1 to 4
  };
  const TCase cases[] = {
      {"continuous", 0, 1, {0, 1, 2, 3}},
      {"from a starting number", 0, 5, {4, 5, 6, 7}},
      {"restarting on each page", 2, 1, {0, 1, 2, 1}},
  };
  // Reference 1 has a mark of its own (it records the number before the
  // next); 2 and 3 are on page 0, 4 on page 1.
  std::string d = "a{<r1:3}*{>r1}\nb{<r2:3}{noteref}{>r2}\nc{<r3:3}{noteref}{>r3}\n";
  for (int i = 0; i < 6; ++i) d += "p" + std::to_string(i) + "\n";
  d += "d{<r4:3}{noteref}{>r4}\n#footnotes\n";
  for (int i = 1; i <= 4; ++i)
    d += "{<b" + std::to_string(i) + ":2}n" + std::to_string(i) + "{>b" + std::to_string(i) + "}\n";
  d.pop_back();
  for (const TCase& c : cases) {
    TDoc& doc = Build(d);
    for (int i = 1; i <= 4; ++i) {
      TField& r = Doc->Field("r" + std::to_string(i));
      TField& b = Doc->Field("b" + std::to_string(i));
      r.Link = &b;
      b.Link = &r;
    }
    DocSections(doc).GetSection(0)->Footnotes.Restart = c.Restart;
    DocSections(doc).GetSection(0)->Footnotes.StartNumber = c.Start;
    Paginate(doc, 0, INT32_MAX);
    ASSERT_EQ(PageOfPar(doc, 2), 0) << c.Name;
    ASSERT_EQ(PageOfPar(doc, 9), 1) << c.Name;
    std::vector<int32_t> got;
    for (int i = 1; i <= 4; ++i) got.push_back(Doc->Field("r" + std::to_string(i)).Number);
    EXPECT_EQ(got, c.Expected) << c.Name;
    EXPECT_EQ(GetPage(doc, 1)->NextFootnote, c.Expected[3] + 1) << c.Name;
  }
}

// What the line painter draws for a note reference mark: the number the
// layout gave the reference, in the section's number format, both at the
// reference and at the note's own mark.
TEST_F(PaginationTest, NoteReferenceMarksShowTheirNumbers) {
  struct TCase {
    const char* Name;
    uint8_t Format;
    int32_t Start;
    std::u16string First, Third;  // references 1 and 3 (2 has a mark of its own)
  };
  const TCase cases[] = {
      {"decimal", 0, 1, u"1", u"2"},
      {"upper-case Roman from four", 1, 4, u"IV", u"V"},
      {"lower-case letters", 4, 1, u"a", u"b"},
      {"symbols", 9, 1, u"*", u"\u2020"},
  };
  const std::string d =
      "a{<r1:3}{noteref}{>r1}\nb{<r2:3}*{>r2}\nc{<r3:3}{noteref}{>r3}\n#footnotes\n"
      "{<b1:2}{noteref} n1{>b1}\n{<b2:2}* n2{>b2}\n{<b3:2}{noteref} n3{>b3}";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Build(d);
    for (int i = 1; i <= 3; ++i) {
      TField& r = Doc->Field("r" + std::to_string(i));
      TField& b = Doc->Field("b" + std::to_string(i));
      r.Link = &b;
      b.Link = &r;
    }
    DocSections(doc).GetSection(0)->Footnotes.NumberFormat = c.Format;
    DocSections(doc).GetSection(0)->Footnotes.StartNumber = c.Start;
    Paginate(doc, 0, INT32_MAX);
    TLineObjectServices& services = GetLineObjectServices();
    // The mark is character 1 of a reference's paragraph, 0 of a note's.
    EXPECT_EQ(services.GetNoteReferenceText(*DocCore(doc).GetPar(0), 1), c.First);
    EXPECT_EQ(services.GetNoteReferenceText(*DocCore(doc).GetPar(2), 1), c.Third);
    const int32_t notes = DocCore(doc).StoryStart(stFootnotes);
    EXPECT_EQ(services.GetNoteReferenceText(*DocCore(doc).GetPar(notes), 0), c.First);
    EXPECT_EQ(services.GetNoteReferenceText(*DocCore(doc).GetPar(notes + 2), 0), c.Third);
    // A reference with a mark of its own gets no number text.
    EXPECT_EQ(Doc->Field("r2").Result, u"");
  }
}

// Main-text lines with their left edge: "paragraph.first character@x,y",
// page twips.
std::vector<std::string> PageLinesAt(TDoc& doc) {
  std::vector<std::string> out;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TList* lines = GetPage(doc, k)->GetLines(AreaBit(akMain));
    std::string s;
    for (int i = 0; i < lines->Count(); ++i) {
      const TLine& l = *static_cast<const TLine*>(lines->Items(i));
      const TBox& box = *static_cast<const TBox*>(l.Box);
      const TPoint o = box.GetOriginTwips(TPoint{box.Margins.Left, l.Y}, nullptr);
      const int32_t x = o.X + DocUnitsToTwips(l.XArray ? l.XArray[1] : 0, &DocZoom(doc));
      if (!s.empty()) s += ' ';
      s += std::to_string(l.Par->GetIndex()) + "." + std::to_string(l.FirstChar) + "@" + std::to_string(x) + "," +
           std::to_string(o.Y);
    }
    ReleaseList(lines);
    out.push_back(s);
  }
  return out;
}

TEST_F(PaginationTest, FloatingShapesPushTheTextAside) {
  struct TCase {
    const char* Name;
    int32_t WrapKind;
    int32_t RelV;       // 0 the margin, 2 the paragraph
    int32_t AnchorPar;  // the anchor field stands at the start of it
    int32_t Pars;
    TRect Position;  // stored offsets and size
    TPages Expected;
    std::vector<int32_t> ShapePages;  // the pages whose shape lists hold the shape
    TRect Placed;
  };
  const std::string words = Words(8);  // two lines of 20 characters
  const TCase cases[] = {
      {"square: the lines go beside it",
       wkSquare,
       0,
       0,
       2,
       Rect(0, 0, 1200, 600),
       // Beside it (180 twips of wrap distance on its right) one word a
       // row.
       {"0.0@1680,300 0.5@1680,600 0.10@300,900 0.30@300,1200 1.0@300,1500"},
       {0},
       Rect(300, 300, 1500, 900)},
      {"top and bottom: the lines go below it",
       wkTopBottom,
       0,
       0,
       2,
       Rect(0, 0, 1200, 600),
       {"0.0@300,900 0.20@300,1200 1.0@300,1500"},
       {0},
       Rect(300, 300, 1500, 900)},
      {"in front of the text: the lines go on as if it were not there",
       wkNone,
       0,
       0,
       2,
       Rect(0, 0, 1200, 600),
       {"0.0@300,300 0.20@300,600 1.0@300,900"},
       {0},
       Rect(300, 300, 1500, 900)},
      // Placed by its paragraph near the page's end, the shape is kept
      // inside the page and pushes its own anchor off it: the page ends
      // before the anchor, and the shape goes to the next page with it.
      {"a shape that pushes its anchor off the page",
       wkTopBottom,
       2,
       6,
       8,
       Rect(0, 0, 1200, 1200),
       {"0.0@300,300 1.0@300,600 2.0@300,900 3.0@300,1200 4.0@300,1500 5.0@300,1800", "6.0@300,1500 7.0@300,1800"},
       {1},
       Rect(300, 300, 1500, 1500)},
      // The anchor keeps with the next paragraph: the chain is laid out
      // again with the rest of the page.
      {"an anchor in a keep chain",
       wkTopBottom,
       0,
       1,
       3,
       Rect(0, 0, 1200, 600),
       {"0.0@300,900 1.0@300,1200 2.0@300,1500"},
       {0},
       Rect(300, 300, 1500, 900)},
  };
  for (const TCase& c : cases) {
    // An anchor paragraph after the first keeps with the next paragraph.
    std::string d;
    for (int32_t i = 0; i < c.Pars; ++i)
      d += (i == c.AnchorPar
                ? std::string(i > 0 ? "[p6=1]" : "") + "{<a:7}" + (i == 0 ? words : std::string("anchor")) + "{>a}"
                : "p" + std::to_string(i)) +
           (i + 1 < c.Pars ? "\n" : "");
    TDoc& doc = Build(d);
    auto* shape = new TShape(&doc);
    DocObjects(doc).AddShape(shape);
    DocObjects(doc).FloatingShapes.push_back(shape);
    shape->Props.WrapKind = c.WrapKind;
    shape->Props.Position = c.Position;
    shape->Props.SetProp(spPosH, 0);
    shape->Props.SetProp(spPosRelH, 0);
    shape->Props.SetProp(spPosV, 0);
    shape->Props.SetProp(spPosRelV, c.RelV);
    shape->AnchorPar = DocCore(doc).GetPar(c.AnchorPar);
    shape->AnchorOffset = 0;
    Doc->Field("a").Object = shape->Handle();
    Paginate(doc, 0, INT32_MAX);
    EXPECT_EQ(PageLinesAt(doc), c.Expected) << c.Name;
    std::vector<int32_t> pages;
    for (int32_t k = 0; k < GetPageCount(doc); ++k)
      if (GetPage(doc, k)->Shapes->IndexOf(shape) >= 0) pages.push_back(k);
    EXPECT_EQ(pages, c.ShapePages) << c.Name;
    EXPECT_EQ(shape->Rectangle, c.Placed) << c.Name;
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    EXPECT_EQ(LayoutStateDepth(), 0) << c.Name;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) EXPECT_EQ(GetPage(doc, k)->SnapshotCount(), 0) << c.Name;
  }
}

// A shape that pushes its anchor off the page ends the page before the
// anchor also when the anchor stands in a table's row: the rows before it
// stay on the page and the table goes on with the anchor's row on the next
// page.  No row is left out.
TEST_F(PaginationTest, AShapeThatPushesAnAnchorInATableRowOffThePageLeavesNoRowOut) {
  TDoc& doc = Build(
      "p0\np1\np2\np3\nr0{cell}\n{row 0 2400}\nr1{cell}\n{row 0 2400}\n{<a:7}anchor{>a}{cell}\n{row 0 2400}\n"
      "r3{cell}\n{row 0 2400}\nafter");
  auto* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  DocObjects(doc).FloatingShapes.push_back(shape);
  shape->Props.WrapKind = wkTopBottom;
  shape->Props.Position = Rect(0, 0, 1200, 1200);
  shape->Props.SetProp(spPosH, 0);
  shape->Props.SetProp(spPosRelH, 0);
  shape->Props.SetProp(spPosV, 0);
  shape->Props.SetProp(spPosRelV, 2);
  shape->AnchorPar = DocCore(doc).GetPar(8);
  shape->AnchorOffset = 0;
  Doc->Field("a").Object = shape->Handle();
  Paginate(doc, 0, INT32_MAX);
  ASSERT_TRUE(IsPaginationComplete(doc));
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p)
    EXPECT_TRUE(DocCore(doc).GetPar(p)->IsPlaced()) << "paragraph " << p;
  ASSERT_EQ(GetPageCount(doc), 2);
  EXPECT_EQ(PageOfPar(doc, 6), 0);
  EXPECT_EQ(PageOfPar(doc, 8), 1);
  EXPECT_EQ(PageOfPar(doc, 10), 1);
  EXPECT_EQ(GetPage(doc, 1)->Shapes->IndexOf(shape), 0);
  EXPECT_TRUE(PlacedLinesAreOnThePages(doc));
}

// Records the page-field updates that pagination asks for.
class TRecordingPageFields : public TPageFieldService {
 public:
  TRecordingPageFields() { SetPageFieldService(this); }
  ~TRecordingPageFields() override { SetPageFieldService(nullptr); }
  void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) override {
    Calls.push_back(std::to_string(page) + ":" + std::to_string(range.Start.Pos.Par) +
                    (DocCore(doc).Mode(mfNoPageDirty) ? "" : " pages marked"));
  }
  std::vector<std::string> Calls;
};

TEST_F(PaginationTest, HeadersAndFootersHaveTheirPageFieldsUpdatedForEachPage) {
  // Two pages; the header is paragraph 10, the footer 11.
  std::string d;
  for (int i = 0; i < 10; ++i) d += "p" + std::to_string(i) + "\n";
  TDoc& doc = Build(d + "#headers\n{<h:5}Head{>h}\n{<f:5}Foot{>f}");
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  DocSections(doc).GetSection(0)->HeadersFooters[hfFooter] = &Doc->Field("f");
  TRecordingPageFields fields;
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(GetPageCount(doc), 2);
  EXPECT_EQ(fields.Calls, (std::vector<std::string>{"0:10", "0:11", "1:10", "1:11"}));
  // Laid out again on its own, the footer of page 1 is updated for it.
  fields.Calls.clear();
  RelayoutHeaderFooter(*GetPage(doc, 1), GetPage(doc, 1)->FooterShown);
  EXPECT_EQ(fields.Calls, (std::vector<std::string>{"1:11"}));
}

TEST_F(PaginationTest, BalancedColumnsMakeRoomForAFloatingShape) {
  // Two balanced columns; a shape over the top of the first column only
  // (page twips 300 to 900 across, 300 to 600 down) takes one line's room
  // there.
  TDoc& doc = Build("{<a:7}a1{>a}\na2\na3\na4\na5{S}\nafter");
  TSection& s = *DocSections(doc).GetSection(0);
  s.Props.ColumnCount = 2;
  s.Props.BreakKind = sbContinuous;
  auto* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  DocObjects(doc).FloatingShapes.push_back(shape);
  shape->Props.WrapKind = wkTopBottom;
  shape->Props.Position = Rect(0, 0, 600, 300);
  for (int32_t id : {spPosH, spPosRelH, spPosV, spPosRelV}) shape->Props.SetProp(id, 0);
  shape->AnchorPar = DocCore(doc).GetPar(0);
  Doc->Field("a").Object = shape->Handle();
  Paginate(doc, 0, INT32_MAX);
  EXPECT_EQ(PageLines(doc), (TPages{"0.0@600 1.0@900 2.0@300 3.0@600 4.0@900 5.0@1200"}));
  EXPECT_EQ(shape->Rectangle, Rect(300, 300, 900, 600));
  EXPECT_EQ(GetPage(doc, 0)->Shapes->Count(), 1);
  EXPECT_EQ(GetPage(doc, 0)->SnapshotCount(), 0);
}

TEST_F(PaginationTest, AHeaderPlacesItsFloatingShapeOnEveryPage) {
  std::string d;
  for (int i = 0; i < 10; ++i) d += "p" + std::to_string(i) + "\n";
  d += "#headers\n{<h:5}{<a:7}Head{>a}{>h}";
  TDoc& plain = Build(d);
  DocSections(plain).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  Paginate(plain, 0, INT32_MAX);
  const TPages without = PageLines(plain);
  TDoc& doc = Build(d);
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  auto* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  DocObjects(doc).FloatingShapes.push_back(shape);
  shape->Story = stHeadersFooters;
  shape->Props.WrapKind = wkSquare;
  shape->Props.Position = Rect(0, 0, 600, 150);
  for (int32_t id : {spPosH, spPosRelH, spPosV, spPosRelV}) shape->Props.SetProp(id, 0);
  shape->AnchorPar = DocCore(doc).GetPar(10);
  Doc->Field("a").Object = shape->Handle();
  Paginate(doc, 0, INT32_MAX);
  // Above the body, from the top of the page: the text does not move.
  EXPECT_EQ(PageLines(doc), without);
  ASSERT_EQ(GetPageCount(doc), 2);
  for (int32_t k = 0; k < 2; ++k) {
    const TPage& page = *GetPage(doc, k);
    ASSERT_EQ(page.Shapes->Count(), 1) << k;
    EXPECT_EQ(page.Shapes->Items(0), shape) << k;
    EXPECT_EQ(page.HeaderFooterShapeRects, (std::vector<TRect>{Rect(300, 0, 900, 150)})) << k;
    EXPECT_EQ(page.SnapshotCount(), 0) << k;
  }
}

TEST_F(PaginationTest, DraftViewsStackFloatingShapes) {
  // Two shapes by the first two paragraphs, each as high as three lines:
  // beside the first, the second paragraph's shape would meet it.
  TDoc& doc = Build("{<a:7}a{>a}\n{<b:7}b{>b}\nc\nd\ne\nf\ng");
  DocView(doc).ViewMode = vmDraft;
  std::vector<TShape*> shapes;
  for (const char* name : {"a", "b"}) {
    auto* shape = new TShape(&doc);
    DocObjects(doc).AddShape(shape);
    DocObjects(doc).FloatingShapes.push_back(shape);
    shape->Props.WrapKind = wkSquare;
    shape->Props.Position = Rect(0, 0, 600, 900);
    for (int32_t id : {spPosH, spPosRelH, spPosV, spPosRelV}) shape->Props.SetProp(id, 0);
    shape->AnchorPar = DocCore(doc).GetPar(name[0] == 'a' ? 0 : 1);
    Doc->Field(name).Object = shape->Handle();
    shapes.push_back(shape);
  }
  Paginate(doc, 0, INT32_MAX);
  ASSERT_EQ(GetPage(doc, 0)->Shapes->Count(), 2);
  EXPECT_EQ(shapes[0]->Rectangle.Top, 0);
  EXPECT_EQ(shapes[1]->Rectangle.Top, shapes[0]->Rectangle.Bottom);
  EXPECT_EQ(shapes[1]->Rectangle.Height(), 900);
}
}  // namespace

TEST_F(PaginationTest, AShapeFindsItsAnchorLineByPaginatingOnlyAsFarAsNeeded) {
  TScopedSeam<TDocViewService> view(SetDocViewService, GetDocViewService, &LayoutViewService());
  // Forty paragraphs of five lines: far more than eight pages.
  std::string d;
  for (int i = 0; i < 40; ++i) d += (i ? "\n" : "") + Words(20);
  TDoc& doc = Build(d);
  auto* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  shape->AnchorPar = DocCore(doc).GetPar(12);
  shape->AnchorOffset = 45;  // on the third line
  EXPECT_FALSE(shape->IsAnchorPlaced());
  TLine* line = shape->GetAnchorLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Par, DocCore(doc).GetPar(12));
  EXPECT_EQ(line->FirstChar, 40);
  EXPECT_NE(line->Box, nullptr);
  EXPECT_TRUE(shape->IsAnchorPlaced());
  EXPECT_FALSE(IsPaginationComplete(doc));
  // An anchor past the last line of its paragraph belongs to that line;
  // one that no document paragraph holds has no line.
  shape->AnchorOffset = 1000;
  ASSERT_NE(shape->GetAnchorLine(), nullptr);
  EXPECT_EQ(shape->GetAnchorLine()->FirstChar, 80);
  TTestDoc other("elsewhere");
  shape->AnchorPar = &other.Par(0);
  EXPECT_EQ(shape->GetAnchorLine(), nullptr);
  EXPECT_FALSE(shape->IsAnchorPlaced());
}

TEST_F(PaginationTest, ADropCapStandsInABoxThatTheFirstLinesFlowAround) {
  struct TCase {
    const char* Name;
    int32_t LeftIndent;
    uint8_t Position;
    int16_t Distance;
    int32_t BoxLeft;   // the drop-cap box's left, twips from the text area's left
    int32_t TextLeft;  // where the lines beside it start
  };
  // The letter is 120 twips wide; the box holds it behind an inner margin
  // of 280 twips.  In the margin the box stands a box width further left,
  // but not beyond the line box (300 twips of page margin): the lines keep
  // their indent.
  const TCase cases[] = {
      {"dropped", 0, dcDropped, 0, -280, 120},
      {"dropped with distance and indent", 600, dcDropped, 120, 320, 840},
      {"in the margin", 0, dcInMargin, 0, -580, 0},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("[left=" + std::to_string(c.LeftIndent) + "]{<d:8}W{>d}" + std::string(150, 'x') + "\nnext");
    SetDropCapSettings(Doc->Field("d"), TDropCapSettings{c.Position, 3, c.Distance, -3 * LineH});
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    Paginate(doc, 0, INT32_MAX);
    const TLine& drop = *DocCore(doc).GetLine(0, 0);
    ASSERT_TRUE(drop.Flags & lfDropCap) << c.Name;
    const TBox& box = *static_cast<const TBox*>(drop.Box);
    ASSERT_TRUE(box.Is(bfDropCap)) << c.Name;
    ASSERT_TRUE(box.Parent && box.Parent->Is(bfLineBox)) << c.Name;
    const TBox& lines = *box.Parent;
    EXPECT_EQ(lines.Margins.Left, 300) << c.Name;
    EXPECT_EQ(box.Twips.Left - lines.Margins.Left, c.BoxLeft) << c.Name;
    EXPECT_EQ(box.Width(), 120 + c.Distance + 280) << c.Name;
    EXPECT_EQ(box.Height(), 3 * LineH) << c.Name;
    EXPECT_EQ(box.Margins.Left, 280) << c.Name;
    // Three lines stand beside the letter; the next ones start at the
    // indent again.
    for (int32_t i = 1; i <= 3; ++i) {
      const TLine& l = *DocCore(doc).GetLine(0, i);
      EXPECT_EQ(l.Box, &lines) << c.Name << " line " << i;
      EXPECT_EQ(l.Y, (i - 1) * LineH) << c.Name << " line " << i;
      EXPECT_NEAR(DocUnitsToTwips(l.XBefore(0), &DocZoom(doc)), c.TextLeft, 10) << c.Name << " line " << i;
    }
    const TLine& below = *DocCore(doc).GetLine(0, 4);
    EXPECT_EQ(below.Y, 3 * LineH) << c.Name;
    EXPECT_NEAR(DocUnitsToTwips(below.XBefore(0), &DocZoom(doc)), c.LeftIndent, 10) << c.Name;
    EXPECT_EQ(LayoutStateDepth(), 0) << c.Name;
  }
}

TEST_F(PaginationTest, ADropCapWithoutAKnownHeightIsLaidOutAsText) {
  TDoc& doc = Build("{<d:8}W{>d}ord and more");
  SetDropCapSettings(Doc->Field("d"), TDropCapSettings{dcDropped, 3, 0, 0});
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  Paginate(doc, 0, INT32_MAX);
  EXPECT_FALSE(DocCore(doc).GetLine(0, 0)->Flags & lfDropCap);
  EXPECT_EQ(PageLines(doc), (TPages{"0.0@300"}));
}

}  // namespace paginationtest
