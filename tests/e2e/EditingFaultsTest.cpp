// Edits in the running program that used to go wrong: copying the cells
// of a table row crashed it; after Replace All the tool band kept showing
// the format of text that was gone; typing or pasting over a selection
// with a table in it left the selection and put the text elsewhere;
// Backspace from a table's first cell into an empty list item took the cell
// out of its table; rows pasted over a selection into a table that ends the
// text went into its last cell's text.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/List.h"
#include "platform/input/Keys.h"
#include "platform/controls/FormList.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/ForeignData.h"
#include "proofing/search/FindReplace.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/tables/InsertTableDialog.h"

namespace editingfaultstest {

namespace {

// Text, a table of two rows, text.
constexpr char kTableBetweenText[] =
    "{\\rtf1\\ansi before\\par\n"
    "\\trowd\\cellx1000\\cellx2000\\intbl Apple\\cell Pear\\cell\\row\n"
    "\\trowd\\cellx1000\\cellx2000\\intbl Plum\\cell Fig\\cell\\row\n"
    "after\\par last\\par}";

// A paragraph's text without its end mark.
std::string ParText(TDoc& doc, int32_t par) {
  std::string text;
  for (int32_t k = 0; k + 1 < DocCore(doc).GetParLength(par); ++k)
    text += static_cast<char>(DocCore(doc).GetParChar(par, k));
  return text;
}

bool HasTable(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsTablePar(p)) return true;
  return false;
}

std::string Snapshot(TDoc& doc, const std::string& path) {
  EXPECT_EQ(DocFiles(doc).SaveCopyToPath(path, 0), 0);
  return ReadFileBytes(path);
}

TEST(EditingFaults, TheCellsOfARowAreCopiedAsAWebPageToo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi before\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Apple\\cell Pear\\cell\\row\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Plum\\cell Fig\\cell\\row\n"
                 "after\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsTablePar(1));
    // Both cells of the first row, its row end left out.
    DocSelection(doc).SetSelection(1, 0, 2, DocCore(doc).GetParLength(2), 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdCopy));
    kdr.Idle();
    const std::string html = Clipboard().GetData(HtmlClipFormat());
    EXPECT_NE(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("Apple"), std::string::npos);
    EXPECT_NE(html.find("Pear"), std::string::npos);
    EXPECT_EQ(html.find("Plum"), std::string::npos);
  }));
}

// Replace All takes away the large bold word that began the paragraph and
// leaves the caret where it was, at the paragraph's start: the format the
// tool band shows (size box, Bold) is that of the text now at the caret, and
// typing goes on in it.
TEST(EditingFaults, AfterReplaceAllTheToolBandShowsTheFormatAtTheCaret) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/words.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs24 {\\b\\fs40 big}plain\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Idle();
    ASSERT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 1);
    ASSERT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 40);
    TFindReplace& find = GetFindReplace();
    find.FindText = u"big";
    find.ReplaceText = u"";
    find.FindDone = find.ReplaceDone = true;
    kdr.Answer({1, 1, 1});
    kdr.Key(VK_F5, ssAlt | ssShift);  // Replace all next occurrences
    kdr.Idle();
    kdr.Answer({});
    ASSERT_EQ(kdr.DocText(doc), "plain");
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
    EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpBold], 0);
    EXPECT_EQ(DocFormats(doc).CurrentCharFormat[cpSize], 24);
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc), "xplain");
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 0)[cpBold], 0);
    EXPECT_EQ(DocFormats(doc).GetParCharFormat(0, 0)[cpSize], 24);
  }));
}

