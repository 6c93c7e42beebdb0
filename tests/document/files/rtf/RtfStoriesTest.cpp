#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/NoteOptions.h"
#include "foundation/core/Constant.h"
#include "tests/support/FakeDocServices.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/document/files/rtf/RtfTestSupport.h"

namespace {

// Paragraphs of a story: characters, "|" a paragraph mark, "#" the
// note-number character, "<K" and ">K" the marks of a field of kind K,
// paragraphs joined by " / ".
std::string Story(TDoc& doc, int story) {
  std::string out;
  for (int32_t i = DocCore(doc).StoryStart(story); i <= DocCore(doc).GetStoryEnd(story); ++i) {
    if (!out.empty()) out += " / ";
    const TPar& par = *DocCore(doc).GetPar(i);
    for (const uint8_t* p = par.Text->Data(); p < par.Text->Data() + par.Text->Length(); p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        out += static_cast<char>(CharAt(p));
      } else if (IsFieldMark(CodeAt(p))) {
        const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        out += (CodeAt(p) == icFieldStart ? "<" : ">") + std::to_string(f ? f->Kind : 99);
      } else if (CodeAt(p) == icSpecialChar) {
        const char16_t kind = ObjectCodeChar(CodeAt(p), CodeValueAt(p));
        out += kind == chParMark ? "|" : kind == chNoteReference ? "#" : "?";
      }
    }
  }
  return out;
}

TEST(RtfStories, FootnotesAndEndnotesBecomeLinkedReferencesAndBodies) {
  TRtfRead read(
      "{\\rtf1 One{\\chftn{\\footnote \\pard {\\chftn} First note.\\par Second par.}} two"
      "{\\super *}{\\footnote\\ftnalt * Custom.}\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  EXPECT_EQ(Story(doc, stMain), "One<3#>3 two<3*>3| / ");
  EXPECT_EQ(Story(doc, stFootnotes), "<2# First note.| / Second par.|>2");
  EXPECT_EQ(Story(doc, stEndnotes), "<2* Custom.|>2");
  std::vector<TField*> refs;
  DocNotes(doc).ListNoteReferences(refs);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->Flags & 1, 1);
  EXPECT_EQ(refs[0]->Result, u"1");
  EXPECT_EQ(refs[1]->Flags & 1, 0);
  EXPECT_EQ(refs[1]->Link->NoteClass, 1);
}

TEST(RtfStories, HeadersAndFootersGoToTheSlotsOfTheirSection) {
  TRtfRead read(
      "{\\rtf1 {\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\header Head\\par}{\\footerl Even foot}{\\headerf "
      "}First\\sect\\sectd "
      "{\\footer\\pard Foot}Second\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  EXPECT_EQ(Story(doc, stMain), "First / Second| / ");
  EXPECT_EQ(Story(doc, stHeadersFooters), "<5Head|>5 / <5Even foot|>5 / <5Foot|>5");
  TSection& first = *DocSections(doc).GetSection(0);
  TSection& second = *DocSections(doc).GetSection(1);
  EXPECT_NE(first.HeadersFooters[hfHeader], nullptr);
  EXPECT_NE(first.HeadersFooters[hfEvenFooter], nullptr);
  EXPECT_EQ(first.HeadersFooters[hfFirstHeader], nullptr) << "an empty header makes no container";
  EXPECT_EQ(second.HeadersFooters[hfHeader], nullptr);
  EXPECT_EQ(DocSections(doc).GetHeaderFooter(1, hfHeader), first.HeadersFooters[hfHeader]);
  EXPECT_NE(second.HeadersFooters[hfFooter], nullptr);
}

TEST(RtfStories, NotesInsideNotesAreSteppedOver) {
  // A note inside a note and a header inside a note are stepped over.
  // Without a note-number character the character before the group is the
  // note's mark.
  TRtfRead read("{\\rtf1 a{\\footnote b{\\footnote c}{\\header d}e}f{\\*\\footnote g}h}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  EXPECT_EQ(Story(doc, stMain), "<3a>3<3f>3h");
  EXPECT_EQ(Story(doc, stFootnotes), "<2be|>2 / <2g|>2");
  EXPECT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], 0);
}

