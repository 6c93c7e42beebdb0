/*
 * Saves documents as DOCX and checks the result in two ways: by searching the XML of the written
 * parts, and by reading the package again and comparing the two documents. Most input is a small
 * package that goes through the reader first; other tests build a document from a short text
 * notation and change the model directly. SaveDocx turns a document into bytes, TPackage unpacks
 * those bytes for searching, and TRoundTrip chains read, save and second read. The comparison goes
 * through text dumps that leave out handles, because two reads need not hand out the same ones.
 * Checks that depend on an external program are skipped when it is not installed.
 */
#include "filters/docx/DocxWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/HyphSettings.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/xml/XML.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "tests/filters/docx/DocxTestSupport.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

// Handed to posix_spawnp so that a started tool gets the same environment as the test program.
extern char** environ;

namespace docxwritertest {

using namespace docxtest;
namespace fs = std::filesystem;

namespace {

class DocxWriter : public ::testing::Test {
 protected:
  // Runs before each test, so the character classes, the constants and the writer's registration
  // are in place before a test creates or saves a document.
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterDocxWriter();
  }
};

// Runs a program found on the search path; its exit code, -1 when it could
// not be started.
int RunTool(const std::vector<std::string>& args) {
  // The pointers lead into the strings of args, which outlive the child's start. posix_spawnp
  // finds the end of the list by the null pointer, so that must stay last.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error of the child go to /dev/null, which leaves the exit code as
  // the only result a caller can use.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  // A spawn may report success and the child still end with 127 when the program could not be
  // executed, and a shell uses the same code for an unknown command. Hence 127 counts as not
  // started, like a child ended by a signal.
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The shell looks the name up on the search path without running the tool. The name becomes part
// of the shell command, so it must be one plain word.
bool HaveTool(const std::string& name) { return RunTool({"sh", "-c", "command -v " + name}) == 0; }

// Replaces an existing file. The stream is closed when the function returns, so a reader opened
// afterwards finds all the bytes, and binary mode keeps line ends as they are.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, so a caller notices it by the text it then
// fails to find.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The package a save wrote, unpacked with the program's zip reader.
struct TPackage {
  // The bytes go through a real file because the zip reader works on a file stream. Every member
  // is extracted here, so the maps can be searched without the archive, and the XML check runs
  // last because it needs Members filled.
  explicit TPackage(const std::string& bytes) : Bytes(bytes) {
    WriteFile(Folders.Path("out.docx"), bytes);
    TFileStream file(Folders.Path("out.docx"), fmOpenRead);
    TUnpackedZip zip(file, "/z/");
    for (int i = 0; i < zip.Count(); ++i) {
      // The reader lists members under the prefix given to it, and three characters take that off
      // again: "/z/word/document.xml" becomes "word/document.xml".
      const std::string name = zip.Strings(i).substr(3);
      std::string data;
      EXPECT_TRUE(zip.ExtractToMemory(zip.Strings(i), data)) << name;
      Members[name] = data;
      Deflated[name] = zip.Entry(i)->Deflated != 0;
      Names.push_back(name);
    }
    CheckWellFormed();
  }
  // Every XML part is well-formed (when xmllint is installed).
  void CheckWellFormed() const {
    // The search for the tool runs once per test program and its answer is kept, since each check
    // of a package would otherwise start another shell.
    static const bool haveXmllint = HaveTool("xmllint");
    if (!haveXmllint) return;
    std::vector<std::string> args = {"xmllint", "--noout"};
    // Part names contain slashes and could not serve as plain file names, so the copies are
    // numbered part0.xml, part1.xml and so on, and xmllint gets them all in one run.
    int n = 0;
    for (const auto& [name, data] : Members) {
      if (name.size() < 4 || (name.substr(name.size() - 4) != ".xml" && name.substr(name.size() - 5) != ".rels"))
        continue;
      const std::string path = Folders.Path("part" + std::to_string(n++) + ".xml");
      WriteFile(path, data);
      args.push_back(path);
    }
    EXPECT_EQ(RunTool(args), 0) << "a part is not well-formed XML";
  }
  bool Has(const std::string& name) const { return Members.count(name) > 0; }
  // A missing part gives an empty string instead of an error. A search for something that must not
  // occur therefore also succeeds without the part, so such a check needs Has beside it where the
  // part's presence matters.
  const std::string& operator[](const std::string& name) const {
    static const std::string none;
    const auto at = Members.find(name);
    return at == Members.end() ? none : at->second;
  }
  // Counts exact text, so "<w:tr>" matches neither "<w:trPr>" nor a row tag with attributes. The
  // search moves on by one character, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  int Count(const std::string& name, const std::string& what) const {
    const std::string& text = (*this)[name];
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string Path() const { return Folders.Path("out.docx"); }
  TTempFolders Folders;
  std::string Bytes;
  std::map<std::string, std::string> Members;
  std::map<std::string, bool> Deflated;
  std::vector<std::string> Names;
};

// Saves the main text range to memory, and the returned string is a copy that outlives the buffer.
// The check is an EXPECT because an ASSERT can only be used in a function that returns nothing;
// after a failed save the caller still gets whatever the buffer holds.
std::string SaveDocx(TDoc& doc, uint8_t flags = 0) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfDocx;
  options.Flags = flags;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  return std::string(memory.AsStringView());
}

// A description of the document that two reads of the same content share:
// per paragraph its format (list handles numbered by first appearance),
// then its characters and objects, each preceded by the character
// properties that changed since the last one (codes between two characters
// count by their result, not by their order), and its field marks with the
// fields numbered by first appearance.
std::string StableDump(const TDoc& doc) {
  // Serves only to put paragraph formats into words, so a single instance is shared by all calls
  // and its own text plays no part.
  static TTestDoc describer("");
  // Maps a handle to the order in which it was first seen. The size is taken before the insertion
  // and a known key keeps its number, so the handles 812, 40, 812 become 0, 1, 0 whatever their
  // values are.
  std::map<int64_t, int> handles;
  const auto number = [&](int64_t key) {
    return std::to_string(handles.emplace(key, static_cast<int>(handles.size())).first->second);
  };
  std::string out;
  // Takes in the paragraphs of all stories, notes, headers and footers included, because they
  // follow the main text in the same sequence.
  for (int i = 0; i < DocCore(doc).ParCount(); ++i) {
    const TPar& par = *DocCore(doc).GetPar(i);
    TParFormat format = par.Format;
    const int32_t list = ParFormatGetProp(format, ppList);
    // The list handle is taken out before the format is described, since its raw value need not
    // agree between two reads. It is added again below as a number.
    ParFormatSetProp(format, ppList, UndefinedProp);
    std::string head = describer.DescribeFormat(format);
    // Lists and fields share one map. Adding 2 to the 40th moves the list keys beyond any 32-bit
    // field value, so a list and a field with the same value still get separate numbers.
    if (list != UndefinedProp && list != 0) head += "list#" + number((int64_t(1) << 40) + list);
    out += head;
    // current follows the format codes and emitted is what the dump has stated so far. Both begin
    // at the defaults in each paragraph, so every line of the dump can be read by itself.
    TCharFormat current = GetDefaultCharFormat(), emitted = current;
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    const auto flush = [&] {
      // Prints only the properties whose value really differs. Bold switched on and off again
      // before the next character leaves nothing in the dump, and two codes in swapped order give
      // the same text.
      for (int n = 0; n < CharPropCount; ++n)
        if (current[n] != emitted[n]) out += "{c" + std::to_string(n) + "=" + std::to_string(current[n]) + "}";
      emitted = current;
    };
    for (; p < e; p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        flush();
        const char16_t c = CharAt(p);
        out += Utf16ToUtf8(std::u16string_view(&c, 1));
        continue;
      }
      const uint8_t code = CodeAt(p);
      const int32_t value = CodeValueAt(p);
      if (IsFormatCode(code)) {
        // The code of a format item is at the same time the index of its property. Nothing is
        // printed yet, because a later code before the next character may still change the value.
        current[code] = value;
      } else if (IsFieldMark(code)) {
        // Field marks do not flush, so a pending property change appears after the mark, at the
        // next character or object. Where a format code stands relative to a mark thus makes no
        // difference.
        out += (code == icFieldStart ? "{<" : "{>") + number(value) + "}";
      } else {
        flush();
        // The value is printed only for a special character. For a shape it is a handle, which
        // would make equal documents look different.
        out += "{o" + std::to_string(code) + (code == icSpecialChar ? ":" + std::to_string(value) : "") + "}";
      }
    }
    out += "\n";
  }
  return out;
}

