/*
 * Builds small documents from text descriptions, saves them as HTML to memory or to a file, and
 * compares the markup with what is expected. The first tests call the escaping and CSS functions
 * directly; the later ones save whole pages. A page can then be checked in three ways:
 * CheckWellFormed for its syntax, TreeNames for the elements and attributes a parser finds in it,
 * and ReadBackText against PlainText for its text. Picture names can come from a page setup, which
 * is global while it is lent and must be withdrawn before the setup goes away.
 */
#include "document/model/doc/DocFacets.h"
#include "filters/html/HtmlWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlFormatCss.h"
#include "filters/html/HtmlReader.h"
#include "filters/html/HtmlTree.h"
#include "filters/xml/XML.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Clipboard.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program; RunTool passes it on, so that the tools run with
// the test's environment.
extern char** environ;

namespace htmlwritertest {

namespace fs = std::filesystem;

namespace {

// The tables, constants and writer registration are set up again before each test, so a test can
// run alone or in any order.
class HtmlWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterHtmlWriter();
  }
};

// Binary mode keeps the "\r\n" line ends that the tests compare. A file that cannot be opened
// gives an empty string, on which the substr(1, 3) of the picture checks throws and so fails the
// test.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page a save writes to memory.
std::string SaveHtml(TDoc& doc, uint8_t flags = 0) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  // The caller's flags are added to the HTML format; the tests pass 0 for a full page or
  // sfFragment for a clipboard fragment.
  options.Flags = sfHtml | flags;
  options.Range = MainTextRange(doc);
  // EXPECT and not ASSERT: the latter returns without a value, which a function with a result does
  // not allow.
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  // The page is copied out, as the view leads into memory, which ends with this function.
  return std::string(memory.AsStringView());
}

// The page a save writes to a file.
std::string SaveHtmlFile(TDoc& doc, const std::string& path) {
  TDocSavingOptions options;
  options.Destination = sdFile;
  options.FileName = path;
  options.Flags = sfHtml | sfCopy;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  return ReadFile(path);
}

// The search goes on one character after each find, so overlapping finds count: "aa" is in "aaa"
// twice.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A strict check of the markup: every tag is closed in order (the void
// elements excepted), every attribute value is double-quoted and holds no
// quote or angle bracket, text holds no raw angle bracket and every "&"
// starts an entity.  Empty when well-formed, else what is wrong.
std::string CheckWellFormed(const std::string& html) {
  // Elements without an end tag. They are not put on the stack of open ones, where they would
  // count as never closed.
  static const std::vector<std::string> voids = {"meta", "br", "hr", "img"};
  // A stack of the open elements, the innermost last.
  std::vector<std::string> open;
  size_t i = 0;
  // Takes the position of an "&" and wants a ";" at most 10 characters on, with at least one
  // character between and nothing but letters, digits and "#" there. "&amp;" at 0 has its ";" at 4
  // and passes; "&;" and "& b;" do not. The name is not looked up, so "&foo;" passes too.
  const auto entityAt = [&](size_t at) {
    const size_t semi = html.find(';', at);
    if (semi == std::string::npos || semi - at > 10) return false;
    for (size_t k = at + 1; k < semi; ++k)
      if (!std::isalnum(static_cast<unsigned char>(html[k])) && html[k] != '#') return false;
    return semi > at + 1;
  };
  while (i < html.size()) {
    const char c = html[i];
    // The code below steps over the ">" of the tags and comments it reads, so one met here stands
    // in text.
    if (c == '>') return "a raw > in text at " + std::to_string(i);
    if (c == '&' && !entityAt(i)) return "a bare & at " + std::to_string(i);
    if (c != '<') {
      ++i;
      continue;
    }
    // Must come before the reading of tags, where "<!" has no name and would be reported as a raw
    // "<".
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i);
      if (end == std::string::npos) return "an unclosed comment";
      i = end + 3;
      continue;
    }
    // Accepted in exactly this spelling; another declaration ends up as a raw "<" below.
    if (html.compare(i, 15, "<!DOCTYPE html>") == 0) {
      i += 15;
      continue;
    }
    // From here on k runs ahead within the tag while i stays at its "<", which the messages need.
    // The name starts one character after i, or two in an end tag.
    const bool closing = i + 1 < html.size() && html[i + 1] == '/';
    size_t k = i + (closing ? 2 : 1);
    std::string name;
    while (k < html.size() && std::isalnum(static_cast<unsigned char>(html[k]))) name += html[k++];
    if (name.empty()) return "a raw < at " + std::to_string(i);
    if (closing) {
      // An end tag is its name and nothing more, so "</p >" is refused.
      if (k >= html.size() || html[k] != '>') return "a malformed end tag </" + name;
      // The end tag must match the innermost open element: "<b><i></b>" gives "</b> closes <i>".
      if (open.empty() || open.back() != name)
        return "</" + name + "> closes <" + (open.empty() ? std::string() : open.back()) + ">";
      open.pop_back();
      i = k + 1;
      continue;
    }
    // Attributes: name="value".
    while (k < html.size() && html[k] != '>') {
      // Exactly one blank is allowed: a second one gives an empty attribute name and fails below.
      // "<br/>" fails here, as its slash is no blank.
      if (html[k] != ' ') return "no blank before an attribute of <" + name + "> at " + std::to_string(k);
      ++k;
      std::string attr;
      while (k < html.size() && (std::isalnum(static_cast<unsigned char>(html[k])) || html[k] == '-'))
        attr += html[k++];
      // Attributes without a value, with a bare value or with single quotes all fail here, as "="
      // and a double quote must follow the name directly.
      if (attr.empty() || html.compare(k, 2, "=\"") != 0) return "an unquoted attribute in <" + name + ">";
      k += 2;
      // The value ends at the next quote. A raw quote inside it therefore ends it too early, and
      // the rest then fails the check for the blank or for the name.
      const size_t end = html.find('"', k);
      if (end == std::string::npos) return "an unclosed attribute value";
      const std::string value = html.substr(k, end - k);
      if (value.find('<') != std::string::npos || value.find('>') != std::string::npos)
        return "an angle bracket in the value of " + attr;
      // The position in value is moved by k, because entityAt works on the whole page. Its search
      // for ";" may run past the value, but the closing quote in between is no entity character,
      // so the entity is refused.
      for (size_t a = value.find('&'); a != std::string::npos; a = value.find('&', a + 1))
        if (!entityAt(k + a)) return "a bare & in the value of " + attr;
      k = end + 1;
    }
    if (k >= html.size()) return "an unclosed tag <" + name;
    if (std::find(voids.begin(), voids.end(), name) == voids.end()) open.push_back(name);
    i = k + 1;
    // The style element holds CSS, not markup.
    if (name == "style") {
      const size_t end = html.find("</style>", i);
      if (end == std::string::npos) return "an unclosed style element";
      i = end;
    }
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  return std::string();
}