// The RTF of a whole document, written to memory.
TEST(RtfStories, NotesHeadersAndFootersComeBackFromTheirRtf) {
  TRtfRead first(
      "{\\rtf1 {\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\header Head\\par}{\\headerl Even}{\\footerf First "
      "foot}Body"
      "{\\chftn{\\footnote {\\chftn} Note one.\\par {\\f1 More.}}} and{\\super x}{\\footnote\\ftnalt x "
      "End.}.\\sect\\sectd "
      "{\\footer Last}Two\\par}");
  ASSERT_TRUE(first.Ok) << first.Context->Error;
  const std::string rtf = WriteToMemory(*first.Doc);
  EXPECT_NE(rtf.find("{\\footnote"), std::string::npos) << rtf;
  // A font used only in a note is in the font table.
  EXPECT_NE(rtf.find("Courier New"), std::string::npos) << rtf;
  TRtfRead second(rtf);
  ASSERT_TRUE(second.Ok) << second.Context->Error;
  for (int story : {stMain, stFootnotes, stEndnotes, stHeadersFooters})
    EXPECT_EQ(Story(*second.Doc, story), Story(*first.Doc, story)) << story << "\n" << rtf;
  TDoc& a = *first.Doc;
  TDoc& b = *second.Doc;
  DocSections(a).UpdateSectionTable();
  DocSections(b).UpdateSectionTable();
  ASSERT_EQ(DocSections(b).SectionCount(), DocSections(a).SectionCount());
  for (int i = 0; i < DocSections(a).SectionCount(); ++i)
    for (int slot = 0; slot < HeaderFooterCount; ++slot)
      EXPECT_EQ(DocSections(b).GetSection(i)->HeadersFooters[slot] != nullptr,
                DocSections(a).GetSection(i)->HeadersFooters[slot] != nullptr)
          << i << " " << slot;
  std::vector<TField*> refs;
  DocNotes(b).ListNoteReferences(refs);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->Flags & 1, 1);
  EXPECT_EQ(refs[1]->Link->NoteClass, 1);
}

// A story with the fonts in force: characters, "|" a paragraph mark, "#"
// the note-number character, "<K" and ">K" the marks of a field of kind K
// ("<S" and ">S" for a SYMBOL field), "{Name}" where the font changes.
// Note-number fields (kind 4) are left out: the reader makes none.  Text
// without a font of its own counts as in the font given.
std::string StoryWithFonts(TDoc& doc, int story, int32_t plain) {
  std::string out;
  for (int32_t i = DocCore(doc).StoryStart(story); i <= DocCore(doc).GetStoryEnd(story); ++i) {
    if (!out.empty()) out += " / ";
    const TPar& par = *DocCore(doc).GetPar(i);
    int32_t font = plain, shown = font;
    for (const uint8_t* p = par.Text->Data(); p < par.Text->Data() + par.Text->Length(); p += ItemSizeAt(p)) {
      if (IsCodeAt(p) && CodeAt(p) == cpFont) font = RegFontFromHandle(CodeValueAt(p)) ? CodeValueAt(p) : plain;
      if (IsCodeAt(p) && IsFieldMark(CodeAt(p))) {
        const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
        if (f && f->Kind == fkNoteNumber) continue;
        out += CodeAt(p) == icFieldStart ? "<" : ">";
        out += !f ? "?" : f->Kind == fkField && f->TypeId == ftSymbol ? "S" : std::to_string(f->Kind);
        continue;
      }
      if (IsCodeAt(p) && CodeAt(p) != icSpecialChar) continue;
      if (font != shown) {
        out += "{";
        for (const char16_t c : RegFontFromHandle(font)->Name) out += static_cast<char>(c);
        out += "}";
        shown = font;
      }
      if (!IsCodeAt(p)) {
        const char16_t c = CharAt(p);
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
      } else {
        const char16_t kind = ObjectCodeChar(CodeAt(p), CodeValueAt(p));
        out += kind == chParMark ? "|" : kind == chNoteReference ? "#" : "?";
      }
    }
  }
  return out;
}

// The instructions of the SYMBOL fields of the document, in order.
std::vector<std::u16string> SymbolCodes(TDoc& doc) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    const TPar& par = *DocCore(doc).GetPar(i);
    for (const uint8_t* p = par.Text->Data(); p < par.Text->Data() + par.Text->Length(); p += ItemSizeAt(p))
      if (IsCodeAt(p) && CodeAt(p) == icFieldStart)
        if (const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
            f && f->Kind == fkField && f->TypeId == ftSymbol)
          out.push_back(f->Code);
  }
  return out;
}