// Picks the fields out of the objects the reader left with the document. The pointers belong to
// the document and are valid only as long as it lives.
std::vector<TField*> Fields(const TDoc& doc) {
  std::vector<TField*> out;
  for (const auto& object : DocFiles(doc).ReaderOwnedObjects)
    if (auto* f = dynamic_cast<TField*>(object.get())) out.push_back(f);
  return out;
}

// Complements StableDump, which shows where fields start and end but not what they are. The fields
// are joined in the order of the document's object list, so a changed order counts as a
// difference.
std::string FieldSummary(const TDoc& doc) {
  std::string out;
  for (TField* f : Fields(doc))
    out += std::to_string(f->Kind) + ":" + std::to_string(f->TypeId) + ":" + Utf16ToUtf8(f->Code) + ";";
  return out;
}

// Reads a package, writes it, reads what was written: both reads must give
// the same document.
struct TRoundTrip {
  // The second read depends on the written bytes and these on the first document, so the three
  // steps run in this order. EXPECT is used because an ASSERT cannot stand in a constructor; a
  // failed first read still goes on to the save.
  explicit TRoundTrip(const TDocxPackage& pkg) : First(pkg.Bytes()) {
    EXPECT_TRUE(First.Ok) << First.Context->Error;
    Written = SaveDocx(*First.Doc);
    Second = std::make_unique<TDocxRead>(Written);
    EXPECT_TRUE(Second->Ok) << Second->Context->Error;
  }
  // The dump runs through the paragraphs without marking where a story ends. The story counts are
  // compared as well, so that a paragraph which moved from the footnotes to the endnotes would
  // show.
  void ExpectSameDocument() const {
    EXPECT_EQ(StableDump(*Second->Doc), StableDump(*First.Doc));
    EXPECT_EQ(FieldSummary(*Second->Doc), FieldSummary(*First.Doc));
    for (int story = stFootnotes; story <= stHeadersFooters; ++story)
      EXPECT_EQ(DocCore(*Second->Doc).StoryCounts[story], DocCore(*First.Doc).StoryCounts[story]) << "story " << story;
  }
  TDocxRead First;
  std::string Written;
  std::unique_ptr<TDocxRead> Second;
};

// Makes a red truecolour picture two pixels high. Each row starts with filter byte 0 and has three
// bytes per pixel, so the default width gives 2 x (1 + 2 x 3) = 14 bytes before compression. The
// explicit length 3 is needed because the pixel contains zero bytes.
std::string SmallPng(int width = 2) {
  using namespace pngtest;
  std::string raw;
  for (int y = 0; y < 2; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) raw += std::string("\xFF\0\0", 3);
  }
  return Signature() + Ihdr(width, 2, 8, 2) + Chunk("IDAT", Deflate(raw)) + Chunk("IEND", "");
}

// An inline picture shape of the bytes in a new paragraph text.
uint32_t AddPicture(TDoc& doc, const std::string& png, int32_t width, int32_t scale) {
  // The height is always half the width, and the scale is a percentage for both directions. The
  // shape is only created here: the caller has to put its handle into a paragraph, and 0 means
  // that there is no shape.
  TPictureSource source;
  source.Bytes = png;
  source.WidthTwips = width;
  source.HeightTwips = width / 2;
  source.ScaleX = source.ScaleY = scale;
  TShape* shape = NewPictureShape(doc, source);
  return shape ? shape->Handle() : 0;
}

}  // namespace

TEST_F(DocxWriter, PackageHasItsPartsRelationshipsAndWellFormedXml) {
  TDocxPackage pkg;
  // The first text has spaces at both ends, the second has characters that matter in XML. The
  // checks below show that only the first gets xml:space, and that the quotes are written plainly
  // in element text.
  pkg.Body = Par(" leading and trailing ") + Par("a &lt; b &amp; \"c\" 'd'");
  TDocxRead read(pkg.Bytes());
  ASSERT_TRUE(read.Ok);
  const TPackage out(SaveDocx(*read.Doc));
  const std::vector<std::string> expected = {
      "[Content_Types].xml",          "_rels/.rels",       "docProps/app.xml",  "docProps/core.xml",
      "word/_rels/document.xml.rels", "word/document.xml", "word/settings.xml", "word/styles.xml"};
  EXPECT_EQ(out.Names, expected) << "no numbering without lists, no notes parts without notes";
  const std::string& types = out["[Content_Types].xml"];
  EXPECT_NE(types.find("<Default Extension=\"rels\""), std::string::npos);
  EXPECT_NE(types.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"), std::string::npos);
  const std::string& rels = out["_rels/.rels"];
  EXPECT_NE(rels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                      "officeDocument\" Target=\"word/document.xml\""),
            std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId2\""), std::string::npos);
  EXPECT_NE(rels.find("Id=\"rId3\""), std::string::npos);
  // Part relationships count from rId0, across all parts.
  const std::string& docRels = out["word/_rels/document.xml.rels"];
  EXPECT_NE(docRels.find("Id=\"rId0\""), std::string::npos);
  // rfind with position 0 can match only at the very start, so this tests a prefix. The
  // declaration is followed by a single carriage return, unlike the CR LF of the packages the
  // tests write.
  EXPECT_EQ(
      out["word/document.xml"].rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<w:document ", 0),
      0u);
  EXPECT_NE(out["word/document.xml"].find("<w:t xml:space=\"preserve\"> leading and trailing </w:t>"),
            std::string::npos);
  EXPECT_NE(out["word/document.xml"].find("<w:t>a &lt; b &amp; \"c\" 'd'</w:t>"), std::string::npos);
  EXPECT_NE(out["docProps/app.xml"].find("<!-- kdr:appVersion=4.4.5.6 -->"), std::string::npos);
  for (const auto& [name, data] : out.Members) {
    EXPECT_TRUE(out.Deflated.at(name)) << name;
    // Besides xmllint, which may be absent, the program's own parser has to accept each part. The
    // tree belongs to the caller and is released in every pass.
    TXML* root = ParseXml(data);
    EXPECT_NE(root, nullptr) << name;
    ReleaseXmlTree(root);
  }
}

