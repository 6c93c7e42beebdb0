/*
 * Builds small documents from text descriptions, exports them as EPUB books and compares the
 * packed files with the expected markup, package entries and text. A typical test goes from
 * TTestDoc through Export, which returns the path, into TBook, which unpacks the book so that its
 * members can be searched by name or reduced to plain text. The document is described before and
 * after some exports, because an export may change it while running but has to put it back. The
 * progress hook is state shared by the whole process, so the fixture clears it around each test.
 * The last tests hand books to outside checkers and are skipped where those are not installed.
 */
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "filters/epub/EpubExport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/files/ZipReader.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

// The C library's environment, handed to posix_spawnp so that the child inherits it. It is
// declared outside the namespaces because it must name the global variable.
extern char** environ;

namespace epubexporttest {

namespace fs = std::filesystem;

namespace {

// A symbol font of its own: whether "Symbol" itself counts as a symbol font
// depends on how the first test that named it registered it.
const std::u16string SymbolTestFont = u"Kst Test Symbol";

// The character classes and constants are set up before each test builds its document. Clearing
// the hook on both sides keeps a throwing hook from reaching the next test, even when the test
// that set it stops early at a failed assertion.
class EpubExport : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    SetEpubProgressHook(nullptr);
  }
  void TearDown() override { SetEpubProgressHook(nullptr); }
  TTempFolders Folders;
};

