/*
 * Feeds small HTML pages to ReadHtml and checks the document they become: text, formats, lists,
 * tables, links, pictures and lines. Most tests go through THtmlRead, which reads a page as
 * clipboard data into a new headless document and then offers lookups by text, field or table row.
 * Lists, pictures and web access pass through replaceable global hooks; recording classes stand in
 * for them and are unhooked before they go out of scope. The tests that open files go through the
 * document pipeline instead, which needs the filter readers registered first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlReader.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/ForeignData.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestSupport.h"

namespace htmlreadertest {

namespace {

// Clipboard data of a page with the address it came from.
std::string ClipboardData(const std::string& page, const std::string& sourceUrl) {
  // The source address stands between the StartHTML number and the page, so its length counts
  // towards the offset and has to be known before the number is written.
  const std::string tail = "\r\nSourceURL:" + sourceUrl + "\r\n";
  // The 10 is the width of the zero-padded number printed below; the two must agree or StartHTML
  // points to the wrong byte. For a 35-character address the sum is 23 + 10 + 49 = 82, written as
  // 0000000082.
  const size_t header = std::string("Version:0.9\r\nStartHTML:").size() + 10 + tail.size();
  char offset[16];
  std::snprintf(offset, sizeof offset, "%010zu", header);
  return "Version:0.9\r\nStartHTML:" + std::string(offset) + tail + page;
}

// A page read as clipboard "HTML Format" data.
struct THtmlRead {
  // Declared before Context, which is built on it, so that destruction takes the context first and
  // the document last.
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  // prepare sets up the document before the read (its page, say).
  explicit THtmlRead(std::string_view page, bool wrap = true, void (*prepare)(TDoc&) = nullptr) {
    if (prepare) prepare(*Doc);
    // The context is made only now, after prepare has had its chance to change the document. With
    // wrap off the data goes in byte for byte, so the caller supplies the clipboard header or
    // leaves it out on purpose.
    Context = std::make_unique<TReaderContext>(*Doc, wrap ? HtmlFormatFromHtml(page) : std::string(page));
    Ok = ReadHtml(*Context);
  }
  // The text with marks: paragraph "\n", line break "^", cell end "|",
  // row end "#", non-breaking space "~".
  std::string Text() const {
    std::u16string text = DocumentText(*Doc);
    std::string out;
    for (char16_t c : text) {
      switch (c) {
        case chParMark: out += "\n"; break;
        case chLineBreak: out += "^"; break;
        case chCellEnd: out += "|"; break;
        case chRowEnd: out += "#"; break;
        case chNonBreakingSpace: out += "~"; break;
        default: out += Utf16ToUtf8(std::u16string(1, c));
      }
    }
    // The paragraph mark of the last block.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  TPar& Par(int i) const { return *DocCore(*Doc).GetPar(i); }
  // The paragraph that holds a text.
  TPar* ParWith(std::u16string_view what) const {
    // Paragraphs are searched one by one, so a text that runs across a paragraph mark is not
    // found, and the first paragraph containing the text wins. Short texts such as "a" therefore
    // depend on the order of the page.
    for (int i = 0; i < DocCore(*Doc).ParCount(); ++i) {
      TParText text(*DocCore(*Doc).GetPar(i));
      if (std::u16string_view(text.Text).find(what) != std::u16string_view::npos) return DocCore(*Doc).GetPar(i);
    }
    // Callers that use the result directly need a text that the page really produces; FormatAt
    // answers a null with the default formats.
    return nullptr;
  }
  // The character format in effect at the first character of a text.
  TCharFormat FormatAt(std::u16string_view what) const {
    // Replays the paragraph's inline codes from its start over the default formats and stops at
    // the wanted character. What has been collected by then is the format in effect there,
    // whichever tag or style set it.
    TPar* par = ParWith(what);
    TCharFormat f = GetDefaultCharFormat();
    if (!par) return f;
    TParText text(*par);
    // This is a position in the extracted text, not in the paragraph's bytes. The walk below has
    // to count places the same way as that text does, or it stops at the wrong character.
    const size_t target = std::u16string_view(text.Text).find(what);
    const uint8_t* p = par->Text->Data();
    const uint8_t* end = p + par->Text->Length();
    size_t index = 0;
    while (p < end) {
      if (IsCodeAt(p)) {
        // A later code for the same property overwrites an earlier one, which is how the end of a
        // bold run switches the property back.
        if (IsFormatCode(CodeAt(p))) f[CodeAt(p)] = CodeValueAt(p);
        // An object code takes up one place in the text and a format code none, so only the former
        // moves the index.
        if (IsObjectCode(CodeAt(p))) ++index;
        p += InlineCodeSize;
        continue;
      }
      // Tested only at a character, never at a code, so that format codes standing directly before
      // the target are applied first. For "B" at the start of a bold run, the bold code is read
      // before the walk stops.
      if (index == target) break;
      ++index;
      // A character is one two-byte UTF-16 unit; a code has its own fixed size.
      p += 2;
    }
    return f;
  }
  std::vector<TField*> Fields(uint8_t code = icFieldStart) const {
    // Gives the fields in document order. Pass icFieldEnd to count closing codes instead, which
    // shows whether each opened field was also ended.
    std::vector<TField*> out;
    for (int i = 0; i < DocCore(*Doc).ParCount(); ++i) {
      const TPar& par = *DocCore(*Doc).GetPar(i);
      for (const uint8_t *p = par.Text->Data(), *end = p + par.Text->Length(); p < end; p += ItemSizeAt(p))
        if (IsCodeAt(p) && CodeAt(p) == code) out.push_back(TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p))));
    }
    return out;
  }
  std::vector<TTableRow*> Rows() const {
    // Cell paragraphs belong to a row as well, so only the paragraph that ends a row is taken.
    // That gives one entry per row, from top to bottom.
    std::vector<TTableRow*> out;
    for (int i = 0; i < DocCore(*Doc).ParCount(); ++i)
      if (TTableRow* row = DocTables(*Doc).GetTableRow(i); row && DocTables(*Doc).IsRowEndPar(i)) out.push_back(row);
    return out;
  }
};

class HtmlReader : public ::testing::Test {
 protected:
  // Runs before each test body, so that no page is read before the character classes are set up.
  void SetUp() override { InitCharClasses(); }
};

TEST_F(HtmlReader, PagesBecomeParagraphsAndText) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p>one</p><p>two</p>", "one\ntwo"},
      {"<h1>Title</h1>text", "Title\ntext"},
      {"<p>a<br>b</p>", "a^b"},
      // Entities and white space.
      {"<p>Fish &amp; chips &lt;3&gt; &#8364;&nbsp;5 &copy;</p>", "Fish & chips <3> \u20AC~5 \u00A9"},
      {"<p>  several   spaces\r\n  and lines </p>", "several spaces and lines"},
      {"<pre>keep  this\r\nline</pre>", "keep  this\nline"},
      // Broken markup: implied ends, stray end tags, unclosed elements.
      {"<p>one<p>two</p>three</div></span>", "one\ntwo\nthree"},
      {"<ul><li>a<li>b</ul>after", "a\nb\nafter"},
      {"<b>bold <i>both</b> end", "bold both end"},
      // Never shown.
      {"<p>a</p><script>document.write('<p>b</p>')</script><p>c</p>", "a\nc"},
      {"<p>a<!-- hidden --> b<style>p{}</style></p>", "a b"},
      {"<div><p>in</p>tail</div>", "in\ntail"},
      // Quotes around a "q", nested ones too.
      {"<p><q>a <q>b</q></q></p>", "\"a \"b\"\""},
  };
  for (const auto& [page, text] : cases) {
    THtmlRead r(page);
    // A failed read leaves no text worth comparing, so the test stops here; a wrong text only
    // fails its own case and the loop goes on.
    ASSERT_TRUE(r.Ok) << page;
    EXPECT_EQ(r.Text(), text) << page;
  }
}

TEST_F(HtmlReader, ClipboardDataWithoutItsHtmlIsEmptyAndRead) {
  // The three cases are data with no header at all, an offset far beyond the end of the data, and
  // an offset with no digits. None of them is an error: the read succeeds and the document stays
  // empty.
  for (const char* data : {"just text", "Version:0.9\r\nStartHTML:0000009999\r\n<p>x", "StartHTML:\r\n<p>x"}) {
    THtmlRead r(data, false);
    EXPECT_TRUE(r.Ok) << data;
    EXPECT_EQ(r.Text(), "") << data;
  }
  // Everything from StartHTML on is read, outside the fragment too.
  const std::string page = "<html><body><p>before</p><!--StartFragment--><p>inside</p><!--EndFragment--></body>";
  THtmlRead r(HtmlFormatFromHtml(page), false);
  EXPECT_EQ(r.Text(), "before\ninside");
  // Properties only: nothing is read.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  // Has to be set before the read. ReadHtml still reports success, so callers cannot tell from its
  // result whether text was taken in.
  DocFiles(doc).PropertiesOnly = true;
  TReaderContext context(doc, HtmlFormatFromHtml("<p>x</p>"));
  EXPECT_TRUE(ReadHtml(context));
  EXPECT_EQ(DocumentText(doc), u"");
}

TEST_F(HtmlReader, CharacterFormatsFromTagsAndCss) {
  THtmlRead r(
      "<html><head><style>.hot { color: #ff0000 } #big {font-size: 200%}</style></head><body>"
      "<p>plain <b>B</b> <i>I</i> <u>U</u> <s>S</s> <strong>ST</strong> <em>EM</em></p>"
      "<div style=\"color: red\"><p>R1 <span>R2</span></p></div>"
      "<p><span style=\"font-size: 12pt\">P12</span> <span style=\"font-size:1cm\">CM</span> "
      "<span style=\"font-size: 10pt\"><span id=\"big\">DBL</span></span></p>"
      "<p><span style=\"text-decoration: wavy underline\">W1</span> "
      "<span style=\"text-decoration: underline wavy\">W2</span> "
      "<span style=\"text-decoration: line-through\">LT</span></p>"
      "<p><span style=\"font-family: monospace\">MONO</span> <code>CODE</code> "
      "<span style=\"font: 12pt monospace\">SAME</span> <span style=\"font-family: Arial\">ARIAL</span> <span "
      "style=\"font-family: 'Courier New'\">SQ</span></p>"
      "<p><span style=\"font: italic bold 15pt/2 serif\">FONT</span> <span class=hot>HOT</span> "
      "<span style=\"color: white\">WHITE</span> <span style=\"color:white;background:navy\">ONNAVY</span> "
      "<sup>UP</sup><sub>DOWN</sub> <span style=\"font-variant:small-caps;text-transform:uppercase\">CAPS</span></p>"
      "</body></html>");
  ASSERT_TRUE(r.Ok);
  // The defaults serve as the expected value where a style is meant to have no effect, such as the
  // size in centimetres.
  const TCharFormat base = GetDefaultCharFormat();
  // The generic name monospace and the code element both end up with this font, so its handle is
  // looked up once for the comparisons.
  const int32_t courier = FindFontByName(u"Courier New", DEFAULT_CHARSET)->Handle;
  struct TCase {
    const char16_t* Text;
    int Prop;
    int32_t Value;
  };
  // Sizes are half-points: 12pt is 24, and 200% of 10pt is 20pt, or 40. Colours keep red in the
  // low byte, so red is 0x0000FF and navy is 0x800000. In text-decoration the last word decides:
  // "wavy underline" gives kind 1, "underline wavy" gives 11. White text turns into the automatic
  // colour unless the same style also sets a background, as for ONNAVY.
  const TCase cases[] = {
      {u"plain", cpBold, 0},
      {u"B", cpBold, 1},
      {u"I", cpItalic, 1},
      {u"U", cpUnderline, 1},
      {u"ST", cpBold, 1},
      {u"EM", cpItalic, 1},
      {u"R1", cpColor, 0x0000FF},
      {u"R2", cpColor, 0x0000FF},
      {u"P12", cpSize, 24},
      {u"CM", cpSize, base[cpSize]},
      {u"DBL", cpSize, 40},
      {u"W1", cpUnderline, 1},
      {u"W2", cpUnderline, 11},
      {u"LT", cpStrike, 1},
      {u"LT", cpUnderline, 0},
      {u"MONO", cpFont, courier},
      {u"SAME", cpFont, courier},
      {u"CODE", cpFont, courier},
      {u"ARIAL", cpFont, base[cpFont]},
      {u"SQ", cpFont, base[cpFont]},
      {u"FONT", cpItalic, 1},
      {u"FONT", cpBold, 1},
      {u"FONT", cpSize, 30},
      {u"HOT", cpColor, 0x0000FF},
      {u"WHITE", cpColor, AutoColor},
      {u"ONNAVY", cpColor, 0xFFFFFF},
      {u"ONNAVY", cpHighlight, 0x800000},
      {u"UP", cpScript, 1},
      {u"DOWN", cpScript, 2},
      {u"CAPS", cpSmallCaps, 1},
      {u"CAPS", cpAllCaps, 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(r.FormatAt(c.Text)[c.Prop], c.Value) << Utf16ToUtf8(c.Text) << " property " << c.Prop;
  // "font" with a line height sets the paragraph's spacing (2 lines).
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"FONT")->Format, ppLineSpacing), 480);
}

TEST_F(HtmlReader, ParagraphFormatsMarginsAndHeadings) {
  THtmlRead r(
      "<div style=\"margin-top: 10pt; margin-left: 1in\">first<p>second</p></div>"
      "<p style=\"text-align: center; text-indent: 0.5in\">centred</p>"
      "<p align=right>right</p><h2>Head</h2>");
  ASSERT_TRUE(r.Ok);
  // The text directly inside the div takes the div's own margins: 10pt is 200 twips and 1in is
  // 1440.
  const TParFormat& first = r.ParWith(u"first")->Format;
  EXPECT_EQ(ParFormatGetProp(first, ppSpaceBefore), 200);
  EXPECT_EQ(ParFormatGetProp(first, ppLeftIndent), 1440);
  // The "p" has margins of its own (1em above and below), the div's do not
  // reach it.
  const TParFormat& second = r.ParWith(u"second")->Format;
  // The em counts the 12pt size in effect here: 12 * 20 = 240 twips.
  EXPECT_EQ(ParFormatGetProp(second, ppSpaceBefore), 240);
  EXPECT_NE(ParFormatGetProp(second, ppLeftIndent), 1440);
  const TParFormat& centred = r.ParWith(u"centred")->Format;
  EXPECT_EQ(ParFormatGetProp(centred, ppAlignment), 1);
  // Half an inch, so 720 twips; unlike a left margin it moves the first line alone.
  EXPECT_EQ(ParFormatGetProp(centred, ppFirstIndent), 720);
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"right")->Format, ppAlignment), 2);
  const int32_t style = ParFormatGetProp(r.ParWith(u"Head")->Format, ppStyle);
  // The index has to be valid before the style is fetched with it, hence an assertion that stops
  // the test.
  ASSERT_TRUE(DocFormats(*r.Doc).Styles->IsValidIndex(style));
  // An h2 takes the built-in heading one after the first, and bold reaches its text without any
  // tag or style on the page asking for it.
  EXPECT_EQ(DocFormats(*r.Doc).Styles->Style(style)->BuiltInId, bsHeading1 + 1);
  EXPECT_EQ(r.FormatAt(u"Head")[cpBold], 1);
}

// Records the lists the reader makes.
class TRecordingListSink : public THtmlListSink {
 public:
  // Handles count up from 1, so 0 stays free to mean "no list", the value expected for the stray
  // item.
  int32_t NewList(TReaderContext&) override { return ++Made; }
  // The definition is copied, because the test looks at it after the read. A second call with the
  // same handle replaces the first, so the map holds the final state of each list.
  void DefineList(TReaderContext&, int32_t handle, const THtmlList& list) override { Lists[handle] = list; }
  int32_t Made = 0;
  std::map<int32_t, THtmlList> Lists;
};

TEST_F(HtmlReader, NestedListsKeepLevelsIndentsAndNumberTypes) {
  TRecordingListSink sink;
  // The hook is global and points to a local object. It is taken out again right after the read,
  // before an assertion can leave the test.
  SetHtmlListSink(&sink);
  THtmlRead r(
      "<ul><li>a<p>para in item</p></li><li>b<ul style=\"list-style-type: square\"><li>b1</li></ul></li>"
      "<li><ol><li>n1</li></ol></li><li></li></ul>"
      "<ol style=\"list-style: upper-roman\"><li>r1</li></ol><li>stray</li>");
  SetHtmlListSink(nullptr);
  ASSERT_TRUE(r.Ok);
  // A "p" inside an item breaks the line, not the paragraph; an empty item
  // still makes a paragraph; an "li" outside a list is a plain block.
  EXPECT_EQ(r.Text(), "a^para in item\nb\nb1\nn1\n\nr1\nstray");
  struct TCase {
    const char16_t* Text;
    int32_t List, Level, Left;
  };
  // Handles follow the order in which lists first get an item with a number or bullet of their
  // own. The inner "ul" shares handle 1 with the outer one at level 1, the "ol" inside it gets 2,
  // and the roman list 3. The left indent is 720 plus 360 per level, so level 1 gives 1080, and
  // the first line hangs back by 360.
  const TCase cases[] = {{u"a", 1, 0, 720}, {u"b1", 1, 1, 1080}, {u"n1", 2, 1, 1080}, {u"r1", 3, 0, 720}};
  for (const TCase& c : cases) {
    const TParFormat& f = r.ParWith(c.Text)->Format;
    EXPECT_EQ(ParFormatGetProp(f, ppList), c.List) << Utf16ToUtf8(c.Text);
    EXPECT_EQ(ParFormatGetProp(f, ppListLevel), c.Level) << Utf16ToUtf8(c.Text);
    EXPECT_EQ(ParFormatGetProp(f, ppLeftIndent), c.Left) << Utf16ToUtf8(c.Text);
    EXPECT_EQ(ParFormatGetProp(f, ppFirstIndent), -360) << Utf16ToUtf8(c.Text);
  }
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"stray")->Format, ppList), 0);
  // Four list elements stand on the page but only three lists are made, because a bulleted list
  // inside a bulleted list is merely a deeper level.
  ASSERT_EQ(sink.Lists.size(), 3u);
  const THtmlList& bullets = sink.Lists[1];
  EXPECT_EQ(bullets.Levels[0].NumberType, HtmlNumberBullet);
  // Bullets are the Unicode characters a browser draws, in the item's font.
  EXPECT_EQ(bullets.Levels[0].LevelText, u"\u2022");
  EXPECT_EQ(bullets.Levels[0].Font, u"");
  EXPECT_EQ(bullets.Levels[1].LevelText, u"\u25AA");  // square
  EXPECT_EQ(bullets.Levels[1].Font, u"");
  EXPECT_EQ(bullets.Levels[2].LevelText, u"\u25AA");  // level 2's default bullet
  // A numbered list in a bulleted item is a list of its own, one level in.
  EXPECT_EQ(sink.Lists[2].Levels[1].NumberType, 0);
  // The character with code 1 is a placeholder for the number of level 1; the full stop after it
  // is literal text.
  EXPECT_EQ(sink.Lists[2].Levels[1].LevelText, std::u16string(u"\u0001."));
  EXPECT_EQ(sink.Lists[3].Levels[0].NumberType, 1);
}

TEST_F(HtmlReader, ListsBecomeTheDocumentsOwnLists) {
  // No list sink is set in this test, so the handles in the paragraphs lead to real lists of the
  // document.
  THtmlRead r("<ol><li>one<ul><li>dot</li></ul></li></ol>");
  ASSERT_TRUE(r.Ok);
  const int32_t numbered = ParFormatGetProp(r.ParWith(u"one")->Format, ppList);
  const int32_t bulleted = ParFormatGetProp(r.ParWith(u"dot")->Format, ppList);
  const TAutoList* list = TAutoList::FromHandle(static_cast<uint32_t>(numbered));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Levels[0].NumberType, ntArabic);
  // The placeholder for level 0 is the character with code 0. The length has to be given, since
  // otherwise the string would end at that character and compare as empty.
  EXPECT_EQ(list->Levels[0].LevelText, std::u16string(u"\u0000.", 2));
  EXPECT_EQ(ParFormatGetProp(list->Levels[0].ParFormat, ppLeftIndent), 720);
  const TAutoList* bullets = TAutoList::FromHandle(static_cast<uint32_t>(bulleted));
  ASSERT_NE(bullets, nullptr);
  // Numbers and bullets do not share a list, even when one is nested in the other. The bullets are
  // defined at level 1 of their own list to keep the depth.
  ASSERT_NE(bullets, list);
  EXPECT_EQ(bullets->Levels[1].NumberType, ntBullet);
  EXPECT_EQ(bullets->Levels[1].LevelText, u"\u25E6");
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"dot")->Format, ppListLevel), 1);
}

TEST_F(HtmlReader, TablesWithSpansAndWidths) {
  THtmlRead r(
      "<table style=\"width: 6in\"><tr><td style=\"width: 2in\">a</td><td colspan=2>b</td></tr>"
      "<tr><td rowspan=2>c</td><td>d</td><td style=\"border-left-color: red; border-style: solid\">e</td></tr>"
      "<tr><td>f</td><td>g</td></tr></table><p>after</p>");
  ASSERT_TRUE(r.Ok);
  // The cell that "c" covers in the third row still has a cell end of its own, which is why that
  // row starts with a bare "|".
  EXPECT_EQ(r.Text(), "a|b|#c|d|e|#|f|g|#after");
  const std::vector<TTableRow*> rows = r.Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Columns: 2 in, then the rest of 6 in shared by two.
  const int32_t edges[3][3] = {{2880, 8640, 0}, {2880, 5760, 8640}, {2880, 5760, 8640}};
  // The colspan makes one wide cell, not two, so the first row has two cells and its second edge
  // is already the table's right edge. The 5760 left after the first column are split into 2880
  // each, giving 2880, 5760 and 8640.
  const int32_t counts[3] = {2, 3, 3};
  for (int row = 0; row < 3; ++row) {
    // Has to stop the test on a mismatch, because the loop below indexes the cells by this count.
    ASSERT_EQ(rows[row]->Def.CellCount(), counts[row]);
    for (int cell = 0; cell < counts[row]; ++cell)
      EXPECT_EQ(rows[row]->Def.Cells[cell].RightEdge, edges[row][cell]) << row << "/" << cell;
  }
  // The first cell of a vertical span carries both marks; the cells below it carry Merged alone.
  EXPECT_TRUE(rows[1]->Def.Cells[0].MergeFirst && rows[1]->Def.Cells[0].Merged);
  EXPECT_TRUE(!rows[2]->Def.Cells[0].MergeFirst && rows[2]->Def.Cells[0].Merged);
  // A one-side colour reaches every side its words reach.
  for (const TBorderSide& side : rows[1]->Def.Cells[2].Borders) {
    EXPECT_EQ(side.Color, 0x0000FF);
    EXPECT_EQ(side.Style, 1);
  }
  // Style 255 stands for no line. This cell asked for none, and the borders of its neighbour "e"
  // do not spill over to it.
  EXPECT_EQ(rows[1]->Def.Cells[1].Borders[0].Style, 255);
  EXPECT_EQ(rows[0]->Def.Cells[0].VertAlign, 1);
  EXPECT_TRUE(DocFiles(*r.Doc).HasTables);
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"a")->Format, ppTableLevel), 1);
  EXPECT_EQ(ParFormatGetProp(r.ParWith(u"after")->Format, ppTableLevel), 0);
}

// A table's border attribute draws a one-pixel line round every cell and
// its own width round the table; a table's CSS border draws only that
// frame; a cell's own border wins on its sides; a row-spanned cell's sides
// go on down beside it.
TEST_F(HtmlReader, TableBordersFromTheBorderAttributeAndTheTablesCss) {
  struct TCase {
    const char* Table;
    int32_t InnerWidth, OuterWidth;  // 0: no line
  };
  // Widths are in twips, 15 to a pixel. The attribute gives the cells 15 whatever its number,
  // while 3 makes the frame 45. In the last case the CSS removes the frame only, so the outer
  // sides fall back to the cells' own 15.
  const TCase cases[] = {
      {"<table border=1>", 15, 15},
      {"<table border>", 15, 15},
      {"<table border=\"3\">", 15, 45},
      {"<table border=0>", 0, 0},
      {"<table>", 0, 0},
      {"<table style=\"border: 2px solid\">", 0, 30},
      {"<table border=1 style=\"border: 2px solid\">", 15, 30},
      {"<table border=2 style=\"border-style: none\">", 15, 15},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    THtmlRead r(std::string(c.Table) + "<tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>");
    ASSERT_TRUE(r.Ok);
    const std::vector<TTableRow*> rows = r.Rows();
    ASSERT_EQ(rows.size(), 2u);
    // A side without a line may still hold a width, so the style is looked at first and such a
    // side counts as 0.
    auto width = [](const TBorderSide& side) { return side.Style == 255 ? 0 : side.Width; };
    // Top-left cell: the frame above and to the left, the cell lines inside.
    const TTableCell& a = rows[0]->Def.Cells[0];
    EXPECT_EQ(width(a.Borders[bsTop]), c.OuterWidth);
    EXPECT_EQ(width(a.Borders[bsLeft]), c.OuterWidth);
    EXPECT_EQ(width(a.Borders[bsRight]), c.InnerWidth);
    EXPECT_EQ(width(a.Borders[bsBottom]), c.InnerWidth);
    // The opposite corner checks the other two frame sides, so that together the two cells cover
    // the whole frame.
    const TTableCell& d = rows[1]->Def.Cells[1];
    EXPECT_EQ(width(d.Borders[bsBottom]), c.OuterWidth);
    EXPECT_EQ(width(d.Borders[bsRight]), c.OuterWidth);
    EXPECT_EQ(width(d.Borders[bsTop]), c.InnerWidth);
  }
  // A cell's own border stands against the attribute and the frame; the
  // sides of a cell spanning two rows go on in the row below.
  THtmlRead r(
      "<table border=2><tr><td style=\"border-left: none; border-top: 4px solid\">a</td><td rowspan=2>b</td></tr>"
      "<tr><td style=\"border-style: dotted\">c</td></tr></table>");
  ASSERT_TRUE(r.Ok);
  const std::vector<TTableRow*> rows = r.Rows();
  ASSERT_EQ(rows.size(), 2u);
  const TTableCell& a = rows[0]->Def.Cells[0];
  // "none" in the cell's own style takes away the frame line as well, although the table asked for
  // one of 30.
  EXPECT_EQ(a.Borders[bsLeft].Style, 255);
  // Four pixels of 15 twips each, in place of the 30 the frame would have given.
  EXPECT_EQ(a.Borders[bsTop].Width, 60);
  EXPECT_EQ(a.Borders[bsRight].Width, 15);
  EXPECT_EQ(rows[1]->Def.Cells[0].Borders[bsLeft].Width, 15);  // dotted, at the attribute's cell width
  ASSERT_EQ(rows[1]->Def.CellCount(), 2);
  const TTableCell& below = rows[1]->Def.Cells[1];
  // The lower part of "b". Its left side is a cell line of 15, its right and bottom sides lie on
  // the frame and get 30, and no line is drawn on top, where it joins the part above.
  EXPECT_TRUE(below.Merged && !below.MergeFirst);
  EXPECT_EQ(below.Borders[bsLeft].Width, 15);
  EXPECT_EQ(below.Borders[bsRight].Width, 30);
  EXPECT_EQ(below.Borders[bsBottom].Width, 30);
  EXPECT_EQ(below.Borders[bsTop].Style, 255);
}

// A table's cellpadding pads its cells where their own style does not.
TEST_F(HtmlReader, TableCellPaddingFromTheTableAndTheCells) {
  THtmlRead r(
      "<table border=1 cellpadding=4><tr><td>a</td><td style=\"padding: 0 10px\">b</td></tr></table>"
      "<table><tr><td>c</td></tr></table>");
  ASSERT_TRUE(r.Ok);
  const std::vector<TTableRow*> rows = r.Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Four pixels are 60 twips, and the attribute covers all four sides alike.
  for (int32_t side : rows[0]->Def.Cells[0].Padding) EXPECT_EQ(side, 60);
  const TTableCell& b = rows[0]->Def.Cells[1];
  // The cell's own style replaces the attribute completely: 0 above and below, 10px or 150 twips
  // at the sides. The two middle entries of the array are the horizontal ones.
  EXPECT_EQ(std::vector<int32_t>(b.Padding, b.Padding + 4), (std::vector<int32_t>{0, 150, 150, 0}));
  // A table without it leaves the cells as they were.
  EXPECT_NE(rows[1]->Def.Cells[0].Padding[1], 60);
}

// An opened page's tables fit the text area of the document's own pages
// (here A4 with 2 cm margins), not the width of a whole page: columns
// without widths share it, wider asks are cut to it.
TEST_F(HtmlReader, TablesFitTheTextAreaOfTheDocumentsPages) {
  struct TCase {
    const char* Table;
    int32_t LastEdge;
  };
  // The text area is 11906 - 2 * 1134 = 9638 twips. Four equal columns get 2409 each, whole twips
  // only, and end at 9636. Two columns of 4819 fill it exactly. The 20 inches, or 28800 twips, are
  // cut to 9638, while 4 inches stay at 5760.
  const TCase cases[] = {
      {"<table><tr><td>a</td><td>b</td><td>c</td><td>d</td></tr></table>", 9636},
      {"<table style=\"width: 100%\"><tr><td>a</td><td>b</td></tr></table>", 9638},
      {"<table style=\"width: 20in\"><tr><td>a</td><td>b</td></tr></table>", 9638},
      {"<table style=\"width: 4in\"><tr><td>a</td><td>b</td></tr></table>", 5760},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    // The lambda captures nothing, because prepare is a plain function pointer; a capturing one
    // would not convert.
    THtmlRead r(c.Table, true, [](TDoc& doc) {
      TPageParams& page = DocSections(doc).GetSection(0)->PageParams;
      page.PageWidth = 11906;
      page.LeftMargin = page.RightMargin = 1134;
    });
    ASSERT_TRUE(r.Ok);
    const std::vector<TTableRow*> rows = r.Rows();
    ASSERT_EQ(rows.size(), 1u);
    const TRowDefinition& def = rows[0]->Def;
    // Guards the index below, which would be -1 for a row without cells.
    ASSERT_GT(def.CellCount(), 0);
    EXPECT_EQ(def.Cells[def.CellCount() - 1].RightEdge, c.LastEdge);
  }
}

TEST_F(HtmlReader, TableStructureThatCannotBeKeptBecomesParagraphs) {
  std::string wide = "<table><tr>";
  // More cells than one row can hold. Nothing is dropped: the first 63 fill a row and the other 7
  // go on in a second one.
  for (int i = 0; i < 70; ++i) wide += "<td>" + std::to_string(i) + "</td>";
  wide += "</tr></table>";
  THtmlRead r(wide);
  ASSERT_TRUE(r.Ok);
  const std::vector<TTableRow*> rows = r.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Def.CellCount(), 63);
  EXPECT_EQ(rows[1]->Def.CellCount(), 7);

  const std::pair<const char*, const char*> cases[] = {
      // A table inside a cell: its cells become paragraphs of the outer cell.
      {"<table><tr><td>x<table><tr><td>i1</td><td>i2</td></tr></table></td><td>y</td></tr></table>", "x\ni1\ni2|y|#"},
      // Cells without a row, rows without a table.
      {"<td>loose</td><p>p</p>", "loose\np"},
      {"<tr><td>r</td></tr>", "r"},
      // The row of empty zero-height cells that fixes a saved page's column
      // grid is no row; a zero-height row with text is one.
      {"<table><tr><td>a</td><td>b</td></tr><tr style=\"height:0;border:none\">"
       "<td style=\"width:75pt;border:none\"></td> <td style=\"width:75pt;border:none\"></td></tr></table>",
       "a|b|#"},
      {"<table><tr><td>a</td></tr><tr style=\"HEIGHT: 0pt\"><td>c</td></tr></table>", "a|#c|#"},
      {"<table><tr><td>a</td></tr><tr style=\"line-height:0\"><td></td></tr></table>", "a|#|#"},
      // A row with a huge span still ends.
      {"<table><tr><td colspan=99999 rowspan=99999>s</td></tr><tr><td>t</td></tr></table>", "s|#|t|#"},
  };
  // In the last case both spans are cut down to what the table can hold. The span still reaches
  // the second row, which therefore opens with an empty cell before "t".
  for (const auto& [page, text] : cases) {
    THtmlRead t(page);
    ASSERT_TRUE(t.Ok) << page;
    EXPECT_EQ(t.Text(), text) << page;
  }
}

TEST_F(HtmlReader, LinksKeepSafeTargetsAndIdsBecomeBookmarks) {
  const std::string page =
      "<p id=top>"
      "<a href=\"http://example.com/a?b=1\" title=\"Tip\">web</a> <a href=\"#top\">up</a> "
      "<a href=\"mailto:x@example.com\">mail</a> <a href=\"javascript:alert(1)\">js</a> "
      "<a href=\"file:///etc/passwd\">file</a> <a href=\"page.html#s\">rel</a> <a href=\"https://x.org\"></a>"
      "<a name=plain>anchor</a></p>";
  // The source address is what gives the relative link something to be resolved against. The data
  // already has its header, so wrapping is off.
  THtmlRead r(ClipboardData(page, "https://host.example/dir/index.html"), false);
  ASSERT_TRUE(r.Ok);
  // The two spaces before "anchor" are the one between the links and the one put in for the link
  // without text. Rejected links keep their words.
  EXPECT_EQ(r.Text(), "web up mail js file rel  anchor");
  std::vector<std::u16string> codes;
  int bookmarks = 0;
  // Bookmarks and links are both fields and come mixed in document order, so they are told apart
  // by kind first. The codes then stand in the order of the links on the page.
  for (TField* f : r.Fields()) {
    ASSERT_NE(f, nullptr);
    if (f->Kind == fkBookmark) {
      ++bookmarks;
      EXPECT_EQ(f->Code, u"top");
    } else {
      EXPECT_EQ(f->TypeId, ftHyperlink);
      codes.push_back(f->Code);
    }
  }
  // Only the paragraph's id makes one; the "a" with a name but no address adds none.
  EXPECT_EQ(bookmarks, 1);
  // Seven addresses are given, and the javascript and file ones make no field, which leaves web,
  // up, mail, rel and the link without text.
  ASSERT_EQ(codes.size(), 5u);
  EXPECT_NE(codes[0].find(u"http://example.com/a?b=1"), std::u16string::npos);
  EXPECT_NE(codes[0].find(u"Tip"), std::u16string::npos);
  EXPECT_NE(codes[1].find(u"top"), std::u16string::npos);
  // A link inside the page stays a bookmark name and is not joined with the source address, as the
  // relative link below is.
  EXPECT_EQ(codes[1].find(u"http"), std::u16string::npos);
  EXPECT_NE(codes[2].find(u"mailto:x@example.com"), std::u16string::npos);
  EXPECT_NE(codes[3].find(u"https://host.example/dir/page.html"), std::u16string::npos);
  EXPECT_NE(codes[4].find(u"https://x.org"), std::u16string::npos);
  // A link without text gets a space to stand on.
  EXPECT_EQ(r.Fields(icFieldEnd).size(), 6u);
}

TEST_F(HtmlReader, LinkTargetsAndPictureExtensions) {
  const std::tuple<const char*, const char*, const char*> links[] = {
      {"http://a.b/c", "", "http://a.b/c"},
      {"HTTPS://a.b", "", "HTTPS://a.b"},
      {"ftp://f.org/x", "", "ftp://f.org/x"},
      {"mailto:a@b.c", "", "mailto:a@b.c"},
      {"javascript:x()", "", ""},
      {"JavaScript:x()", "http://a/", ""},
      {"data:text/html,x", "", ""},
      {"file:///etc/passwd", "", ""},
      {"vbscript:x", "", ""},
      {"x.html", "", ""},
      {"x.html", "http://h/d/i.html", "http://h/d/x.html"},
      {"x.html", "file:///home/d/i.html", ""},
  };
  // An empty result means that no link is made. The scheme is compared without regard to case but
  // returned as written. A base counts only for a relative address and has to pass the same test:
  // x.html on an http page is completed, on a file page it is dropped.
  for (const auto& [address, base, kept] : links) EXPECT_EQ(AllowedLinkAddress(address, base), kept) << address;
  const std::pair<const char*, const char*> extensions[] = {
      {"a/b/pic.PNG", ".png"}, {"pic.jpeg", ".jpeg"},   {"noext", ".tmp"},
      {"a.b/c", ".tmp"},       {"x.sh;rm", ".tmp"},     {"x.toolong", ".tmp"},
      {"x.", ".tmp"},          {"../../x.g_f", ".tmp"}, {"dir.d\\pic.gif", ".gif"}};
  // The result is lower case. It falls back to .tmp when there is no extension, when it is too
  // long or when it holds a character such as ";" or "_". A dot in a folder name does not count,
  // as in a.b/c, and a backslash separates folders just as a slash does.
  for (const auto& [path, ext] : extensions) EXPECT_EQ(SanitizedPictureExtension(path), ext) << path;
}

// Records what the reader hands over for pictures and lines.
class TRecordingObjectSink : public THtmlObjectSink {
 public:
  // The picture is copied, so its data can be checked once the read is over. The mark put into the
  // paragraph shows where in the text the picture would stand.
  bool InsertPicture(TReaderContext& context, const THtmlPicture& picture) override {
    Pictures.push_back(picture);
    context.CurrentPar->AppendText(u"[P]");
    return true;
  }
  void InsertHorizontalLine(TReaderContext& context, const THtmlRule& rule) override {
    Rules.push_back(rule);
    context.CurrentPar->AppendText(u"[HR]");
  }
  std::vector<THtmlPicture> Pictures;
  std::vector<THtmlRule> Rules;
};

class TRecordingFetcher : public THtmlWebFetcher {
 public:
  // The checks sit in here because the limits are visible only to the fetcher. It has to write the
  // file, since the reader takes the picture's bytes from there and not from a return value.
  bool Fetch(const std::string& url, const std::string& target, size_t maxBytes, int32_t timeoutMs) override {
    Urls.push_back(url);
    // Kept so that the test can look at the file name later and see that the file is gone.
    Targets.push_back(target);
    EXPECT_EQ(maxBytes, HtmlMaxPictureBytes);
    EXPECT_GT(timeoutMs, 0);
    WriteFileBytes(target, "GIF89a-fetched");
    return true;
  }
  std::vector<std::string> Urls, Targets;
};

TEST_F(HtmlReader, PicturesComeFromDataLocalFilesAndOnlyWhenAllowedFromTheWeb) {
  TTempFolders folders;
  std::filesystem::create_directories(folders.Path("pics"));
  // Not a real image. The reader hands over raw bytes without decoding them, so any recognisable
  // text will do.
  WriteFileBytes(folders.Path("pics/local.png"), "PNG-local");
  TRecordingObjectSink sink;
  TRecordingFetcher fetcher;
  SetHtmlObjectSink(&sink);
  SetHtmlWebFetcher(&fetcher);
  const uint32_t savedFlags = LoadSaveOptions.Flags;
  // Seven pictures, of which the first two can be read without the web. The file on another host,
  // the relative path, the ftp address and the data without base64 give nothing in either pass,
  // and the http one depends on the option.
  const std::string page =
      "<p><img src=\"data:image/gif;base64,R0lGODlh\" style=\"float:right; width: 50%\">"
      "<img src=\"file://" +
      folders.Path("pics/local.png") +
      "\" width=\"96\" height=\"auto\">"
      "<img src=\"file://otherhost/share/x.png\"><img src=\"pics/local.png\">"
      "<img src=\"http://web.example/p/a.gif?s=1\" srcset=\"small.gif 1x, http://web.example/big.GIF 2x\">"
      "<img src=\"ftp://f/x.png\"><img src=\"data:image/png,notbase64\"></p><hr align=left style=\"width:50%\">";
  // Only the one option bit is cleared; the other flags keep their values. The setting is global,
  // hence the saved copy that is put back at the end.
  LoadSaveOptions.Flags = savedFlags & ~LoadSaveWebPictures;
  {
    THtmlRead r(page);
    ASSERT_TRUE(r.Ok);
    ASSERT_EQ(sink.Pictures.size(), 2u);
    EXPECT_EQ(sink.Pictures[0].Data, "GIF89a");
    EXPECT_EQ(sink.Pictures[0].Float, 3);
    // A percentage is stored as a negative number to tell it from a length, so 50% is -50, while
    // 96 pixels below become 1440 twips.
    EXPECT_EQ(sink.Pictures[0].Width, -50);
    EXPECT_EQ(sink.Pictures[1].Data, "PNG-local");
    EXPECT_EQ(sink.Pictures[1].Width, 1440);
    // INT32_MIN stands for a size that was not given, and "auto" counts as that.
    EXPECT_EQ(sink.Pictures[1].Height, INT32_MIN);
    // With the option off the fetcher must not even be asked, which is stricter than merely
    // dropping what it brings.
    EXPECT_TRUE(fetcher.Urls.empty());
    ASSERT_EQ(sink.Rules.size(), 1u);
    EXPECT_EQ(sink.Rules[0].Align, 0);
    // Rules count in tenths of a percent, unlike pictures: 50% is 500.
    EXPECT_EQ(sink.Rules[0].WidthPercent, 500);
  }
  // With the option on, the largest "srcset" entry is fetched into a
  // temporary file with a sanitised extension, which is deleted after.
  sink.Pictures.clear();
  LoadSaveOptions.Flags = savedFlags | LoadSaveWebPictures;
  {
    THtmlRead r(page);
    ASSERT_EQ(fetcher.Urls.size(), 1u);
    // The 2x entry wins over both the 1x entry and the "src" address.
    EXPECT_EQ(fetcher.Urls[0], "http://web.example/big.GIF");
    EXPECT_EQ(fetcher.Targets[0].substr(fetcher.Targets[0].size() - 4), ".gif");
    EXPECT_FALSE(std::filesystem::exists(fetcher.Targets[0]));
    // The two pictures from the first pass come again, followed by the fetched one.
    ASSERT_EQ(sink.Pictures.size(), 3u);
    EXPECT_EQ(sink.Pictures[2].Data, "GIF89a-fetched");
  }
  // The hooks point to local objects and the flags are global, so all three are reset before the
  // test ends.
  LoadSaveOptions.Flags = savedFlags;
  SetHtmlWebFetcher(nullptr);
  SetHtmlObjectSink(nullptr);
}

TEST_F(HtmlReader, PictureScales) {
  struct TCase {
    int32_t Width, Height, OwnWidth, OwnHeight, ScaleX, ScaleY;
  };
  // Results are percentages of the picture's own size: 2000 of 1000 gives 200. A single given size
  // scales both directions, while two sizes act separately, 500 of 1000 and 1000 of 500 giving 50
  // and 200. With 12240 as the text width, 24480 shrinks to 50. The last case would come to about
  // 0.1 and is lifted to 5.
  const TCase cases[] = {
      {INT32_MIN, INT32_MIN, 1000, 500, 100, 100},  // the own size
      {-50, INT32_MIN, 1000, 500, 50, 50},          // a percentage keeps the aspect
      {2000, INT32_MIN, 1000, 500, 200, 200},       // a length
      {500, 1000, 1000, 500, 50, 200},              // both given
      {INT32_MIN, INT32_MIN, 24480, 1000, 50, 50},  // twice the text width
      {INT32_MIN, INT32_MIN, 10000000, 10, 5, 5},   // never below 5 %
  };
  for (const TCase& c : cases) {
    THtmlPicture p;
    p.Width = c.Width;
    p.Height = c.Height;
    // Neither value is expected as a result, so a call that writes nothing fails every case.
    int32_t x = 0, y = 0;
    ComputeHtmlPictureScale(p, c.OwnWidth, c.OwnHeight, x, y);
    EXPECT_EQ(x, c.ScaleX) << c.Width << " " << c.OwnWidth;
    EXPECT_EQ(y, c.ScaleY) << c.Width << " " << c.OwnWidth;
  }
}

TEST_F(HtmlReader, HostilePagesReadWithoutCrashing) {
  std::string deep;
  // 25000 tables and 25000 lists open inside each other and are never closed, so handling that
  // recurses once per element would need a very deep stack.
  for (int i = 0; i < 50000; ++i) deep += i % 2 ? "<ul><li>" : "<table><tr><td>";
  deep += "bottom";
  std::string styled = "<p style=\"";
  for (int i = 0; i < 20000; ++i) styled += "color:red;";
  styled += "\">styled</p>";
  std::string sheet = "<html><head><style>";
  for (int i = 0; i < 10000; ++i) sheet += "p{color:red} ";
  sheet += "</style></head><body><p>sheet</p></body></html>";
  const std::pair<std::string, std::string> cases[] = {
      {deep, "bottom"},
      {"<p title=\"" + std::string(1 << 22, 'x') + "\">big</p>", "big"},
      {"<p>kept</p><!-- <p>never closed", "kept"},
      {"<script>" + std::string(100000, '<') + "</script><p>after</p>", "after"},
      {styled, "styled"},
      {sheet, "sheet"},
      {std::string(3000, '<') + "big>" + "<p>" +
           [] {
             // Each group goes up, down and up again, a net step of one size. After 400 groups the
             // size has had 400 chances to grow beyond any sensible range.
             std::string nested;
             for (int i = 0; i < 400; ++i) nested += "<big><small><big>";
             return nested;
           }() +
           "grown</p>",
       "grown"},
      {"<table><tr><td rowspan=63>a</td></tr>" + std::string(2000, ' ') + "<tr><td>b</td></tr></table>", "a"},
  };
  for (const auto& [page, text] : cases) {
    THtmlRead r(page);
    ASSERT_TRUE(r.Ok) << page.substr(0, 40);
    // Only the presence of the text is checked, since the layout of such pages is not what matters
    // here.
    EXPECT_NE(r.Text().find(text), std::string::npos) << page.substr(0, 40);
  }
}

TEST_F(HtmlReader, FilesAreDetectedAndOpenThroughThePipeline) {
  // A byte order mark, white space, a comment or an XML declaration may come before the first tag.
  // A lone head or title tag is not enough, it takes further markup behind it, and "htmlx" shows
  // that a tag name has to match in full.
  const std::pair<const char*, bool> sniff[] = {{"<!DOCTYPE html><p>x", true},
                                                {"\xEF\xBB\xBF  \r\n<HTML lang=en>", true},
                                                {"<head><title>Page</title>", true},
                                                {"<meta charset=utf-8>\n<body>text", true},
                                                {"<head>", false},
                                                // Placeholders of a template saved as plain text.
                                                {"<title>\r\n<date>, <time>, <location>\r\n", false},
                                                {"<!-- c --><html>", true},
                                                {"<?xml version=\"1.0\"?>\n<html xmlns=\"x\">", true},
                                                {"<htmlx>", false},
                                                {"plain <html> text", false},
                                                {"<p>only a fragment</p>", false},
                                                {"Version:0.9\r\nStartHTML:0000000040\r\n", true},
                                                {"{\\rtf1 <html>}", false}};
  for (const auto& [bytes, html] : sniff) EXPECT_EQ(LooksLikeHtml(bytes), html) << bytes;

  TTempFolders folders;
  WriteFileBytes(folders.Path("page.html"),
                 "<!DOCTYPE html>\n<html><head><title>Not text</title></head>\n<body><p>caf\xC3\xA9</p>"
                 "<p><img src=\"pic.png\"></p></body></html>");
  // Lies in the page's folder, so that the bare name in "src" can be found only through the path
  // of the opened file.
  WriteFileBytes(folders.Path("pic.png"), "PNG-beside");
  RegisterFilterReaders();
  TRecordingObjectSink sink;
  SetHtmlObjectSink(&sink);
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  // Together with the message box script around the load, these keep the pipeline from waiting for
  // an answer that no one gives.
  DocFiles(doc).NoSharingQuestion = true;
  DocFiles(doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = folders.Path("page.html");
  const bool loaded = DocFiles(doc).LoadDocument(options);
  // The script and the sink are global, so both are put back before the result is asserted; a
  // failed assertion then leaves nothing behind for later tests.
  TMessageBoxScript::Instance().End();
  SetHtmlObjectSink(nullptr);
  ASSERT_TRUE(loaded);
  // The test never sets the format, so this value comes from detection while loading.
  EXPECT_EQ(options.Format, dfHtml);
  // Five bytes, because the accented letter takes two in UTF-8. The text starts with the body, so
  // the title has not slipped in.
  EXPECT_EQ(Utf16ToUtf8(DocumentText(doc)).substr(0, 5), "caf\xC3\xA9");
  // A picture beside the page is read from the page's own folder.
  ASSERT_EQ(sink.Pictures.size(), 1u);
  EXPECT_EQ(sink.Pictures[0].Data, "PNG-beside");
  RegisterDocumentReader(dfHtml, nullptr);
}

// A file loaded through the open pipeline; its text, or "(failed)".
std::string LoadFileText(const std::string& path) {
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).NoSharingQuestion = true;
  DocFiles(doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = DocFiles(doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  // A plain marker instead of an assertion, so that the caller's comparison fails and shows which
  // file it was.
  if (!loaded) return "(failed)";
  std::string text = Utf16ToUtf8(DocumentText(doc));
  // Paragraph marks come out as this control character. Without them the one-paragraph pages
  // compare as bare text.
  std::erase_if(text, [](char c) { return c == '\x02'; });
  return text;
}

TEST_F(HtmlReader, FilesInOtherEncodingsAndClipboardDataAlwaysInUtf8) {
  TTempFolders folders;
  RegisterFilterReaders();
  // The two bytes are the byte order mark of little-endian UTF-16, so each unit is appended low
  // byte first. The emoji lies outside the 16-bit range and takes two units, which have to be
  // joined again when read.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : std::u16string(u"<html><p>\u00E9\U0001F600")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  // Byte 0x80 is the euro sign in windows-1252, so the first case fails if the page is taken for
  // Latin-1. The third and fourth name no encoding and rely on their byte order marks.
  const std::pair<std::string, std::string> files[] = {
      {"<html><head><meta charset=\"windows-1252\"></head><body><p>caf\xE9 \x80</p></body></html>",
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"<html><head><meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\"></head>"
       "<body>na\xEFve</body></html>",
       "na\xC3\xAFve"},
      {"\xEF\xBB\xBF<html><body>caf\xC3\xA9</body></html>", "caf\xC3\xA9"},
      {utf16, "\xC3\xA9\xF0\x9F\x98\x80"},
      {"<html><head><meta charset=\"utf-8\"></head><body>caf\xC3\xA9</body></html>", "caf\xC3\xA9"},
  };
  int n = 0;
  for (const auto& [bytes, text] : files) {
    const std::string path = folders.Path("page" + std::to_string(n++) + ".htm");
    WriteFileBytes(path, bytes);
    EXPECT_EQ(LoadFileText(path), text) << n;
  }
  // Removes the HTML reader from the global table again, so that this test leaves no registration
  // for the next.
  RegisterDocumentReader(dfHtml, nullptr);
  // Clipboard HTML is UTF-8 whatever the page says of itself.
  THtmlRead r("<html><head><meta charset=\"windows-1252\"></head><body>caf\xC3\xA9</body></html>");
  EXPECT_EQ(r.Text(), "caf\xC3\xA9");
}

TEST_F(HtmlReader, HtmlFromTheClipboardOfOtherPrograms) {
  PutForeignClipboard({{"text/html", "<meta charset=utf-8><p>Hello <b>pasted</b></p><ul><li>item</li></ul>"}});
  // The other program offered only text/html, so data under this name shows that the clipboard
  // layer has made the conversion and added the header.
  const std::string data = Clipboard().GetData(RegisterClipboardFormat("HTML Format"));
  RegisterFilterReaders();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TDocOpeningOptions options;
  // Passes a pointer and a length, so data has to stay alive until the load is done.
  InitMemoryOpeningOptions(options, data.data(), static_cast<int32_t>(data.size()), "clipboard");
  // Set here because the data comes without a file name; the pipeline is told what it is given.
  options.Format = dfHtml;
  TMessageBoxScript::Instance().Begin();
  ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
  TMessageBoxScript::Instance().End();
  RegisterDocumentReader(dfHtml, nullptr);
  std::string text = Utf16ToUtf8(DocumentText(doc));
  std::replace(text.begin(), text.end(), '\x02', '\n');
  // The expected text has 18 characters and up to 19 are taken, so one more character after the
  // last paragraph mark would fail the test as well.
  EXPECT_EQ(text.substr(0, 19), "Hello pasted\nitem\n");
}

TEST_F(HtmlReader, PagesWrittenByLibreOfficeKeepTheirText) {
  const std::string office = FindLibreOffice();
  // The program is optional on a test machine, so its absence skips the test instead of failing
  // it.
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of its HTML is skipped";
  TTempFolders folders;
  WriteFileBytes(folders.Path("sample.html"),
                 "<html><body><h1>Title</h1><p>First <b>bold</b> caf\xC3\xA9 \xE2\x82\xAC and "
                 "&lt;tags&gt;</p><ul><li>alpha</li><li>beta</li></ul>"
                 "<table border=1><tr><td>a1</td><td>b1</td></tr><tr><td colspan=2>wide</td></tr></table>"
                 "<p>End.</p></body></html>");
  // The profile lies in the temporary folder, so the run neither uses nor changes the settings of
  // an installed office, and an office that is already open does not get in the way.
  ASSERT_TRUE(RunProgramAndWait(
      office, {"--headless", "-env:UserInstallation=file://" + folders.Path("profile"), "--convert-to",
               "html:HTML (StarWriter)", "--outdir", folders.Path("out"), folders.Path("sample.html")}));
  const std::string html = ReadFileBytes(folders.Path("out/sample.html"));
  ASSERT_FALSE(html.empty());
  ASSERT_TRUE(LooksLikeHtml(html));
  // The data is wrapped already, so THtmlRead must not do it a second time.
  THtmlRead r(HtmlFormatFromHtml(html), false);
  ASSERT_TRUE(r.Ok);
  // The row with the colspan comes back as one cell, and the escaped tags are text again.
  EXPECT_EQ(r.Text(), "Title\nFirst bold caf\xC3\xA9 \xE2\x82\xAC and <tags>\nalpha\nbeta\na1|b1|#wide|#End.");
}

}  // namespace

TEST_F(HtmlReader, PicturesAndLinesBecomeShapesOfTheDocument) {
  // The reader tells the shapes where they stand, through the model's services.
  TModelObjectServicesScope services;
  TTempFolders folders;
  // 40 x 20 pixels: a natural size of 600 x 300 twips.
  WriteFileBytes(folders.Path("a.png"), pngtest::Build(pngtest::Noise(40, 20, 8, 2), false));
  // Readable as a file but not as a picture, so it passes the reader and is turned down only when
  // the shape is to be made.
  WriteFileBytes(folders.Path("junk.png"), "no picture");
  RegisterFilterReaders();
  const std::string file = "file://" + folders.Path("a.png");
  // No object sink is set, so the document's own shapes are made. The letters between the pictures
  // give each anchor a position that can be checked.
  THtmlRead r("<p>a<img src=\"" + file + "\" width=\"80\">b<img src=\"" + file +
              "\" style=\"float:right; width:20px\">c<img src=\"file://" + folders.Path("junk.png") +
              "\">d</p><hr style=\"width:200px; height:4px; color:red\" align=\"left\"><hr>");
  ASSERT_TRUE(r.Ok);
  TDoc& doc = *r.Doc;
  std::vector<TShape*> inlineShapes;
  std::vector<TField*> anchors;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    // Shapes are found by walking the codes: an inline one has a code of its own in the text,
    // while a floating one is reached through its anchor field.
    const TMemory& text = *DocCore(doc).GetPar(i)->Text;
    for (const uint8_t* p = text.Data(); p < text.Data() + text.Length();) {
      if (!IsCodeAt(p)) {
        p += 2;
        continue;
      }
      if (CodeAt(p) == icShape) inlineShapes.push_back(TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p))));
      if (CodeAt(p) == icFieldStart)
        if (TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p))); f && f->Kind == fkShapeAnchor)
          anchors.push_back(f);
      p += InlineCodeSize;
    }
  }
  // The picture that is no picture leaves nothing; the others and the two
  // lines are the document's shapes.
  EXPECT_EQ(DocObjects(doc).Shapes.size(), 4u);
  // The first picture and the two lines. The floating picture is missing here because only its
  // anchor stands in the text.
  ASSERT_EQ(inlineShapes.size(), 3u);
  ASSERT_EQ(anchors.size(), 1u);

  // Inline, 80 pixels wide: twice its size, the aspect locked.
  const TShape& pic = *inlineShapes[0];
  EXPECT_FALSE(pic.IsFloating());
  // Offset 1 is the place directly behind the "a".
  EXPECT_EQ(pic.AnchorOffset, 1);
  // 80 pixels are 1200 twips against a natural width of 600. Only the width was given, so the
  // height follows it.
  EXPECT_EQ(pic.Props.ScaleX, 200);
  EXPECT_EQ(pic.Props.ScaleY, 200);
  EXPECT_EQ(pic.Props.GetProp(spLockAspectRatio), 1);

  // Floating at the right of the column at half its size, anchored behind
  // "b".
  const TShape* floating = TShape::FromHandle(anchors[0]->Object);
  ASSERT_NE(floating, nullptr);
  EXPECT_TRUE(floating->IsFloating());
  EXPECT_EQ(floating->AnchorField, anchors[0]);
  // The first picture counts as one place: "a" is 0, the picture 1, "b" 2, and the anchor comes at
  // 3.
  EXPECT_EQ(floating->AnchorOffset, 3);
  EXPECT_EQ(floating->Props.GetProp(spPosH), 3);
  EXPECT_EQ(floating->Props.GetProp(spPosRelH), 0);
  EXPECT_EQ(floating->Props.ScaleX, 50);
  // 20 pixels are 300 twips, half of 600, and the height goes from 300 to 150 with it.
  EXPECT_EQ(floating->Props.Position, (TRect{0, 0, 300, 150}));

  // The lines: 200 pixels of red 4 pixels high at the left; the default
  // grey line across the text, centred, 30 twips high.
  struct TLine {
    int32_t Percent, Width, Height, Align, Fill;
  };
  // The width is either a percentage or a length, never both: 200 pixels give 3000 twips with
  // percent 0, and the plain line has 1000 tenths of a percent with its length left undefined.
  // Four pixels high is 60 twips.
  const TLine expected[] = {{0, 3000, 60, 0, 0x0000FF}, {1000, ShapePropUndefined, 30, 1, 0x808080}};
  for (size_t i = 0; i < 2; ++i) {
    // The picture comes first among the inline shapes, so the lines start at index 1.
    const TShape& line = *inlineShapes[i + 1];
    EXPECT_TRUE(line.IsHorizontalRule()) << i;
    EXPECT_EQ(line.Props.GetProp(spPctHR), expected[i].Percent) << i;
    EXPECT_EQ(line.Props.GetProp(spWidthHR), expected[i].Width) << i;
    EXPECT_EQ(line.Props.GetProp(spHeightHR), expected[i].Height) << i;
    EXPECT_EQ(line.Props.GetProp(spAlignHR), expected[i].Align) << i;
    EXPECT_EQ(line.Props.GetProp(spFillColor), expected[i].Fill) << i;
    // A line has a picture of its own as well, although the page gave it none.
    EXPECT_EQ(line.Picture->Kind, gkPng) << i;
  }
}

}  // namespace htmlreadertest