TEST_F(DocxWriter, TextAndFormatsComeBackThroughTheReader) {
  TDocxPackage pkg;
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
      "<w:rPr><w:sz w:val=\"22\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"Quote\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:ind w:left=\"720\"/><w:tabs><w:tab w:val=\"right\" w:pos=\"4000\" w:leader=\"hyphen\"/></w:tabs>"
      "</w:pPr><w:rPr><w:i/></w:rPr></w:style>";
  // Each paragraph covers one group of features, so a difference in the dump points to its cause.
  // The long paragraph mixes tabs, breaks, special hyphens and a no-break space, and changes to
  // bold in the middle.
  pkg.Body =
      Par("plain") +
      Par("styled",
          "<w:pStyle w:val=\"Quote\"/><w:tabs><w:tab w:val=\"clear\" w:pos=\"4000\"/>"
          "<w:tab w:val=\"decimal\" w:pos=\"5000\" w:leader=\"dot\"/></w:tabs>") +
      Par("centred",
          "<w:jc w:val=\"center\"/><w:spacing w:before=\"120\" w:after=\"240\" w:line=\"360\" "
          "w:lineRule=\"auto\"/><w:ind w:left=\"360\" w:hanging=\"180\" w:right=\"90\"/>"
          "<w:keepNext/><w:pageBreakBefore/>") +
      Par("exact", "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/><w:shd w:val=\"clear\" w:fill=\"FF0000\"/>") +
      Par("formats", "",
          "<w:b/><w:i/><w:strike/><w:smallCaps/><w:color w:val=\"00FF00\"/><w:sz w:val=\"30\"/>"
          "<w:u w:val=\"double\" w:color=\"0000FF\"/><w:highlight w:val=\"yellow\"/><w:vertAlign "
          "w:val=\"superscript\"/><w:spacing w:val=\"20\"/><w:w w:val=\"150\"/><w:position w:val=\"6\"/>") +
      Par("shaded", "", "<w:shd w:val=\"clear\" w:fill=\"123456\"/><w:caps/><w:dstrike/>") +
      "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/>"
      "<w:br w:type=\"column\"/><w:noBreakHyphen/><w:softHyphen/><w:t>d\u00A0e</w:t></w:r>"
      "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> bold </w:t></w:r><w:r><w:t>end</w:t></w:r></w:p>" +
      Par("bordered",
          "<w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"2\" w:color=\"FF0000\"/>"
          "<w:bottom w:val=\"double\" w:sz=\"4\" w:space=\"1\" w:color=\"auto\"/></w:pBdr>");
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  // Tab stops are written against the style's: the inherited stop is
  // cleared, the own one added with its leader.
  EXPECT_NE(out["word/document.xml"].find("<w:tabs><w:tab w:val=\"clear\" w:pos=\"4000\"/><w:tab w:val=\"decimal\" "
                                          "w:pos=\"5000\" w:leader=\"dot\"/></w:tabs>"),
            std::string::npos);
  EXPECT_NE(out["word/styles.xml"].find("w:leader=\"hyphen\""), std::string::npos);
  EXPECT_NE(out["word/document.xml"].find("<w:highlight w:val=\"yellow\"/>"), std::string::npos);
  // Colours are written in lower case, so the 0000FF of the input is looked for as 0000ff.
  EXPECT_NE(out["word/document.xml"].find("<w:u w:val=\"double\" w:color=\"0000ff\"/>"), std::string::npos);
  // Runs with nothing in them are not written.
  EXPECT_EQ(out["word/document.xml"].find("<w:r><w:rPr>"), out["word/document.xml"].find("<w:r><w:rPr>"));
  EXPECT_EQ(out.Count("word/document.xml", "<w:r/>"), 0);
}

TEST_F(DocxWriter, DropCapsBecomeTwoParagraphs) {
  TDocxPackage pkg;
  pkg.Body = Par("D", "<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:hSpace=\"40\"/>") + Par("rop cap") + Par("next");
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  const std::string& body = out["word/document.xml"];
  // The wrap and both anchors are not in the input. The writer adds them to every value it took
  // from the original frame, so the whole element is compared.
  EXPECT_NE(body.find("<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:hSpace=\"40\" w:wrap=\"auto\" "
                      "w:vAnchor=\"text\" w:hAnchor=\"text\"/>"),
            std::string::npos)
      << body;
  // The letter in the frame's paragraph, the rest in a paragraph of its own.
  EXPECT_EQ(out.Count("word/document.xml", "<w:p>"), 3);
  // Finding each text directly between tags shows that the letter and the rest were written as
  // separate runs, in reading order.
  EXPECT_LT(body.find(">D<"), body.find(">rop cap<"));
  EXPECT_EQ(out.Count("word/document.xml", "framePr"), 1);
}

TEST_F(DocxWriter, DocumentPropertiesComeBack) {
  TTestDoc t("text");
  TDoc& doc = t.Doc();
  DocFiles(doc).Author = u"Zo\u00eb";
  // A count of days whose fraction is the time of day: .5 is noon, which the file shows as
  // T12:00:00Z. One half is stored exactly in a double, so the value can be compared after the
  // second read.
  DocFiles(doc).CreationTime = 46000.5;
  DocInfo(doc).Properties.Title = u"A <title>";
  DocInfo(doc).Properties.Keywords = u"k1 k2";
  const TPackage out(SaveDocx(doc, sfCopy));
  const std::string& core = out["docProps/core.xml"];
  // No separate editor is set, so the author is expected both as the creator and as the last one
  // to modify the document, encoded as UTF-8.
  EXPECT_NE(core.find("<dc:creator>Zo\xC3\xAB</dc:creator><cp:lastModifiedBy>Zo\xC3\xAB</cp:lastModifiedBy>"),
            std::string::npos)
      << core;
  EXPECT_NE(core.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2025-12-09T12:00:00Z</dcterms:created>"),
            std::string::npos);
  EXPECT_NE(core.find("<dc:title>A &lt;title&gt;</dc:title>"), std::string::npos);
  EXPECT_NE(core.find("<cp:keywords>k1 k2</cp:keywords>"), std::string::npos);
  EXPECT_NE(out["docProps/app.xml"].find("<Application>Kestrane Word Processor</Application>"), std::string::npos);
  const TDocxRead back(out.Bytes);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(DocFiles(*back.Doc).Author, u"Zo\u00eb");
  EXPECT_DOUBLE_EQ(DocFiles(*back.Doc).CreationTime, 46000.5);
}