// Runs a program found on the search path, waits for it and returns its exit status, or -1 when it
// could not be started or did not exit normally. Output goes through a log file named after this
// process; calls share that name, so they must run one after another.
int RunTool(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<char*> argv;
  // The spawn call wants pointers to non-const characters. They point into the caller's strings,
  // which outlive the call, and the list has to end with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string log = fs::temp_directory_path().string() + "/kst-epub-tool-" + std::to_string(::getpid());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added: standard output is opened on the log first,
  // then standard error is made a copy of it. The other way round, errors would still go to the
  // old output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The child is waited for only if the spawn succeeded, since pid means nothing otherwise. A
  // child ended by a signal fails WIFEXITED and counts as not run.
  const bool ran = rc == 0 && waitpid(pid, &status, 0) >= 0 && WIFEXITED(status);
  if (output) {
    std::ifstream in(log, std::ios::binary);
    *output = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove(log, ec);
  if (!ran) return -1;
  // A shell exits with 127 when it finds no such command, and a spawned child may do the same when
  // the program cannot be executed, so 127 is reported as not run.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// "command -v" is built into the shell and cannot be spawned by itself. The name is put into the
// shell line as it stands, so it has to be one plain word.
bool HaveTool(const std::string& name) { return RunTool({"sh", "-c", "command -v " + name}) == 0; }

// Binary mode keeps the CR LF pairs that the markup checks depend on. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A book unpacked with the program's zip reader.
struct TBook {
  explicit TBook(const std::string& path) : Bytes(ReadFile(path)) {
    TFileStream file(path, fmOpenRead);
    // The reader lists its members under the folder given here, so three characters are cut off
    // again: "/z/Ops/001.html" becomes "Ops/001.html". The full name is still needed to extract
    // the member.
    TUnpackedZip zip(file, "/z/");
    for (int i = 0; i < zip.Count(); ++i) {
      const std::string name = zip.Strings(i).substr(3);
      std::string data;
      // A member that cannot be extracted fails the test but does not stop the unpacking, so it is
      // still listed, with whatever data came out.
      EXPECT_TRUE(zip.ExtractToMemory(zip.Strings(i), data)) << name;
      Members[name] = data;
      Names.push_back(name);
    }
  }
  // A missing member reads as an empty string, so a search in it simply finds nothing. A check
  // that some text is absent therefore passes for a missing member too; use Has where that
  // matters. The reference for a member that is there lasts as long as the book.
  const std::string& operator[](const std::string& name) const {
    static const std::string none;
    const auto at = Members.find(name);
    return at == Members.end() ? none : at->second;
  }
  bool Has(const std::string& name) const { return Members.count(name) > 0; }
  // Gives the HTML files under "Ops/" without that prefix, in the order in which the zip reader
  // lists them and not sorted, so tests can compare the sequence. The notes file is among them.
  std::vector<std::string> ContentFiles() const {
    std::vector<std::string> out;
    for (const std::string& name : Names)
      if (name.rfind("Ops/", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".html")
        out.push_back(name.substr(4));
    return out;
  }
  std::string Bytes;
  std::map<std::string, std::string> Members;
  std::vector<std::string> Names;
};

// The text of a content file's body: tags dropped, entities undone, one
// line per paragraph.
std::string BodyText(const std::string& html) {
  // The tag is looked for without attributes, and 6 is its length. Both body tags have to be in
  // the text.
  const size_t start = html.find("<body>");
  const size_t end = html.find("</body>");
  std::string body = html.substr(start + 6, end - start - 6);
  // Closing block tags become line ends before the other tags are dropped, or paragraphs would run
  // together. A line break element is not among them, so "line<br/>break" comes out as
  // "linebreak".
  body = std::regex_replace(body, std::regex("</(p|h[1-9]|td|li)>"), "\n");
  body = std::regex_replace(body, std::regex("<[^>]*>"), "");
  // The CR LF pairs are layout between elements and are removed. The bare line feeds put in above
  // are not touched, since they have no carriage return.
  body = std::regex_replace(body, std::regex("\r\n"), "");
  body = std::regex_replace(body, std::regex("&nbsp;"), "\xC2\xA0");
  body = std::regex_replace(body, std::regex("&lt;"), "<");
  body = std::regex_replace(body, std::regex("&gt;"), ">");
  // The ampersand is undone last. Otherwise "&amp;lt;", which stands for the text "&lt;", would
  // first become "&lt;" and then "<".
  body = std::regex_replace(body, std::regex("&amp;"), "&");
  return body;
}

// Joins the files with nothing between them; the line end after the last paragraph of a file is
// what separates it from the next.
std::string AllText(const TBook& book) {
  std::string text;
  for (const std::string& file : book.ContentFiles()) text += BodyText(book["Ops/" + file]);
  return text;
}

// Styles 1 to 3 are Heading 1 to 3.
void AddHeadingStyles(TDoc& doc) {
  while (DocFormats(doc).Styles->Count() < 4) DocFormats(doc).Styles->AddStyle();
  DocFormats(doc).Styles->Style(0)->BuiltInId = bsNormal;
  // Relies on the heading constants following one another: style 2 gets bsHeading1 + 1. The
  // descriptions choose these styles by index, as in "[style=2]".
  for (int i = 1; i <= 3; ++i) DocFormats(doc).Styles->Style(i)->BuiltInId = bsHeading1 + i - 1;
}

TEbookMetadata Titled(const char* title) {
  TEbookMetadata m;
  m.Title = Utf8ToUtf16(title);
  return m;
}

// Turns the size rule off, so that the number of content files in a test depends on its page
// breaks and not on how much markup is written. Export uses these options unless told otherwise.
TEbookOptions NoLimit() {
  TEbookOptions o;
  o.LimitTopicSize = false;
  return o;
}

// Makes a one-colour truecolour PNG of eight bits per channel. Each row starts with a zero byte,
// the filter type for unfiltered data, followed by three bytes per pixel: a side of 2 gives 2 * (1
// + 6) = 14 raw bytes.
std::string SquarePng(int side) {
  using namespace pngtest;
  std::string raw;
  for (int y = 0; y < side; ++y) {
    raw += '\0';
    for (int x = 0; x < side; ++x) raw += std::string("\x20\x80\xC0", 3);
  }
  return Signature() + Ihdr(side, side, 8, 2) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
}

// Makes a square picture shape from the bytes and returns its handle, or 0 when no shape was made.
// Tests then place it in a paragraph by naming the handle in a "{shape=...}" item.
uint32_t AddPicture(TDoc& doc, const std::string& bytes, int32_t twips) {
  TPictureSource source;
  source.Bytes = bytes;
  source.WidthTwips = source.HeightTwips = twips;
  TShape* shape = NewPictureShape(doc, source);
  return shape ? shape->Handle() : 0;
}

// Replaces a paragraph's items (described as by TTestDoc).
void SetParItems(TDoc& doc, int32_t par, const std::string& items) {
  static TTestDoc builder("");
  DocCore(doc).GetPar(par)->Text->SetLength(0);
  DocCore(doc).GetPar(par)->CharCount = builder.AppendItems(*DocCore(doc).GetPar(par)->Text, items);
  DocCore(doc).GetPar(par)->TextChanged();
}

// Returns the path so that the call can stand inside a TBook constructor. Exceptions from the
// export pass through to the test.
std::string Export(TDoc& doc, const std::string& path, const TEbookMetadata& meta,
                   const TEbookOptions& options = NoLimit()) {
  ExportEpub(doc, path, meta, options);
  return path;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  // The search moves on by one character and not by the length of the match, so overlapping
  // matches count: "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------- package

TEST_F(EpubExport, ContainerHasTheStoredMimetypeFirstAndItsDocuments) {
  TTestDoc t("Hello & <world>\nsecond");
  const std::string path = Export(t.Doc(), Folders.Path("book.epub"), Titled("My Book"));
  // The raw bytes are read because member order, storage method and extra field no longer show
  // once the book is unpacked.
  const std::string bytes = ReadFile(path);
  // The first local header: stored (method 0), named "mimetype", holding
  // the media type, with no extra field so that the text starts at byte 38.
  ASSERT_GT(bytes.size(), 60u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
  // Method and extra field length are two-byte numbers with the low byte first. The fixed part of
  // the header is 30 bytes and the name takes 8 more, which puts the media type at 38.
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(bytes.substr(30, 8), "mimetype");
  EXPECT_EQ(bytes[28], 0);
  EXPECT_EQ(bytes.substr(38, 20), "application/epub+zip");

  TBook book(path);
  for (const char* member :
       {"META-INF/container.xml", "Ops/content.opf", "Ops/toc.ncx", "Ops/style.css", "Ops/001.html"})
    EXPECT_TRUE(book.Has(member)) << member;
  EXPECT_NE(book["META-INF/container.xml"].find("full-path=\"Ops/content.opf\""), std::string::npos);

  const std::string& opf = book["Ops/content.opf"];
  EXPECT_NE(opf.find("<dc:title>My Book</dc:title>"), std::string::npos) << opf;
  // With no author given, the book is credited to "Anonymous", both as the shown name and as the
  // sorting name.
  EXPECT_NE(opf.find("<dc:creator opf:file-as=\"Anonymous\" opf:role=\"aut\">Anonymous</dc:creator>"),
            std::string::npos);
  EXPECT_NE(opf.find("<dc:language>en</dc:language>"), std::string::npos);
  EXPECT_NE(opf.find("<item id=\"id001\" href=\"001.html\" media-type=\"application/xhtml+xml\"/>"), std::string::npos);
  // Nothing in this document is a cover, a table of contents or a start mark, so the package has
  // no guide element at all.
  EXPECT_EQ(opf.find("<guide"), std::string::npos);

  // An empty identifier: "KDR-" and an upper-case GUID, the same in the NCX.
  std::smatch m;
  // The 36 characters are 32 hexadecimal digits and 4 hyphens. The match keeps iterators into the
  // package text, which is why that text is a reference into the book and not a temporary.
  ASSERT_TRUE(std::regex_search(opf, m, std::regex("<dc:identifier id=\"BookId\">(KDR-[0-9A-F-]{36})<")));
  EXPECT_NE(book["Ops/toc.ncx"].find("<meta name=\"dtb:uid\" content=\"" + m[1].str() + "\"/>"), std::string::npos);

  // One content file, its navigation point titled with the book title.
  EXPECT_EQ(book.ContentFiles(), std::vector<std::string>{"001.html"});
  const std::string& ncx = book["Ops/toc.ncx"];
  EXPECT_EQ(Count(ncx, "<navPoint"), 1);
  EXPECT_NE(ncx.find("<text>My Book</text>"), std::string::npos);
  EXPECT_NE(ncx.find("<content src=\"001.html\"/>"), std::string::npos);
  EXPECT_NE(book["Ops/001.html"].find("<title>My Book</title>"), std::string::npos);
}

// An empty document still has one paragraph. It is filled with a no-break space, since an empty
// paragraph element would take up no line on the page.
TEST_F(EpubExport, AnEmptyDocumentGivesOnePage) {
  TTestDoc t("");
  TBook book(Export(t.Doc(), Folders.Path("e.epub"), Titled("Empty")));
  EXPECT_EQ(book.ContentFiles(), std::vector<std::string>{"001.html"});
  EXPECT_NE(book["Ops/001.html"].find("<body>\r\n<p class=\"p0\">&nbsp;</p>\r\n</body>"), std::string::npos)
      << book["Ops/001.html"];
  EXPECT_NE(book["Ops/toc.ncx"].find("<text>Empty</text>"), std::string::npos);
}

TEST_F(EpubExport, MetadataFieldsAndCustomMarkup) {
  TTestDoc t("x");
  TEbookMetadata meta = Titled("T");
  meta.Author = u"Anna van Berg";
  meta.Identifier = u"isbn-1";
  meta.Price = u"USD 2.99";
  meta.Date = u"2012-07-31";
  // Custom markup is copied unescaped and comes last, right before the closing metadata tag. A
  // given identifier takes the place of the generated one in the package and in the NCX alike.
  meta.CustomData = u"<dc:source>elsewhere</dc:source>";
  TBook book(Export(t.Doc(), Folders.Path("b.epub"), meta));
  const std::string& opf = book["Ops/content.opf"];
  EXPECT_NE(opf.find("opf:file-as=\"Berg, Anna van\""), std::string::npos) << opf;
  EXPECT_NE(opf.find("<dc:identifier id=\"BookId\">isbn-1</dc:identifier>"), std::string::npos);
  EXPECT_NE(opf.find("<meta name=\"price\" content=\"USD 2.99\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<dc:date>2012-07-31</dc:date>"), std::string::npos);
  EXPECT_NE(opf.find("<dc:source>elsewhere</dc:source>\r\n</metadata>"), std::string::npos);
  EXPECT_NE(book["Ops/toc.ncx"].find("content=\"isbn-1\""), std::string::npos);
}

// The last word moves to the front: "Anna van Berg" becomes "Berg, Anna van". A closing "Jr" stays
// at the end, "la" moves together with the surname while "de" and "van" do not, and a single word
// is left alone. A name already written with its surname first is turned round like the others.
TEST(EpubNames, FileAsNamesAndLanguageCodes) {
  const std::pair<const char16_t*, const char16_t*> names[] = {{u"Anna van Berg", u"Berg, Anna van"},
                                                               {u"John Smith Jr", u"Smith, John Jr"},
                                                               {u"Jean de la Fontaine", u"la Fontaine, Jean de"},
                                                               {u"Plato", u"Plato"},
                                                               {u"Smith, John", u"John, Smith"},
                                                               {u"", u""}};
  for (const auto& [author, fileAs] : names)
    EXPECT_EQ(Utf16ToUtf8(EpubFileAsName(author)), Utf16ToUtf8(fileAs)) << Utf16ToUtf8(author);
  EXPECT_STREQ(EpubLanguageCode(7), "de");
  EXPECT_STREQ(EpubLanguageCode(26), "sh");
  EXPECT_STREQ(EpubLanguageCode(118), "la");
  EXPECT_STREQ(EpubLanguageCode(23), "en");
}

// ---------------------------------------------------------------- text

TEST_F(EpubExport, ContentTextEqualsTheDocumentsText) {
  // Covers the items that have no plain character of their own: a tab becomes a space, a no-break
  // hyphen becomes U+2011, an empty paragraph holds a no-break space, and fields show their result
  // without their code.
  TTestDoc t(
      "First {b}bold{/b} and {i}italic{/i} & <tags> \"quoted\"\n"
      "a{tab}b{nbsp}c{nbhy}d\n"
      "line{br}break\n"
      "\n"
      "see {<h:0:88}the site{>h} and {<g:0:88}www{>g}\n"
      "{<d:8}W{>d}ord\n"
      "last");
  t.Field("d").Scratch = 144;
  t.Field("h").Code = u"HYPERLINK \"http://example.com/a?b&c\"";
  t.Field("g").Code = u"HYPERLINK \"www.example.org\"";
  TBook book(Export(t.Doc(), Folders.Path("b.epub"), Titled("T")));
  // The literals are split after the escapes on purpose: "c" and "d" are hexadecimal digits, so
  // written in one piece they would be read as part of the escape before them.
  EXPECT_EQ(AllText(book),
            "First bold and italic & <tags> \"quoted\"\n"
            "a b\xC2\xA0"
            "c\xE2\x80\x91"
            "d\n"
            "linebreak\n"
            "\xC2\xA0\n"
            "see the site and www\n"
            "Word\n"
            "last\n");
  const std::string& html = book["Ops/001.html"];
  EXPECT_NE(html.find("line<br/>break"), std::string::npos);
  EXPECT_NE(html.find("&amp; &lt;tags&gt; \"quoted\""), std::string::npos);
  EXPECT_NE(html.find("<a href=\"http://example.com/a?b&amp;c\">the site</a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a href=\"http://www.example.org\">www</a>"), std::string::npos);
  EXPECT_NE(html.find("<span style=\"float:left;margin-right:.6em\">W</span>ord"), std::string::npos);
  // Bold and italic runs are spans of their own classes.
  EXPECT_EQ(Count(html, "<span class=\"t"), 2) << html;
}

// HTML shows a run of spaces as one and drops those at the start of a line. Leading spaces and a
// space after a line break therefore become no-break spaces. Within a line, the last of a run
// stays an ordinary space, so "a  b" can still wrap there. A tab counts as a space in such a run.
TEST_F(EpubExport, SpacesThatWouldCollapseBecomeNoBreakSpaces) {
  const std::string nb = "\xC2\xA0";
  const std::pair<const char*, std::string> cases[] = {
      {"   x", nb + nb + nb + "x"}, {"a  b", "a" + nb + " b"},     {"a b", "a b"},
      {"a{br} b", "a" + nb + "b"},  {"a {tab}b", "a" + nb + " b"},
  };
  for (const auto& [description, expected] : cases) {
    TTestDoc t(description);
    TBook book(Export(t.Doc(), Folders.Path("s.epub"), Titled("T")));
    EXPECT_EQ(AllText(book), expected + "\n") << description;
  }
}

TEST_F(EpubExport, SimpleNumberedListsBecomeHtmlListsAndOthersKeepTheirLabels) {
  const auto make = [](TTestDoc& t, const char16_t* levelText, int32_t type) {
    TAutoList* list = DocLists(t.Doc()).AddAutoList(NewAutoList());
    list->Simple = 1;
    // The level text begins with a zero character, the place where the number goes. Measured as a
    // terminated string it would have length 0, so its length of 2 is given outright.
    list->Levels[0].NumberType = type;
    list->Levels[0].LevelText =
        std::u16string(levelText, levelText[0] == 0 ? 2 : std::char_traits<char16_t>::length(levelText));
    // Puts the first three paragraphs into the list at its first level. A fourth one stays
    // outside, which shows where the list element is closed.
    for (int i = 0; i < 3; ++i) DocLists(t.Doc()).SetParList(i, list, 0);
  };
  {
    TTestDoc t("one\ntwo\nthree\nafter");
    make(t, u"\u0000.", ntLowerRoman);
    TBook book(Export(t.Doc(), Folders.Path("l.epub"), Titled("T")));
    const std::string& html = book["Ops/001.html"];
    // The labels are missing from the text here because the reading program draws them from the
    // list-style-type in the style sheet.
    EXPECT_NE(html.find("<ol><li class=\"li0\">one</li>\r\n<li class=\"li0\">two</li>\r\n<li class=\"li0\">three</li>"
                        "\r\n</ol>\r\n<p class=\"p0\">after</p>"),
              std::string::npos)
        << html;
    const std::string& css = book["Ops/style.css"];
    EXPECT_NE(css.find("ol,ul{margin:0}"), std::string::npos) << css;
    EXPECT_NE(css.find(".li0{list-style-type:lower-roman"), std::string::npos);
    // Saved as manual lists, the labels are text.
    TEbookOptions manual = NoLimit();
    manual.SaveManualLists = true;
    TBook text(Export(t.Doc(), Folders.Path("m.epub"), Titled("T"), manual));
    EXPECT_EQ(AllText(text), "i. one\nii. two\niii. three\nafter\n");
  }
  {
    // "1)" is not an HTML list's label.
    TTestDoc t("one\ntwo\nthree");
    make(t, u"\u0000)", ntArabic);
    TBook book(Export(t.Doc(), Folders.Path("k.epub"), Titled("T")));
    EXPECT_EQ(book["Ops/001.html"].find("<ol>"), std::string::npos);
    EXPECT_EQ(AllText(book), "1) one\n2) two\n3) three\n");
  }
}

TEST_F(EpubExport, BorderedGroupsAndShadedParagraphsStandInDivs) {
  TBorderSet set;
  ClearBorderSet(set);
  // Colours hold red in the lowest byte, so 0x0000FF is written as "red" below and the shading
  // 0x00FFFF, red with green, as "yellow".
  for (int i = 0; i < 4; ++i) set.Sides[i] = TBorderSide{20, 1, 0x0000FF, 0, {0, 0, 0}};
  // The border between paragraphs of one group differs from the outer sides, so its place in the
  // markup can be told apart. Its automatic colour is written as no colour at all.
  set.Sides[bsBetween] = TBorderSide{20, 6, AutoColor, 40, {0, 0, 0}};
  const std::string border = std::to_string(InternBorderSet(set));
  TTestDoc t("[border=" + border + "]one\n[border=" + border + "]two\n[shading=0x00FFFF]three\nfour");
  TBook book(Export(t.Doc(), Folders.Path("b.epub"), Titled("T")));
  const std::string& html = book["Ops/001.html"];
  // Two neighbours with the same border set share one outer div, and the border between them is an
  // empty div of its own inside it. The amount of bottom padding is left open.
  const std::regex expected(
      "<div style=\"border:solid red;padding:0;\"><p class=\"p0\">one</p>\r\n"
      "<div style=\"border-top:dotted;padding-bottom:[^\"]*\"></div><p class=\"p0\">two</p>\r\n</div>\r\n"
      "<div style=\"background:yellow\"><p class=\"p0\">three</p>\r\n</div>\r\n<p class=\"p0\">four</p>");
  EXPECT_TRUE(std::regex_search(html, expected)) << html;
}

TEST_F(EpubExport, TablesSpanMergedCellsAndKeepTheirColumnGrid) {
  // The numbers in a row are the edges of its cells, "+" starts a vertical merge and "^" continues
  // it. B therefore covers D, and the third row has a single cell from 1000 to 2000, so the column
  // from 0 to 1000 has to be filled.
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1000 2000+}\n"
      "C{cell}\nD{cell}\n{row 0 1000 2000^}\n"
      "E{cell}\n{row 1000 2000}\nafter");
  TBook book(Export(t.Doc(), Folders.Path("t.epub"), Titled("T")));
  const std::string& html = book["Ops/001.html"];
  const std::string body = html.substr(html.find("<table"));
  EXPECT_EQ(Count(body, "<tr"), 3) << body;
  EXPECT_EQ(Count(body, "rowspan=\"2\""), 1);
  EXPECT_NE(body.find("rowspan=\"2\" class=\"td1\"><p class=\"p0\">B</p>"), std::string::npos);
  // The covered cell is left out; the row that starts a column later
  // begins with a filler.
  EXPECT_EQ(body.find(">D<"), std::string::npos);
  EXPECT_NE(
      body.find("<tr><td colspan=\"1\" class=\"td0\"></td><td  valign=\"top\" class=\"td1\"><p class=\"p0\">E</p>"),
      std::string::npos);
  EXPECT_NE(book["Ops/style.css"].find(".td0{border:none}"), std::string::npos);
  // Without row heights, no height cells.
  EXPECT_EQ(book["Ops/style.css"].find("width:0"), std::string::npos);

  // With a height in the row where the merge starts, every row ends with
  // a cell of its height.
  TTestDoc h("A{cell}\nB{cell}\n{row:one 0 1000 2000+}\nC{cell}\nD{cell}\n{row:two 0 1000 2000^}\nafter");
  // The height of 440 comes out as 2em in the style sheet, so one em is 220 here. The second row
  // has no height of its own and gets a cell of height 0.
  h.Row("one").Def.Height = 440;
  TBook high(Export(h.Doc(), Folders.Path("h.epub"), Titled("T")));
  const std::string& rows = high["Ops/001.html"];
  // Counts just the added height cells: ordinary cells have other attributes before their class,
  // so they do not begin with this text.
  EXPECT_EQ(Count(rows, "<td class=\""), 2) << rows;
  const std::string& css = high["Ops/style.css"];
  EXPECT_NE(css.find("{width:0;height:2em;border:none}"), std::string::npos) << css;
  EXPECT_NE(css.find("{width:0;height:0;border:none}"), std::string::npos);
}

// ---------------------------------------------------------------- topics

TEST_F(EpubExport, HeadingsMakeNavigationPointsAndPageBreaksMakeFiles) {
  {
    // A chapter heading right before a section heading: one file, the
    // section's point nested under the chapter's and aimed into the file.
    TTestDoc t("[style=1]Chapter\n[style=2]Section\nbody\n[style=1]Next\nmore");
    // The description picks styles by index, and the headings get their meaning only here, so this
    // has to come before the export.
    AddHeadingStyles(t.Doc());
    TBook book(Export(t.Doc(), Folders.Path("h.epub"), Titled("T")));
    EXPECT_EQ(book.ContentFiles(), std::vector<std::string>{"001.html"});
    const std::string& ncx = book["Ops/toc.ncx"];
    EXPECT_NE(ncx.find("<meta name=\"dtb:depth\" content=\"2\"/>"), std::string::npos) << ncx;
    // A heading that opens its file is reached by the file name alone, later ones need an anchor.
    // Anchors are numbered apart from the points: navpoint-2 leads to ncx1. The nested closing
    // tags prove the nesting, while the white space between elements is left free.
    const std::regex nested(
        "<navPoint id=\"navpoint-1\" playOrder=\"1\">\\s*<navLabel>\\s*<text>Chapter</text>\\s*</navLabel>\\s*"
        "<content src=\"001.html\"/>\\s*<navPoint id=\"navpoint-2\" playOrder=\"2\">\\s*<navLabel>\\s*"
        "<text>Section</text>\\s*</navLabel>\\s*<content src=\"001.html#ncx1\"/>\\s*</navPoint>\\s*</navPoint>");
    EXPECT_TRUE(std::regex_search(ncx, nested)) << ncx;
    EXPECT_NE(book["Ops/001.html"].find("<a id=\"ncx1\"></a>Section</h2>"), std::string::npos);
    EXPECT_NE(ncx.find("<content src=\"001.html#ncx3\"/>"), std::string::npos);
    EXPECT_EQ(AllText(book), "Chapter\nSection\nbody\nNext\nmore\n");
  }
  {
    // A page break before every Heading 1: a file each.
    TTestDoc t("[style=1 pagebreak=1]One\nbody\n[style=1 pagebreak=1]Two\nbody");
    AddHeadingStyles(t.Doc());
    TBook book(Export(t.Doc(), Folders.Path("p.epub"), Titled("T")));
    // The page break before the very first paragraph opens no empty file ahead of it, so there are
    // two files and not three. Each takes its title from its heading.
    EXPECT_EQ(book.ContentFiles(), (std::vector<std::string>{"001.html", "002.html"}));
    EXPECT_EQ(BodyText(book["Ops/002.html"]), "Two\nbody\n");
    EXPECT_NE(book["Ops/002.html"].find("<title>Two</title>"), std::string::npos);
  }
}

TEST_F(EpubExport, APageBreakInsideAParagraphStartsANewFile) {
  TTestDoc t("before{page}after");
  TBook book(Export(t.Doc(), Folders.Path("b.epub"), Titled("T")));
  EXPECT_EQ(book.ContentFiles(), (std::vector<std::string>{"001.html", "002.html"}));
  // The two halves become paragraphs of their own, so each ends in a line end although the
  // document has only one paragraph.
  EXPECT_EQ(BodyText(book["Ops/001.html"]), "before\n");
  EXPECT_EQ(BodyText(book["Ops/002.html"]), "after\n");
  // The first topic has no heading: a title page.
  EXPECT_NE(book["Ops/toc.ncx"].find("<text>Title page</text>"), std::string::npos);
}

// Paragraphs of about a thousand characters under headings; with marked
// runs, the content files hold much more markup than text.
std::string LongDocument(int paragraphs, int perHeading, bool marked = false) {
  std::string text(990, 'x');
  // A space at each tenth place breaks the text into words of nine letters.
  for (size_t i = 9; i < text.size(); i += 10) text[i] = ' ';
  if (marked) {
    text.clear();
    for (int i = 0; i < 50; ++i) text += "xxxxxxxxx {b}bold{/b} ";
  }
  std::string description;
  for (int i = 0; i < paragraphs; ++i) {
    // Headings come before paragraphs 0, perHeading, 2 * perHeading and so on. With 200 paragraphs
    // and 40 per heading that makes five; with 400 and 1000 there is a single one, so the whole
    // text is one chapter.
    if (i % perHeading == 0) description += "[style=1]Heading " + std::to_string(i) + "\n";
    description += text + "\n";
  }
  // Without this, the last line end would add an empty paragraph to the document.
  description.pop_back();
  return description;
}

TEST_F(EpubExport, TheSizeRuleWritesSmallerFilesAgain) {
  TEbookOptions limited;
  limited.LimitTopicSize = true;
  {
    // Over 600,000 bytes in one chapter: passes with smaller limits until
    // no content file is over 250,000 bytes.
    TTestDoc t(LongDocument(400, 1000, true));
    AddHeadingStyles(t.Doc());
    TBook book(Export(t.Doc(), Folders.Path("big.epub"), Titled("T"), limited));
    // Holds the limits of the latest export, one per pass, so it is read right after the export it
    // belongs to.
    const std::vector<int32_t>& limits = LastEpubPassLimits();
    ASSERT_GE(limits.size(), 2u);
    EXPECT_EQ(limits[0], 245000);
    for (size_t i = 1; i < limits.size(); ++i) EXPECT_LT(limits[i], limits[i - 1]);
    EXPECT_GT(book.ContentFiles().size(), 2u);
    // The first limit of 245000 lies below the 250000 bytes that the finished files may have.
    for (const std::string& file : book.ContentFiles()) EXPECT_LE(book["Ops/" + file].size(), 250000u) << file;
    // Each of the 400 paragraphs repeats this text 50 times. Finding it 20000 times shows that
    // splitting and writing again neither lost nor doubled a paragraph.
    EXPECT_EQ(Count(AllText(book), "xxxxxxxxx bold "), 400 * 50);
  }
  {
    // About 200,000 bytes under several headings: the first pass split it
    // softly, so it is written again without limit, in one file.
    TTestDoc t(LongDocument(200, 40));
    AddHeadingStyles(t.Doc());
    TBook book(Export(t.Doc(), Folders.Path("mid.epub"), Titled("T"), limited));
    // The second limit is the largest 32-bit signed number, which no content file here reaches.
    EXPECT_EQ(LastEpubPassLimits(), (std::vector<int32_t>{245000, 2147483647}));
    EXPECT_EQ(book.ContentFiles(), std::vector<std::string>{"001.html"});
    // The five headings keep their navigation points even though they now share one file.
    EXPECT_EQ(Count(book["Ops/toc.ncx"], "<navPoint"), 5);
  }
}

// ---------------------------------------------------------------- cover and guide

TEST_F(EpubExport, AFirstParagraphPictureBecomesTheCover) {
  TTestDoc t("x\nChapter text");
  TDoc& doc = t.Doc();
  // A twip is 1/1440 inch: 4500 of them are 3.125 inches, or 300 pixels at 96 to the inch. The
  // size in the document makes this a large picture, although the PNG itself is 4 by 4.
  const uint32_t picture = AddPicture(doc, SquarePng(4), 4500);  // 300 pixels each way
  SetParItems(doc, 0, "{shape=" + std::to_string(picture) + "}{par}");
  // Described after the picture is in place, so that the comparison at the end shows changes by
  // the export alone.
  const std::string before = t.DescribeAll();
  TBook book(Export(doc, Folders.Path("c.epub"), Titled("T")));
  const std::string& opf = book["Ops/content.opf"];
  EXPECT_NE(opf.find("<meta name=\"cover\" content=\"cover\"/>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<item id=\"coverstyle\" href=\"cover.css\" media-type=\"text/css\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<item id=\"cover\" href=\"images/cover.jpg\" media-type=\"image/jpeg\"/>"), std::string::npos);
  // The cover page is marked as lying outside the normal reading order, and the guide names it as
  // the cover.
  EXPECT_NE(opf.find("<itemref idref=\"id001\" linear=\"no\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<reference type=\"cover\" title=\"Cover\" href=\"001.html\"/>"), std::string::npos);
  EXPECT_TRUE(book.Has("Ops/cover.css"));
  // The source is a PNG, but the cover is stored as JPEG: these are the two bytes that start such
  // a file.
  EXPECT_EQ(book["Ops/images/cover.jpg"].substr(0, 2), "\xFF\xD8");
  const std::string& cover = book["Ops/001.html"];
  EXPECT_NE(cover.find("href=\"cover.css\""), std::string::npos);
  EXPECT_NE(cover.find("<p class=\"p0\"><img src=\"images/cover.jpg\" style=\"width:100%;max-height:100%\""),
            std::string::npos)
      << cover;
  EXPECT_EQ(BodyText(book["Ops/002.html"]), "Chapter text\n");
  // The full-page flag was the run's only.
  EXPECT_EQ(TShape::FromHandle(picture)->Flags & sfFullPage, 0);
  EXPECT_EQ(t.DescribeAll(), before);
}

// The same picture as in the cover test, but with text before it. It is still named as the book's
// cover image, yet it stays in its chapter: no cover style sheet, no guide entry and no file
// outside the reading order.
TEST_F(EpubExport, APictureInsideAChapterIsTheCoverPictureButMakesNoCoverFile) {
  TTestDoc t("Text before\nx\nafter");
  TDoc& doc = t.Doc();
  const uint32_t picture = AddPicture(doc, SquarePng(4), 4500);
  SetParItems(doc, 1, "{shape=" + std::to_string(picture) + "}{par}");
  TBook book(Export(doc, Folders.Path("c.epub"), Titled("T")));
  const std::string& opf = book["Ops/content.opf"];
  EXPECT_NE(opf.find("<meta name=\"cover\" content=\"cover\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<item id=\"cover\" href=\"images/cover.jpg\""), std::string::npos);
  EXPECT_EQ(opf.find("coverstyle"), std::string::npos);
  EXPECT_EQ(opf.find("type=\"cover\""), std::string::npos);
  EXPECT_EQ(opf.find("linear=\"no\""), std::string::npos);
  EXPECT_FALSE(book.Has("Ops/cover.css"));
}

TEST_F(EpubExport, TheSamePictureTwiceIsStoredOnce) {
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  const std::string png = SquarePng(2);
  // Two shapes made separately from equal bytes, so the match has to be by content. 30 twips are 2
  // pixels at 96 to the inch, the picture's own size. The file in the book holds the original
  // bytes.
  const uint32_t a = AddPicture(doc, png, 30), b = AddPicture(doc, png, 30);
  SetParItems(doc, 0, "one{shape=" + std::to_string(a) + "}two{shape=" + std::to_string(b) + "}{par}");
  TBook book(Export(doc, Folders.Path("p.epub"), Titled("T")));
  EXPECT_EQ(Count(book["Ops/001.html"], "<img src=\"images/img1.png\""), 2) << book["Ops/001.html"];
  EXPECT_FALSE(book.Has("Ops/images/img2.png"));
  EXPECT_EQ(Count(book["Ops/content.opf"], "images/img1.png"), 1);
  EXPECT_EQ(book["Ops/images/img1.png"], png);
}

TEST_F(EpubExport, SymbolFontCharactersArePicturesOneForEachLook) {
  // Looking the font up with the symbol character set has to come before the document uses its
  // handle. The default font is fetched as well, so that the final "b" can return to ordinary
  // text.
  const std::string symbol = std::to_string(FindFontByName(SymbolTestFont, SYMBOL_CHARSET)->Handle);
  const std::string plain = std::to_string(GetDefaultCharFormat()[cpFont]);
  // The doubled backslashes leave the escapes for the document builder to read. The first two
  // characters look alike and share img1; the third has another colour and gets img2.
  TTestDoc t("a{font=" + symbol + "}\\uF0B7\\uF0B7{color=255}\\uF0B7{font=" + plain + "}b");
  TBook book(Export(t.Doc(), Folders.Path("s.epub"), Titled("T")));
  const std::string& html = book["Ops/001.html"];
  EXPECT_EQ(Count(html, "<img src=\"images/img1.png\" alt=\"img1.png\"/>"), 2) << html;
  EXPECT_EQ(Count(html, "<img src=\"images/img2.png\""), 1);
  EXPECT_EQ(book["Ops/images/img1.png"].substr(1, 3), "PNG");
  EXPECT_NE(book["Ops/content.opf"].find("<item id=\"img2\" href=\"images/img2.png\" media-type=\"image/png\"/>"),
            std::string::npos);
  // The characters became pictures, so they leave nothing behind in the text.
  EXPECT_EQ(AllText(book), "ab\n");
}

TEST_F(EpubExport, AnSvgPictureIsSavedAsAPalettePng) {
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
      "<rect width=\"20\" height=\"10\" fill=\"#ff0000\"/></svg>";
  const uint32_t picture = AddPicture(doc, svg, 300);
  SetParItems(doc, 0, "a{shape=" + std::to_string(picture) + "}{par}");
  TBook book(Export(doc, Folders.Path("v.epub"), Titled("T")));
  const std::string& png = book["Ops/images/img1.png"];
  ASSERT_GT(png.size(), 26u) << book["Ops/001.html"];
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Byte 25 is the colour type: 8 bytes of signature, 4 of chunk length, 4 of chunk name, 4 each
  // for width and height and 1 for the bit depth come before it. Type 3 means a palette.
  EXPECT_EQ(png[25], 3) << "indexed colour";
}

TEST_F(EpubExport, BookmarksNamedTocAndStartAreTheGuide) {
  // These fields are bookmarks whose code is their name. The names alone put the two places into
  // the guide; the document has no table of contents field.
  TTestDoc t("{<toc}Contents{>toc}\n{<start}Story{>start} begins");
  t.Field("toc").Code = u"toc";
  t.Field("start").Code = u"start";
  TBook book(Export(t.Doc(), Folders.Path("g.epub"), Titled("T")));
  const std::string& opf = book["Ops/content.opf"];
  std::smatch toc, text;
  // Asserted, because the anchor captured here is then looked up in the content file: the guide
  // has to point at an anchor that is really there.
  ASSERT_TRUE(
      std::regex_search(opf, toc, std::regex("type=\"toc\" title=\"Table of Contents\" href=\"001.html#(a\\d+)\"")))
      << opf;
  ASSERT_TRUE(std::regex_search(opf, text, std::regex("type=\"text\" title=\"Beginning\" href=\"001.html#(a\\d+)\"")));
  const std::string& html = book["Ops/001.html"];
  EXPECT_NE(html.find("<a id=\"" + toc[1].str() + "\"></a>"), std::string::npos) << html;
  EXPECT_NE(html.find("<a id=\"" + text[1].str() + "\"></a>"), std::string::npos);
}

TEST_F(EpubExport, ATableOfContentsGetsABookmarkForTheRunAndItsFirstLinkIsTheText) {
  // The link lies inside the table of contents field and leads to the bookmark around the heading
  // in the next paragraph. No bookmark is named "toc" or "start", so both guide entries have to be
  // worked out from these fields.
  TTestDoc t("{<toc:0:13}{<h:0:88}Chapter{>h}{>toc}\n{<_Toc1}Chapter{>_Toc1}\ntext");
  t.Field("toc").Code = u"TOC \\o \"1-3\" \\h";
  t.Field("h").Code = u"HYPERLINK \\l \"_Toc1\"";
  t.Field("_Toc1").Code = u"_Toc1";
  TDoc& doc = t.Doc();
  const std::string before = t.DescribeAll();
  // Counted before the export, so that a bookmark left behind by it would show as one more.
  const size_t bookmarks = DocFields(doc).GetBookmarkNames().size();
  TBook book(Export(doc, Folders.Path("t.epub"), Titled("T")));
  const std::string& opf = book["Ops/content.opf"];
  std::smatch toc, text;
  ASSERT_TRUE(
      std::regex_search(opf, toc, std::regex("type=\"toc\" title=\"Table of Contents\" href=\"001.html#(a\\d+)\"")))
      << opf;
  ASSERT_TRUE(std::regex_search(opf, text, std::regex("type=\"text\" title=\"Beginning\" href=\"001.html#(a\\d+)\"")));
  const std::string& html = book["Ops/001.html"];
  EXPECT_NE(html.find("<a id=\"" + toc[1].str() + "\"></a>"), std::string::npos) << html;
  // The guide's beginning is the target of the first link in the table of contents, so its anchor
  // stands right before the heading's text.
  EXPECT_NE(html.find("<a id=\"" + text[1].str() + "\"></a>Chapter"), std::string::npos);
  // The link inside the table of contents points at the heading's anchor.
  EXPECT_NE(html.find("<a href=\"#" + text[1].str() + "\">Chapter</a>"), std::string::npos);
  // The bookmark over the table of contents was the run's only.
  EXPECT_EQ(DocFields(doc).GetBookmarkNames().size(), bookmarks);
  EXPECT_EQ(t.DescribeAll(), before);
}

TEST_F(EpubExport, AFootnoteGoesToTheNotesFileWithLinksBothWays) {
  TTestDoc t("Text{<ref:3}{noteref}{>ref} more\n#footnotes\n{<body:2}{<num:4}{noteref}{>num} The note.{>body}");
  // Ties the reference in the text to the note's body. The exported links in both directions
  // follow from this pair.
  t.Field("ref").Link = &t.Field("body");
  TBook book(Export(t.Doc(), Folders.Path("n.epub"), Titled("T")));
  EXPECT_EQ(book.ContentFiles(), (std::vector<std::string>{"001.html", "notes.html"}));
  const std::string& main = book["Ops/001.html"];
  const std::string& notes = book["Ops/notes.html"];
  std::smatch ref;
  // The first capture is the anchor at the reference, the second the anchor of the note. The
  // checks below use them crosswise: the notes file has to hold the second and link back to the
  // first.
  ASSERT_TRUE(std::regex_search(main, ref, std::regex("<a id=\"(a\\d+)\"></a><a href=\"notes.html#(a\\d+)\">1</a>")))
      << main;
  EXPECT_NE(notes.find("<a id=\"" + ref[2].str() + "\"></a>"), std::string::npos) << notes;
  EXPECT_NE(notes.find("<a href=\"001.html#" + ref[1].str() + "\">1</a>"), std::string::npos);
  EXPECT_NE(BodyText(notes).find("The note."), std::string::npos);
}

TEST_F(EpubExport, NoteMarksFollowTheSectionsFormatsAndTheOptions) {
  const char* description =
      "A{<r1:3}{noteref}{>r1} B{<r2:3}{noteref}{>r2} C{<r3:3}{noteref}{>r3} D{<r4:3}#{>r4}\n"
      "see {<n:0:72}result{>n} again\n"
      "#footnotes\n{<b1:2}{noteref} one{>b1}\n{<b2:2}{noteref} two{>b2}\n"
      "#endnotes\n{<b3:2}{noteref} three{>b3}\n{<b4:2}# four{>b4}";
  // Exports the description with the given options and returns the marks shown by the note links,
  // in text order and each followed by a space. A new document is built for each call.
  const auto marks = [&](const TEbookOptions& options) {
    TTestDoc t(description);
    t.Field("r1").Link = &t.Field("b1");
    t.Field("r2").Link = &t.Field("b2");
    t.Field("r3").Link = &t.Field("b3");
    t.Field("r4").Link = &t.Field("b4");
    // Makes the third and fourth notes endnotes, in line with their place under "#endnotes". The
    // first two stay footnotes.
    t.Field("b3").NoteClass = 1;
    t.Field("b4").NoteClass = 1;
    // A NOTEREF to the bookmark around the second footnote's reference.
    t.Field("n").Code = u"NOTEREF mark \\h";
    // The bookmark is made from the selection, so the range of the second reference is selected
    // first. The NOTEREF field then has to show that note's mark.
    TTextRange range;
    DocFields(t.Doc()).GetFieldRange(&t.Field("r2"), range);
    DocSelection(t.Doc()).SetSelectionRange(range, 0);
    DocFields(t.Doc()).AddBookmark(u"mark");
    // The section table is brought up to date before section 0 is fetched from it and its note
    // formats are set.
    DocSections(t.Doc()).UpdateSectionTable();
    TSection* section = DocSections(t.Doc()).GetSection(0);
    section->Footnotes.NumberFormat = 9;  // symbols
    section->Endnotes.NumberFormat = 2;   // lower roman
    section->Endnotes.StartNumber = 3;
    TBook book(Export(t.Doc(), Folders.Path("n.epub"), Titled("T"), options));
    std::string out;
    // Anchors inside the links left out.
    const std::string html = std::regex_replace(book["Ops/001.html"], std::regex("<span id=[^>]*></span>"), "");
    // The mark may stand in a span of its own. An opening brace falls into the first group with
    // the mark, and a closing brace that follows the span is caught by the second.
    const std::regex link("<a href=\"(?:notes.html)?#a\\d+\">(?:<span[^>]*>)?([^<]*)(?:</span>)?(\\}?)</a>");
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
      out += (*it)[1].str() + (*it)[2].str() + " ";
    return out;
  };
  // The fourth note has its own mark; the NOTEREF shows the second's.
  EXPECT_EQ(marks(NoLimit()), "* \xE2\x80\xA0 iii # \xE2\x80\xA0 ");
  TEbookOptions braces = NoLimit();
  braces.EncloseNoteRefs = true;
  EXPECT_EQ(marks(braces), "{*} {\xE2\x80\xA0} {iii} {#} {\xE2\x80\xA0} ");
  TEbookOptions continuous = NoLimit();
  continuous.NumberNotesContinuously = true;
  // Numbering continuously sets the start number aside: the first endnote is "i" and not "iii".
  // The footnotes and the note with its own mark are the same as before.
  EXPECT_EQ(marks(continuous), "* \xE2\x80\xA0 i # \xE2\x80\xA0 ");
}

// ---------------------------------------------------------------- failures and the document

// A picture whose bytes cannot be had.
uint32_t BrokenPicture(TDoc& doc) {
  TShape* shape = NewPictureShape(doc, TPictureSource{});
  return shape ? shape->Handle() : 0;
}

TEST_F(EpubExport, AMissingPictureFailsTheExportAndLeavesNoBook) {
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  const uint32_t broken = BrokenPicture(doc);
  // Handle 0 would mean that there is no shape to place, and the export would then not be tested
  // for a missing picture.
  ASSERT_NE(broken, 0u);
  SetParItems(doc, 0, "see{shape=" + std::to_string(broken) + "}{par}");
  // A book that was there before stays as it was.
  const std::string path = Folders.Path("kept.epub");
  { std::ofstream(path, std::ios::binary) << "old book"; }
  EXPECT_THROW(ExportEpub(doc, path, Titled("T"), NoLimit()), std::exception);
  EXPECT_EQ(ReadFile(path), "old book");
  const std::string fresh = Folders.Path("new.epub");
  // The same failure where no file was there before: the path has to stay empty, with no partly
  // written book.
  EXPECT_THROW(ExportEpub(doc, fresh, Titled("T"), NoLimit()), std::exception);
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(EpubExport, EmbeddedFontsAreCopiedAndAFontWithoutAFileFailsTheExport) {
  TEbookOptions embed = NoLimit();
  // With 2 the font files go into the book. With 1, used further down, the style sheet just names
  // the font, so no font file is needed.
  embed.Fonts = 2;
  // This part needs the font installed on the machine that runs the test, in a normal and a bold
  // face.
  const int32_t dejaVu = FindFontByName(u"DejaVu Sans", DEFAULT_CHARSET)->Handle;
  {
    TTestDoc t("{font=" + std::to_string(dejaVu) + "}plain {b}bold{/b}");
    TBook book(Export(t.Doc(), Folders.Path("f.epub"), Titled("T"), embed));
    const std::string& css = book["Ops/style.css"];
    std::smatch normal;
    // The name of the copied file is not fixed, so it is captured from the style sheet and then
    // looked up among the members and in the manifest.
    ASSERT_TRUE(std::regex_search(css, normal,
                                  std::regex("@font-face\\{font-family:\"DejaVu Sans\";font-style:normal;"
                                             "font-weight:normal;src:url\\(fonts/([^)]+)\\)\\}")))
        << css;
    EXPECT_NE(css.find("font-weight:bold;src:url(fonts/"), std::string::npos);
    EXPECT_TRUE(book.Has("Ops/fonts/" + normal[1].str()));
    EXPECT_NE(book["Ops/content.opf"].find("<item id=\"idfont1\" href=\"fonts/" + normal[1].str() +
                                           "\" media-type=\"application/vnd.ms-opentype\"/>"),
              std::string::npos);
    // Fonts never embedded are left out.
    embed.FontsNeverEmbedded = u"Arial||DejaVu Sans";
    TBook left(Export(t.Doc(), Folders.Path("g.epub"), Titled("T"), embed));
    EXPECT_EQ(left["Ops/style.css"].find("@font-face"), std::string::npos);
    // The options are shared with the next part, which must not start with this exclusion.
    embed.FontsNeverEmbedded.clear();
  }
  {
    const int32_t missing = FindFontByName(u"Nowhere Installed Face", DEFAULT_CHARSET)->Handle;
    TTestDoc t("{font=" + std::to_string(missing) + "}text");
    const std::string path = Folders.Path("m.epub");
    EXPECT_THROW(ExportEpub(t.Doc(), path, Titled("T"), embed), std::exception);
    EXPECT_FALSE(fs::exists(path));
    // Saved but not embedded, the same document exports.
    embed.Fonts = 1;
    TBook book(Export(t.Doc(), path, Titled("T"), embed));
    EXPECT_NE(book["Ops/style.css"].find("font-family:\"Nowhere Installed Face\""), std::string::npos);
  }
}

// A progress hook that ignores its argument and throws at its first call, which ends an export by
// an exception from outside.
void ThrowAfterTheFirstFile(const std::string&) { throw std::runtime_error("stopped"); }

TEST_F(EpubExport, TheDocumentIsAsBeforeOnEveryPath) {
  // A page break inside a paragraph and a rule beside text are split into
  // paragraphs of their own for the export.
  TTestDoc t("one{page}two\n[style=1]Head\nthree");
  AddHeadingStyles(t.Doc());
  TDoc& doc = t.Doc();
  const std::string before = t.DescribeAll();
  const int32_t pars = DocCore(doc).ParCount();
  // The undo position and the modified flag are compared too, because the description of the
  // document need not show them. Splitting paragraphs for the export must leave no undo step and
  // no sign of an edit.
  const int32_t undoIndex = DocUndo(doc).UndoIndex;
  const bool modified = DocState(doc).Modified != 0;

  TBook book(Export(doc, Folders.Path("ok.epub"), Titled("T")));
  EXPECT_EQ(book.ContentFiles(), (std::vector<std::string>{"001.html", "002.html"}));
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undoIndex);

  // The same checks again, with the export left by an exception. Its clean-up has to run on this
  // path as well, and no file may appear.
  SetEpubProgressHook(&ThrowAfterTheFirstFile);
  const std::string path = Folders.Path("failed.epub");
  EXPECT_THROW(ExportEpub(doc, path, Titled("T"), NoLimit()), std::runtime_error);
  SetEpubProgressHook(nullptr);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  EXPECT_EQ(DocUndo(doc).UndoIndex, undoIndex);
  // Compared once at the end, so it covers both the finished export and the broken one.
  EXPECT_EQ(DocState(doc).Modified != 0, modified);
}

// ---------------------------------------------------------------- outside checks

TEST_F(EpubExport, BooksPassEpubcheck) {
  if (!HaveTool("epubcheck")) GTEST_SKIP() << "epubcheck is not installed";
  TTestDoc t(
      "[style=1]Chapter & one\n[style=2]Section\nText with {b}bold{/b}, {<m}a mark{>m} and   spaces.\n"
      "[pagebreak=1 style=1]Chapter two\nx{br}y\n"
      "A{cell}\nB{cell}\n{row 0 1000 2000}\nafter the table\n"
      "bullet\nnested\nback\nend");
  AddHeadingStyles(t.Doc());
  TDoc& doc = t.Doc();
  // A two-level list of bullets in a symbol font.
  TAutoList* bullets = DocLists(doc).AddAutoList(NewAutoList());
  const int32_t symbol = FindFontByName(SymbolTestFont, SYMBOL_CHARSET)->Handle;
  for (int level = 0; level < 2; ++level) {
    bullets->Levels[level].NumberType = ntBullet;
    bullets->Levels[level].LevelText = u"\uF0B7";
    bullets->Levels[level].CharFormat[cpFont] = symbol;
  }
  // The list goes on the last four paragraphs but one: "bullet", "nested" and "back", at levels 0,
  // 1 and 0. Counting from the end avoids counting the paragraphs of the table.
  const int32_t first = DocCore(doc).ParCount() - 4;
  DocLists(doc).SetParList(first, bullets, 0);
  DocLists(doc).SetParList(first + 1, bullets, 1);
  DocLists(doc).SetParList(first + 2, bullets, 0);
  const uint32_t picture = AddPicture(doc, SquarePng(3), 45);
  // Paragraph 4 is "x{br}y", after the two headings, the text and the second chapter heading. It
  // is written again with the picture added at its end.
  SetParItems(doc, 4, "x{br}y{shape=" + std::to_string(picture) + "}{par}");
  TEbookMetadata meta = Titled("Checked");
  meta.Author = u"Jean de la Fontaine";
  meta.Date = u"2002-05";
  const std::string path = Export(doc, Folders.Path("checked.epub"), meta);
  // The Debian package installs the checker as a jar.
  std::string tool;
  // Follows the links from the command to the real file, so that its ending can be looked at. The
  // output ends in a line end, which has to go before the name is used as an argument.
  RunTool({"sh", "-c", "readlink -f \"$(command -v epubcheck)\""}, &tool);
  while (!tool.empty() && (tool.back() == '\n' || tool.back() == '\r')) tool.pop_back();
  // The tool is run directly unless its file is a jar, which needs Java to start it.
  std::vector<std::string> command = {tool, path};
  if (tool.size() > 4 && tool.substr(tool.size() - 4) == ".jar") command = {"java", "-jar", tool, path};
  std::string output;
  EXPECT_EQ(RunTool(command, &output), 0) << output;
  TBook book(path);
  // The nested list stands inside a list item of its own, with a class that differs from the
  // levels' classes, because HTML allows only items directly inside a list. All this is in the
  // second file because "Chapter two" starts with a page break.
  EXPECT_NE(book["Ops/002.html"].find(
                "<ul><li class=\"li0\">bullet</li>\r\n<li class=\"linone\"><ul><li class=\"li1\">nested</li>\r\n"
                "</ul></li><li class=\"li0\">back</li>\r\n</ul>\r\n<p class=\"p0\">end</p>"),
            std::string::npos)
      << book["Ops/002.html"];
}

TEST_F(EpubExport, XmlMembersAreWellFormed) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  TTestDoc t("[style=1]A <b> & c\ntext \"q\"");
  AddHeadingStyles(t.Doc());
  // The title and the heading both hold "&" and "<", so a place where either is written unescaped
  // makes a member malformed.
  TBook book(Export(t.Doc(), Folders.Path("w.epub"), Titled("T & <U>")));
  int n = 0;
  for (const auto& [name, data] : book.Members) {
    // The media type and the style sheets are not XML. This document has no pictures or fonts that
    // would have to be passed over as well.
    if (name == "mimetype" || name.find(".css") != std::string::npos) continue;
    // Files are numbered, since member names such as "Ops/001.html" contain a folder. The stream
    // below is a temporary and closes at the end of its statement, so the file is complete when
    // the tool opens it.
    const std::string path = Folders.Path("m" + std::to_string(n++) + ".xml");
    std::ofstream(path, std::ios::binary) << data;
    std::string output;
    // The options make the tool report errors without printing the document and keep it from
    // fetching anything over the network.
    EXPECT_EQ(RunTool({"xmllint", "--noout", "--nonet", path}, &output), 0) << name << ": " << output;
  }
}

}  // namespace

}  // namespace epubexporttest
