#include <gtest/gtest.h>

#include <string>

#include "document/files/pipeline/SavePipeline.h"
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
  for (int32_t i = doc.StoryStart(story); i <= doc.GetStoryEnd(story); ++i) {
    if (!out.empty()) out += " / ";
    const TPar& par = *doc.GetPar(i);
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
  doc.ListNoteReferences(refs);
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
  doc.UpdateSectionTable();
  ASSERT_EQ(doc.SectionCount(), 2);
  EXPECT_EQ(Story(doc, stMain), "First / Second| / ");
  EXPECT_EQ(Story(doc, stHeadersFooters), "<5Head|>5 / <5Even foot|>5 / <5Foot|>5");
  TSection& first = *doc.GetSection(0);
  TSection& second = *doc.GetSection(1);
  EXPECT_NE(first.HeadersFooters[hfHeader], nullptr);
  EXPECT_NE(first.HeadersFooters[hfEvenFooter], nullptr);
  EXPECT_EQ(first.HeadersFooters[hfFirstHeader], nullptr) << "an empty header makes no container";
  EXPECT_EQ(second.HeadersFooters[hfHeader], nullptr);
  EXPECT_EQ(doc.GetHeaderFooter(1, hfHeader), first.HeadersFooters[hfHeader]);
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
  EXPECT_EQ(doc.StoryCounts[stHeadersFooters], 0);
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
  a.UpdateSectionTable();
  b.UpdateSectionTable();
  ASSERT_EQ(b.SectionCount(), a.SectionCount());
  for (int i = 0; i < a.SectionCount(); ++i)
    for (int slot = 0; slot < HeaderFooterCount; ++slot)
      EXPECT_EQ(b.GetSection(i)->HeadersFooters[slot] != nullptr, a.GetSection(i)->HeadersFooters[slot] != nullptr)
          << i << " " << slot;
  std::vector<TField*> refs;
  b.ListNoteReferences(refs);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->Flags & 1, 1);
  EXPECT_EQ(refs[1]->Link->NoteClass, 1);
}

}  // namespace