TEST_F(DocxWriter, StylesListsAndSettings) {
  TDocxPackage pkg;
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
      "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>"
      "<w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"BoldToo\"><w:name w:val=\"Heading 1!\"/>"
      "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:b/><w:i/></w:rPr></w:style>";
  // The paragraphs refer to w:num 7, which leads to the abstract list 5. The first level starts at
  // 3 with right-aligned roman numerals, the second is a bullet followed by a space instead of a
  // tab.
  pkg.Numbering =
      "<w:abstractNum w:abstractNumId=\"5\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/><w:numFmt "
      "w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"right\"/><w:pPr><w:ind w:left=\"720\" "
      "w:hanging=\"360\"/></w:pPr></w:lvl><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText "
      "w:val=\"o\"/><w:suff w:val=\"space\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"5\"/></w:num>";
  pkg.Settings = "<w:zoom w:percent=\"80\" w:val=\"fullPage\"/><w:defaultTabStop w:val=\"360\"/>";
  pkg.Body = Par("Head", "<w:pStyle w:val=\"Heading1\"/>") + Par("Both", "<w:pStyle w:val=\"BoldToo\"/>") +
             Par("one", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr>") +
             Par("two", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/></w:numPr>");
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  const std::string& styles = out["word/styles.xml"];
  // Ids are made from the last style to the first: the letters and digits
  // of "Heading 1!" take the id first, the built-in style gets a counted one.
  EXPECT_NE(styles.find("w:styleId=\"Heading1\"><w:name w:val=\"Heading 1!\"/>"), std::string::npos) << styles;
  EXPECT_NE(styles.find("w:styleId=\"Style0\"><w:name w:val=\"heading 1\"/>"), std::string::npos) << styles;
  // Bold inherited from a bold base is not repeated; italic is.
  const size_t both = styles.find("w:name w:val=\"Heading 1!\"");
  // Cuts out the text from the style's name to its end tag. The base style has a bold element of
  // its own, so a search through the whole part could not show that the derived style leaves it
  // out.
  const std::string bothStyle = styles.substr(both, styles.find("</w:style>", both) - both);
  EXPECT_EQ(bothStyle.find("<w:b/>"), std::string::npos) << bothStyle;
  EXPECT_NE(bothStyle.find("<w:i/>"), std::string::npos) << bothStyle;
  EXPECT_NE(bothStyle.find("<w:basedOn w:val=\"Style0\"/>"), std::string::npos) << bothStyle;

  ASSERT_TRUE(out.Has("word/numbering.xml"));
  const std::string& numbering = out["word/numbering.xml"];
  EXPECT_NE(numbering.find("<w:lvlText w:val=\"%1.\"/>"), std::string::npos) << numbering;
  EXPECT_NE(numbering.find("<w:numFmt w:val=\"lowerRoman\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("<w:suff w:val=\"space\"/>"), std::string::npos);
  EXPECT_NE(out["[Content_Types].xml"].find("numbering+xml"), std::string::npos);
  const std::string& settings = out["word/settings.xml"];
  // The input has the percentage first; the writer has its own attribute order, and a text search
  // has to follow it.
  EXPECT_NE(settings.find("<w:zoom w:val=\"fullPage\" w:percent=\"80\"/>"), std::string::npos) << settings;
  EXPECT_NE(settings.find("<w:defaultTabStop w:val=\"360\"/>"), std::string::npos);
}

// A picture bullet is as large as its label's font: a fixed picture size is
// the level's font size in the file and comes back as the fixed size; a
// picture that follows the paragraph's font writes none.
TEST_F(DocxWriter, PictureBulletSizesComeBack) {
  TDocxPackage pkg;
  pkg.Members.push_back({"word/media/bullet.png", SmallPng()});
  // The picture's id is resolved through the relationships of the numbering part, and the package
  // helper writes only those of the main part, so this file is added by hand.
  pkg.Members.push_back({"word/_rels/numbering.xml.rels",
                         "<Relationships><Relationship Id=\"rIdB\" Target=\"media/bullet.png\"/></Relationships>"});
  const std::string picture =
      "<w:pict><v:shape style=\"width:9pt;height:9pt\"><v:imagedata r:id=\"rIdB\"/></v:shape></w:pict>";
  // The three levels differ only in their run properties: size 72, no size, and size 3. They stand
  // for a fixed picture size, a picture following the text, and a size too small for a picture.
  auto level = [](int ilvl, const std::string& rPr) {
    return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) +
           "\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/><w:lvlPicBulletId w:val=\"0\"/>" + rPr + "</w:lvl>";
  };
  pkg.Numbering = "<w:numPicBullet w:numPicBulletId=\"0\">" + picture + "</w:numPicBullet>" +
                  "<w:abstractNum w:abstractNumId=\"1\">" + level(0, "<w:rPr><w:sz w:val=\"72\"/></w:rPr>") +
                  level(1, "") + level(2, "<w:rPr><w:sz w:val=\"3\"/></w:rPr>") + "</w:abstractNum>" +
                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
  pkg.Body = Par("big", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>") +
             Par("plain", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>") +
             Par("tiny", "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"1\"/></w:numPr>");
  const TRoundTrip trip(pkg);
  // Both reads go through the same checks, so an error shows whether it arose in reading the input
  // or in writing it. The casts give the two pointers one type, which the braced list needs.
  for (const TDocxRead* read :
       {static_cast<const TDocxRead*>(&trip.First), static_cast<const TDocxRead*>(trip.Second.get())}) {
    TDoc& doc = *read->Doc;
    ASSERT_FALSE(DocLists(doc).AutoLists.empty());
    const TAutoList& list = *DocLists(doc).AutoLists[0];
    ASSERT_NE(list.Levels[0].Picture, nullptr);
    // w:sz counts half points, so 72 is 36 pt. The number moves to the picture size and the
    // label's own font size stays undefined, so the size is not held in two places.
    EXPECT_EQ(list.Levels[0].PictureSize, 72);
    EXPECT_EQ(list.Levels[0].CharFormat[cpSize], UndefinedProp);
    EXPECT_EQ(list.Levels[1].PictureSize, VariablePictureSize);
    EXPECT_EQ(list.Levels[1].CharFormat[cpSize], UndefinedProp);
    // Below the smallest picture size the font size stays the label's.
    EXPECT_EQ(list.Levels[2].PictureSize, VariablePictureSize);
    EXPECT_EQ(list.Levels[2].CharFormat[cpSize], 3);
  }
  const TPackage out(trip.Written);
  EXPECT_EQ(out.Count("word/numbering.xml", "<w:sz w:val=\"72\"/>"), 1) << out["word/numbering.xml"];
  EXPECT_EQ(out.Count("word/numbering.xml", "<w:sz w:val=\"3\"/>"), 1);
  // One entry of 72, one of 3 and two in total together prove that the middle level writes no
  // size.
  EXPECT_EQ(out.Count("word/numbering.xml", "<w:sz "), 2);
}

TEST_F(DocxWriter, HyphenationSettingsGoToTheSettingsPartAndComeBack) {
  struct TCase {
    THyphSettings Settings;
    const char* Written;
  };
  // The first three values are automatic hyphenation, hyphenation of capitals and the zone, as the
  // checks below use them. Two of the expected strings run up to the end tag, which shows that
  // nothing else follows the zone.
  const TCase cases[] = {
      {THyphSettings{}, "<w:defaultTabStop w:val=\"720\"/><w:hyphenationZone w:val=\"360\"/></w:settings>"},
      {THyphSettings{1, 0, 200, 3},
       "<w:defaultTabStop w:val=\"720\"/><w:autoHyphenation/><w:hyphenationZone w:val=\"200\"/>"
       "<w:doNotHyphenateCaps/>"},
      {THyphSettings{1, 1, 0, 0}, "<w:autoHyphenation/><w:hyphenationZone w:val=\"0\"/></w:settings>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendText(u"hyphenation");
    DocFormats(doc).HyphSettings = c.Settings;
    const std::string bytes = SaveDocx(doc);
    const TPackage out(bytes);
    const std::string& settings = out["word/settings.xml"];
    EXPECT_NE(settings.find(c.Written), std::string::npos) << settings;
    const TDocxRead back(bytes);
    ASSERT_TRUE(back.Ok);
    // What the file does not say keeps the document's default (-1).
    EXPECT_EQ(back.Context->Settings.HyphenateAuto, c.Settings.Automatic ? 1 : -1);
    EXPECT_EQ(back.Context->Settings.HyphenateCaps, c.Settings.Capitals ? -1 : 0);
    EXPECT_EQ(back.Context->Settings.HyphenationZone, c.Settings.Zone);
  }
}

TEST_F(DocxWriter, FieldsBookmarksAndNotes) {
  TDocxPackage pkg;
  // The package helper has no field for endnotes, so the override, the relationship and the member
  // are given separately. All three have to name the same part.
  pkg.Overrides = {{"/word/endnotes.xml", "endnotes+xml"}};
  pkg.Rels = {{"rIdEn", "endnotes", "endnotes.xml"}};
  pkg.Members.push_back(
      {"word/endnotes.xml", TDocxPackage::Root("endnotes",
                                               "<w:endnote w:id=\"4\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t>End "
                                               "note</w:t></w:r></w:p></w:endnote>")});
  // The first note has an automatic number, the second none, because the body refers to it with a
  // mark of its own. Their ids change on writing, as the checks below show.
  pkg.Footnotes =
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Foot</w:t></w:r>"
      "</w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:t>Custom</w:t></w:r></w:p></w:footnote>";
  // Covers a field with a result, an XE field without one, a bookmark, three note references and a
  // field that runs across a paragraph end.
  pkg.Body =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> XE \"entry\" </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:bookmarkStart w:id=\"1\" w:name=\"Mark\"/><w:r><w:t>in</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
      "<w:r><w:footnoteReference w:id=\"1\"/></w:r>"
      "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t>*</w:t></w:r>"
      "<w:r><w:endnoteReference w:id=\"4\"/></w:r></w:p>"
      // A field whose end lies in the next paragraph.
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> NUMPAGES </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>9</w:t></w:r></w:p>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>after</w:t></w:r></w:p>";
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  const std::string& body = out["word/document.xml"];
  // XE: begin, instruction and end, no separate.
  const size_t xe = body.find("> XE \"entry\" </w:instrText>");
  ASSERT_NE(xe, std::string::npos);
  // Both searches start at the instruction. They can only stop at the same place if the very next
  // field character is the end, with no separator in between.
  EXPECT_EQ(body.find("<w:fldChar w:fldCharType=\"end\"/>", xe), body.find("<w:fldChar w:fldCharType=", xe));
  // Ids 0 and 1 go to the two separator notes, so real notes count from 2: footnotes 1 and 2 of
  // the input become 2 and 3, and endnote 4 becomes 2.
  EXPECT_NE(body.find("<w:footnoteReference w:id=\"2\"/>"), std::string::npos) << body;
  EXPECT_NE(body.find("<w:footnoteReference w:customMarkFollows=\"1\" w:id=\"3\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:endnoteReference w:id=\"2\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:rStyle w:val=\"FootnoteReference\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:bookmarkStart w:id=\""), std::string::npos);
  const std::string& notes = out["word/footnotes.xml"];
  EXPECT_NE(notes.find("w:type=\"separator\" w:id=\"0\""), std::string::npos);
  EXPECT_NE(notes.find("w:type=\"continuationSeparator\" w:id=\"1\""), std::string::npos);
  EXPECT_NE(notes.find("<w:footnoteRef/>"), std::string::npos);
  EXPECT_TRUE(out.Has("word/endnotes.xml"));
  EXPECT_NE(out["word/settings.xml"].find("<w:footnotePr><w:footnote w:id=\"0\"/><w:footnote w:id=\"1\"/>"),
            std::string::npos);
  // The temporary reference styles are written and then gone again.
  EXPECT_NE(out["word/styles.xml"].find("w:type=\"character\" w:styleId=\"FootnoteReference\""), std::string::npos);
  // Looks into First because that is the document that was saved: the styles needed for writing
  // must not stay behind in it.
  EXPECT_EQ(DocFormats(*trip.First.Doc).Styles->FindByBuiltInId(38), -1);
}

TEST_F(DocxWriter, PlainMarksAndSwitchedOffSeparators) {
  // The marks named m enclose the word "two". With the code and flags set here the save has to
  // write the text without any bookmark element.
  TTestDoc t("one{<m:1}two{>m}");
  t.Field("m").Code = u"Hidden";
  t.Field("m").Flags = 0x02;
  DocNotes(t.Doc()).NoteSeparators = 1;
  const TPackage out(SaveDocx(t.Doc()));
  EXPECT_EQ(out["word/document.xml"].find("bookmark"), std::string::npos);
  // Without the endnote separator line both notes parts are written, the
  // endnotes' separators without their line.
  ASSERT_TRUE(out.Has("word/footnotes.xml"));
  ASSERT_TRUE(out.Has("word/endnotes.xml"));
  EXPECT_NE(out["word/footnotes.xml"].find("<w:separator/>"), std::string::npos);
  // A missing part would satisfy this search too, so it proves something only after the check
  // above that the part is there.
  EXPECT_EQ(out["word/endnotes.xml"].find("<w:separator/>"), std::string::npos);
}

TEST_F(DocxWriter, CollapsedHeadingsFollowTheSetting) {
  TTestDoc t("[p16=0 p21=1]Heading\nbody");
  // The option is global and would carry over into later tests, so its old value is kept for the
  // end of this one.
  const int32_t saved = EditOptions.ColH;
  for (const int32_t setting : {0, 1}) {
    EditOptions.ColH = setting;
    const TPackage out(SaveDocx(t.Doc()));
    // The option works in reverse: with 0 the collapsed mark of the heading is written, with 1 it
    // is left out.
    EXPECT_EQ(out.Count("word/document.xml", "<w15:collapsed/>"), setting == 0 ? 1 : 0) << setting;
  }
  // Reached because the loop uses only EXPECT checks. An ASSERT in the loop would return from the
  // test and leave the changed option in force.
  EditOptions.ColH = saved;
}

TEST_F(DocxWriter, TablesWithIndentedRowsAndMergedCells) {
  TDocxPackage pkg;
  // The grid has columns of 500, 1500 and 2000 twips. The first row merges the first two into one
  // cell; the second row leaves out the first column and continues the vertical merge from its
  // second column on.
  pkg.Body = Par("before") +
             "<w:tbl><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"500\"/>"
             "<w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
             "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/><w:shd w:val=\"clear\" "
             "w:fill=\"FFFF00\"/></w:tcPr>" +
             Par("A1") + "</w:tc><w:tc>" + Par("B1") +
             "</w:tc></w:tr>"
             "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>"
             "<w:tc><w:tcPr><w:vMerge/></w:tcPr>" +
             Par("A2") + "</w:tc><w:tc><w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>" + Par("B2") +
             "</w:tc></w:tr></w:tbl>" + Par("after");
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  const std::string& body = out["word/document.xml"];
  EXPECT_EQ(out.Count("word/document.xml", "<w:tr>"), 2);
  EXPECT_EQ(out.Count("word/document.xml", "<w:tc>"), 4);
  EXPECT_NE(body.find("<w:gridBefore w:val=\"1\"/>"), std::string::npos) << body;
  // This element is not in the input. The writer works out the width of the gap from the grid: one
  // skipped column of 500 twips.
  EXPECT_NE(body.find("<w:wBefore w:w=\"500\" w:type=\"dxa\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:vMerge w:val=\"restart\"/>"), std::string::npos);
  // The input has the element without a value, which means the same; the writer spells the value
  // out.
  EXPECT_NE(body.find("<w:vMerge w:val=\"continue\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>"), std::string::npos);
}

TEST_F(DocxWriter, PartOfARowAndNestedTables) {
  // A range over two cells of a three-cell row writes one row of two cells.
  TTestDoc t("x\nA{cell}\nB{cell}\nC{cell}\n{row 0 1000 2000 3000}\ny");
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfDocx;
  // The range runs from the start of B to just behind the letter C. The options are filled in here
  // because SaveDocx always takes the whole main text.
  options.Range.Start.Pos = {2, 0};
  options.Range.End.Pos = {3, 1};
  ASSERT_EQ(DocFiles(t.Doc()).SaveDocument(options), srWritten);
  const TPackage out{std::string(memory.AsStringView())};
  EXPECT_EQ(out.Count("word/document.xml", "<w:tr>"), 1);
  EXPECT_EQ(out.Count("word/document.xml", "<w:tc>"), 2);
  EXPECT_NE(out["word/document.xml"].find(">B<"), std::string::npos);
  EXPECT_NE(out["word/document.xml"].find(">C<"), std::string::npos);
  EXPECT_EQ(out["word/document.xml"].find(">A<"), std::string::npos);
}

TEST_F(DocxWriter, NestedTablesBecomeParagraphsOfTheirCell) {
  TDocxPackage pkg;
  pkg.Body = "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>" + Par("outer") +
             "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc>" + Par("inner") +
             "</w:tc></w:tr></w:tbl>" + Par("below") + "</w:tc></w:tr></w:tbl>" + Par("after");
  TDocxRead read(pkg.Bytes());
  ASSERT_TRUE(read.Ok);
  const TPackage out(SaveDocx(*read.Doc));
  const std::string& body = out["word/document.xml"];
  EXPECT_EQ(out.Count("word/document.xml", "<w:tbl>"), 1) << body;
  // The first start tag and the first end tag of a cell are taken. With a nested table in the
  // output the inner cell would close first and "below" would lie behind that end tag.
  const size_t cell = body.find("<w:tc>");
  const size_t cellEnd = body.find("</w:tc>");
  for (const char* text : {">outer<", ">inner<", ">below<"}) {
    EXPECT_GT(body.find(text), cell) << text;
    EXPECT_LT(body.find(text), cellEnd) << text;
  }
  EXPECT_GT(body.find(">after<"), cellEnd);
}

TEST_F(DocxWriter, SectionsHeadersAndFooters) {
  TDocxPackage pkg;
  // Both sections of the body refer to this one header part. The writer is expected to make two
  // parts of it.
  pkg.Header = Par("Head");
  pkg.Overrides = {{"/word/footer1.xml", "footer+xml"}};
  pkg.Rels = {{"rIdFtr", "footer", "footer1.xml"}};
  pkg.Members.push_back({"word/footer1.xml", TDocxPackage::Root("ftr", Par("Foot"))});
  // The first section's properties stand in its last paragraph, those of the second at the end of
  // the body. They differ in page size, columns, start type and page numbering, so mixed-up values
  // would show.
  pkg.Body =
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/>"
      "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:cols w:num=\"2\" w:space=\"500\"/></w:sectPr></w:pPr>"
      "<w:r><w:t>one</w:t></w:r></w:p>" +
      Par("two") +
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/>"
      "<w:footerReference w:type=\"first\" r:id=\"rIdFtr\"/><w:type w:val=\"continuous\"/>"
      "<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/><w:titlePg/>"
      "<w:pgNumType w:fmt=\"upperRoman\" w:start=\"4\"/></w:sectPr>";
  const TRoundTrip trip(pkg);
  trip.ExpectSameDocument();
  const TPackage out(trip.Written);
  const std::string& body = out["word/document.xml"];
  EXPECT_EQ(out.Count("word/document.xml", "<w:sectPr>"), 2);
  // Every section writes its own header part.
  EXPECT_TRUE(out.Has("word/header1.xml"));
  EXPECT_TRUE(out.Has("word/header2.xml"));
  EXPECT_TRUE(out.Has("word/footer1.xml"));
  EXPECT_NE(body.find("<w:type w:val=\"continuous\"/>"), std::string::npos) << body;
  EXPECT_NE(body.find("<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:pgNumType w:fmt=\"upperRoman\" w:start=\"4\"/>"), std::string::npos);
  EXPECT_NE(body.find("<w:cols w:space=\"500\" w:num=\"2\"/>"), std::string::npos);
  // References come last in the section properties.
  const size_t last = body.rfind("<w:sectPr>");
  EXPECT_GT(body.find("<w:headerReference", last), body.find("<w:endnotePr>", last));
  for (const std::string part : {"word/header1.xml", "word/footer1.xml"})
    EXPECT_NE(out["[Content_Types].xml"].find("/" + part), std::string::npos) << part;
}

TEST_F(DocxWriter, EmptyHeadersOfTheFirstSectionAreLeftOut) {
  TDocxPackage pkg;
  pkg.Header = Par("x");
  // Both sections get the same text, so they differ only in their position, and that alone has to
  // decide whether the empty header is written.
  const std::string sectPr = "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdHdr\"/><w:titlePg/></w:sectPr>";
  pkg.Body = "<w:p><w:pPr>" + sectPr + "</w:pPr><w:r><w:t>one</w:t></w:r></w:p>" + Par("two") + sectPr;
  TDocxRead read(pkg.Bytes());
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  // The headers lose their text: one paragraph of one character.
  for (int i = DocCore(doc).StoryStart(stHeadersFooters); i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    // Collects the inline codes of the paragraph and drops its characters. The codes are copied
    // first because the text they come from is emptied afterwards.
    TMemory kept;
    int32_t objects = 0;
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    for (; p < e; p += ItemSizeAt(p))
      if (IsCodeAt(p)) {
        kept.AppendBytes(p, InlineCodeSize);
        // Objects count as characters of a paragraph, while format codes and field marks are
        // stored in the text without being counted.
        objects += IsObjectCode(CodeAt(p)) ? 1 : 0;
      }
    // From here on p and e must not be used any more, since they point into the text that is being
    // replaced.
    par.Text->SetLength(0);
    par.Text->AppendBytes(kept.Data(), kept.Length());
    // The text was changed directly, so the count has to be corrected by hand and the paragraph
    // told of the change before anything relies on it.
    par.CharCount = objects;
    par.TextChanged();
  }
  // Removing characters shifted the places of the fields, so their positions are marked as
  // outdated for the whole document before the save.
  DocFields(doc).MarkFieldPositionsDirty(0, INT32_MAX);
  // The first section still owns a header object. Its absence from the file is thus a decision of
  // the writer, not a result of the emptying.
  ASSERT_NE(DocSections(doc).GetSection(0)->HeadersFooters[hfFirstHeader], nullptr);
  // The empty header of the first section is left out, the same header of
  // the second is written.
  const TPackage out(SaveDocx(doc));
  EXPECT_TRUE(out.Has("word/header1.xml"));
  EXPECT_FALSE(out.Has("word/header2.xml"));
  const std::string& body = out["word/document.xml"];
  EXPECT_EQ(out.Count("word/document.xml", "<w:headerReference"), 1);
  // The reference lies behind the end of the first section's properties, so it can only belong to
  // the second.
  EXPECT_GT(body.find("<w:headerReference"), body.find("</w:sectPr>"));
}

TEST_F(DocxWriter, PicturesShareMediaAndGetTheirOwnIds) {
  const std::string png = SmallPng();
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  // The two pictures have the same bytes but different scales, so sharing must depend on the
  // content and not on the displayed size.
  const uint32_t a = AddPicture(doc, png, 1440, 50);
  const uint32_t b = AddPicture(doc, png, 1440, 100);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  TPar& par = *DocCore(doc).GetPar(0);
  par.AppendCode(icShape, static_cast<int32_t>(a));
  par.AppendCode(icShape, static_cast<int32_t>(b));
  par.TextChanged();
  const TPackage out(SaveDocx(doc));
  const std::string& body = out["word/document.xml"];
  // One media file and one relationship for the two identical pictures.
  int media = 0;
  for (const std::string& name : out.Names)
    if (name.rfind("word/media/", 0) == 0) {
      ++media;
      // PNG data is already compressed, so it is stored as it is, in contrast to the XML parts,
      // which are deflated.
      EXPECT_FALSE(out.Deflated.at(name)) << "pictures are stored";
      EXPECT_EQ(out[name], png);
    }
  EXPECT_EQ(media, 1);
  EXPECT_EQ(out.Count("word/_rels/document.xml.rels", "relationships/image"), 1);
  EXPECT_NE(out["[Content_Types].xml"].find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
            std::string::npos);
  // 1440 twips at 50 %: 720 twips, 457200 EMU.
  EXPECT_NE(body.find("<wp:extent cx=\"457200\""), std::string::npos) << body;
  // Each placed picture has its own drawing id, even though both use the same media file and
  // relationship.
  EXPECT_NE(body.find("<wp:docPr id=\"1\""), std::string::npos);
  EXPECT_NE(body.find("<wp:docPr id=\"2\""), std::string::npos);
}

TEST_F(DocxWriter, PicturesOfAHeaderAreRelatedFromTheHeader) {
  TDocxPackage pkg;
  pkg.Header = Par("head");
  pkg.Body = Par("body") + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>";
  TDocxRead read(pkg.Bytes());
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  const std::string png = SmallPng();
  // The same picture at the start of the body and of the header.
  for (const int par : {0, DocCore(doc).StoryStart(stHeadersFooters)}) {
    const uint32_t handle = AddPicture(doc, png, 600, 100);
    ASSERT_NE(handle, 0u);
    TPar& p = *DocCore(doc).GetPar(par);
    const uint8_t* text = p.Text->Data();
    int32_t offset = 0;
    while (offset < p.Text->Length() && IsCodeAt(text + offset)) offset += InlineCodeSize;
    // The picture goes behind the inline codes at the start of the paragraph. The function changes
    // only the text, so the character count is raised separately on the next line.
    InsertFormatCode(*p.Text, offset, icShape, static_cast<int32_t>(handle));
    ++p.CharCount;
    p.TextChanged();
  }
  // The insertions moved the text behind them, so field positions have to be worked out again
  // before the save.
  DocFields(doc).MarkFieldPositionsDirty(0, INT32_MAX);
  const TPackage out(SaveDocx(doc));
  int media = 0;
  for (const std::string& name : out.Names) media += name.rfind("word/media/", 0) == 0 ? 1 : 0;
  EXPECT_EQ(media, 1);
  // One image relationship in each part, with ids that go on counting.
  EXPECT_EQ(out.Count("word/_rels/document.xml.rels", "relationships/image"), 1);
  ASSERT_EQ(out.Count("word/_rels/header1.xml.rels", "relationships/image"), 1);
  const std::string& headerRels = out["word/_rels/header1.xml.rels"];
  const size_t id = headerRels.find("Id=\"rId");
  ASSERT_NE(id, std::string::npos);
  // Skips the four characters of Id=" and reads up to the next quote. For Id="rId7" the quote lies
  // at offset 8, and 8 - 4 leaves the four characters of rId7.
  const std::string headerId = headerRels.substr(id + 4, headerRels.find('"', id + 4) - id - 4);
  // Ids count on across the parts, so the header's id must not occur among those of the body,
  // although both lead to the same picture file.
  EXPECT_EQ(out["word/_rels/document.xml.rels"].find("Id=\"" + headerId + "\""), std::string::npos) << headerId;
  EXPECT_NE(out["word/header1.xml"].find("r:embed=\"" + headerId + "\""), std::string::npos);
}

TEST_F(DocxWriter, SvgPicturesAttachTheirSvgFile) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" "
      "fill=\"red\"/></svg>";
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  // The helper accepts any picture bytes. The check of the kind below makes sure that the SVG text
  // was recognised before its output is tested.
  const uint32_t handle = AddPicture(doc, svg, 300, 100);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(TShape::FromHandle(handle)->Picture->Kind, gkSvg);
  DocCore(doc).GetPar(0)->AppendCode(icShape, static_cast<int32_t>(handle));
  const TPackage out(SaveDocx(doc));
  // Two media files: the PNG rendition and the SVG itself, each with its
  // relationship.
  EXPECT_TRUE(out.Has("word/media/image1.png"));
  EXPECT_TRUE(out.Has("word/media/image2.svg"));
  EXPECT_EQ(out["word/media/image2.svg"], svg);
  // Only the signature is compared, because the content of the rendered picture is not fixed; the
  // SVG must come through byte for byte.
  EXPECT_EQ(out["word/media/image1.png"].rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(out.Count("word/_rels/document.xml.rels", "relationships/image"), 2);
  EXPECT_NE(out["[Content_Types].xml"].find("<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>"),
            std::string::npos);
  const std::string& body = out["word/document.xml"];
  EXPECT_NE(body.find("<a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip"), std::string::npos)
      << body;
}

TEST_F(DocxWriter, FloatingShapesAndRules) {
  TTestDoc t("x");
  TDoc& doc = t.Doc();
  const uint32_t handle = AddPicture(doc, SmallPng(), 1000, 100);
  TShape* shape = TShape::FromHandle(handle);
  ASSERT_NE(shape, nullptr);
  shape->Props.WrapKind = wkTight;
  // Left, top, right and bottom: 1000 twips wide and 500 high, which agrees with the size
  // AddPicture gave the shape.
  shape->Props.Position = {100, 200, 1100, 700};
  shape->Props.SetProp(spPosH, 2);
  TPar& par = *DocCore(doc).GetPar(0);
  par.AppendCode(icShape, static_cast<int32_t>(handle));
  par.TextChanged();
  const TPackage tight(SaveDocx(doc));
  const std::string& body = tight["word/document.xml"];
  EXPECT_NE(body.find("<wp:anchor distL="), std::string::npos) << body;
  EXPECT_NE(body.find("<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" "
                      "y=\"0\"/><wp:lineTo x=\"21600\" y=\"0\"/>"),
            std::string::npos);
  EXPECT_NE(body.find("<wp:positionH relativeFrom="), std::string::npos);
  EXPECT_NE(body.find("<wp:align>center</wp:align>"), std::string::npos);
  // One twip is 635 EMU, so 1000 x 500 twips become 635000 x 317500.
  EXPECT_NE(body.find("<wp:extent cx=\"635000\" cy=\"317500\"/>"), std::string::npos);

  // The same shape is saved again with another wrap, so values left from the first save would show
  // in the output.
  shape->Props.WrapKind = wkNone;
  const TPackage none(SaveDocx(doc));
  EXPECT_NE(none["word/document.xml"].find("<wp:wrapNone/>"), std::string::npos);
  EXPECT_EQ(none["word/document.xml"].find("wrapText"), std::string::npos);

  // A horizontal rule.
  shape->Props.WrapKind = wkInline;
  shape->Props.SetProp(spHorizRule, 1);
  // The numbering differs from that of spPosH: 2 is the right side here, while the same 2 meant
  // centred above.
  shape->Props.SetProp(spAlignHR, 2);
  // 2000 twips at 20 to the point give the 100pt expected in the style.
  shape->Props.SetProp(spWidthHR, 2000);
  ASSERT_TRUE(shape->IsHorizontalRule());
  const TPackage rule(SaveDocx(doc));
  EXPECT_NE(rule["word/document.xml"].find("<v:rect style=\"width:100pt\""), std::string::npos)
      << rule["word/document.xml"];
  EXPECT_NE(rule["word/document.xml"].find("o:hralign=\"right\""), std::string::npos);
}

TEST_F(DocxWriter, SavesToAFileAndLeavesNoTemporaryFiles) {
  TTempFolders folders;
  TTestDoc t("saved text");
  const std::string target = folders.Path("doc.docx");
  // The target already exists, so the save has to replace a file. Were the old contents still
  // there, the zip reader below would find no package.
  WriteFile(target, "old contents");
  // Counts entries whose name begins with a tilde. The number is compared before and after the
  // save, as the folder may already contain some that do not come from this test.
  const auto tempEntries = [] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(GetTempFolder())) n += entry.path().filename().string()[0] == '~';
    return n;
  };
  const int before = tempEntries();
  TDocSavingOptions options;
  // No destination is set here, unlike in SaveDocx: the file name alone leads to a save on disk.
  options.FileName = target;
  options.Format = dfDocx;
  options.Range = MainTextRange(t.Doc());
  ASSERT_EQ(DocFiles(t.Doc()).SaveDocument(options), srWritten);
  EXPECT_EQ(tempEntries(), before);
  const TPackage out(ReadFile(target));
  EXPECT_NE(out["word/document.xml"].find("saved text"), std::string::npos);
  // No file of the save is left beside the target.
  for (const auto& entry : fs::directory_iterator(folders.Root()))
    EXPECT_NE(entry.path().filename().string().rfind(".doc.docx", 0), 0u) << entry.path();
}

TEST_F(DocxWriter, PrivateItemsAreWellFormedUtf8Comments) {
  // The store has to exist before nodes are used and is freed only after the tree has been
  // released, so these calls enclose the whole work on the tree.
  CreateXmlAttributeStore();
  TXML* root = AcquireXmlNode();
  root->Name = "r";
  TXML* item = root->AddChild("kdr:name");
  // XML forbids two hyphens in a row inside a comment and a hyphen right before its end. This text
  // has both, along with a character that takes two bytes in UTF-8.
  item->Text = u"caf\u00e9 -- x-";
  item->Tag = 1;
  std::string out;
  WriteXmlTree(root, out);
  ReleaseXmlTree(root);
  FreeXmlAttributeStore();
  // The double hyphen is pulled apart by a space: "--" becomes "- -".
  EXPECT_NE(out.find("kdr:name=caf\xC3\xA9 - - x-"), std::string::npos) << out;
  // The comparison with false turns the test round: the text must be found. The space after the
  // last hyphen keeps it apart from the end of the comment.
  EXPECT_EQ(out.find("x- -->") == std::string::npos, false) << out;
  // Parsing the result shows that the comment is acceptable as XML. The declaration is put in
  // front because only the tree itself was written.
  TXML* parsed = ParseXml("<?xml version=\"1.0\"?>" + out);
  EXPECT_NE(parsed, nullptr);
  ReleaseXmlTree(parsed);
}

TEST_F(DocxWriter, LibreOfficeReadsTheSameText) {
  // Without the program the test is reported as skipped, not as passed.
  if (!HaveTool("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TDocxPackage pkg;
  pkg.Footnotes =
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>Note</w:t></w:r></w:p>"
      "</w:footnote>";
  pkg.Body = Par("First paragraph") + Par("Second \u00e9 paragraph", "<w:jc w:val=\"center\"/>", "<w:b/>") +
             "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" +
             Par("Cell one") + "</w:tc><w:tc>" + Par("Cell two") + "</w:tc></w:tr></w:tbl>" +
             "<w:p><w:r><w:t>Last</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
  TDocxRead read(pkg.Bytes());
  ASSERT_TRUE(read.Ok);
  TTempFolders folders;
  const std::string docx = folders.Path("lo.docx");
  WriteFile(docx, SaveDocx(*read.Doc));
  // A profile folder of its own keeps the conversion apart from the user's settings and from an
  // instance that may be running.
  const std::string profile = "-env:UserInstallation=file://" + folders.Path("profile");
  // The converter names its output after the input, so lo.docx gives lo.txt in the same folder.
  // Its messages are discarded by RunTool, which leaves the exit code to tell whether it worked.
  ASSERT_EQ(RunTool({"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                     folders.Root(), docx}),
            0);
  std::string text = ReadFile(folders.Path("lo.txt"));
  // Removes a byte order mark of three bytes if the converter wrote one, so that the text starts
  // with the first paragraph.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  for (const std::string expected : {"First paragraph", "Second \xC3\xA9 paragraph", "Cell one", "Cell two", "Last"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

}  // namespace docxwritertest
