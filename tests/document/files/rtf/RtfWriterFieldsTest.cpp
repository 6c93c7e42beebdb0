#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/DropCaps.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace rtfwriterfieldstest {

namespace {

// The body of a range (the whole main text when none is given) written to
// memory as a fragment.
std::string Body(TDoc& doc, const TTextRange* range = nullptr, uint8_t flags = sfFragment) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Flags = flags | sfCopy;
  options.Range = range ? *range : MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  const std::string rtf(memory.AsStringView());
  // From the body's start to the document's closing brace.
  const size_t body = rtf.find("\\pard\\plain");
  return body == std::string::npos ? rtf : rtf.substr(body, rtf.size() - 1 - body);
}

std::string NormalizedDump(const TRtfRead& read) {
  for (int i = 0; i < DocCore(*read.Doc).ParCount(); ++i) DocCore(*read.Doc).GetPar(i)->Normalize();
  return read.Dump();
}

TEST(RtfWriterFields, FieldsBookmarksAndCutRanges) {
  struct TCase {
    const char* Name;
    const char* Doc;
    int32_t From, To;  // characters of paragraph 0; -1: the whole text
    const char* Expected;
  };
  const TCase cases[] = {
      {"a field with instruction and result", "a {<F:0:33}12{>F} b", -1, -1,
       "\\pard\\plain\\f0\\fs24 a {{\\field{\\*\\fldinst{\\f0  PAGE }}{\\fldrslt{\\f0 12}}}} b\\par\r\n"},
      {"the result's formats stay behind the field", "a {<F:0:33}{b}12{>F} c", -1, -1,
       "\\pard\\plain\\f0\\fs24 a {\\b{\\field{\\*\\fldinst{\\f0  PAGE }}{\\fldrslt{\\f0 12}}}}\\b  c\\par\r\n"},
      {"a bookmark", "x{<B:1}mark{>B}y", -1, -1,
       "\\pard\\plain\\f0\\fs24 x{\\*\\bkmkstart name}mark{\\*\\bkmkend name}y\\par\r\n"},
      {"a range that starts inside a field leaves its end out", "a {<F:0:33}12{>F} b", 3, -1,
       "\\pard\\plain\\f0\\fs24 2 b\\par\r\n"},
      {"a range that ends inside a field closes it", "a {<F:0:33}12{>F} b", 0, 3,
       "\\pard\\plain\\f0\\fs24 a {{\\field{\\*\\fldinst{\\f0  PAGE }}{\\fldrslt{\\f0 1\r\n}}}}"},
      {"a field end right behind the range's end is written", "a {<F:0:33}12{>F} b", 0, 4,
       "\\pard\\plain\\f0\\fs24 a {{\\field{\\*\\fldinst{\\f0  PAGE }}{\\fldrslt{\\f0 12}}}}\r\n"},
      {"a SYMBOL field's result is not written", "s{<F:0:57}\\uF0B7{>F}.", -1, -1,
       "\\pard\\plain\\f0\\fs24 s{{\\field{\\*\\fldinst{\\f0  SYMBOL 183 \\\\f \"Symbol\" }}{\\fldrslt{\\f0}}}}.\\par\r\n"},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Doc);
    for (const char* name : {"F", "B"}) {
      if (std::string(c.Doc).find(std::string("<") + name) == std::string::npos) continue;
      TField& field = t.Field(name);
      if (field.Kind == fkBookmark)
        field.Code = u"name";
      else
        field.Code = field.TypeId == ftSymbol ? u"SYMBOL 183 \\f \"Symbol\"" : u"PAGE";
    }
    TTextRange range = MainTextRange(t.Doc());
    if (c.From >= 0) {
      range.Start.Pos = {0, c.From};
      range.End.Pos = {0, c.To};
    }
    EXPECT_EQ(Body(t.Doc(), &range), c.Expected) << c.Name;
  }
  // With marks switched off only the text is written.
  TTestDoc t("a {<F:0:33}12{>F} {<B:1}b{>B}");
  t.Field("F").Code = u"PAGE";
  EXPECT_EQ(Body(t.Doc(), nullptr, sfFragment | sfNoFieldMarks), "\\pard\\plain\\f0\\fs24 a 12 b\\par\r\n");
  // A private bookmark is not written.
  t.Field("B").Flags = 0x02;
  EXPECT_EQ(Body(t.Doc()).find("bkmk"), std::string::npos);
}

