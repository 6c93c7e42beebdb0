// AutoCorrect as the user types, in the running program with nothing set
// up: typing errors and symbols are replaced, sentences start with a
// capital, straight quotes turn curly and ordinals get their superscript;
// each keystroke's corrections are one undo step that leaves the typing.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(AutoCorrect, TypingErrorIsCorrectedAndOneUndoGivesItBack) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("I saw teh cat");
    EXPECT_EQ(kdr.DocText(*doc), "I saw the cat");
    // Right after the space: the correction goes, the space stays.
    kdr.Type(" and teh ");
    EXPECT_EQ(kdr.DocText(*doc), "I saw the cat and the ");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), "I saw the cat and teh ");
    // The next Undo takes the typing back as usual: the word with its
    // space.
    ASSERT_TRUE(kdr.ClickMenu(cmdUndo));
    EXPECT_EQ(kdr.DocText(*doc), "I saw the cat and ");
  }));
}

TEST(AutoCorrect, SymbolsCapitalsAndQuotesAsYouType) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // A new sentence starts with a capital; two initial capitals are
    // mended; "(c)" becomes the sign as soon as ")" is typed.
    kdr.Type("this is THe text (c) ");
    EXPECT_EQ(kdr.DocText(*doc), "This is The text \u00A9 ");
    kdr.Type("she said \"it's fine\" ");
    EXPECT_EQ(kdr.DocText(*doc), "This is The text \u00A9 she said \u201Cit\u2019s fine\u201D ");
  }));
}

TEST(AutoCorrect, CorrectionsAreSavedWithTheirFormat) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("The 21st (c) \"quote\" www.example.com ");
    ASSERT_EQ(kdr.DocText(*doc), "The 21st \u00A9 \u201Cquote\u201D www.example.com ");
    // The ordinal's suffix is superscript, its number is not (the format
    // read at an offset is the character's before it).
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 6)[cpScript], 0);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 7)[cpScript], 1);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 8)[cpScript], 1);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 9)[cpScript], 0);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "The 21st \u00A9 \u201Cquote\u201D www.example.com ");
    const std::string rtf = ReadFileBytes(path);
    EXPECT_NE(rtf.find("\\super"), std::string::npos) << rtf;
    // The address became a link to the web.
    EXPECT_NE(rtf.find("HYPERLINK \"http://www.example.com\""), std::string::npos) << rtf;
  }));
}

TEST(AutoCorrect, TypedLabelsBecomeListsOnEnter) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("Fix teh (c) 1st\n* item\nnext\n\n1. one\ntwo");
    // Each paragraph starts a sentence: its first word, once ended, gets a
    // capital.
    ASSERT_EQ(kdr.DocText(*doc), "Fix the \u00A9 1st\r\nItem\r\nNext\r\n\r\nOne\r\ntwo");
    // "st" typed before Enter is superscript too.
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 12)[cpScript], 1);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 13)[cpScript], 1);
    // Two bulleted paragraphs, then (after an empty one that ends the list)
    // two numbered ones.
    TAutoList* bullets = DocLists(*doc).GetParList(1);
    ASSERT_NE(bullets, nullptr);
    EXPECT_TRUE(bullets->IsBulletLevel(0));
    EXPECT_EQ(DocLists(*doc).GetParList(2), bullets);
    TAutoList* numbers = DocLists(*doc).GetParList(4);
    ASSERT_NE(numbers, nullptr);
    EXPECT_FALSE(numbers->IsBulletLevel(0));
    EXPECT_EQ(DocLists(*doc).GetParList(5), numbers);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    const std::string rtf = ReadFileBytes(path);
    EXPECT_NE(rtf.find("\\ls"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\super"), std::string::npos) << rtf;
  }));
}

TEST(AutoCorrect, AnArrowBulletKeepsItsFontThroughSaveAndReopen) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/arrows.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  auto arrowFont = [](const TAutoList& list) {
    const TRegFont* font = RegFontFromHandle(list.Level(0).CharFormat[cpFont]);
    return font ? font->Name : std::u16string();
  };
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("> item\nnext");
    ASSERT_EQ(kdr.DocText(*doc), "Item\r\nnext");
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), list);
    EXPECT_TRUE(list->IsBulletLevel(0));
    EXPECT_EQ(list->Level(0).LevelText, u"\u00D8");
    EXPECT_EQ(arrowFont(*list), u"Wingdings");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(kdr.DocText(*doc), "Item\r\nnext");
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DocLists(*doc).GetParList(1), list);
    EXPECT_EQ(list->Level(0).LevelText, u"\u00D8");
    EXPECT_EQ(arrowFont(*list), u"Wingdings");
  }));
}

TEST(AutoCorrect, CapsLockWordsLinesAndTableRowsAsTyped) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/typed.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("We ");
    // Typed with Caps Lock on: Shift gives the small first letter.
    ASSERT_TRUE(SimulateSystemKey('S', ssShift, u"s"));
    for (char16_t c : std::u16string(u"AID")) ASSERT_TRUE(SimulateSystemKey(static_cast<uint16_t>(c), 0, {&c, 1}));
    kdr.Type(" it\n");
    // "--" becomes an en dash as it is typed; the third dash and Enter make
    // the line.
    kdr.Type("---\n");
    // A typed tab leaves the caret after it.
    kdr.Type("|\t");
    EXPECT_EQ(DocSelection(*doc).Caret.Pos, MakePos(2, 2));
    kdr.Type("|\t|\n");
    std::u16string first;
    for (int32_t i = 0; i + 1 < DocCore(*doc).GetParLength(0); ++i) first += DocCore(*doc).GetParChar(0, i);
    EXPECT_EQ(first, u"We Said it");
    EXPECT_FALSE(DocTables(*doc).IsTablePar(1)) << "the line's paragraph";
    EXPECT_TRUE(DocTables(*doc).IsTablePar(2)) << kdr.DocText(*doc);
    EXPECT_TRUE(DocTables(*doc).IsTablePar(3));
    EXPECT_EQ(DocSelection(*doc).Caret.Pos, MakePos(2, 0)) << "the caret goes to the first cell";
    kdr.Type("a");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    const std::string rtf = ReadFileBytes(path);
    EXPECT_NE(rtf.find("fHorizRule"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cell"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("---"), std::string::npos);
  }));
}

TEST(AutoCorrect, ATypedLabelInATableCellMakesAListInTheCell) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/cell.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // A typed row, then a bullet and two items in its first cell.
    kdr.Type("|\t|\t|\n");
    ASSERT_EQ(DocSelection(*doc).Caret.Pos, MakePos(0, 0)) << kdr.DocText(*doc);
    kdr.Type("* item\nnext");
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr) << kdr.DocText(*doc);
    EXPECT_TRUE(list->IsBulletLevel(0));
    EXPECT_EQ(DocLists(*doc).GetParList(1), list);
    EXPECT_TRUE(DocTables(*doc).IsTablePar(0) && DocTables(*doc).IsTablePar(1));
    std::u16string first;
    for (int32_t i = 0; i + 1 < DocCore(*doc).GetParLength(0); ++i) first += DocCore(*doc).GetParChar(0, i);
    EXPECT_EQ(first, u"Item");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    const std::string rtf = ReadFileBytes(path);
    EXPECT_NE(rtf.find("\\ls"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cell"), std::string::npos) << rtf;
  }));
}

}  // namespace