// The element names and attribute names of the page as the HTML reader's
// tree sees them.
struct TTreeNames {
  // Both lists are in the order of the tree and keep repeated names. They are not tied together:
  // an attribute does not tell its element.
  std::vector<std::string> Elements;
  std::vector<std::string> Attributes;
};
// Visits a node before its children. Text nodes and the root add no name, but the walk goes on
// below them.
void CollectNames(TXML* node, TTreeNames& names) {
  if (node->Tag != HtmlTextTag && node->Tag != HtmlRootTag) {
    names.Elements.push_back(node->Name);
    // A negative FirstAttr means that there are no attributes; otherwise both ends of the range
    // belong to the node.
    if (node->FirstAttr >= 0)
      for (int32_t a = node->FirstAttr; a <= node->LastAttr; ++a) names.Attributes.push_back(XmlAttrName(a));
  }
  for (int n = 0; n < node->Count(); ++n) CollectNames(node->Child(n), names);
}
// The attribute store has to be there before the tree is built and is freed after the tree is
// released. The names are copied as strings and outlive both.
TTreeNames TreeNames(const std::string& html) {
  CreateXmlAttributeStore();
  THtmlTagTable tags;
  TXML* root = BuildHtmlTree(html, tags);
  TTreeNames names;
  CollectNames(root, names);
  ReleaseXmlTree(root);
  FreeXmlAttributeStore();
  return names;
}

// The text of a document: paragraphs joined by "\n", special characters
// as the reader would give them back, objects and marks left out.
std::string PlainText(const TDoc& doc) {
  std::string out;
  for (char16_t c : DocumentText(doc)) {
    // Cell and row ends count as line ends, so a table row reads as one line per cell, as in
    // "A1\nB1".
    if (c == chParMark || c == chCellEnd || c == chRowEnd) {
      out += '\n';
      continue;
    }
    // The writer turns a tab without layout into a non-breaking space, so tabs and both kinds of
    // hard space must compare as plain blanks. This comes before the next test, which would drop
    // the tab.
    if (c == chNonBreakingSpace || c == u'\u00A0' || c == chTab) c = u' ';
    if (c < 32) continue;
    out += Utf16ToUtf8(std::u16string(1, c));
  }
  // Runs of blanks count once; lines of nothing but blanks not at all.
  std::string squeezed;
  // Spacing that a page cannot carry exactly is evened out on both sides of a comparison: "a\n
  // \n\nb" becomes "a\nb". At the second "\n" the blank before it is removed, as it is alone on
  // its line, and the "\n" itself is then skipped as a repeat.
  for (char c : out) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == c) continue;
    if (c == '\n' && !squeezed.empty() && squeezed.back() == ' ' &&
        (squeezed.size() == 1 || squeezed[squeezed.size() - 2] == '\n'))
      squeezed.pop_back();
    if (c == '\n' && !squeezed.empty() && squeezed.back() == c) continue;
    squeezed += c;
  }
  while (!squeezed.empty() && (squeezed.back() == '\n' || squeezed.back() == ' ')) squeezed.pop_back();
  while (!squeezed.empty() && (squeezed.front() == '\n' || squeezed.front() == ' ')) squeezed.erase(0, 1);
  return squeezed;
}

// The page read back through the HTML reader as clipboard data.
std::string ReadBackText(const std::string& page) {
  // The document is released at the end of the function; the text returned is a copy.
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, HtmlFormatFromHtml(page));
  EXPECT_TRUE(ReadHtml(context));
  return PlainText(doc);
}

// Runs a program with its standard output going to the file out and waits for it. The result is
// its exit code, or -1 when it could not be started or was ended by a signal.
int RunTool(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  // posix_spawnp wants pointers to non-const characters but does not write to them. They lead into
  // args, which outlives the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is created when missing and emptied when present, so nothing of an earlier run stays
  // in it.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  // 127 is the code by which a shell, or a child that could not start the program, reports a
  // command not found; it counts as not started.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// A picture of two red rows in RGB with 8 bits a channel. For a width of 4 each row is one filter
// byte and 12 colour bytes, so 26 bytes go into Deflate.
std::string PngOfWidth(int width) {
  using namespace pngtest;
  std::string raw;
  for (int y = 0; y < 2; ++y) {
    // Each PNG row begins with the number of its filter; 0 means that the bytes are stored
    // unfiltered.
    raw += '\0';
    // The length is given because the pixel holds zero bytes; without it the string would end
    // after the first byte.
    for (int x = 0; x < width; ++x) raw += std::string("\xFF\0\0", 3);
  }
  return Signature() + Ihdr(width, 2, 8, 2) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
}

// The size in the document is given in twips and does not depend on the 4 by 2 pixels of the
// picture. The shape is not yet in the text: the tests place its handle there themselves, or give
// it to a field.
TShape* AddPicture(TDoc& doc, int32_t width, int32_t height) {
  const std::string png = PngOfWidth(4);
  TPictureSource source;
  source.Bytes = png;
  source.WidthTwips = width;
  source.HeightTwips = height;
  return NewPictureShape(doc, source);
}

// A document of every kind of content the writer knows, fields filled in.
struct TFixture {
  // A pair such as {<L:0:88} and {>L} marks where a field begins and ends. The letter is the name
  // by which T.Field finds it, and the constructor fills in what the description does not say.
  TTestDoc T{
      "Plain {b}bold{/b} and {i}italic{/i} text & <more>\n"
      "[left=720 first=-360]Indented, with a {<L:0:88}link{>L} and a {<B}bookmark{>B}.\n"
      "Line one{br}line two\n"
      "Note here{<R:3}{noteref}{>R} after\n"
      "A1{cell}\n"
      "B1{cell}\n"
      "{row 0 2000 4000}\n"
      "A2{cell}\n"
      "B2{cell}\n"
      "{row 0 2000 4000}\n"
      "Last\n"
      "#footnotes\n"
      "{<N:2}{<M:4}{noteref}{>M} The note text.{>N}"};
  TFixture() {
    // The blank in the address and the \o part are there on purpose: they must come out as "%20"
    // and as a title attribute.
    T.Field("L").Code = u"HYPERLINK \"http://example.com/a b\" \\o \"Tip\"";
    T.Field("B").Code = u"here";
    TField& ref = T.Field("R");
    TField& body = T.Field("N");
    // The reference R in the text and the note N under the footnotes point at each other; the page
    // is expected to have links in both directions.
    ref.Link = &body;
    body.Link = &ref;
    DocInfo(T.Doc()).Properties.Title = u"Fixture <title>";
  }
};

}  // namespace

// ---- Escaping and CSS

