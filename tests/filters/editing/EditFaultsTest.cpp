// Faults that long editing sessions met, each reduced to the few edits
// that show it: pasting part of a table row into ordinary text, undoing a
// paste that brought list definitions, undo and redo keeping the formats
// of paragraph and cell marks and of the text behind a replaced range,
// typing or pasting over text and a table row, pasting content that
// brings notes or headers along, typing at the end of a header read from
// DOCX.
// Documents go through the open pipeline as RTF, as a session's do.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/tables/TableOperations.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/HeadersFooters.h"
#include "filters/registry/FilterReaders.h"
#include "tests/filters/docx/DocxTestSupport.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/EditSession.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

class EditFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFilterReaders();
    InstallTableEditor();
    CreateServiceBitmap(1200, 900);
  }
  void TearDown() override {
    SetTableEditor(nullptr);
    FreeServiceBitmap();
  }
  // As at the program's start-up: paragraphs tell shapes where they stand,
  // so that the layout places floating ones.
  TModelObjectServicesScope ModelServices;

  // A described document written as RTF and opened as a session opens it.
  static TDocPtr Open(const char* description) {
    TTestDoc source(description);
    return OpenEditSessionDocument(EditSessionRtf(source.Doc()));
  }

  // Copies start..end as RTF and pastes it at a caret position.
  static void CopyAndPaste(TDoc& doc, TTextPos start, TTextPos end, TTextPos at) {
    const TTextRange source{{start, 0}, {end, 0}};
    const std::string rtf = ClipDocumentIo().Write(doc, source, cdRtf, -1, std::string());
    ASSERT_FALSE(rtf.empty());
    TMemory memory;
    memory.AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    DocSelection(doc).SetSelection(at.Par, at.Offset, at.Par, at.Offset, 0);
    DocSelection(doc).SetCaret(TCaretPos{at, 0, 0}, 4);
    DocState(doc).DoDataOperation(ocPasteData, &paste);
  }

  static std::string Text(TDoc& doc) {
    std::string out;
    for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
      if (p > 0) out += '|';
      for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(p); ++i) {
        const char16_t c = DocCore(doc).GetParChar(p, i);
        out += c < 128 ? static_cast<char>(c) : '?';
      }
    }
    return out;
  }

  TFontManager Fonts;
  TScopedSeam<TDocViewService> View{SetDocViewService, GetDocViewService, &LayoutViewService()};
};