// A selection from text before a table to text after it takes the table
// whole: Delete removes it, and a typed character or a paste takes its
// place the same way (they left the selection and the table where they
// were and put the text in at the selection's start).  Undo gives the
// opened document back, Redo the edited one.
TEST(EditingFaults, TypingOrPastingOverTextAndAWholeTableReplacesTheSelection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, kTableBetweenText);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsTablePar(1));
    const std::string opened = Snapshot(doc, tmp.Path("opened.rtf"));
    PutForeignClipboard({{"text/plain", "ZZ"}});
    struct TCase {
      int32_t StartPar, StartOffset, EndPar, EndOffset;
      bool Paste;
      const char* Result;
    };
    // "be|fore ... aft|er" and "|before ... |after" (the second as the
    // selection of whole paragraphs ends, past the table's last mark).
    for (const TCase& c : {TCase{0, 2, 7, 3, false, "beQer\r\nlast"}, TCase{0, 2, 7, 3, true, "be ZZ er\r\nlast"},
                           TCase{0, 0, 7, 0, false, "Qafter\r\nlast"}, TCase{0, 0, 7, 0, true, "ZZ after\r\nlast"}}) {
      SCOPED_TRACE(testing::Message() << c.StartPar << "," << c.StartOffset << " - " << c.EndPar << "," << c.EndOffset
                                      << (c.Paste ? " paste" : " type"));
      DocSelection(doc).SetSelection(c.StartPar, c.StartOffset, c.EndPar, c.EndOffset, 0);
      kdr.Idle();
      ASSERT_TRUE(DocSelection(doc).HasSelection());
      if (c.Paste)
        kdr.Key('V', ssCtrl);
      else
        kdr.Type("Q");
      kdr.Idle();
      EXPECT_EQ(kdr.DocText(doc), c.Result);
      EXPECT_FALSE(HasTable(doc));
      const std::string edited = Snapshot(doc, tmp.Path("edited.rtf"));
      kdr.Key('Z', ssCtrl);
      kdr.Idle();
      EXPECT_EQ(Snapshot(doc, tmp.Path("undone.rtf")), opened);
      kdr.Key('Y', ssCtrl);
      kdr.Idle();
      EXPECT_EQ(Snapshot(doc, tmp.Path("redone.rtf")), edited);
      kdr.Key('Z', ssCtrl);
      kdr.Idle();
      ASSERT_EQ(Snapshot(doc, tmp.Path("undone.rtf")), opened);
    }
  }));
}

// Typing over a selection that ends with a cell's end mark: one cell's
// text is typed over (the mark stays); over several cells the character
// goes at the end of the last selected cell's text, never into the cell
// after the selection.  Over the paragraph before the table with its mark,
// the text is typed over and the mark stays (the character went into the
// table's first cell).
TEST(EditingFaults, TypingOverSelectedCellsStaysInTheSelectedCells) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, kTableBetweenText);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(ParText(doc, 1), "Apple");
    ASSERT_EQ(ParText(doc, 4), "Plum");
    const std::string opened = Snapshot(doc, tmp.Path("opened.rtf"));
    struct TCase {
      const char* Name;
      std::function<void()> Select;
      const char* Before;
      const char* Cells;  // the row's two cells and the first of the next
    };
    const TCase cases[] = {
        {"text of a cell with its mark (the whole cell is selected)",
         [&] { DocSelection(doc).SetSelection(1, 3, 1, DocCore(doc).GetParLength(1), 0); }, "before", "Q|Pear|Plum"},
        {"the first row's two cells", [&] { DocSelection(doc).SetSelection(1, 0, 2, DocCore(doc).GetParLength(2), 0); },
         "before", "Apple|PearQ|Plum"},
        {"the paragraph before the table with its mark",
         [&] { DocSelection(doc).SetSelection(0, 0, 0, DocCore(doc).GetParLength(0), 0); }, "Q", "Apple|Pear|Plum"},
        {"from the text above into the first row, by the keys",
         [&] {
           DocSelection(doc).SetSelection(0, 2, 0, 2, 0);
           DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 2), 0, 0}, 4);
           kdr.Key(VK_DOWN, ssShift);
         },
         "before", "Apple|PearQ|Plum"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      c.Select();
      kdr.Idle();
      ASSERT_TRUE(DocSelection(doc).HasSelection());
      kdr.Type("Q");
      EXPECT_EQ(ParText(doc, 0), c.Before);
      EXPECT_EQ(ParText(doc, 1) + "|" + ParText(doc, 2) + "|" + ParText(doc, 4), c.Cells);
      EXPECT_TRUE(DocTables(doc).IsTablePar(1));
      kdr.Key('Z', ssCtrl);
      kdr.Idle();
      ASSERT_EQ(Snapshot(doc, tmp.Path("undone.rtf")), opened);
    }
  }));
}

// Shift+Down at the end of the text selected into the footnote below it,
// and Delete then took the note's paragraph into the text: the note's
// story was left empty and its reference pointed nowhere.
TEST(EditingFaults, ShiftDownAndDeleteAtTheEndOfTheTextLeaveTheFootnote) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                 "{\\*\\cs11\\additive\\super\\b footnote reference;}}"
                 "\\pard Text{\\cs11\\super\\b\\chftn}{\\footnote\\pard{\\cs11\\super\\b\\chftn} The note.}\\par"
                 "last line\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const int32_t last = DocCore(doc).GetStoryEnd(stMain);
    ASSERT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
    DocSelection(doc).PlaceCaretAt(MakePos(last, 2), 0);
    ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(last, 2));
    kdr.Idle();
    kdr.Key(VK_DOWN, ssShift);
    kdr.Key(VK_DOWN, ssShift);
    kdr.Key(VK_DELETE);
    kdr.Idle();
    EXPECT_EQ(DocCore(doc).StoryCounts[stFootnotes], 1);
    EXPECT_EQ(ParText(doc, DocCore(doc).StoryStart(stFootnotes)).find("The note."), 2u);
    EXPECT_NE(Snapshot(doc, tmp.Path("documents/copy.rtf")).find("The note."), std::string::npos);
  }));
}