TEST(RtfWriterFields, FieldsAndBookmarksReadBack) {
  TTestDoc t("before {<F:0:33}{i}12{/i}{>F} after {<B:1}marked{>B}");
  t.Field("F").Code = u"PAGE \\* MERGEFORMAT";
  t.Field("B").Code = u"place";
  TRtfRead back(Body(t.Doc(), nullptr, 0).insert(0, "{\\rtf1") + "}");
  ASSERT_TRUE(back.Ok);
  // The result text and its formats come back where they were (the marks of
  // the field and the bookmark, which the reader makes anew, aside).
  const std::string dump = std::regex_replace(NormalizedDump(back), std::regex("\\{[<>]#[0-9]+\\}"), "");
  EXPECT_EQ(dump.find("before {i}12{/i} after marked"), 0u) << dump;
}

TEST(RtfWriterFields, HangingListIndentGetsAListTab) {
  TRtfRead read(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
      "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
      "\\pard\\ls1\\fi-360\\li720 item\\par\\pard\\ls1\\fi-360\\li720\\tx360 tabbed\\par}");
  ASSERT_TRUE(read.Ok);
  const std::string body = Body(*read.Doc);
  // A list tab at the left indent, also when the paragraph has stops of its
  // own, and the label before the paragraph.
  EXPECT_NE(body.find("\\jclisttab\\tx720"), std::string::npos) << body;
  EXPECT_NE(body.find("{\\listtext\\pard\\plain\\f0\\fs24 1.\\tab"), std::string::npos) << body;
  EXPECT_NE(body.find("\\tx360\\jclisttab\\tx720"), std::string::npos) << body;
  // The labels are left out when the text goes back in.
  TRtfRead back("{\\rtf1" + Body(*read.Doc, nullptr, 0) + "}");
  EXPECT_EQ(NormalizedDump(back).find("1."), std::string::npos) << NormalizedDump(back);
}

TEST(RtfWriterFields, NoteSeparatorsAndReferenceStyles) {
  TRtfRead read("{\\rtf1 One{\\chftn{\\footnote {\\chftn} Note.}} two\\par}");
  ASSERT_TRUE(read.Ok);
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*read.Doc);
  ASSERT_EQ(DocFiles(*read.Doc).SaveDocument(options), srWritten);
  const std::string rtf(memory.AsStringView());
  EXPECT_NE(rtf.find("{\\*\\ftnsep\\pard\\plain\\chftnsep\\par}{\\*\\ftnsepc\\pard\\plain\\chftnsepc\\par}"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("Footnote Reference;}"), std::string::npos) << rtf;
  // The note follows its reference mark directly.
  EXPECT_NE(rtf.find("\\chftn{\\footnote"), std::string::npos) << rtf;
  TRtfRead back(rtf);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(DocCore(*back.Doc).StoryCounts[stFootnotes], DocCore(*read.Doc).StoryCounts[stFootnotes]);
}

}  // namespace

namespace {

TEST(RtfWriterFields, TheCaretIsKeptWhenTheOptionAsks) {
  TRtfRead read("{\\rtf1 one\\par two words\\par}");
  ASSERT_TRUE(read.Ok);
  DocSelection(*read.Doc).Caret.Pos = {1, 4};
  const uint32_t saved = LoadSaveOptions.Flags;
  LoadSaveOptions.Flags = saved | lsKeepCaret;
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*read.Doc);
  ASSERT_EQ(DocFiles(*read.Doc).SaveDocument(options), srWritten);
  const std::string kept(memory.AsStringView());
  options.Flags = sfCopy;  // a copy never carries the caret
  ASSERT_EQ(DocFiles(*read.Doc).SaveDocument(options), srWritten);
  const std::string copy(memory.AsStringView());
  LoadSaveOptions.Flags = saved;
  EXPECT_NE(kept.find("\\dskparnr1\\dskcharnr4}"), std::string::npos) << kept;
  EXPECT_EQ(copy.find("\\dskparnr"), std::string::npos) << copy;
}

}  // namespace