// Notes inserted by the editor, saved as RTF and read back: the mark, its
// font and its SYMBOL field come back in the reference and in the body.
TEST(RtfStories, InsertedNotesComeBackFromTheirRtf) {
  TFakeDocHost host;
  InitConstants(1024, 96, 1024);
  // The default fonts are registered, as in the program.
  TFontManager fonts;
  struct TCase {
    const char* name;
    uint8_t story;
    std::u16string mark, font;
  };
  const TCase cases[] = {
      {"footnote, mark in a font of its own", 1, u"\u00a7", u"Wingdings"},
      {"endnote, mark in a font of its own", 2, u"\u00a7", u"Wingdings"},
      {"footnote, ASCII mark in a font of its own", 1, u"*", u"Symbol"},
      {"footnote, custom mark", 1, u"*", u""},
      {"endnote, automatic number", 2, u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TRtfRead first("{\\rtf1 {\\fonttbl{\\f0 Arial;}}\\f0 One two\\par}");
    ASSERT_TRUE(first.Ok) << first.Context->Error;
    TDoc& doc = *first.Doc;
    TInsertNote_Options options;
    options.CustomMark = c.mark;
    options.MarkFont = c.font;
    options.Story = c.story;
    DocSelection(doc).Caret = TCaretPos{};
    DocSelection(doc).Caret.Pos = MakePos(0, 3);
    TOperation* operation = DocUndo(doc).BeginOperation(0);
    DocNotes(doc).InsertNote(options);
    DocUndo(doc).EndOperation();
    DocUndo(doc).CommitOperation(operation);
    const int story = c.story == 2 ? stEndnotes : stFootnotes;
    ASSERT_EQ(DocCore(doc).StoryCounts[story], 1);

    const std::string rtf = WriteToMemory(doc);
    TRtfRead second(rtf);
    ASSERT_TRUE(second.Ok) << second.Context->Error;
    TDoc& back = *second.Doc;
    // Text without a font of its own comes back in the default font, which
    // the writer names for it.
    const int32_t plain = GetDefaultCharFormat()[cpFont];
    EXPECT_EQ(StoryWithFonts(back, stMain, plain), StoryWithFonts(doc, stMain, plain)) << rtf;
    EXPECT_EQ(StoryWithFonts(back, story, plain), StoryWithFonts(doc, story, plain)) << rtf;
    EXPECT_EQ(SymbolCodes(back), SymbolCodes(doc)) << rtf;
    std::vector<TField*> refs;
    DocNotes(back).ListNoteReferences(refs);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->Flags & 1, c.mark.empty() ? 1 : 0);
    ASSERT_NE(refs[0]->Link, nullptr);
    EXPECT_EQ(refs[0]->Link->NoteClass, c.story == 2 ? 1 : 0);
  }
}

// The reference encloses the note's mark: a SYMBOL field that ends right
// before the note group is enclosed whole; elsewhere a SYMBOL field is
// ordinary text.
TEST(RtfStories, TheReferenceEnclosesASymbolFieldMarkWhole) {
  const struct {
    const char* rtf;
    const char* main;
    int automatic;
  } cases[] = {
      // An empty result takes the field's character.
      {"a{\\field{\\*\\fldinst SYMBOL 42 \\\\f \"Wingdings\"}{\\fldrslt }}{\\footnote x}b", "a<3<0*>0>3b", 0},
      {"a{\\field{\\*\\fldinst SYMBOL 42 \\\\f \"Wingdings\"}{\\fldrslt {\\f1 *}}}{\\footnote x}b", "a<3<0*>0>3b", 0},
      {"{\\super {\\field{\\*\\fldinst SYMBOL 42 \\\\f \"Wingdings\"}{\\fldrslt }}}{\\footnote\\ftnalt x}b",
       "<3<0*>0>3b", 0},
      {"{\\field{\\*\\fldinst SYMBOL 42 \\\\f \"Wingdings\"}{\\fldrslt }}a{\\footnote x}b", "<0*>0<3a>3b", 0},
      {"{\\field{\\*\\fldinst SYMBOL 42 \\\\f \"Wingdings\"}{\\fldrslt }}\\chftn{\\footnote x}b", "<0*>0<3#>3b", 1},
  };
  InitConstants(1024, 96, 1024);  // the field names
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    TRtfRead read(std::string("{\\rtf1 {\\fonttbl{\\f0 Arial;}{\\f1 Wingdings;}}") + c.rtf + "\\par}");
    ASSERT_TRUE(read.Ok) << read.Context->Error;
    TDoc& doc = *read.Doc;
    EXPECT_EQ(Story(doc, stMain), std::string(c.main) + "| / ");
    std::vector<TField*> refs;
    DocNotes(doc).ListNoteReferences(refs);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0]->Flags & 1, c.automatic);
    EXPECT_EQ(Story(doc, refs[0]->Link->NoteClass == 1 ? stEndnotes : stFootnotes), "<2x|>2");
  }
}

// The end of a note's group gives the main text its formats back without
// writing them into the note: its last paragraph keeps its own paragraph
// format and the font of its paragraph mark.
TEST(RtfStories, TheMainTextsFormatsStayOutOfANote) {
  TRtfRead read("{\\rtf1 {\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f1 a{\\footnote \\pard\\qc\\f0 Note}b\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  const int32_t note = DocCore(doc).StoryStart(stFootnotes);
  const TPar& par = *DocCore(doc).GetPar(note);
  EXPECT_EQ(ParFormatGetProp(par.Format, ppAlignment), 1);
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  EXPECT_EQ(StoryWithFonts(doc, stFootnotes, arial), "<2Note|>2");
  // The main text goes on in its own font.
  EXPECT_EQ(StoryWithFonts(doc, stMain, arial), "<3{Courier New}a>3b| / ");
}

}  // namespace