TEST_F(HtmlWriter, TextAndAttributesAreEscapedForWhereTheyGo) {
  EXPECT_EQ(HtmlEscapeText(u"a   b"), "a\u00A0\u00A0 b") << "all spaces of a run but the last become U+00A0";
  EXPECT_EQ(HtmlEscapeText(u"x & <y> \"z\""), "x &amp; &lt;y&gt; \"z\"") << "a double quote stays in text";
  EXPECT_EQ(HtmlAttrValue(u"a\"b&c<d>"), "a&quot;b&amp;c&lt;d&gt;");
  // A font name cannot close the string, the declaration, the attribute or
  // the style element.
  const std::string family = CssFontFamily(u"Evil';}\"</style><b>\\");
  // The result must be one quoted CSS string: a quote at each end and, as checked below, none in
  // between.
  EXPECT_EQ(family.front(), '\'');
  EXPECT_EQ(family.back(), '\'');
  for (const char bad : {'"', '<', '>', '&'}) EXPECT_EQ(family.find(bad), std::string::npos) << bad;
  EXPECT_EQ(family.substr(1, family.size() - 2).find('\''), std::string::npos);
  EXPECT_EQ(CssFontFamily(u"Times New Roman"), "'Times New Roman'");
  // Backslashes become slashes; blanks, quotes and angle brackets are percent-encoded.
  EXPECT_EQ(HtmlUrlPath("pics\\my file.png"), "pics/my%20file.png");
  EXPECT_EQ(HtmlUrlPath("a\"b<c>"), "a%22b%3Cc%3E");
}

TEST_F(HtmlWriter, LinkTargetsKeepOnlySafeSchemes) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://example.com/x", "http://example.com/x"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"ftp://example.com/f", "ftp://example.com/f"},
      {"file:///tmp/x.rtf", "file:///tmp/x.rtf"},
      {"#chapter", "#chapter"},
      {"www.example.com", "http://www.example.com"},
      {"example.com", "http://example.com"},
      {"someone@example.com", "mailto:someone@example.com"},
      {"javascript:alert(1)", ""},
      {" JavaScript:alert(1)", ""},
      {"java\tscript:alert(1)", ""},
      {"vbscript:x", ""},
      {"data:text/html,<script>x</script>", ""},
      {"sub/page.html", "sub/page.html"},
  };
  for (const auto& [address, expected] : cases)
    EXPECT_EQ(HtmlLinkTarget(address, "/docs/", "/docs/"), expected) << address;
  // Seen from /docs/out/ the address is /docs/other/a.rtf, and from /docs/ that is other/a.rtf.
  // The page's folder comes first in the call, the document's second.
  EXPECT_EQ(HtmlLinkTarget("../other/a.rtf", "/docs/out/", "/docs/"), "other/a.rtf")
      << "made absolute against the page, then relative to the document";
}

TEST_F(HtmlWriter, LengthsAndParagraphFormatsAsCss) {
  // A point has 20 twips, so 12345 / 20 gives 617.25. Zero is written without a unit.
  EXPECT_EQ(TwipsToCssPt(-360), "-18pt");
  EXPECT_EQ(TwipsToCssPt(0), "0");
  EXPECT_EQ(TwipsToCssPt(15), "0.75pt");
  EXPECT_EQ(TwipsToCssPt(12345), "617.25pt");
  // With rule 1 the spacing counts 240ths of a line: 360 / 240 = 1.5. With rule 0 it is in twips:
  // a negative one is an exact height, 280 / 20 = 14pt, and a positive one is written as a plain
  // factor of 1.
  const struct {
    int32_t Spacing, Rule;
    const char* Css;
  } lines[] = {{360, 1, "line-height:1.5;"}, {-280, 0, "line-height:14pt;"}, {280, 0, "line-height:1;"}};
  for (const auto& l : lines) {
    // Starts with nothing set, so that the CSS holds no more than the properties given here.
    TParFormat f = UndefinedParFormat();
    ParFormatSetProp(f, ppLineSpacing, l.Spacing);
    ParFormatSetProp(f, ppLineRule, l.Rule);
    EXPECT_EQ(ParFormatToCss(f), l.Css) << l.Spacing;
  }
  TParFormat f = UndefinedParFormat();
  ParFormatSetProp(f, ppFirstIndent, -360);
  ParFormatSetProp(f, ppAlignment, 3);
  ParFormatSetProp(f, ppPageBreakBefore, 1);
  // A space of 0 that is set must still be written; a property left undefined gives no
  // declaration.
  ParFormatSetProp(f, ppSpaceAfter, 0);
  EXPECT_EQ(ParFormatToCss(f), "text-indent:-18pt;text-align:justify;page-break-before:always;margin-bottom:0;");
}

TEST_F(HtmlWriter, BordersAndPaddings) {
  // The width of 20 twips is 1pt. Colours keep red in the lowest byte, so 0x0000FF is red and, in
  // later tests, 0xFF0000 is blue.
  TBorderSide single;
  single.Style = 1;
  single.Width = 20;
  single.Color = 0x0000FF;
  EXPECT_EQ(BorderSetToCss(single, single, single, single), "border:1pt solid red;")
      << "four equal sides are one declaration";
  TBorderSide none;
  // Differs from single in its style alone, yet the expected CSS names no colour for it: an inset
  // border is written without one.
  TBorderSide inset = single;
  inset.Style = 27;
  // The sides are passed in the order left, right, top, bottom, and are written in that order once
  // they differ.
  EXPECT_EQ(BorderSetToCss(single, none, inset, single),
            "border-left:1pt solid red;border-right:none;border-top:1pt inset;border-bottom:1pt solid red;");
  TBorderSide automatic = single;
  automatic.Style = 3;
  // The automatic colour has no value of its own here and is written as black.
  automatic.Color = AutoColor;
  EXPECT_EQ(BorderSideToCss(automatic, "border"), "border:1pt double black;");
  EXPECT_EQ(PaddingToCss(100, 100, 100, 100), "padding:5pt;");
  // The arguments run left, right, top, bottom, but CSS wants top, right, bottom, left: 60, 40, 80
  // and 20 twips become 3pt 2pt 4pt 1pt.
  EXPECT_EQ(PaddingToCss(20, 40, 60, 80), "padding:3pt 2pt 4pt 1pt;");
}

TEST_F(HtmlWriter, CharacterFormatsAsSpansAndTags) {
  TCharFormat f = UndefinedCharFormat();
  f[cpScript] = 1;
  // Sizes count half points, so 24 is 12pt. The raised text is written at four fifths of that,
  // 9.6pt, in a span inside the sup element. The end tags follow in reverse order.
  f[cpSize] = 24;
  const TCssRun sup = CharFormatToCss(f, false, 0, 22);
  EXPECT_EQ(sup.Open, "<span style=\"font-size:12pt\"><sup><span style=\"font-size:9.6pt;\">");
  EXPECT_EQ(sup.Close, "</span></sup></span>");
  f = UndefinedCharFormat();
  f[cpShadow] = 1;
  EXPECT_EQ(CharFormatToCss(f, false, 0, 24).Open, "<b>") << "a shadowed run is written bold";
  f = UndefinedCharFormat();
  // Bold that is set to 0 is not the same as bold left undefined: it must be switched off in the
  // page, hence font-weight:normal.
  f[cpBold] = 0;
  f[cpUnderline] = 3;
  f[cpStrike] = 1;
  EXPECT_EQ(CharFormatToCss(f, false, 0, 24).Open, "<span style=\"font-weight:normal\"><s><u>");
  f = UndefinedCharFormat();
  f[cpBold] = 1;
  f[cpItalic] = 1;
  f[cpColor] = 0xFF0000;
  // With true as the second argument the result is bare declarations for a style rule, without
  // tags.
  EXPECT_EQ(CharFormatToCss(f, true, 0, 24).Open, "font-weight:bold;font-style:italic;color:blue;");
}