namespace {

TEST(RtfWriterFields, PictureBulletsAreWrittenOnceBeforeTheListTable) {
  TRtfRead read(
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226;}{\\levelnumbers;}}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226;}{\\levelnumbers;}}\\listid1}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\\pard\\ls1 item\\par}");
  ASSERT_TRUE(read.Ok);
  TAutoList& list = *DocLists(*read.Doc).GetAutoList(0);
  auto bullet = std::make_shared<TPictureBullet>();
  bullet->Data = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0};
  bullet->Width = bullet->Height = 120;
  list.Levels[0].Picture = bullet;
  list.Levels[1].Picture = bullet;
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*read.Doc);
  ASSERT_EQ(DocFiles(*read.Doc).SaveDocument(options), srWritten);
  const std::string rtf(memory.AsStringView());
  EXPECT_NE(rtf.find("{\\*\\listpicture{\\*\\shppict{\\pict\\pngblip\\picwgoal120\\pichgoal120 89504e470d0a1a0a00}}}"
                     "{\\*\\listtable"),
            std::string::npos)
      << rtf;
  // Both levels name the one picture.
  size_t count = 0;
  for (size_t at = rtf.find("\\levelpicture0"); at != std::string::npos; at = rtf.find("\\levelpicture0", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << rtf;
}

}  // namespace