// An empty list item, a table put in before the paragraph after it, and
// Backspace at the start of the table's first cell: the empty item goes.
// The cell took the item's format, without its table level, and its cell
// end stood outside the table.  The table keeps its cells and its row, the
// saved file reads back as the document, and Undo gives back the opened
// one, every step with a sound model.
TEST(EditingFaults, BackspaceFromATablesFirstCellIntoAnEmptyListItemKeepsTheTable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    const std::string opened = kdr.DocDump(doc);
    const int32_t openedUndo = DocUndo(doc).UndoIndex;
    kdr.Key(VK_RETURN);
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Command(cmdBullets);
    kdr.Key(VK_END, ssCtrl);
    kdr.Idle();
    ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
    TModalDriver driver;
    driver.Then([] {
      TInsTableForm* form = FindOpenForm<TInsTableForm>();
      ASSERT_NE(form, nullptr);
      form->ColEdt()->SetText("2");
      form->RowEdt()->SetText("1");
      SimulateSystemKeyTo(form, VK_RETURN, 0, u"\r");
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertTable));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_TRUE(DocTables(doc).IsTablePar(1));
    ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 0));
    kdr.Key(VK_BACK);
    kdr.Idle();
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    ASSERT_TRUE(DocTables(doc).IsTablePar(0)) << "the first cell is in its table";
    EXPECT_EQ(DocTables(doc).GetTableEndPar(0), 2);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
    kdr.Type("x");
    EXPECT_EQ(ParText(doc, 0), "x");
    EXPECT_TRUE(DocTables(doc).IsTablePar(0));
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(kdr.ReadDocumentDump(path), kdr.DocDump(doc));
    while (DocUndo(doc).UndoIndex > openedUndo) {
      const int32_t from = DocUndo(doc).UndoIndex;
      kdr.Key('Z', ssCtrl);
      kdr.Idle();
      ASSERT_LT(DocUndo(doc).UndoIndex, from);
      ASSERT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    }
    EXPECT_EQ(kdr.DocDump(doc), opened);
  }));
}

// Rows of a web page pasted over a selection from the end of the text
// before a table into the table's last row, the table ending the text: the
// selection stays (Delete takes nothing from the middle of a paragraph into
// a table) and the rows go in behind the table's last row, as rows.  They
// went into the last cell's text, leaving rows with more and fewer cells
// than their definitions.  The model stays sound, the saved file reads back
// as the document, Undo gives back the opened one and Redo the paste.
TEST(EditingFaults, RowsPastedOverASelectionIntoATableThatEndsTheTextGoBehindItsLastRow) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi before\\par\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Apple\\cell Pear\\cell\\row\n"
                 "\\trowd\\cellx1000\\cellx2000\\intbl Plum\\cell Fig\\cell\\row}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_TRUE(DocTables(doc).IsRowEndPar(DocCore(doc).GetStoryEnd(stMain))) << "the table ends the text";
    const std::string opened = kdr.DocDump(doc);
    PutForeignClipboard({{"text/html",
                          "<html><body><table><tr><td>s0</td><td>s1</td></tr><tr><td>r0</td><td>r1</td></tr>"
                          "</table></body></html>"}});
    kdr.Key(VK_HOME, ssCtrl);
    kdr.Key(VK_END);
    kdr.Key(VK_DOWN, ssShift);
    kdr.Key(VK_DOWN, ssShift);
    kdr.Idle();
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    ASSERT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 6));
    ASSERT_GE(DocSelection(doc).Selection->Last()->End.Pos.Par, 4) << "the selection reaches the last row";
    kdr.Key('V', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    EXPECT_EQ(kdr.DocText(doc), "before\r\nApple\tPear\r\nPlum\tFig\r\ns0\ts1\r\nr0\tr1\r\n");
    EXPECT_EQ(DocTables(doc).GetTableStartPar(1), 1);
    EXPECT_EQ(DocTables(doc).GetTableEndPar(1), 12) << "one table of four rows";
    const std::string pasted = kdr.DocDump(doc);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    // The rows and their texts read back; the pasted text's colour codes
    // are left out.
    const std::regex charCodes(R"(\{color=[^}]*\})");
    EXPECT_EQ(std::regex_replace(kdr.ReadDocumentDump(path), charCodes, ""), std::regex_replace(pasted, charCodes, ""));
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.DocDump(doc), opened);
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.DocDump(doc), pasted);
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
  }));
}

}  // namespace

}  // namespace editingfaultstest