// ---- Pages

TEST_F(HtmlWriter, FixtureIsWellFormedAndReadsBackAsTheDocumentsText) {
  TFixture fixture;
  TDoc& doc = fixture.T.Doc();
  const std::string page = SaveHtml(doc);
  EXPECT_EQ(CheckWellFormed(page), "") << page;
  // Searching backwards from position 0 can match at the very start alone, so this asks whether
  // the page begins with the text.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n", 0), 0u);
  EXPECT_TRUE(Has(page, "<title>Fixture &lt;title&gt;</title>"));
  // The two end tags of 7 characters and the line break of 2 make 16.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\r\n</html>") << "no line break after the end";
  EXPECT_EQ(Count(page, "<table"), 1u);
  EXPECT_EQ(Count(page, "<tr"), 2u);
  EXPECT_TRUE(Has(page, "<a href=\"http://example.com/a%20b\" title=\"Tip\""));
  // A bookmark becomes an empty anchor, and its text stays outside.
  EXPECT_TRUE(Has(page, "<a id=\"here\"></a>"));
  EXPECT_TRUE(Has(page, "Line one<br>line two"));
  // The note: reference and body link to each other and show number 1.
  EXPECT_TRUE(Has(page, "<hr align=\"left\" size=\"1\" width=\"33%\">"));
  // The anchor of a note is "_" and the index of its field. The index is rebuilt before it is
  // searched, and a field that is not found gives "_-1", which the checks below do not find in the
  // page.
  const std::string ref = "_" + std::to_string([&] {
                            DocFields(doc).RebuildFieldIndex();
                            for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
                              if (DocFields(doc).GetField(i) == &fixture.T.Field("R")) return i;
                            return -1;
                          }());
  EXPECT_TRUE(Has(page, "<a id=\"" + ref + "\"></a><a href=\"#_")) << page;
  EXPECT_TRUE(Has(page, "<a href=\"#" + ref + "\">1</a> The note text.")) << "the note links back to its reference";

  // Read back through the HTML reader, the text is the document's (the
  // note numbers the writer wrote are text there).
  std::string expected = PlainText(doc);
  const std::string text = ReadBackText(page);
  EXPECT_TRUE(Has(text, "Plain bold and italic text & <more>")) << text;
  EXPECT_TRUE(Has(text, "Indented, with a link and a bookmark.")) << text;
  // A row end follows the last cell end directly, and PlainText keeps one "\n" of the two.
  EXPECT_TRUE(Has(text, "A1\nB1\nA2\nB2")) << text;
  EXPECT_TRUE(Has(text, "Note here1 after")) << text;
  EXPECT_TRUE(Has(text, "1 The note text.")) << text;
  EXPECT_TRUE(Has(expected, "Last"));
  EXPECT_TRUE(Has(text, "Last"));
}

TEST_F(HtmlWriter, PagesOfFixturesReadBackToTheSameText) {
  const char* const fixtures[] = {
      "Plain {b}bold{/b}, {i}italic{/i}, {c6=1}under{c6=0} & <tags> \"quoted\"\n"
      "[align=1 left=720]Centred{br}second line\n"
      "  two leading spaces and   three inside\n"
      "\n"
      "{<L:0:88}a link{>L} and {<B}a bookmark{>B}",
      "a{cell}\nb{cell}\n{row 0 2000 4000}\nc{cell}\nd{cell}\n{row 0 2000 4000}\nafter the table",
      "caf\u00E9 \u20AC {size=40}big{size=24} {c17=1}sup{c17=0} x{tab}y",
  };
  for (const char* description : fixtures) {
    TTestDoc t(description);
    // Of these descriptions just the first has a field L to be filled in.
    if (std::string(description).find("{<L") != std::string::npos)
      t.Field("L").Code = u"HYPERLINK \"http://example.com/\"";
    // uint8_t(0) gives both entries the same type, without which the list cannot be deduced. Each
    // description is thus saved as a page and as a fragment.
    for (const uint8_t flags : {uint8_t(0), sfFragment}) {
      const std::string page = SaveHtml(t.Doc(), flags);
      EXPECT_EQ(CheckWellFormed(page), "") << page;
      // The whole text can be compared here, as these documents have no notes whose numbers the
      // writer would add.
      EXPECT_EQ(ReadBackText(page), PlainText(t.Doc())) << page;
    }
  }
}

TEST_F(HtmlWriter, TheViewAndTheDocumentAreAsBefore) {
  TFixture fixture;
  TDoc& doc = fixture.T.Doc();
  DocView(doc).ViewMode = vmPrintLayout;
  const int depth = DocCore(doc).ModeStackDepth();
  // The view mode, the stack depth and the description are all fixed before the first save. A mode
  // that is pushed and not popped again would show as a greater depth.
  const std::string before = fixture.T.DescribeAll();
  const std::string first = SaveHtml(doc);
  EXPECT_EQ(DocView(doc).ViewMode, vmPrintLayout) << "the draft view used for writing is left again";
  EXPECT_FALSE(DocCore(doc).Mode(mfTempViewMode));
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), depth);
  EXPECT_EQ(fixture.T.DescribeAll(), before);
  // Catches what a first save leaves behind unseen, such as changed numbering or names.
  EXPECT_EQ(SaveHtml(doc), first) << "a second write gives the same page";
}

