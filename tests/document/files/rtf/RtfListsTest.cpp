/*
 * Reads RTF with list tables and checks the list definitions, the lists of paragraphs and styles,
 * and the labels that the numbering pass makes from them. A paragraph names an override by its \ls
 * number, the override names a definition by its \listid, and the document keeps the definition
 * with the \ls numbers that led to it. Two tests write the document and read it again, which must
 * give equal lists. The last one feeds in broken tables and checks only that the values stay
 * within their limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"

namespace {

// Each paragraph's label text (without the follow character) after the
// numbering pass.
std::vector<std::string> Labels(TDoc& doc) {
  // Labels are made by this pass, so it has to run before they are read below.
  DocLists(doc).RenumberListLabels();
  std::vector<std::string> out;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    std::string text;
    // A paragraph without a label adds an empty text, which keeps the positions in the result
    // equal to the paragraph numbers.
    if (const TAutoListPar* label = GetListLabelPar(*DocCore(doc).GetPar(i))) {
      TParText plain(*const_cast<TAutoListPar*>(label));
      text = Utf16ToUtf8(plain.Text);
      // Takes off one tab or blank at most. A level that follows with nothing has none to take
      // off.
      if (!text.empty() && (text.back() == '\t' || text.back() == ' ')) text.pop_back();
    }
    out.push_back(text);
  }
  return out;
}

// Two lists: an outline list (decimal, then lower letters under it, the
// second level starting at 3 with a centred number) shared by overrides 1
// and 2, and a simple bulleted list (override 3) with a smaller label.
const char* const ListFixture =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "{\\*\\listtable"
    "{\\list\\listtemplateid7"
    "{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\leveljc1\\levelfollow1\\levelstartat3\\levelnorestart"
    "{\\leveltext\\'04\\'00.\\'01);}{\\levelnumbers\\'01\\'03;}\\b\\fi-360\\li1440}"
    "{\\listname Outline;}\\listid100}"
    "{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelfollow2{\\leveltext\\'01\\u8226 ?;}\\fs20}\\listid200}"
    "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'01\\'00;}}\\listid300}"
    "}"
    "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid100\\listoverridecount0\\ls2}{\\listoverride\\listid200\\listoverridecount0\\ls3}"
    "{\\listoverride\\listid999\\ls4}}"
    "\\pard\\ls1{\\listtext 1.\\tab}one\\par"
    "\\pard\\ls1\\ilvl1 sub\\par"
    "\\pard\\ls2\\ilvl0 two\\par"
    "\\pard\\ls3 dot\\par"
    "\\pard\\ls4 unknown\\par"
    "\\pard\\ls1\\ilvl1 sub again\\par}";

// The fixture defines the lists 100, 200 and 300 and overrides for 100 (twice), 200 and 999. List
// 300 has no override and 999 has no definition, so two lists remain.
TEST(RtfLists, ListTablesOverridesAndParagraphListsAreRead) {
  TRtfRead read(ListFixture);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  // Only definitions that an override names enter the document.
  ASSERT_EQ(DocLists(doc).AutoListCount(), 2);
  TAutoList& outline = *DocLists(doc).GetAutoList(0);
  TAutoList& bullets = *DocLists(doc).GetAutoList(1);
  // Both overrides of list 100 lead to one list object, so \ls1 and \ls2 count on together in the
  // labels below.
  EXPECT_EQ(outline.FileListNumbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(bullets.FileListNumbers, (std::vector<int32_t>{3}));
  EXPECT_EQ(outline.Simple, 0);
  EXPECT_EQ(bullets.Simple, 1);
  const TListLevel& second = outline.Levels[1];
  EXPECT_EQ(second.NumberType, ntLowerLetter);
  EXPECT_EQ(second.StartNumber, 3);
  EXPECT_EQ(second.Alignment, laCentre);
  EXPECT_EQ(second.Follow, lfSpace);
  EXPECT_TRUE(second.NoRestart);
  // The first byte of the level text, 4, is its length and is not kept, nor is the closing
  // semicolon. The units 0 and 1 are places for the numbers of those levels, not characters to
  // show.
  EXPECT_EQ(second.LevelText, (std::u16string{0, u'.', 1, u')'}));
  EXPECT_EQ(second.CharFormat[cpBold], 1);
  EXPECT_EQ(ParFormatGetProp(second.ParFormat, ppLeftIndent), 1440);
  EXPECT_EQ(bullets.Levels[0].LevelText, u"\u2022");
  EXPECT_EQ(bullets.Levels[0].CharFormat[cpSize], 20);
  EXPECT_EQ(bullets.Levels[0].Follow, lfNothing);

  // The listtext group is not text; an unknown override names no list.
  EXPECT_EQ(DocLists(doc).GetParList(0), &outline);
  EXPECT_EQ(DocLists(doc).GetParList(4), nullptr);
  // The second level starts at 3, which is "c". It does not restart after "2.", so its next
  // paragraph goes on with "d" and takes the new 2 in front. The last entry is the empty paragraph
  // after the final \par.
  EXPECT_EQ(Labels(doc), (std::vector<std::string>{"1.", "1.c)", "2.", "\u2022", "", "2.d)", ""}));
  EXPECT_EQ(Utf16ToUtf8(read.Text()).substr(0, 3), "one");
}

TEST(RtfLists, WrittenListsReadBackTheSame) {
  TRtfRead first(ListFixture);
  ASSERT_TRUE(first.Ok);
  // A picture bullet is not written; everything else of the definitions
  // comes back.
  TAutoList& outline = *DocLists(*first.Doc).GetAutoList(0);
  // Set by hand because the fixture has neither. The semicolon, the brace and the backslash mean
  // something in RTF, and 0x263A is beyond one byte, so the writer must escape all four for the
  // text to come back whole.
  outline.Levels[1].Legal = 1;
  outline.Levels[2].LevelText = std::u16string{0, u';', 1, u'{', 2, u'\\', 0x263A};
  const std::string rtf = WriteToMemory(*first.Doc);
  TRtfRead second(rtf);
  ASSERT_TRUE(second.Ok) << second.Context->Error;
  TDoc& a = *first.Doc;
  TDoc& b = *second.Doc;
  ASSERT_EQ(DocLists(b).AutoListCount(), DocLists(a).AutoListCount()) << rtf;
  for (int32_t n = 0; n < DocLists(a).AutoListCount(); ++n) {
    EXPECT_TRUE(AutoListsEqual(*DocLists(a).GetAutoList(n), *DocLists(b).GetAutoList(n), 0)) << n << "\n" << rtf;
  }
  for (int32_t i = 0; i < DocCore(a).ParCount(); ++i) {
    // The two documents own different list objects, so positions are compared and not pointers.
    EXPECT_EQ(DocLists(a).IndexOfAutoList(DocLists(a).GetParList(i)),
              DocLists(b).IndexOfAutoList(DocLists(b).GetParList(i)))
        << i;
    EXPECT_EQ(DocLists(a).GetParListLevel(i), DocLists(b).GetParListLevel(i)) << i;
  }
  EXPECT_EQ(Labels(b), Labels(a));
  // Written again, the same RTF.
  EXPECT_EQ(WriteToMemory(b), rtf);
}

// The style sheet stands before the list tables here, so the \ls2 of a style names an override
// that the reader has not met yet. The link must still lead to the second list once the tables are
// read.
TEST(RtfLists, StylesKeepTheirListsThroughAWriteAndARead) {
  TRtfRead first(
      "{\\rtf1{\\stylesheet{Normal;}{\\s1\\ls2\\ilvl1 List Para;}{\\s2 Plain;}}"
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}"
      "{\\list{\\listlevel{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}}\\listid8}}"
      "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
      "\\pard\\ls1 a\\par\\pard\\s1\\ls2\\ilvl1 b\\par}");
  ASSERT_TRUE(first.Ok);
  TDoc& a = *first.Doc;
  ASSERT_EQ(DocLists(a).AutoListCount(), 2);
  // The property holds the handle of the list, not its \ls number, and so it is compared with the
  // handle from the same document.
  ASSERT_EQ(ParFormatGetProp(DocFormats(a).Styles->Style(1)->ParFormat, ppList),
            int32_t(DocLists(a).GetAutoList(1)->Handle()));
  const std::string rtf = WriteToMemory(a);
  TRtfRead second(rtf);
  ASSERT_TRUE(second.Ok) << rtf;
  TDoc& b = *second.Doc;
  ASSERT_EQ(DocLists(b).AutoListCount(), 2) << rtf;
  // Guards the access to the styles 1 and 2 below.
  ASSERT_GE(DocFormats(b).Styles->Count(), 3);
  EXPECT_EQ(ParFormatGetProp(DocFormats(b).Styles->Style(1)->ParFormat, ppList),
            int32_t(DocLists(b).GetAutoList(1)->Handle()))
      << rtf;
  EXPECT_EQ(ParFormatGetProp(DocFormats(b).Styles->Style(1)->ParFormat, ppListLevel), 1);
  // A style without a list leaves the property undefined and does not get a link to some first
  // list.
  EXPECT_EQ(ParFormatGetProp(DocFormats(b).Styles->Style(2)->ParFormat, ppList), UndefinedProp);
  EXPECT_TRUE(DocLists(b).IsStyleList(DocLists(b).GetAutoList(1)));
  // The bulleted list is used by a paragraph alone, and that does not make it the list of a style.
  EXPECT_FALSE(DocLists(b).IsStyleList(DocLists(b).GetAutoList(0)));
}

TEST(RtfLists, HostileListTablesAreBounded) {
  struct TCase {
    const char* Name;
    std::string Rtf;
  };
  // 5000 list groups are opened inside one another and almost none are closed, so a reader that
  // recurses without a limit would run out of stack.
  std::string deep = "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'02\\'00.;}";
  for (int i = 0; i < 5000; ++i) deep += "{\\list";
  deep += "}}}";
  std::string manyLevels = "{\\rtf1{\\*\\listtable{\\list";
  // Gives 40 level groups, a start below zero and a text length of 0x7f, or 127, with a single
  // semicolon behind it.
  for (int i = 0; i < 40; ++i) manyLevels += "{\\listlevel\\levelnfc3\\levelstartat-5{\\leveltext\\'7f;}}";
  manyLevels += "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 x\\par}";
  const TCase cases[] = {
      {"nesting", deep},
      {"many levels, negative start, length past the text", manyLevels},
      {"cut inside a level", "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelstartat99999999999{\\leveltext\\'05"},
      {"override before its list and twice",
       "{\\rtf1{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}"
       "{\\listoverride\\listid1\\ls1}}\\ls1 x\\par}"},
  };
  for (const TCase& c : cases) {
    // Ok is not checked, since a case may fail to read. The document must exist either way, and
    // whatever lists it got must keep to the limits.
    TRtfRead read(c.Rtf);
    SCOPED_TRACE(c.Name);
    for (int32_t n = 0; n < DocLists(*read.Doc).AutoListCount(); ++n) {
      const TAutoList& list = *DocLists(*read.Doc).GetAutoList(n);
      for (const TListLevel& level : list.Levels) {
        EXPECT_GE(level.StartNumber, 0);
        EXPECT_LE(level.StartNumber, MaxListStartNumber);
        EXPECT_LE(level.LevelText.size(), 255u);
      }
    }
    // The result is not used; the call shows that the numbering pass copes with such lists.
    Labels(*read.Doc);
  }
  TRtfRead many(manyLevels);
  ASSERT_EQ(DocLists(*many.Doc).AutoListCount(), 1);
  EXPECT_EQ(Labels(*many.Doc)[0], "");  // start 0 in letters has no text
}

}  // namespace