// The end of a table row without its row end, pasted into a paragraph
// outside the table, comes in as ordinary paragraphs: no cell or paragraph
// mark is left inside a paragraph, also when the copied text is formatted
// (its format codes stand behind the last cell's end), and one undo step
// takes it back.
TEST_F(EditFaultsTest, PartOfATableRowPastedIntoOrdinaryText) {
  const struct {
    const char* Name;
    const char* Document;
    TTextPos Start, End;
    const char* Expected;
  } cases[] = {
      {"the end of a plain cell", "ab{cell}\n{row 0 2000}\nplain text", MakePos(0, 1), MakePos(1, 0),
       "ab||plbain text"},
      {"the end of a bold cell", "{b}ab{cell}\n{row 0 2000}\nplain text", MakePos(0, 1), MakePos(1, 0),
       "ab||plbain text"},
      {"a bold cell of two paragraphs", "{b}one\n{b}two{cell}\n{row 0 2000}\nplain text", MakePos(0, 1),
       MakePos(2, 0), "one|two||plne|twoain text"},
      {"the last cells of a row", "a{cell}\n{i}b{cell}\n{row 0 1000 2000}\nplain text", MakePos(0, 0),
       MakePos(2, 0), "a|b||pla|bain text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const int32_t plain = DocCore(*doc).GetStoryEnd(stMain);
    CopyAndPaste(*doc, c.Start, c.End, MakePos(plain, 2));
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    EXPECT_EQ(Text(*doc), c.Expected);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back";
  }
}

// A paste of list paragraphs brings their list definitions into the
// document; undoing the paste takes them away again, and redoing brings
// them back, whether the pasted list continues a list of the document or
// stands alone.
TEST_F(EditFaultsTest, UndoingAPasteTakesItsListDefinitionsAway) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1{\\leveltext "
      "\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-283\\li709}\\listid1}"
      "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext "
      "\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-283\\li709}\\listid2}}"
      "{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
      "\\pard plain first\\par"
      "\\pard\\ls1\\fi-283\\li709 bullet one\\par"
      "\\pard\\ls1\\fi-283\\li709 bullet two\\par"
      "\\pard plain middle\\par"
      "\\pard\\ls2\\fi-283\\li709 number one\\par"
      "\\pard plain last\\par}";
  const struct {
    const char* Name;
    TTextPos Start, End, At;
  } cases[] = {
      {"bullets pasted into plain text", MakePos(1, 0), MakePos(3, 0), MakePos(5, 3)},
      {"a numbered paragraph pasted after the bullets", MakePos(4, 0), MakePos(5, 0), MakePos(3, 0)},
      {"both lists at once", MakePos(1, 0), MakePos(5, 0), MakePos(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = OpenEditSessionDocument(rtf);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const size_t lists = DocLists(*doc).AutoLists.size();
    ASSERT_GE(lists, 2u);
    CopyAndPaste(*doc, c.Start, c.End, c.At);
    const std::string after = EditSessionRtf(*doc);
    ASSERT_NE(after, before);
    DocUndo(*doc).Undo();
    EXPECT_EQ(DocLists(*doc).AutoLists.size(), lists);
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back";
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the paste back";
  }
}

// Undo and redo give back the formats of paragraph and cell marks: a break
// typed, or paragraphs pasted, at the end of a bold or italic run whose
// mark is plain (or the reverse) are taken back without carrying the run's
// format onto the mark, and brought back with it.
TEST_F(EditFaultsTest, UndoAndRedoKeepTheFormatsOfParagraphAndCellMarks) {
  const struct {
    const char* Name;
    const char* Document;
    TTextPos At;
    const char16_t* Typed;  // nil: paragraph 0 and 1 copied and pasted
  } cases[] = {
      {"Enter behind a bold run", "{b}Heading{/b}\nbody", MakePos(0, 7), u"\r"},
      {"Enter behind an italic run in a cell", "{i}x{/i}{cell}\n{row 0 2000}\nbody", MakePos(0, 1), u"\r"},
      {"two lines typed behind a plain run before a bold mark", "plain{b}\nbody", MakePos(0, 5), u"a\rb\rc"},
      {"paragraphs pasted inside a bold run", "one\ntwo\n{b}bold text{/b}", MakePos(2, 4), nullptr},
      {"paragraphs pasted behind an italic run in a cell", "one\ntwo\n{i}it{/i}{cell}\n{row 0 2000}",
       MakePos(2, 2), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    if (c.Typed) {
      DocSelection(*doc).SetSelection(c.At.Par, c.At.Offset, c.At.Par, c.At.Offset, 0);
      DocSelection(*doc).SetCaret(TCaretPos{c.At, 0, 0}, 4);
      std::u16string text = c.Typed;
      DocState(*doc).DoDataOperation(ocTypeText, &text);
    } else {
      CopyAndPaste(*doc, MakePos(0, 0), MakePos(2, 0), c.At);
    }
    const std::string after = EditSessionRtf(*doc);
    ASSERT_NE(after, before);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the edit back:\n" << DumpDocument(*doc);
  }
}

// Text typed over a selection of whole cells lands behind the table, never
// behind the last cell's end mark inside its paragraph, whatever the text;
// also when the caret was left behind that mark.  One undo step takes it
// back.
TEST_F(EditFaultsTest, TypingOverWholeCells) {
  const char16_t* const typed[] = {u"x", u"\t", u"\r", u"ab\rcd"};
  for (const bool keepSelection : {true, false})
    for (const char16_t* text : typed) {
      SCOPED_TRACE(std::string(keepSelection ? "over the selection, " : "at the caret it left, ") + "typed " +
                   std::to_string(std::u16string(text).size()) + " characters");
      TDocPtr doc = Open("before\na{cell}\nb{br}c{cell}\n{row 0 1500 3000}\nafter");
      ASSERT_NE(doc, nullptr);
      const std::string before = EditSessionRtf(*doc), plain = Text(*doc);
      DocSelection(*doc).SetSelection(1, 0, 2, 1, 0);  // grows to both cells
      const TTextPos end = DocSelection(*doc).Selection->GetItem(0)->End.Pos;
      ASSERT_EQ(end, MakePos(2, DocCore(*doc).GetParLength(2)));
      DocSelection(*doc).SetCaret(TCaretPos{end, 0, 0}, keepSelection ? 0 : 4);
      std::u16string input = text;
      DocState(*doc).DoDataOperation(ocTypeText, &input);
      EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
      std::string expected = plain.substr(0, plain.size() - 5);
      for (const char16_t c : input) expected += c == u'\r' ? '|' : static_cast<char>(c);
      EXPECT_EQ(Text(*doc), expected + "after");
      DocUndo(*doc).Undo();
      EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back";
    }
}

// Typing or pasting over a selection from text above a table to the end of
// its first row: typed or pasted text goes at the end of the row's last
// cell (it went into the first cell of the next row); pasted rows go in
// before the next row and leave every row matching its definition (they
// went into the cell and split the row).  Undo and redo give each state
// back.
TEST_F(EditFaultsTest, TypingOrPastingOverTextAndATableRow) {
  const struct {
    const char* Name;
    TTextPos CopyStart, CopyEnd;  // equal: "Q" typed
    const char* Expected;
  } cases[] = {
      {"a letter typed", MakePos(0, 0), MakePos(0, 0), "before|a|bQ||c|d||after|z||end"},
      {"text pasted", MakePos(7, 0), MakePos(7, 2), "before|a|baf||c|d||after|z||end"},
      // (as a row of its own, before the row after the selection)
      {"a table row pasted", MakePos(8, 0), MakePos(9, 1), "before|a|b||z||c|d||after|z||end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(
        "before\na{cell}\nb{cell}\n{row 0 1500 3000}\nc{cell}\nd{cell}\n{row 0 1500 3000}\nafter\n"
        "z{cell}\n{row 0 3000}\nend");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(DocTables(*doc).IsRowEndPar(3) && DocTables(*doc).IsRowEndPar(9));
    const std::string before = EditSessionRtf(*doc);
    std::string rtf;
    if (!(c.CopyStart == c.CopyEnd)) {
      rtf = ClipDocumentIo().Write(*doc, TTextRange{{c.CopyStart, 0}, {c.CopyEnd, 0}}, cdRtf, -1, {});
      ASSERT_FALSE(rtf.empty());
    }
    DocSelection(*doc).SetSelection(0, 1, 1, 0, 0);  // grows to the end of the first row
    const TTextRange selected = *DocSelection(*doc).Selection->GetItem(0);
    ASSERT_EQ(selected.End.Pos, MakePos(3, 1));
    DocSelection(*doc).SetCaret(TCaretPos{selected.End.Pos, 0, 0}, 0);
    if (rtf.empty()) {
      std::u16string text = u"Q";
      DocState(*doc).DoDataOperation(ocTypeText, &text);
    } else {
      TMemory memory;
      memory.AssignString(rtf);
      TPasteData paste;
      paste.Source = psRtfBlock;
      paste.Memory = &memory;
      DocState(*doc).DoDataOperation(ocPasteData, &paste);
    }
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    EXPECT_EQ(Text(*doc), c.Expected);
    const std::string after = EditSessionRtf(*doc);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back";
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the edit back";
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
  }
}

// Redo brings back typed or pasted text with the text behind it in its own
// format, also when tidying the paragraph in between dropped the code that
// closed the new text's format.
TEST_F(EditFaultsTest, RedoKeepsTheFormatBehindTheNewText) {
  const struct {
    const char* Name;
    TTextPos Start, End, At;
  } cases[] = {
      {"a large letter pasted into plain text", MakePos(1, 0), MakePos(1, 1), MakePos(0, 1)},
      {"a small word pasted into large text", MakePos(1, 8), MakePos(1, 13), MakePos(1, 2)},
      {"a large letter pasted at a paragraph's end", MakePos(1, 0), MakePos(1, 1), MakePos(0, 3)},
  };
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "\\pard one\\par\\pard {\\fs48 large} and {\\fs16 small}\\par}";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = OpenEditSessionDocument(rtf);
    ASSERT_NE(doc, nullptr);
    CopyAndPaste(*doc, c.Start, c.End, c.At);
    const std::string after = EditSessionRtf(*doc);
    DocUndo(*doc).Undo();
    DocUndo(*doc).Redo();
    EXPECT_EQ(EditSessionRtf(*doc), after);
  }
}

// A table put into the middle of a formatted run cuts the paragraph in
// two: the text behind the table keeps its format, undo gives back the
// paragraph as it was (its mark in its own format too) and redo the table,
// its first cell keeping the codes that format it also when the text
// behind was tidied in between.
TEST_F(EditFaultsTest, ATableInsideAFormattedRun) {
  const struct {
    const char* Name;
    TTextPos At;
    int32_t Size;  // of the text behind the table, in half points
  } cases[] = {
      {"inside a small run before a plain mark", MakePos(1, 12), 16},
      {"inside a large run", MakePos(1, 2), 48},
      {"between two runs", MakePos(1, 5), 24},
      {"at the start of a bold run behind a large one", MakePos(2, 3), 24},
  };
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "\\pard one\\par\\pard {\\fs48 large} and {\\fs16 small}\\par\\pard {\\fs48 big}{\\b  bold} x\\par}";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = OpenEditSessionDocument(rtf);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    DocSelection(*doc).SetSelection(c.At.Par, c.At.Offset, c.At.Par, c.At.Offset, 0);
    DocSelection(*doc).SetCaret(TCaretPos{c.At, 0, 0}, 4);
    TInsertTableRequest request;
    request.Rows = 1;
    request.Columns = 2;
    DocState(*doc).DoDataOperation(ocInsertTable, &request);
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    int32_t behind = c.At.Par + 1;
    while (behind < DocCore(*doc).GetStoryEnd(stMain) && DocTables(*doc).IsTablePar(behind)) ++behind;
    ASSERT_TRUE(DocTables(*doc).IsTablePar(behind - 1));
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(behind, 0)[cpSize], c.Size);
    const std::string after = EditSessionRtf(*doc);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the table back:\n" << DumpDocument(*doc);
  }
}

// Text typed or pasted over a range whose ends lie in runs of different
// formats: after undo and redo, undoing again gives back the text behind
// the range in its own format, within one paragraph (the new text's codes,
// tidied into the run behind it, go with it) and across paragraphs (the
// codes at the cut belong to the text behind, not to the run before it).
TEST_F(EditFaultsTest, UndoAfterRedoKeepsTheFormatBehindTheReplacedRange) {
  const struct {
    const char* Name;
    const char* Document;
    TTextPos Start, End;
    const char16_t* Typed;  // nil: paragraph 2 copied and pasted
  } cases[] = {
      {"a space typed over the start of an underlined word", "one\nwith {ul=1}underlined{ul=0} words", MakePos(1, 5),
       MakePos(1, 10), u" "},
      {"a letter typed from plain text into a bold run", "one {b}bold{/b} two", MakePos(0, 2), MakePos(0, 6), u"x"},
      {"typed from an italic run into plain text", "plain {i}italic{/i} words\nsecond paragraph\nthird", MakePos(0, 8),
       MakePos(1, 7), u"a\rb"},
      {"typed from plain text into a bold run", "plain words\nsecond {b}bold{/b} end\nthird", MakePos(0, 3),
       MakePos(1, 9), u"x\r"},
      {"pasted from a large run into plain text", "{size=40}large{size=24} words\nsecond paragraph\nthird\n",
       MakePos(0, 2), MakePos(1, 3), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    if (c.Typed) {
      DocSelection(*doc).SetSelection(c.Start.Par, c.Start.Offset, c.End.Par, c.End.Offset, 0);
      DocSelection(*doc).SetCaret(TCaretPos{c.End, 0, 0}, 0);
      std::u16string text = c.Typed;
      DocState(*doc).DoDataOperation(ocTypeText, &text);
    } else {
      const TTextRange source{{MakePos(2, 0), 0}, {MakePos(3, 0), 0}};
      const std::string rtf = ClipDocumentIo().Write(*doc, source, cdRtf, -1, std::string());
      TMemory memory;
      memory.AssignString(rtf);
      TPasteData paste;
      paste.Source = psRtfBlock;
      paste.Memory = &memory;
      DocSelection(*doc).SetSelection(c.Start.Par, c.Start.Offset, c.End.Par, c.End.Offset, 0);
      DocSelection(*doc).SetCaret(TCaretPos{c.End, 0, 0}, 0);
      DocState(*doc).DoDataOperation(ocPasteData, &paste);
    }
    const std::string after = EditSessionRtf(*doc);
    ASSERT_NE(after, before);
    DocUndo(*doc).Undo();
    ASSERT_TRUE(EditSessionRtf(*doc) == before) << "the first undo did not give the document back";
    DocUndo(*doc).Redo();
    ASSERT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the edit back";
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo after the redo did not give the document back:\n"
                                                << DumpDocument(*doc);
  }
}

// New paragraphs put in at the start of a paragraph leave its text in its
// own format: a row inserted before a row whose first cell begins with
// formatted text, or paragraphs typed or pasted at the start of a
// formatted paragraph.  Undo gives the document back and redo the edit.
TEST_F(EditFaultsTest, ParagraphsPutInAtTheStartOfAFormattedParagraph) {
  const struct {
    const char* Name;
    const char* Document;
    TTextPos At;
    uint8_t TableCode;  // 0: text typed, or pasted when Typed is nil
    const char16_t* Typed;
    int32_t Text, Moved;  // the paragraph of the text before and after
  } cases[] = {
      {"a row inserted below, before a large bold cell",
       "a{cell}\n{row 0 2000}\n{size=32}{b}le{size=24}{/b}{cell}\n{row 0 2000}\nafter", MakePos(0, 0),
       ocInsertRowsBelow, nullptr, 2, 4},
      {"a row inserted above a large bold cell", "{size=32}{b}le{size=24}{/b}{cell}\n{row 0 2000}\nafter",
       MakePos(0, 1), ocInsertRowsAbove, nullptr, 0, 2},
      {"a break typed at the start of a bold paragraph", "one\n{b}le{/b} plain", MakePos(1, 0), 0, u"x\r", 1, 2},
      {"paragraphs pasted at the start of an italic paragraph", "one\ntwo\n{i}le{/i} plain", MakePos(2, 0), 0, nullptr,
       2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const TCharFormat format = DocFormats(*doc).GetParCharFormat(c.Text, 1);
    if (c.TableCode) {
      DocSelection(*doc).SetSelection(c.At.Par, c.At.Offset, c.At.Par, c.At.Offset, 0);
      DocSelection(*doc).SetCaret(TCaretPos{c.At, 0, 0}, 4);
      DocState(*doc).DoOperation(c.TableCode, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else if (c.Typed) {
      DocSelection(*doc).SetSelection(c.At.Par, c.At.Offset, c.At.Par, c.At.Offset, 0);
      DocSelection(*doc).SetCaret(TCaretPos{c.At, 0, 0}, 4);
      std::u16string text = c.Typed;
      DocState(*doc).DoDataOperation(ocTypeText, &text);
    } else {
      CopyAndPaste(*doc, MakePos(0, 0), MakePos(2, 0), c.At);
    }
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    ASSERT_GT(DocCore(*doc).GetParLength(c.Moved), 2);
    EXPECT_EQ(DocCore(*doc).GetParChar(c.Moved, 0), u'l');
    EXPECT_TRUE(CharFormatsEqual(DocFormats(*doc).GetParCharFormat(c.Moved, 1), format))
        << "the text lost its format:\n"
        << DumpDocument(*doc);
    const std::string after = EditSessionRtf(*doc);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the edit back:\n" << DumpDocument(*doc);
  }
}

// Paragraphs pasted over the mark of a paragraph whose text ends in
// another format than its mark: undo gives back the mark in its own format
// and the next paragraph in its own (the codes that another record put at
// the same cut, as long as those it noted but in another order, are not
// taken for its own).
TEST_F(EditFaultsTest, UndoOfParagraphsPastedOverAMarkOfAnotherFormat) {
  const struct {
    const char* Name;
    const char* Document;
  } cases[] = {
      {"a large bold heading with a plain mark", "{size=32}{b}Heading{/b}\nPlain text\nx\na"},
      {"an italic word of a small size before a plain mark", "{size=16}{i}Heading{/i}\nPlain text\nx\na"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const TTextRange source{{MakePos(2, 1), 0}, {MakePos(3, 1), 0}};
    const std::string rtf = ClipDocumentIo().Write(*doc, source, cdRtf, -1, std::string());
    TMemory memory;
    memory.AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    DocSelection(*doc).SetSelection(0, 7, 0, 8, 0);
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 8), 0, 0}, 0);
    DocState(*doc).DoDataOperation(ocPasteData, &paste);
    const std::string after = EditSessionRtf(*doc);
    ASSERT_NE(after, before);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the paste back:\n" << DumpDocument(*doc);
  }
}

// Paragraphs pasted over the end mark of an empty cell, the caret behind
// that mark as a selection leaves it, go into the cell: no table paragraph
// is left outside a row, and one undo step takes them back.
TEST_F(EditFaultsTest, ParagraphsPastedOverTheMarkOfAnEmptyCell) {
  const struct {
    const char* Name;
    const char* Document;
    int32_t Cell;
    const char* Expected;
  } cases[] = {
      {"the last cell of the last row", "after\na{cell}\n{cell}\n{row 0 1000 2000}\nend", 2, "after|a|after|||end"},
      {"the first cell of a row", "after\n{cell}\nb{cell}\n{row 0 1000 2000}\nend", 1, "after|after||b||end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(c.Document);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const TTextRange source{{MakePos(0, 0), 0}, {MakePos(1, 0), 0}};
    const std::string rtf = ClipDocumentIo().Write(*doc, source, cdRtf, -1, std::string());
    TMemory memory;
    memory.AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    DocSelection(*doc).SetSelection(c.Cell, 0, c.Cell, 1, 0);
    DocSelection(*doc).SetCaret(TCaretPos{DocSelection(*doc).Selection->GetItem(0)->End.Pos, 0, 0}, 0);
    DocState(*doc).DoDataOperation(ocPasteData, &paste);
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    EXPECT_EQ(Text(*doc), c.Expected);
    EXPECT_TRUE(DocTables(*doc).IsTablePar(c.Cell));
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
  }
}

// Paragraphs pasted over a selection that runs from ordinary text into a
// table land in a cell: they become cell paragraphs, never ordinary ones
// inside the table (which broke the table and its layout), and one undo
// step takes them back.
TEST_F(EditFaultsTest, ParagraphsPastedOverASelectionThatEndsInATable) {
  const struct {
    const char* Name;
    TTextPos Start, End;
  } cases[] = {
      {"from the end of a paragraph to the table's start", MakePos(2, 3), MakePos(4, 0)},
      {"from inside a paragraph into the first cell", MakePos(3, 2), MakePos(4, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open("one\nne\nnew\nlines\n[table=1]last cellab\n[table=1]cd{cell}\n{row 0 2000}");
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    const TTextRange source{{MakePos(1, 1), 0}, {MakePos(1, 3), 0}};
    const std::string rtf = ClipDocumentIo().Write(*doc, source, cdRtf, -1, std::string());
    TMemory memory;
    memory.AssignString(rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    DocSelection(*doc).SetSelection(c.Start.Par, c.Start.Offset, c.End.Par, c.End.Offset, 0);
    DocSelection(*doc).SetCaret(TCaretPos{DocSelection(*doc).Selection->GetItem(0)->End.Pos, 0, 0}, 0);
    DocState(*doc).DoDataOperation(ocPasteData, &paste);
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe() << DumpDocument(*doc);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
  }
}

// Cells inserted above (shifting the column down) or deleted (shifting it
// up) move the column's texts from cell to cell: each keeps its own format
// and leaves the format of the cell it goes into (its end mark) alone, and
// one undo step gives the table back.
TEST_F(EditFaultsTest, TextsMovedFromCellToCellKeepTheirFormats) {
  const char* table = "plain{cell}\n{row 0 2000}\n1{size=16}20{cell}\n{row 0 2000}\n{size=32}big{cell}\n{row 0 2000}\nafter";
  const struct {
    const char* Name;
    uint8_t Code;
    uint8_t Direction;
    int32_t Plain, Small;  // the paragraphs of "plain" and of "120" afterwards
  } cases[] = {
      {"cells inserted, the column shifted down", ocInsertCells, 1, 2, 4},
      {"a cell deleted, the column shifted up", ocDeleteCells, dcdShiftUp, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open(table);
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    DocSelection(*doc).SetSelection(0, 0, 0, 0, 0);
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    uint8_t direction = c.Direction;
    DocState(*doc).DoDataOperation(c.Code, &direction);
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    if (c.Plain >= 0) {
      ASSERT_EQ(DocCore(*doc).GetParChar(c.Plain, 0), u'p') << DumpDocument(*doc);
      EXPECT_EQ(DocFormats(*doc).GetParCharFormat(c.Plain, 1)[cpSize], 24) << DumpDocument(*doc);
    }
    ASSERT_EQ(DocCore(*doc).GetParChar(c.Small, 0), u'1') << DumpDocument(*doc);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(c.Small, 1)[cpSize], 24) << DumpDocument(*doc);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(c.Small, 2)[cpSize], 16) << DumpDocument(*doc);
    const std::string after = EditSessionRtf(*doc);
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back:\n" << DumpDocument(*doc);
    DocUndo(*doc).Redo();
    EXPECT_TRUE(EditSessionRtf(*doc) == after) << "the redo did not give the edit back:\n" << DumpDocument(*doc);
  }
}

// A floating picture anchored in a table cell: placing it makes the page
// be laid out again, which must keep the picture on the page even when
// the row it came from did not stay.  It once lost it, and placed it again
// without end: no page placed any text, and Merge Cells, which lays the
// table out to its end to measure it, made empty pages without end.
TEST_F(EditFaultsTest, AFloatingPictureInATableCell) {
  std::string hex;
  for (const unsigned char c : RedPngBytes(2, 2)) {
    static const char kHex[] = "0123456789abcdef";
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\pard one\\par\n"
      "\\trowd\\cellx9638\\pard\\intbl{\\shp{\\*\\shpinst\\shpleft6066\\shptop113\\shpright9467"
      "\\shpbottom2380\\shpwr2{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
      hex +
      "}}}}}x\\cell\\row\n"
      "\\trowd\\cellx9638\\pard\\intbl y\\cell\\row\n"
      "\\pard two\\par}";
  TDocPtr doc = OpenEditSessionDocument(rtf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(DocObjects(*doc).FloatingShapes.size(), 1u);
  ASSERT_EQ(Text(*doc), "one|x||y||two");
  EXPECT_TRUE(IsPaginationComplete(*doc));
  for (int32_t p = 0; p < DocCore(*doc).ParCount(); ++p)
    EXPECT_TRUE(DocCore(*doc).GetPar(p)->IsPlaced()) << "paragraph " << p;
  // The two rows' cells, merged: one row of both texts.
  TTextRange second;
  DocTables(*doc).GetCellRange(3, second);
  DocSelection(*doc).SetSelection(1, 0, second.End.Pos.Par, second.End.Pos.Offset, 0);
  DocSelection(*doc).SetCaret(TCaretPos{DocSelection(*doc).Selection->GetItem(0)->End.Pos, 0, 0}, 0);
  DocState(*doc).DoOperation(ocMergeCells, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Text(*doc), "one|x|y||two");
  PaginateAll(*doc);
  EXPECT_TRUE(IsPaginationComplete(*doc));
  EXPECT_LE(GetPageCount(*doc), 1);
}

// Pasted content whose notes, headers or footers come in with it ends
// in the paragraph it is pasted into, as any other content does: its last
// paragraph joins the text behind the insertion point (it was once counted
// a paragraph of its own, left without its end mark, which broke the
// tables and the layout made after it).
TEST_F(EditFaultsTest, PastedContentWithOtherStoriesEndsInTheTargetParagraph) {
  const struct {
    const char* Name;
    const char* Rtf;
  } cases[] = {
      {"a footnote", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}one{\\footnote \\chftn note}\\par two}"},
      {"a header", "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\header head\\par}one\\par two}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = Open("abcd\nlast");
    ASSERT_NE(doc, nullptr);
    const std::string before = EditSessionRtf(*doc);
    TMemory memory;
    memory.AssignString(c.Rtf);
    TPasteData paste;
    paste.Source = psRtfBlock;
    paste.Memory = &memory;
    DocSelection(*doc).SetSelection(0, 2, 0, 2, 0);
    DocSelection(*doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
    DocState(*doc).DoDataOperation(ocPasteData, &paste);
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
    EXPECT_EQ(Text(*doc), "abone|twocd|last");
    DocUndo(*doc).Undo();
    EXPECT_TRUE(EditSessionRtf(*doc) == before) << "the undo did not give the document back";
  }
}

// The end marks of a header and of a note's body read from DOCX stand
// behind their last paragraph marks, as the other readers and the editor
// put them: text typed at the end of the header or the note stays in it
// (before, it went behind the end mark, outside the container, where the
// layout of the pages' headers lost its lines).
TEST_F(EditFaultsTest, TextTypedAtTheEndOfADocxHeaderOrNoteStaysInIt) {
  docxtest::TDocxPackage pkg;
  pkg.Header = docxtest::Par("Head");
  pkg.Footnotes =
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>Note</w:t></w:r></w:p></w:footnote>";
  pkg.Body =
      "<w:p><w:r><w:t>Body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/></w:sectPr>";
  TTempFolders tmp;
  const std::string path = tmp.Path("stories.docx");
  WriteFileBytes(path, pkg.Bytes());
  TDocPtr doc = OpenEditSessionDocument({}, path);
  ASSERT_TRUE(doc);
  TField* body = nullptr;
  for (int32_t i = 0; i < DocFields(*doc).FieldCount(); ++i)
    if (DocFields(*doc).GetField(i)->Kind == fkNoteBody) body = DocFields(*doc).GetField(i);
  const struct {
    const char* Title;
    TField* Field;
    std::u16string Typed;
  } cases[] = {
      {"the header", DocSections(*doc).GetSection(0)->HeadersFooters[hfHeader], u"Headx"},
      {"the note", body, u"Notey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    ASSERT_NE(c.Field, nullptr);
    TTextRange r;
    DocFields(*doc).GetFieldRange(c.Field, r);
    const TTextPos end = MakePos(r.End.Pos.Par, DocCore(*doc).GetParLength(r.End.Pos.Par) - 1);
    DocSelection(*doc).SetSelection(end.Par, end.Offset, end.Par, end.Offset, 0);
    DocSelection(*doc).SetCaret(TCaretPos{end, 0, 0}, 4);
    std::u16string typed = c.Typed.substr(4);
    DocState(*doc).DoDataOperation(ocTypeText, &typed);
    DocFields(*doc).GetFieldRange(c.Field, r);
    std::u16string text;
    DocText(*doc).GetRangeText(r, 0, text);
    EXPECT_NE(text.find(c.Typed), std::u16string::npos) << Utf16ToUtf8(text);
  }
  EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
}

// A header keeps its last paragraph mark, as a story keeps its last: Select
// All and Delete while the header is edited, or a range that runs on into
// the footer, empty the header but leave its paragraph, and the footer
// stays whole (before, the header's mark went and the header and the
// footer shared a paragraph, whose lines the pages' layout lost).
TEST_F(EditFaultsTest, DeletingToTheEndOfAHeaderKeepsItApartFromTheFooter) {
  const struct {
    const char* Title;
    bool SelectAll;
    const char* Left;
  } cases[] = {
      {"select all", true, ""},
      {"from the header into the footer", false, "He"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    TDocPtr doc = OpenEditSessionDocument(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\header\\pard Head\\par}{\\footer\\pard Foot\\par}\\pard Body\\par}");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(EditPageHeaderFooter(*doc, 0, false));
    TField* header = DocSections(*doc).GetSection(0)->HeadersFooters[hfHeader];
    TField* footer = DocSections(*doc).GetSection(0)->HeadersFooters[hfFooter];
    TTextRange h, f;
    DocFields(*doc).GetFieldRange(header, h);
    DocFields(*doc).GetFieldRange(footer, f);
    if (c.SelectAll)
      DocSelection(*doc).SelectAll();
    else
      DocSelection(*doc).SetSelection(h.Start.Pos.Par, 2, f.Start.Pos.Par, 2, 0);
    uint32_t flags = 0;
    DocState(*doc).DoOperation(ocDeleteSelection, DocSelection(*doc).Selection, nullptr, nullptr, &flags, nullptr);
    DocFields(*doc).GetFieldRange(header, h);
    DocFields(*doc).GetFieldRange(footer, f);
    EXPECT_LT(h.End.Pos.Par, f.Start.Pos.Par);
    EXPECT_EQ(f.Start.Pos.Offset, 0);
    std::u16string text;
    DocText(*doc).GetRangeText(h, 0, text);
    EXPECT_EQ(Utf16ToUtf8(text.substr(0, text.find(u'\r'))), c.Left);
    text.clear();
    DocText(*doc).GetRangeText(f, 0, text);
    EXPECT_EQ(text.substr(0, 4), u"Foot");
    EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
  }
}

}  // namespace