TEST_F(HtmlWriter, FragmentModeHasNoDoctypeAndMarksTheFragment) {
  TTestDoc t("one\ntwo");
  const std::string page = SaveHtml(t.Doc(), sfFragment);
  EXPECT_EQ(page.rfind("<html>\r\n", 0), 0u);
  EXPECT_FALSE(Has(page, "DOCTYPE"));
  // The line breaks around the two marks are part of the expected text, and both paragraphs must
  // lie between them.
  const size_t start = page.find("<body>\r\n<!--StartFragment-->\r\n\r\n");
  const size_t end = page.find("\r\n<!--EndFragment-->\r\n</body>\r\n</html>");
  ASSERT_NE(start, std::string::npos) << page;
  ASSERT_NE(end, std::string::npos) << page;
  EXPECT_LT(start, page.find("one"));
  EXPECT_GT(end, page.find("two"));
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, SpacesEmptyParagraphsAndBreaks) {
  TTestDoc t(
      " lead\n"
      "a{br} b\n"
      "\n"
      "x{tab}y{nbsp}z{nbhy}w{opthy}v\n"
      "end{br}");
  const std::string page = SaveHtml(t.Doc());
  // HTML drops plain blanks at the start of a paragraph and after a line break, so both have to be
  // written as "&nbsp;".
  EXPECT_TRUE(Has(page, "<p>&nbsp;lead</p>")) << page;
  EXPECT_TRUE(Has(page, "a<br>&nbsp;b")) << "a space after a line break";
  EXPECT_TRUE(Has(page, "<p><span>&nbsp;</span></p>")) << "an empty paragraph is never an empty element";
  // The non-breaking hyphen becomes U+2011 and the optional one "&shy;". The paragraph was not
  // laid out here, so the tab has no width to fill.
  EXPECT_TRUE(Has(page, "x&nbsp;y&nbsp;z\u2011w&shy;v")) << "a tab without line layout is one non-breaking space";
  // A browser shows no empty line for a break that ends its paragraph; the "&nbsp;" gives that
  // line some content.
  EXPECT_TRUE(Has(page, "end<br>&nbsp;</p>")) << "a break before the paragraph's end";
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, TabFillersFillTheTabsWidthOnItsLine) {
  // The test font: every character half an em wide, 120 twips at 12 points.
  TTestFontScope font;
  // Declared after font and before reset. Locals are destroyed in reverse order, so the default
  // fonts are reset while the manager still exists, and the manager goes before the test font.
  auto manager = std::make_unique<TFontManager>();
  const int32_t fixed = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
  struct TReset {
    ~TReset() { SetDefaultFormatFonts(0, 0); }
  } reset;
  // The two tables have the same stop and differ in the leader alone: dots, or none.
  TTabTable dots;
  AddTabStop(dots, 2880, taLeft, tlDots);
  TTabTable plain;
  AddTabStop(plain, 2880, taLeft, tlNone);
  const struct {
    TTabTable* Table;
    const char* Filler;
  } cases[] = {{&dots, "."}, {&plain, "&nbsp;"}};
  for (const auto& c : cases) {
    TTestDoc t("{font=" + std::to_string(fixed) + "}{size=24}a{tab}b");
    ParFormatSetProp(t.Par(0).Format, ppTabTable, GetTabManager().Intern(*c.Table));
    // The width of a tab is known from the line layout alone, so the paragraph is laid out before
    // the save; the check below makes sure that it was.
    t.Par(0).Relayout(true, 10000);
    ASSERT_TRUE(t.Par(0).Flags & pfLaidOut);
    const std::string page = SaveHtml(t.Doc());
    // From the end of "a" (120 twips) to the stop at 2880: 23 fillers.
    std::string run;
    // The gap of 2880 - 120 = 2760 twips takes 2760 / 120 = 23 characters.
    for (int i = 0; i < 23; ++i) run += c.Filler;
    EXPECT_TRUE(Has(page, "a" + run + "b")) << page;
  }
  // A font that cannot be measured gives one filler, never a division by
  // zero or an endless run.
  TTestDoc t("{font=" + std::to_string(fixed) + "}a{font=987654}{tab}{font=" + std::to_string(fixed) + "}b");
  ParFormatSetProp(t.Par(0).Format, ppTabTable, GetTabManager().Intern(dots));
  t.Par(0).Relayout(true, 10000);
  const std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<p>a.b</p>")) << page;
}

TEST_F(HtmlWriter, QuotesAndAngleBracketsInDocumentStringsInjectNoMarkup) {
  // The name tries to end the CSS string, its rule and the style element in turn. It is used for
  // text in both paragraphs.
  const int32_t evil = FindFontByName(u"Evil';}\"</style><script>alert(1)</script>", DEFAULT_CHARSET)->Handle;
  TTestDoc t("{font=" + std::to_string(evil) +
             "}Evil font{font=0} {<B}mark{>B} {<L:0:88}one{>L} {<J:0:88}two{>J} {<S:0:88}three{>S}\n"
             "{font=" +
             std::to_string(evil) + "}x{font=0}");
  t.Field("B").Code = u"a\"><script>alert(1)</script><a b=\"";
  // Within the quotes of a field code \" stands for a quote, so the address and the tip really
  // contain one.
  t.Field("L").Code =
      u"HYPERLINK \"http://example.com/\\\"onmouseover=\\\"alert(1)\" \\o \"tip\\\"><script>x</script>\"";
  t.Field("J").Code = u"HYPERLINK \"javascript:alert(1)\"";
  t.Field("S").Code = u"HYPERLINK \"#x\\\" onclick=\\\"alert(2)\"";
  DocInfo(t.Doc()).Properties.Author = u"\"><script>a</script>";
  DocInfo(t.Doc()).Properties.Keywords = u"k\"onload=\"x";
  DocInfo(t.Doc()).Properties.Title = u"</title><script>t</script>";
  const std::string page = SaveHtml(t.Doc());
  EXPECT_EQ(CheckWellFormed(page), "") << page;
  // The names are taken from the parsed tree and not searched for in the page, where the same
  // words may rightly stand as escaped text.
  const TTreeNames names = TreeNames(page);
  for (const std::string& element : names.Elements) EXPECT_NE(element, "script") << page;
  for (const std::string& attr : names.Attributes) {
    // Event attributes begin with "on"; a find at position 0 means that a quote in some string
    // ended its attribute and began a new one.
    EXPECT_NE(attr.rfind("on", 0), 0u) << attr << " in " << page;
    // This one would come from the bookmark's name, which ends in the start of a tag with an
    // attribute b.
    EXPECT_NE(attr, "b");
  }
  EXPECT_FALSE(Has(page, "javascript")) << "a link to a script address is not written";
  EXPECT_TRUE(Has(page, " two ")) << "its text stays";
  // The font reaches the page only as a CSS string (in the p rule: the
  // document is mostly in it).
  EXPECT_TRUE(Has(page, "font-family:'Evil")) << page;
  EXPECT_FALSE(Has(page, "</style><script")) << page;
}

TEST_F(HtmlWriter, LinksToWebAddressesAndBookmarks) {
  TTestDoc t("{<A:0:88}web{>A} {<B:0:88}here{>B} {<C:0:37}page ref{>C}");
  t.Field("A").Code = u"HYPERLINK \"www.example.com\"";
  // \l names a bookmark, which becomes "#top", and the page reference below links the same way.
  // The document has no bookmark of that name; the links are written all the same.
  t.Field("B").Code = u"HYPERLINK \\l \"top\"";
  t.Field("C").Code = u"PAGEREF top \\h";
  const std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<a href=\"http://www.example.com\">web</a>")) << page;
  EXPECT_TRUE(Has(page, "<a href=\"#top\">here</a>")) << page;
  EXPECT_TRUE(Has(page, "<a href=\"#top\">page ref</a>")) << page;
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, DropCapsAndSymbolFieldFonts) {
  TTestDoc t("{<D:8}W{>D}ord after\nsign {<S:0:57}J{>S} here");
  // 144 twips are 7.2pt, the margin between the large letter and the text.
  t.Field("D").Scratch = 144;
  // 74 is the code of the letter J, which is also the text of the field.
  t.Field("S").Code = u"SYMBOL 74 \\f \"Wingdings\"";
  const std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<p><span style=\"float:left;margin-right:7.2pt\">W</span>ord after</p>")) << page;
  // The font of a SYMBOL field is CSS: HTML has no face attribute on spans.
  EXPECT_TRUE(Has(page, "<span style=\"font-family:'Wingdings'\">J</span>")) << page;
  EXPECT_FALSE(Has(page, "face="));
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, CommonParagraphRuleTakesTheMostUsedFormat) {
  const int32_t calibri = FindFontByName(u"Calibri", DEFAULT_CHARSET)->Handle;
  const std::string run = "{font=" + std::to_string(calibri) + "}{size=22}";
  // Two of the three paragraphs are in Calibri at 22 half points, 11pt, so that format goes into
  // the rule for p and their runs need no span of their own.
  TTestDoc t(run + "Most of the text is here.\n" + run + "And here, in the same font.\n{size=30}Big");
  const std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "font-family:'Calibri';font-size:11pt")) << page;
  EXPECT_TRUE(Has(page, "<p>Most of the text is here.</p>")) << "no font declarations on the common runs";
  // The size must be given, 30 half points being 15pt. Whether the font is named with it is left
  // open.
  EXPECT_TRUE(Has(page, "<span style=\"font-family:'Times New Roman';font-size:15pt\">Big</span>") ||
              Has(page, "font-size:15pt\">Big</span>"))
      << page;
}