namespace {

// Text of several 8-bit character sets goes out as bytes in a font entry
// per set; groups (notes, format runs) give the reader back the entry it
// had, so the text after them reads the same.
TEST(RtfWriterFields, CharacterSetsGetFontEntriesOfTheirOwn) {
  TRtfRead read(
      "{\\rtf1\\ansi\\uc0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset2 Symbol;}}\\f0 caf\\u233 "
      " \\u1087\\u1088{\\b \\u1080}\\u1074{\\chftn{\\footnote \\u945\\u946}}\\u1077\\u1090 \\u8364 \\u946 \\u26085 "
      "{\\f1 \\u61623}\\par}");
  ASSERT_TRUE(read.Ok);
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Range = MainTextRange(*read.Doc);
  ASSERT_EQ(DocFiles(*read.Doc).SaveDocument(options), srWritten);
  const std::string rtf(memory.AsStringView());
  // Arial in Cyrillic, ANSI and Greek (in the order of the sets); Symbol
  // once (the fonts stand in the order of their registration).
  const size_t arial = rtf.find("\\fcharset204 Arial;}");
  ASSERT_NE(arial, std::string::npos) << rtf;
  const size_t entry = rtf.rfind("{\\f", arial) + 3;
  const int first = std::stoi(rtf.substr(entry, arial - entry));
  const auto f = [&](int k) { return "\\f" + std::to_string(first + k); };
  EXPECT_NE(
      rtf.find("{" + f(0) + "\\fcharset204 Arial;}{" + f(1) + "\\fcharset0 Arial;}{" + f(2) + "\\fcharset161 Arial;}"),
      std::string::npos)
      << rtf;
  // (Whether "Symbol" counts as a symbol font depends on how the font was
  // first registered in this run; either way it has one entry.)
  const size_t symbol = rtf.find(" Symbol;}");
  EXPECT_NE(symbol, std::string::npos) << rtf;
  EXPECT_EQ(rtf.find(" Symbol;}", symbol + 1), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(f(1) + " caf\\'e9 " + f(0) + "\\'ef\\'f0{\\b\\'e8}\\'e2"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\'88" + f(2) + "\\'e2\\u26085"), std::string::npos) << rtf;
  // The euro sign is in the Cyrillic set too, so the set stays.
  EXPECT_NE(rtf.find("\\'88"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\u26085"), std::string::npos) << rtf;
  TRtfRead back(rtf);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(back.Text(), read.Text());
  // The text paragraph and the note keep their formats (the note
  // reference's character style is new: the writer names it).
  const std::regex style("\\{cstyle=[0-9]+\\}"), handle("#[0-9]+");
  const std::string before = std::regex_replace(NormalizedDump(read), handle, "#");
  const std::string after = std::regex_replace(std::regex_replace(NormalizedDump(back), style, ""), handle, "#");
  EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')));
  // Text in the default font may come back with that font named.
  const std::regex font("\\{font=[0-9]+\\}");
  EXPECT_EQ(std::regex_replace(after.substr(after.rfind('\n')), font, ""),
            std::regex_replace(before.substr(before.rfind('\n')), font, ""));
  EXPECT_EQ(DocCore(*back.Doc).StoryCounts[stFootnotes], DocCore(*read.Doc).StoryCounts[stFootnotes]);
}

}  // namespace

namespace {

// The drop cap of a paragraph as "kind/lines/distance/height over N
// letters", or "none".
std::string DropCapOf(TDoc& doc, int32_t par) {
  TField* f = DocFormats(doc).GetDropCapField(par);
  if (!f) return "none";
  const TDropCapSettings s = GetDropCapSettings(*f);
  const TTextRange& r = *DocFields(doc).GetFieldRangePtr(f);
  return std::to_string(s.Position) + "/" + std::to_string(s.Lines) + "/" + std::to_string(s.Distance) + "/" +
         std::to_string(s.Height) + " over " + std::to_string(r.End.Pos.Offset - r.Start.Pos.Offset);
}

}  // namespace

TEST(RtfWriterFields, DropCapsMakeAFramedParagraphAndReadBack) {
  struct TCase {
    const char* Name;
    TDropCapSettings Settings;
    const char* Expected;  // the drop-cap paragraph as written
  };
  const TCase cases[] = {
      {"dropped",
       {dcDropped, 3, 0, -900},
       "\\pard\\sl-900\\slmult0\\li720\\keepn\\pvpara\\dropcapli3\\dropcapt1 We\\par\\pard\\li720 ll"},
      {"in the margin, with a distance",
       {dcInMargin, 2, 144, -600},
       "\\pard\\sl-600\\slmult0\\li720\\keepn\\pvpara\\dropcapli2\\dropcapt2\\phpg\\dxfrtext144\\dfrmtxtx144"
       "\\dfrmtxty0 We\\par\\pard\\li720 ll"},
  };
  for (const TCase& c : cases) {
    TTestDoc t("[left=720]{<d:8}We{>d}ll done\nnext");
    SetDropCapSettings(t.Field("d"), c.Settings);
    const std::string rtf = WriteToMemory(t.Doc());
    EXPECT_NE(rtf.find(c.Expected), std::string::npos) << c.Name << "\n" << rtf;
    // Read back: one paragraph again, its first two letters the drop cap.
    TRtfRead read(rtf);
    ASSERT_TRUE(read.Ok) << c.Name;
    TDoc& doc = *read.Doc;
    ASSERT_GE(DocCore(doc).ParCount(), 2) << c.Name << "\n" << read.Dump();
    EXPECT_EQ(DocumentText(doc).substr(0, 14), u"Well done\u0002next") << c.Name << "\n" << read.Dump();
    EXPECT_EQ(DropCapOf(doc, 0), DropCapOf(t.Doc(), 0)) << c.Name;
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppLeftIndent), 720) << c.Name;
    EXPECT_EQ(DropCapOf(doc, 1), "none") << c.Name;
  }
}

TEST(RtfWriterFields, DropCapWordsMakeADropCapOnlyInTheMainText) {
  const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
  const std::string dropCap = "\\pard\\sl-720\\slmult0\\dropcapli3\\dropcapt1 A\\par\\pard rest\\par ";
  // In the main text the letter and the next paragraph make one paragraph.
  TRtfRead main(head + dropCap + "}");
  ASSERT_TRUE(main.Ok);
  EXPECT_EQ(DropCapOf(*main.Doc, 0), "1/3/0/-720 over 1");
  EXPECT_EQ(DocumentText(*main.Doc).substr(0, 5), u"Arest");
  // In a table cell or a footnote no drop cap is made.
  TRtfRead table(head + "\\trowd\\cellx2000\\pard\\intbl\\dropcapli3\\dropcapt1 A\\cell\\row\\pard x\\par }");
  ASSERT_TRUE(table.Ok);
  for (int32_t p = 0; p < DocCore(*table.Doc).ParCount(); ++p) EXPECT_EQ(DropCapOf(*table.Doc, p), "none");
  TRtfRead note(head + "\\pard x{\\footnote \\pard\\dropcapli3\\dropcapt1 N\\par\\pard note\\par}\\par }");
  ASSERT_TRUE(note.Ok);
  for (int32_t p = 0; p < DocCore(*note.Doc).ParCount(); ++p) EXPECT_EQ(DropCapOf(*note.Doc, p), "none");
}

// A paragraph not tidied since its last change, with codes that tidying
// takes out (a size set twice): where a field ends the writer asks for the
// field's range, whose index tidies the paragraphs it has to read.  The
// paragraph is written as it is once tidied, each item once.
TEST(RtfWriterFields, AParagraphIsWrittenOnceWhateverTheFieldIndexTidies) {
  TTestDoc t("{size=16}{size=44}{<F:0:60}?{>F}{size=16}{size=20} tail\nnext");
  t.Field("F").Code = u"USERNAME";
  t.Par(0).Flags &= ~pfNormalized;
  DocCore(t.Doc()).SetMode(mfFieldIndexDirty, true);
  TRtfRead back(WriteToMemory(t.Doc()));
  ASSERT_TRUE(back.Ok) << back.Context->Error;
  EXPECT_EQ(Utf16ToUtf8(back.Text()), Utf16ToUtf8(u"? tail\x02next\x02")) << back.Dump();
}

}  // namespace rtfwriterfieldstest
