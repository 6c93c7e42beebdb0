/*
 * Builds headers, footers and notes with TStoryBuilder and checks the stories, the links between
 * fields and the note numbers that result. References go into existing paragraphs right away,
 * while containers and note bodies are collected and enter their stories at Commit; without it
 * they are freed with the builder. Show turns paragraphs into a short text, so that the
 * expectations can cover marks as well as characters. In each test the host is declared before the
 * document and so outlives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/stories/StoryBuilder.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/SectionTestDoc.h"
#include "tests/support/TestDocBuilder.h"

namespace storybuildertest {

namespace {

// A test document in which every "{S}" is the break of a new section.
class TSectionDoc : public TSectionTestDoc {
 public:
  using TSectionTestDoc::TSectionTestDoc;
  // A new paragraph of the document with the text, in no list.
  TPar* NewPar(const std::u16string& text) {
    TPar* par = DocCore(Doc()).NewPar();
    par->AppendText(text);
    return par;
  }
};

// The plain text of paragraphs first..last: characters, "|" for a
// paragraph mark, "#" for the note-number character, "<K" and ">K" for the
// marks of fields of kind K.
std::string Show(TDoc& doc, int32_t first, int32_t last) {
  std::string out;
  for (int32_t i = first; i <= last; ++i) {
    if (i > first) out += " / ";
    const TPar& par = *DocCore(doc).GetPar(i);
    const uint8_t* p = par.Text->Data();
    const uint8_t* end = p + par.Text->Length();
    while (p < end) {
      // Text and codes share one byte sequence and differ in length, so each round handles one
      // item and then steps on by that item's own size.
      if (IsCodeAt(p)) {
        const uint8_t code = CodeAt(p);
        if (IsFieldMark(code)) {
          // A field mark carries only the handle of its field. If the handle leads to no field, 99
          // is shown in place of the kind.
          const TField* f = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
          out += (code == icFieldStart ? "<" : ">") + std::to_string(f ? f->Kind : 99);
        } else if (code == icSpecialChar) {
          const char16_t kind = ObjectCodeChar(code, CodeValueAt(p));
          out += kind == chParMark ? "|" : kind == chNoteReference ? "#" : "?";
        } else if (code == icSectionBreak) {
          out += "$";
        }
      } else {
        // The cast keeps plain ASCII only, which is enough for the texts used here.
        out += static_cast<char>(CharAt(p));
      }
      p += ItemSizeAt(p);
    }
  }
  return out;
}

std::string ShowStory(TDoc& doc, int story) {
  // An empty story has no first or last paragraph to ask for, so its count is checked first.
  return DocCore(doc).StoryCounts[story] ? Show(doc, DocCore(doc).StoryStart(story), DocCore(doc).GetStoryEnd(story))
                                         : "";
}

// ---------------------------------------------------------------------------
// Headers and footers

TEST(StoryBuilder, HeadersAndFootersBecomeContainersOfTheirSectionsSlots) {
  TFakeDocHost host;
  TSectionDoc d("one{S}\ntwo{S}\nthree");
  TDoc& doc = d.Doc();
  TField* header;
  TField* firstFooter;
  TField* laterFooter;
  {
    TStoryBuilder builder(doc);
    header = builder.AddHeaderFooter(d.S(0), hfHeader, {d.NewPar(u"Head")});
    firstFooter = builder.AddHeaderFooter(d.S(0), hfFirstFooter, {d.NewPar(u"F1"), d.NewPar(u"F2")});
    laterFooter = builder.AddHeaderFooter(d.S(2), hfFooter, {});
    builder.Commit();
  }
  EXPECT_EQ(DocCore(doc).StoryCounts[stMain], 3);
  // One paragraph for the header, two for the first-page footer and one that the builder makes for
  // the footer given without any.
  EXPECT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], 4);
  // The start mark opens the first paragraph of a container and the end mark follows the paragraph
  // mark of its last one.
  EXPECT_EQ(ShowStory(doc, stHeadersFooters), "<5Head|>5 / <5F1 / F2|>5 / <5|>5");
  EXPECT_EQ(ShowStory(doc, stMain), "one$ / two$ / three|");
  EXPECT_EQ(d.S(0).HeadersFooters[hfHeader], header);
  EXPECT_EQ(d.S(0).HeadersFooters[hfFirstFooter], firstFooter);
  EXPECT_EQ(d.S(2).HeadersFooters[hfFooter], laterFooter);

  // The field index finds each container around its whole text.
  TTextRange r;
  DocFields(doc).GetFieldRange(firstFooter, r);
  // Paragraphs 0 to 2 are the main text and 3 is the header, so this footer starts at 4. Its end
  // mark in paragraph 5 comes after F, 2 and the paragraph mark, at offset 3.
  EXPECT_EQ(r.Start.Pos, MakePos(4, 0));
  EXPECT_EQ(r.End.Pos, MakePos(5, 3));
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(0), &d.S(0));
}

TEST(StoryBuilder, ASectionWithoutItsOwnContainerShowsTheNearestEarlierOne) {
  TFakeDocHost host;
  TSectionDoc d("one{S}\ntwo{S}\nthree");
  TDoc& doc = d.Doc();
  TField* first;
  TField* third;
  {
    TStoryBuilder builder(doc);
    first = builder.AddHeaderFooter(d.S(0), hfHeader, {d.NewPar(u"A")});
    third = builder.AddHeaderFooter(d.S(2), hfHeader, {d.NewPar(u"C")});
    builder.Commit();
  }
  struct TCase {
    int32_t Section;
    int Slot;
    TField* Container;
    int32_t Holder;
  };
  // Section 1 has no header and shows that of section 0; section 2 uses its own. The holder is the
  // section whose container was found, or -1 with a null container. Slot 6 lies outside the range
  // and gives the same answer as an empty slot.
  const TCase cases[] = {
      {0, hfHeader, first, 0},    {1, hfHeader, first, 0},        {2, hfHeader, third, 2},
      {1, hfFooter, nullptr, -1}, {2, hfEvenHeader, nullptr, -1}, {2, 6, nullptr, -1},
  };
  for (const TCase& c : cases) {
    // Starts at a value that no case expects, so a call that leaves it unwritten is noticed.
    int32_t holder = 99;
    EXPECT_EQ(DocSections(doc).GetHeaderFooter(c.Section, c.Slot, &holder), c.Container) << c.Section << " " << c.Slot;
    EXPECT_EQ(holder, c.Holder) << c.Section << " " << c.Slot;
  }
}

TEST(StoryBuilder, ABadSlotMakesNoContainer) {
  TFakeDocHost host;
  TSectionDoc d("one");
  TStoryBuilder builder(d.Doc());
  // Slots run from 0 to 5, so 6 and -1 are the nearest values outside on either side.
  EXPECT_EQ(builder.AddHeaderFooter(d.S(0), 6, {d.NewPar(u"x")}), nullptr);
  EXPECT_EQ(builder.AddHeaderFooter(d.S(0), -1, {}), nullptr);
  builder.Commit();
  EXPECT_EQ(DocCore(d.Doc()).StoryCounts[stHeadersFooters], 0);
}

TEST(HeadersFooters, APageShowsTheSlotOfItsPosition) {
  struct TCase {
    uint8_t TitlePage, OddEven;
    bool FirstOfSection;
    int32_t PageIndex;
    int Header;
  };
  // The page index counts from 0, so indexes 1 and 3 are even pages. A title page wins over the
  // even-page slot, as the case with both settings on the section's first page at index 1 shows.
  const TCase cases[] = {
      {0, 0, true, 0, hfHeader},      {0, 0, false, 1, hfHeader},     {1, 0, true, 0, hfFirstHeader},
      {1, 0, false, 1, hfHeader},     {0, 1, false, 1, hfEvenHeader}, {0, 1, false, 2, hfHeader},
      {1, 1, true, 1, hfFirstHeader}, {1, 1, false, 3, hfEvenHeader},
  };
  for (const TCase& c : cases) {
    TPageParams params;
    SetDefaultPageParams(params);
    params.TitlePage = c.TitlePage;
    params.OddEvenHeaders = c.OddEven;
    EXPECT_EQ(PageHeaderFooterSlot(params, c.FirstOfSection, c.PageIndex, false), c.Header) << c.PageIndex;
    // Footers follow the same choice as headers, so the expected footer slot is derived from the
    // header slot.
    const int footer = c.Header == hfFirstHeader ? hfFirstFooter : c.Header == hfEvenHeader ? hfEvenFooter : hfFooter;
    EXPECT_EQ(PageHeaderFooterSlot(params, c.FirstOfSection, c.PageIndex, true), footer) << c.PageIndex;
  }
}

// ---------------------------------------------------------------------------
// Notes

TEST(StoryBuilder, NotesAreLinkedReferencesAndBodiesInTheirStories) {
  TFakeDocHost host;
  TSectionDoc d("Alpha{nopar}\nBeta");
  TDoc& doc = d.Doc();
  TField* f1;
  TField* e1;
  TField* f2;
  {
    TStoryBuilder builder(doc);
    // The markup left out the first paragraph's mark, so both references land directly after the
    // text. The mark is added by hand once they are in.
    f1 = builder.AddNoteReference(d.Par(0), false);
    e1 = builder.AddNoteReference(d.Par(0), true, u"**");
    d.Par(0).AppendCode(icSpecialChar, chParMark);
    // This paragraph already ends in its mark, so the reference is placed behind it, as the
    // expected text shows.
    f2 = builder.AddNoteReference(d.Par(1), false);
    // Bodies may come in any order; a reference without one gets an empty
    // paragraph.
    builder.AddNoteBody(*e1, {d.NewPar(u"end")});
    builder.AddNoteBody(*f1, {d.NewPar(u"one"), d.NewPar(u"more")});
    builder.Commit();
  }
  EXPECT_EQ(ShowStory(doc, stMain), "Alpha<3#>3<3**>3| / Beta|<3#>3");
  // The bodies stand in the order of their references. The second one belongs to f2, which was
  // given no body.
  EXPECT_EQ(ShowStory(doc, stFootnotes), "<2one / more|>2 / <2|>2");
  EXPECT_EQ(ShowStory(doc, stEndnotes), "<2end|>2");
  // Reference and body point at each other, so either can be reached from the other.
  for (TField* r : {f1, e1, f2}) {
    ASSERT_NE(r->Link, nullptr);
    EXPECT_EQ(r->Link->Kind, fkNoteBody);
    EXPECT_EQ(r->Link->Link, r);
  }
  EXPECT_EQ(e1->Link->NoteClass, 1);
  EXPECT_EQ(f1->Link->NoteClass, 0);
  // Bit 0 of the flags marks an automatically numbered note; the endnote with its own text "**"
  // has it clear.
  EXPECT_EQ(f1->Flags & 1, 1);
  EXPECT_EQ(e1->Flags & 1, 0);

  const int32_t notes = DocCore(doc).StoryStart(stFootnotes);
  TTextRange r;
  DocFields(doc).GetFieldRange(f1->Link, r);
  EXPECT_EQ(r.Start.Pos, MakePos(notes, 0));
  // The end mark sits in the second body paragraph behind the four letters of "more" and the
  // paragraph mark, at offset 5.
  EXPECT_EQ(r.End.Pos, MakePos(notes + 1, 5));
  DocFields(doc).GetFieldRange(f2->Link, r);
  EXPECT_EQ(r.Start.Pos, MakePos(notes + 2, 0));
  DocFields(doc).GetFieldRange(e1->Link, r);
  EXPECT_EQ(r.Start.Pos, MakePos(DocCore(doc).StoryStart(stEndnotes), 0));
  std::vector<TField*> references;
  DocNotes(doc).ListNoteReferences(references);
  // The list follows the main text, with footnotes and endnotes mixed.
  EXPECT_EQ(references, (std::vector<TField*>{f1, e1, f2}));
}

TEST(StoryBuilder, AReferenceWrapsTheCharacterTheReaderAppended) {
  TFakeDocHost host;
  struct TCase {
    const char* Text;
    bool Automatic;
    const char* Shown;
  };
  const TCase cases[] = {
      {"x{noteref}", true, "x<3#>3"},
      {"x*", false, "x<3*>3"},
      {"x{noteref}{b}", true, "x<3#>3"},
      {"", false, "<3>3"},
  };
  for (const TCase& c : cases) {
    TSectionDoc d(std::string(c.Text) + "{nopar}");
    TStoryBuilder builder(d.Doc());
    // The last character is put between the field marks and decides the kind: a note-number
    // character makes the note automatic, other text a custom mark. A trailing formatting code
    // does not hide that character, and an empty paragraph gets an empty field that is not
    // automatic.
    TField* r = builder.MarkNoteReference(d.Par(0), false);
    EXPECT_EQ((r->Flags & 1) != 0, c.Automatic) << c.Text;
    EXPECT_EQ(Show(d.Doc(), 0, 0), c.Shown) << c.Text;
  }
}

TEST(StoryBuilder, UncommittedParagraphsAreFreedWithTheBuilder) {
  TFakeDocHost host;
  TSectionDoc d("x");
  {
    TStoryBuilder builder(d.Doc());
    TField* r = builder.AddNoteReference(d.Par(0), false);
    builder.AddNoteBody(*r, {d.NewPar(u"lost")});
    builder.AddHeaderFooter(d.S(0), hfHeader, {d.NewPar(u"lost too")});
  }
  // Commit was never called, so the document still has only its own paragraph.
  EXPECT_EQ(DocCore(d.Doc()).ParCount(), 1);
}

// ---------------------------------------------------------------------------
// Numbering

TEST(NoteNumbering, NumbersFollowTheSectionsSettings) {
  TFakeDocHost host;
  // Each section: a paragraph that takes the notes, then its break.
  TSectionDoc d("a{nopar}\n{S}\nb{nopar}\n{S}\nc");
  TDoc& doc = d.Doc();
  // Section 1 starts afresh at 5 in capital letters, which gives E. Section 2 changes only the
  // format, so its count goes on from section 1.
  d.S(1).Footnotes.Restart = 1;
  d.S(1).Footnotes.StartNumber = 5;
  d.S(1).Footnotes.NumberFormat = 3;
  d.S(2).Footnotes.NumberFormat = 9;
  std::vector<TField*> refs;
  {
    TStoryBuilder builder(doc);
    // The section breaks stand in paragraphs 1 and 3, so steps of two reach the text paragraphs 0,
    // 2 and 4. Each gets two footnotes and one endnote, the order in which the expected values are
    // listed.
    for (int p = 0; p < 5; p += 2) {
      refs.push_back(builder.AddNoteReference(d.Par(p), false));
      refs.push_back(builder.AddNoteReference(d.Par(p), false, p == 2 ? u"x" : u""));
      refs.push_back(builder.AddNoteReference(d.Par(p), true));
    }
    builder.Commit();
  }
  // Footnotes: 1, 2 in section 0; E and a custom mark (5 given out before
  // it) in section 1; the symbols of 6 and 7 in section 2, continuing.
  // Endnotes (lower roman by default) run through the document.
  const std::vector<std::pair<std::u16string, int32_t>> expected = {
      {u"1", 1},  {u"2", 2}, {u"i", 1}, {u"E", 5}, {u"", 5}, {u"ii", 2}, {u"\u2020\u2020", 6}, {u"\u2021\u2021", 7},
      {u"iii", 3}};
  for (size_t i = 0; i < refs.size(); ++i) {
    // A custom mark has an empty result and does not advance the count: it holds 5 like the note
    // before it, and the next footnote becomes 6. Numbers 6 and 7 are past the first round of
    // symbols, so theirs are doubled.
    EXPECT_EQ(refs[i]->Result, expected[i].first) << i;
    EXPECT_EQ(refs[i]->Number, expected[i].second) << i;
  }
  // Commit has already numbered the notes. The result tells whether anything changed, so a second
  // pass returns false.
  EXPECT_FALSE(DocNotes(doc).RenumberNotes());
}

TEST(NoteNumbering, NoteNumbersInTheBodyShowTheReferencesText) {
  TFakeDocHost host;
  TSectionDoc d("a");
  TDoc& doc = d.Doc();
  TField* number = DocFields(doc).NewStoryField(fkNoteNumber);
  TField* r;
  {
    TStoryBuilder builder(doc);
    r = builder.AddNoteReference(d.Par(0), false);
    TPar* body = DocCore(doc).NewPar();
    // The number field is written into the body by hand, with its start mark, a note-number
    // character and its end mark; the handle in both marks ties them to the field.
    body->AppendCode(icFieldStart, static_cast<int32_t>(number->Handle()));
    body->AppendCode(icSpecialChar, chNoteReference);
    body->AppendCode(icFieldEnd, static_cast<int32_t>(number->Handle()));
    body->AppendText(u" text");
    builder.AddNoteBody(*r, {body});
    builder.Commit();
  }
  // The field sits in the body of r and takes over the text of that reference.
  EXPECT_EQ(number->Result, u"1");
  // Moving the first section's start number renumbers both.
  d.S(0).Footnotes.StartNumber = 4;
  // The new start number is a plain setting; this call carries it into the reference and the
  // body's number, and returns true because they changed.
  EXPECT_TRUE(DocNotes(doc).RenumberNotes());
  EXPECT_EQ(r->Result, u"4");
  EXPECT_EQ(number->Result, u"4");
}

}  // namespace

}  // namespace storybuildertest