TEST_F(HtmlWriter, BorderGroupsShareOneBox) {
  TBorderSet set;
  ClearBorderSet(set);
  // Four equal sides: 20 twips of width make the 1pt border, and 40 of spacing the 2pt of padding.
  for (int side : {bsLeft, bsTop, bsRight, bsBottom}) {
    set.Sides[side].Style = 1;
    set.Sides[side].Width = 20;
    set.Sides[side].Color = 0;
    set.Sides[side].Spacing = 40;
  }
  // The line drawn between paragraphs that share the box; the page has it as an empty div with a
  // top border.
  set.Sides[bsBetween] = set.Sides[bsTop];
  // Borders are stored once and named by number, and that number is what the description takes.
  const std::string border = std::to_string(InternBorderSet(set));
  TTestDoc t("before\n[border=" + border + "]one\n[border=" + border + "]two\nafter");
  const std::string page = SaveHtml(t.Doc());
  // Both paragraphs lie in one div, which is closed before the paragraph without borders.
  EXPECT_TRUE(Has(page,
                  "<div style=\"border:1pt solid black;padding:2pt;\">\r\n<p>one</p>\r\n"
                  "<div style=\"border-top:1pt solid black;padding-bottom:2pt\"></div>\r\n<p>two</p>\r\n"
                  "</div>\r\n<p>after"))
      << page;
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, AutomaticTextOnDarkShadingIsLight) {
  // With red in the lowest byte, 0x800000 is navy.
  TTestDoc t("[shading=0x800000]Dark paragraph\nplain");
  const std::string page = SaveHtml(t.Doc());
  const size_t at = page.find("Dark paragraph");
  ASSERT_NE(at, std::string::npos);
  // Searching backwards from the text finds the colour declared closest before it.
  const size_t color = page.rfind("color:", at);
  ASSERT_NE(color, std::string::npos) << page;
  // The 12 characters are just enough for the word black and the closing quote.
  EXPECT_NE(page.substr(color, 12), "color:black\"") << page;
  EXPECT_TRUE(Has(page, "<div style=\"background:navy\">")) << page;
}

TEST_F(HtmlWriter, BulletedParagraphsBeginWithTheirLabel) {
  TTestDoc t("[list=1]item");
  TPar& par = t.Par(0);
  // The label is built by hand as a paragraph of its own, a bullet and a tab, and marked as such
  // by the flag.
  par.ListLabel = new TPar(&t.Doc());
  par.ListLabel->Flags |= pfListLabel;
  par.ListLabel->AppendText(u"\u2022");
  par.ListLabel->AppendCode(icSpecialChar, chTab);
  const std::string page = SaveHtml(t.Doc());
  // The label is written as ordinary text, with its tab as "&nbsp;", and no HTML list is made.
  EXPECT_TRUE(Has(page, "<p>\u2022&nbsp;item</p>")) << page;
  EXPECT_FALSE(Has(page, "<li"));
}

TEST_F(HtmlWriter, TablesWithFillersSpansAndWidthRows) {
  {
    // The second row has one cell less: the first carries the widths and
    // the second ends with a filler.
    TTestDoc t("a{cell}\nb{cell}\n{row 0 2000 4000}\nc{cell}\n{row 0 2000}\nafter");
    const std::string page = SaveHtml(t.Doc());
    // A column of 2000 twips is 100pt wide.
    EXPECT_TRUE(Has(page, "<td valign=\"top\" style=\"width:100pt;")) << page;
    // The filler stands for the one column that the second row lacks, and has no border.
    EXPECT_TRUE(Has(page, "<td colspan=\"1\" style=\"width:100pt;border:none\"></td>\r\n</tr>")) << page;
    EXPECT_EQ(CheckWellFormed(page), "");
  }
  {
    // No row has a cell for every column: an extra row carries the widths.
    TTestDoc t("a{cell}\n{row 0 2000}\nb{cell}\n{row 1000 3000}\n");
    const std::string page = SaveHtml(t.Doc());
    // The edges of the two rows, 0 to 2000 and 1000 to 3000, cut the table into three columns,
    // while each row has one cell and one gap.
    EXPECT_TRUE(Has(page, "<tr style=\"height:0;border:none\">")) << page;
    // Two fillers, at the end of the first row and at the start of the second, and the three cells
    // of the row with the widths.
    EXPECT_EQ(Count(page, "border:none\"></td>"), 2u + 3u) << page;
    EXPECT_EQ(CheckWellFormed(page), "");
    // Read back, that row is no row of the text: the page opens with the
    // document's two rows, not a third empty one.
    const TDocPtr backOwner{NewHeadlessDoc()};
    TDoc& back = *backOwner;
    TReaderContext context(back, HtmlFormatFromHtml(page));
    ASSERT_TRUE(ReadHtml(context));
    // Each row of a table ends in a paragraph with a row end mark, so counting these counts the
    // rows.
    int rows = 0;
    for (int32_t i = 0; i < DocCore(back).ParCount(); ++i)
      rows += GetParEndChar(*DocCore(back).GetPar(i)) == chRowEnd ? 1 : 0;
    EXPECT_EQ(rows, 2) << page;
  }
  {
    // A cell merged over three rows is written once.
    TTestDoc t(
        "m{cell}\nx{cell}\n{row 0 2000+ 4000}\n"
        "{cell}\ny{cell}\n{row 0 2000^ 4000}\n"
        "{cell}\nz{cell}\n{row 0 2000^ 4000}\nend");
    const std::string page = SaveHtml(t.Doc());
    EXPECT_EQ(Count(page, "rowspan=\"3\""), 1u) << page;
    // The merged cell is one, and x, y and z are the other three.
    EXPECT_EQ(Count(page, "<td"), 4u) << page;
    EXPECT_EQ(CheckWellFormed(page), "");
  }
}

TEST_F(HtmlWriter, TablesNestedInCellsBecomeParagraphsOfTheCell) {
  TTestDoc t(
      "[table=2]in1{cell}\n[table=2]in2{cell}\n[table=2]{row 0 1000 2000}\n[table=1]tail{cell}\nb{cell}\n"
      "{row 0 3000 6000}\nafter");
  // Makes sure that the description really gave a nested table: paragraph 2 is the end of the
  // inner row.
  ASSERT_EQ(ParFormatGetProp(t.Par(2).Format, ppTableLevel), 2);
  const std::string page = SaveHtml(t.Doc());
  EXPECT_EQ(CheckWellFormed(page), "") << page;
  // The inner table leaves no table or cell tags of its own; in1, in2 and tail all stand in the
  // first outer cell.
  EXPECT_EQ(Count(page, "<table"), 1u) << page;
  EXPECT_EQ(Count(page, "<td"), 2u) << page;
  EXPECT_EQ(ReadBackText(page), "in1\nin2\ntail\nb\nafter") << page;
}

TEST_F(HtmlWriter, PicturesGoIntoTheFolderBesideThePage) {
  TTempFolders folders;
  // {nopar} leaves out the paragraph mark, so that the picture can be appended first and the mark
  // after it.
  TTestDoc t("before{nopar}");
  TShape* shape = AddPicture(t.Doc(), 1440, 720);
  ASSERT_NE(shape, nullptr);
  t.Par(0).AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  t.Par(0).AppendCode(icSpecialChar, chParMark);
  // The codes were appended directly to the paragraph, which is told of the change before the
  // save.
  t.Par(0).TextChanged();
  // A file already in the folder is never replaced.
  fs::create_directories(folders.Path("my page_files"));
  { std::ofstream(folders.Path("my page_files/image1.png")) << "keep"; }
  const std::string page = SaveHtmlFile(t.Doc(), folders.Path("my page.html"));
  // An inch is 1440 twips and 96 CSS pixels, so 1440 by 720 gives 96 by 48. The blank in the
  // folder name is encoded in the address but not on disk.
  EXPECT_TRUE(Has(page, "<img alt=\"\" src=\"my%20page_files/image2.png\" width=\"96\" height=\"48\">")) << page;
  EXPECT_EQ(ReadFile(folders.Path("my page_files/image1.png")), "keep");
  // The second to fourth bytes of each PNG file are the letters PNG.
  EXPECT_EQ(ReadFile(folders.Path("my page_files/image2.png")).substr(1, 3), "PNG");
  EXPECT_EQ(CheckWellFormed(page), "");

  // A page named relative to the working folder gets its folder there.
  const fs::path previous = fs::current_path();
  // The working folder belongs to the whole process. It is put back before the checks, but after
  // SaveHtmlFile has also read the page back by its relative name.
  fs::current_path(folders.Root());
  const std::string relative = SaveHtmlFile(t.Doc(), "rel.html");
  fs::current_path(previous);
  EXPECT_TRUE(Has(relative, "src=\"rel_files/image1.png\"")) << relative;
  EXPECT_TRUE(fs::exists(folders.Path("rel_files/image1.png")));
}

TEST_F(HtmlWriter, FloatingPicturesComeFirstWithTheirPlaceAndMargins) {
  TTestDoc t("text {<A:7}{>A}here");
  TShape* shape = AddPicture(t.Doc(), 1440, 720);
  ASSERT_NE(shape, nullptr);
  shape->Props.WrapKind = wkSquare;
  shape->Props.SetProp(spPosH, 3);
  // Distances are stored in EMU; 144 twips come out as 7.2pt at the left of the picture.
  shape->Props.SetProp(spWrapDistLeft, 144 * EmuPerTwip);
  shape->Props.SetProp(spWrapDistTop, 0);
  shape->Props.SetProp(spWrapDistBottom, 0);
  // The field A is the place of the picture in the text, and the handle ties the shape to it.
  t.Field("A").Object = shape->Handle();
  std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<p><img alt=\"\" src=\"file://")) << page;
  EXPECT_TRUE(Has(page, "style=\"float:right;margin:0 0 0 7.2pt\" width=\"96\" height=\"48\">text here</p>")) << page;
  // With text above and below alone the picture becomes a block, and its side margins place it:
  // position 1 leaves the free space at the right, position 2 shares it between both sides.
  shape->Props.WrapKind = wkTopBottom;
  shape->Props.SetProp(spPosH, 1);
  page = SaveHtml(t.Doc());
  // The distances above and below do not undo the placement at the left.
  EXPECT_TRUE(Has(page, "style=\"display:block;margin:0 auto 0 0\"")) << page;
  shape->Props.SetProp(spPosH, 2);
  page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "style=\"display:block;margin:0 auto 0 auto\"")) << page;
  EXPECT_EQ(CheckWellFormed(page), "");
}

TEST_F(HtmlWriter, HorizontalRules) {
  TTestDoc t("x{nopar}");
  TShape* shape = AddPicture(t.Doc(), 1440, 720);
  ASSERT_NE(shape, nullptr);
  // This property makes the page show a rule where the picture would be.
  shape->Props.SetProp(spHorizRule, 1);
  // The width is in tenths of a percent: 500 is 50%. Centred, the other half is split into 25% on
  // each side.
  shape->Props.SetProp(spPctHR, 500);
  shape->Props.SetProp(spAlignHR, 1);
  t.Par(0).AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  t.Par(0).AppendCode(icSpecialChar, chParMark);
  t.Par(0).TextChanged();
  std::string page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<hr style=\"width:50%;margin-left:25%;margin-right:25%;height:1.5pt;")) << page;
  // At 0 percent the fixed width counts instead, and 2000 twips are 100pt. Alignment 2 puts the
  // rule at the right.
  shape->Props.SetProp(spPctHR, 0);
  shape->Props.SetProp(spWidthHR, 2000);
  shape->Props.SetProp(spAlignHR, 2);
  page = SaveHtml(t.Doc());
  EXPECT_TRUE(Has(page, "<hr style=\"width:100pt;height:1.5pt;")) << page;
  EXPECT_TRUE(Has(page, ";border:0;text-align:right;margin-right:0\">")) << page;
}

TEST_F(HtmlWriter, SymbolFontCharactersBecomeOnePicturePerGlyph) {
  TTempFolders folders;
  const int32_t symbol = FindFontByName(u"Kst Html Test Symbol", SYMBOL_CHARSET)->Handle;
  // The test rests on this: in a font not marked as a symbol font the letters would be plain text.
  ASSERT_TRUE(RegFontFromHandle(symbol)->Symbol);
  TTestDoc t("{font=" + std::to_string(symbol) + "}AA{font=0}b");
  const std::string page = SaveHtmlFile(t.Doc(), folders.Path("s.html"));
  // Two equal letters share one file, and the b in the ordinary font needs none.
  EXPECT_EQ(Count(page, "<img alt=\"\" src=\"s_files/symbol1.png\">"), 2u) << page;
  EXPECT_FALSE(fs::exists(folders.Path("s_files/symbol2.png")));
  EXPECT_EQ(ReadFile(folders.Path("s_files/symbol1.png")).substr(1, 3), "PNG");
}

// A page setup lent to the writer for the life of the object.
class TLentSetup {
 public:
  // The writer is given the address and not a copy, so setup must live longer than this object.
  explicit TLentSetup(THtmlPageSetup& setup) { SetHtmlPageSetup(&setup); }
  // Sets no setup at all and not an earlier one, so two of these objects must not overlap.
  ~TLentSetup() { SetHtmlPageSetup(nullptr); }
  // A copy would withdraw the setup at its own end, while the first object still lends it.
  TLentSetup(const TLentSetup&) = delete;
  TLentSetup& operator=(const TLentSetup&) = delete;
};

// For a paragraph described with {nopar}, to which it adds the missing mark after the picture. The
// shape must not be null.
void AppendPicture(TPar& par, TShape* shape) {
  par.AppendCode(icShape, static_cast<int32_t>(shape->Handle()));
  par.AppendCode(icSpecialChar, chParMark);
  par.TextChanged();
}

TEST_F(HtmlWriter, SymbolPicturesTakeTheNamesOfTheListAfterThePicturesNamedInAdvance) {
  const int32_t symbol = FindFontByName(u"Kst Html Test Symbol", SYMBOL_CHARSET)->Handle;
  // ImagesFolder ends in a slash, or is empty for pictures beside the page. ClipTick is below 0
  // when the name has no number of a clipboard copy in it.
  struct TCase {
    const char* Label;
    std::string ImagesFolder;
    int64_t ClipTick;
  };
  for (const TCase& c : {TCase{"beside the page", "", -1}, TCase{"in the images folder", "p_files/", -1},
                         TCase{"a clipboard copy", "", 42}}) {
    SCOPED_TRACE(c.Label);
    TTempFolders folders;
    // A picture, two glyphs of one character, a picture: the pictures are
    // named first (1 and 2), the glyph then once (4, as 3 is taken).
    TTestDoc t("a{nopar}\n{font=" + std::to_string(symbol) + "}AA{font=0}b\nc{nopar}");
    // The pictures go into the first and last paragraphs, with the two symbol letters between
    // them.
    AppendPicture(t.Par(0), AddPicture(t.Doc(), 1440, 720));
    AppendPicture(t.Par(2), AddPicture(t.Doc(), 1440, 720));
    const std::string tick = c.ClipTick >= 0 ? std::to_string(c.ClipTick) : std::string();
    // Picture 4 is Img000004.png beside the page, p_files/Img000004.png in the images folder and
    // Img42000004.png for the clipboard copy. The fixed zeros give six digits for an n below 10.
    const auto name = [&](int n) { return c.ImagesFolder + "Img" + tick + "00000" + std::to_string(n) + ".png"; };
    // The folder must exist before the file that takes the third name can be written into it.
    fs::create_directories(folders.Path(c.ImagesFolder.empty() ? "." : c.ImagesFolder));
    { std::ofstream(folders.Path(name(3))) << "taken"; }
    THtmlPageSetup setup;
    setup.ImagesFolder = c.ImagesFolder;
    setup.ClipTick = c.ClipTick;
    // Names the pictures of the document before any page is written; the symbol letters are not
    // among them.
    AssignWebImageNames(t.Doc(), folders.Root(), std::string(), setup);
    ASSERT_EQ(setup.Names, (std::vector<std::string>{name(1), name(2)}));
    std::string page;
    {
      // The setup is lent for this one save and withdrawn at the end of the block, before the
      // checks.
      const TLentSetup lend(setup);
      page = SaveHtmlFile(t.Doc(), folders.Path("p.html"));
    }
    // The save adds the name it gave to the symbol letter to the same list, which is how the
    // caller learns of that file.
    EXPECT_EQ(setup.Names, (std::vector<std::string>{name(1), name(2), name(4)}));
    EXPECT_EQ(Count(page, "src=\"" + name(4) + "\""), 2u) << page;
    // The page follows the text and not the numbers: the picture named 4 stands between 1 and 2.
    EXPECT_LT(page.find(name(1)), page.find(name(4)));
    EXPECT_LT(page.find(name(4)), page.find(name(2)));
    EXPECT_EQ(ReadFile(folders.Path(name(3))), "taken");
    for (int n : {1, 2, 4}) EXPECT_EQ(ReadFile(folders.Path(name(n))).substr(1, 3), "PNG") << name(n);
    EXPECT_FALSE(fs::exists(folders.Path(name(5))));
    // Nothing of the writer's own naming.
    EXPECT_FALSE(Has(page, "symbol1")) << page;
    if (c.ImagesFolder.empty()) {
      EXPECT_FALSE(fs::exists(folders.Path("p_files")));
    }
  }
}

TEST_F(HtmlWriter, PictureKindsGiveTheirExtensionsAndSvgIsWrittenAsItsSource) {
  TTempFolders folders;
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";
  TPictureSource source;
  source.Bytes = svg;
  source.WidthTwips = 60;
  source.HeightTwips = 60;
  TTestDoc t("a{nopar}\nb{nopar}");
  TShape* vector = NewPictureShape(t.Doc(), source);
  ASSERT_NE(vector, nullptr);
  // The kind decides the extension and how the picture is written, so it is made sure of first.
  ASSERT_EQ(vector->Picture->Kind, gkSvg);
  AppendPicture(t.Par(0), vector);
  AppendPicture(t.Par(1), AddPicture(t.Doc(), 60, 60));
  THtmlPageSetup setup;
  AssignWebImageNames(t.Doc(), folders.Root(), std::string(), setup);
  // The numbers run on across the kinds, while each name has the extension of its own picture.
  EXPECT_EQ(setup.Names, (std::vector<std::string>{"Img000001.svg", "Img000002.png"}));
  {
    const TLentSetup lend(setup);
    SaveHtmlFile(t.Doc(), folders.Path("k.html"));
  }
  // The file equals the source to the byte; the SVG is not turned into pixels.
  EXPECT_EQ(ReadFile(folders.Path("Img000001.svg")), svg);
  // A page without a list names it its own way, with the same extension.
  const std::string plain = SaveHtmlFile(t.Doc(), folders.Path("own.html"));
  EXPECT_TRUE(Has(plain, "src=\"own_files/image1.svg\"")) << plain;
}

TEST_F(HtmlWriter, PageTextInAHeadlessBrowser) {
  std::string browser;
  // The loop does not stop at the first browser found, so the last name that exists is used.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
    if (RunTool({"sh", "-c", std::string("command -v ") + name}, "/dev/null") == 0) browser = name;
  if (browser.empty()) GTEST_SKIP() << "chromium is not installed: the browser check is skipped";
  TTempFolders folders;
  TFixture fixture;
  SaveHtmlFile(fixture.T.Doc(), folders.Path("page.html"));
  const std::string out = folders.Path("dump.html");
  // The browser parses the page, prints the resulting tree as HTML to its standard output and
  // ends; RunTool puts that into the file out.
  ASSERT_EQ(RunTool({browser, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                     "file://" + folders.Path("page.html")},
                    out),
            0);
  // The browser writes the markup in its own way, so the text is compared after reading it back,
  // and not the tags.
  const std::string text = ReadBackText(ReadFile(out));
  EXPECT_TRUE(Has(text, "Plain bold and italic text & <more>")) << text;
  EXPECT_TRUE(Has(text, "A1\nB1\nA2\nB2")) << text;
}

}  // namespace htmlwritertest
