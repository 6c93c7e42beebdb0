// Object commands in the running program: a table made, filled, grown,
// merged, saved and read again; footnotes and endnotes; a bookmark and a
// hyperlink that leads to it; a table of contents brought up to date; and
// each step taken back by Undo.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/references/TocDialog.h"
#include "ui/dialogs/tables/InsertTableDialog.h"

namespace objectcommandstest {

namespace {

void Save(TKdrSession& kdr, TDoc& doc) {
  if (FindCommandExecutor(cmdSave))
    kdr.Command(cmdSave);
  else
    EXPECT_EQ(DocFiles(doc).Save(), scSaved);
  kdr.Idle();
}

// The rows of the table that holds the paragraph.
std::vector<TTableRow*> TableRows(TDoc& doc, int32_t par) {
  std::vector<TTableRow*> rows;
  TTextRange range{};
  DocTables(doc).GetTableRows(par, rows, range);
  return rows;
}

int32_t FirstTablePar(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsTablePar(p)) return p;
  return -1;
}

// The caret to the start of the n-th cell after the caret's (Tab between
// cells belongs to the keyboard's table keys, which come with the keys).
void ToCell(TKdrSession& kdr, TDoc& doc, int32_t firstPar, int32_t n) {
  TTextRange cell{};
  DocTables(doc).GetNthCellRange(firstPar, n, cell);
  DocSelection(doc).PlaceCaret(cell.Start.Pos.Par, cell.Start.Pos.Offset, 0, 4);
  kdr.Idle();
}

std::string RangeText(TDoc& doc, const TTextRange& range) {
  std::u16string text;
  DocText(doc).GetRangeText(range, 0, text);
  return Utf16ToUtf8(text);
}

TEST(ObjectCommands, ATableIsInsertedFilledGrownMergedSavedAndReadAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path, MakeRtf({"Intro.", "End."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    GeneralOptions.TblData[0] = 3;
    GeneralOptions.InsTableRows = 3;
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    EXPECT_FALSE(kdr.MenuEnabled(cmdMergeCells));
    // The Insert Table dialog proposes the remembered counts.
    TModalDriver driver;
    driver.Then([] {
      TInsTableForm* form = FindOpenForm<TInsTableForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertTable));
    EXPECT_TRUE(driver.Done());
    const int32_t first = FirstTablePar(doc);
    ASSERT_GE(first, 0);
    ASSERT_EQ(TableRows(doc, first).size(), 3u);
    EXPECT_EQ(TableRows(doc, first)[0]->Def.CellCount(), 3);
    EXPECT_TRUE(DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par)) << "the caret goes into the first cell";
    // Undo takes the table back, Redo brings it again.
    kdr.Command(cmdUndo);
    EXPECT_EQ(FirstTablePar(doc), -1);
    kdr.Command(cmdRedo);
    ASSERT_EQ(FirstTablePar(doc), first);
    // The cells of the first row, then the second row's first cell.
    const char* texts[] = {"A1", "B1", "C1", "A2"};
    for (int32_t n = 0; n < 4; ++n) {
      ToCell(kdr, doc, first, n == 3 ? 4 : n);
      kdr.Type(std::string(texts[n]));
    }
    TTextRange cell{};
    DocTables(doc).GetNthCellRange(first, 1, cell);
    EXPECT_EQ(RangeText(doc, cell).substr(0, 2), "B1");
    // A row below the first one.
    ToCell(kdr, doc, first, 0);
    kdr.Command(cmdInsertRowsBelow);
    ASSERT_EQ(TableRows(doc, first).size(), 4u);
    kdr.Command(cmdUndo);
    ASSERT_EQ(TableRows(doc, first).size(), 3u);
    kdr.Command(cmdRedo);
    ASSERT_EQ(TableRows(doc, first).size(), 4u);
    // The first two cells of the first row merged.
    TTextRange a{}, b{};
    DocTables(doc).GetNthCellRange(first, 0, a);
    DocTables(doc).GetNthCellRange(first, 1, b);
    DocSelection(doc).SetSelection(a.Start.Pos.Par, 0, b.End.Pos.Par, b.End.Pos.Offset, 0);
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdMergeCells));
    kdr.Command(cmdMergeCells);
    EXPECT_EQ(TableRows(doc, first)[0]->Def.CellCount(), 2);
    kdr.Command(cmdUndo);
    EXPECT_EQ(TableRows(doc, first)[0]->Def.CellCount(), 3);
    kdr.Command(cmdRedo);
    EXPECT_EQ(TableRows(doc, first)[0]->Def.CellCount(), 2);
    Save(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const int32_t first = FirstTablePar(doc);
    ASSERT_GE(first, 0);
    const std::vector<TTableRow*> rows = TableRows(doc, first);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->Def.CellCount(), 2);
    EXPECT_EQ(rows[1]->Def.CellCount(), 3);
    const std::string text = kdr.DocText(doc);
    for (const char* t : {"Intro.", "A1", "B1", "C1", "A2", "End."})
      EXPECT_NE(text.find(t), std::string::npos) << t << " in " << text;
  }));
}

TEST(ObjectCommands, AFootnoteAndAnEndnoteAreInsertedByTheirHotKeysSavedAndReadAgain) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.rtf");
  WriteFileBytes(path, MakeRtf({"Body text here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(0, 4, 0, 4);
    kdr.Idle();
    kdr.Key('F', ssCtrl | ssAlt);  // Insert footnote
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stFootnotes)
        << "the caret goes into the new note";
    kdr.Command(cmdUndo);
    std::vector<TField*> references;
    DocNotes(doc).ListNoteReferences(references);
    EXPECT_TRUE(references.empty());
    kdr.Command(cmdRedo);
    DocNotes(doc).ListNoteReferences(references);
    ASSERT_EQ(references.size(), 1u);
    DocSelection(doc).PlaceCaretAt(DocFields(doc).GetFieldRangePtr(references[0])->End.Pos, 4);
    kdr.Command(cmdGoToFootnotes);  // Go to footnote: from its reference into its text
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stFootnotes);
    kdr.Type("Foot words.");
    // An endnote at the end of the text.
    DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
    kdr.Idle();
    kdr.Key('D', ssCtrl | ssAlt);  // Insert endnote
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stEndnotes);
    kdr.Type("End words.");
    DocNotes(doc).ListNoteReferences(references);
    ASSERT_EQ(references.size(), 2u);
    Save(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    std::vector<TField*> references;
    DocNotes(doc).ListNoteReferences(references);
    ASSERT_EQ(references.size(), 2u);
    ASSERT_NE(references[0]->Link, nullptr);
    ASSERT_NE(references[1]->Link, nullptr);
    EXPECT_EQ(references[0]->Link->NoteClass, 0);
    EXPECT_EQ(references[1]->Link->NoteClass, 1);
    EXPECT_NE(RangeText(doc, *DocFields(doc).GetFieldRangePtr(references[0]->Link)).find("Foot words."),
              std::string::npos);
    EXPECT_NE(RangeText(doc, *DocFields(doc).GetFieldRangePtr(references[1]->Link)).find("End words."),
              std::string::npos);
  }));
}

TEST(ObjectCommands, TheFootnoteAndEndnoteDialogInsertsTheKindChosenInIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dialog.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(0, 4, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([&] {
      TFootnoteForm* form = FindOpenForm<TFootnoteForm>();
      ASSERT_NE(form, nullptr);
      form->Data.Options.Story = 2;  // endnote
      form->FillControls();
      form->InsertClick();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdNotes));
    std::vector<TField*> references;
    DocNotes(doc).ListNoteReferences(references);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0]->Link->NoteClass, 1);
    EXPECT_EQ(GeneralOptions.NoteKind, 2) << "the kind chosen is remembered";
    // One undo takes the note (and the settings the dialog gave) back.
    kdr.Command(cmdUndo);
    DocNotes(doc).ListNoteReferences(references);
    EXPECT_TRUE(references.empty());
  }));
}

TEST(ObjectCommands, AHyperlinkToABookmarkLeadsTheCaretThereAndBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/links.rtf");
  WriteFileBytes(path, MakeRtf({"See the target.", "Filler.", "Target paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // The bookmark over "Target", named in the dialog.
    DocSelection(doc).SetSelection(2, 0, 2, 6, 0);
    kdr.Idle();
    TModalDriver driver;
    std::string proposed;
    driver.Then([&] {
      TStrEditForm* form = FindOpenForm<TStrEditForm>();
      ASSERT_NE(form, nullptr);
      proposed = form->Edt()->Text();
      SimulateClick(form->DlgButtons()->Button(0), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdNewBookmark));
    EXPECT_EQ(proposed, "Target");
    ASSERT_NE(DocFields(doc).FindBookmark(u"Target"), nullptr);
    kdr.Command(cmdUndo);
    EXPECT_EQ(DocFields(doc).FindBookmark(u"Target"), nullptr);
    kdr.Command(cmdRedo);
    ASSERT_NE(DocFields(doc).FindBookmark(u"Target"), nullptr);
    // "target" in the first paragraph becomes a link to it (the Hyperlink
    // dialog comes with the dialogs; the link goes in as it would make it).
    DocSelection(doc).SetSelection(0, 8, 0, 14, 0);
    std::u16string code = u"HYPERLINK \\l \"Target\"";
    DocState(doc).DoDataOperation(ocInsertHyperlink, &code);
    DocSelection(doc).PlaceCaret(0, 10, 0, 4);
    kdr.Idle();
    ASSERT_EQ(TouchedFields(doc, fkField, ftHyperlink).size(), 1u);
    EXPECT_FALSE(kdr.MenuEnabled(cmdLinkBack));
    kdr.Command(cmdOpenHyperlink);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2) << "following the link moves the caret to the bookmark";
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 0);
    // Back leads to the link again.
    ASSERT_TRUE(IsCommandEnabled(cmdLinkBack));
    kdr.Command(cmdLinkBack);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    // Undo takes the link away, then the bookmark.
    kdr.Command(cmdUndo);
    DocSelection(doc).PlaceCaret(0, 10, 0, 4);
    EXPECT_TRUE(TouchedFields(doc, fkField, ftHyperlink).empty());
    kdr.Command(cmdUndo);
    EXPECT_EQ(DocFields(doc).FindBookmark(u"Target"), nullptr);
    EXPECT_EQ(kdr.DocText(doc), "See the target.\r\nFiller.\r\nTarget paragraph.");
  }));
}

// Three headings and an empty heading paragraph at the end.
std::string HeadingsRtf() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
         "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}}"
         "\\pard\\plain Contents.\\par"
         "\\pard\\plain\\s1\\outlinelevel0 Alpha\\par\\pard\\plain Text a.\\par"
         "\\pard\\plain\\s1\\outlinelevel0 Beta\\par\\pard\\plain Text b.\\par"
         "\\pard\\plain\\s1\\outlinelevel0 Gamma\\par\\pard\\plain Text c.\\par"
         "\\pard\\plain\\s1\\outlinelevel0 \\par}";
}

bool HasToc(TDoc& doc) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == ftToc) return true;
  return false;
}

// How often a text occurs in the document: a heading listed in the table
// of contents occurs twice.
int Occurrences(TKdrSession& kdr, TDoc& doc, const std::string& what) {
  const std::string text = kdr.DocText(doc);
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ObjectCommands, ATableOfContentsListsTheHeadingsAndTakesInANewOneWhenUpdated) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/contents.rtf");
  WriteFileBytes(path, HeadingsRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
    kdr.Idle();
    TModalDriver driver;
    driver.Then([] { SimulateClick(FindOpenForm<TTOCForm>()->DlgButtons()->Button(dbkOK), 3, 3); });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertToc));
    ASSERT_TRUE(HasToc(doc));
    for (const char* h : {"Alpha", "Beta", "Gamma"}) EXPECT_EQ(Occurrences(kdr, doc, h), 2) << h;
    kdr.Command(cmdUndo);
    EXPECT_FALSE(HasToc(doc));
    EXPECT_EQ(Occurrences(kdr, doc, "Alpha"), 1);
    kdr.Command(cmdRedo);
    ASSERT_TRUE(HasToc(doc));
    // A fourth heading, typed into the empty heading at the end.
    DocSelection(doc).PlaceCaret(DocCore(doc).StoryStart(stFootnotes) - 1, 0, 0, 4);
    kdr.Type("Delta");
    EXPECT_EQ(Occurrences(kdr, doc, "Delta"), 1);
    // The caret back in the table of contents, which is made again.
    DocSelection(doc).PlaceCaret(2, 0, 0, 4);
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdUpdateToc)) << kdr.DocText(doc);
    kdr.Command(cmdUpdateToc);
    for (const char* h : {"Alpha", "Beta", "Gamma", "Delta"}) EXPECT_EQ(Occurrences(kdr, doc, h), 2) << h;
    kdr.Command(cmdUndo);
    EXPECT_EQ(Occurrences(kdr, doc, "Delta"), 1);
    EXPECT_EQ(Occurrences(kdr, doc, "Gamma"), 2);
  }));
}

}  // namespace

TEST(ObjectCommands, RowsAddedToATableTakeTheFontsOfTheRowTheyComeFrom) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/arial.rtf");
  // An Arial 11 document: the table's cells and the text after it.
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss Arial;}}"
                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl\\f1\\fs22 One\\cell\\f1\\fs22 Two\\cell\\row"
                 "\\pard\\f1\\fs22 After\\par}");
  // The font name and size (half-points) of a paragraph's first character.
  auto fontOf = [](TDoc& doc, int32_t par) {
    const TCharFormat f = DocFormats(doc).GetParCharFormat(par, 0);
    const TRegFont* font = RegFontFromHandle(f[cpFont]);
    return (font ? Utf16ToUtf8(font->Name) : std::string("?")) + " " + std::to_string(f[cpSize]);
  };
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    ASSERT_EQ(fontOf(doc, 1), "Arial 22");
    // Tab in the last cell: a row is added and typed into.
    DocSelection(doc).PlaceCaret(1, 3, 0, 4);
    kdr.Idle();
    kdr.Key(VK_TAB);
    kdr.Type("Three");
    ASSERT_EQ(TableRows(doc, 0).size(), 2u);
    // A row above the first, and one below the old first row.
    ToCell(kdr, doc, 0, 0);
    kdr.Command(cmdInsertRowsAbove);
    kdr.Type("Four");
    ToCell(kdr, doc, 0, 3);  // the first cell of the old first row
    kdr.Command(cmdInsertRowsBelow);
    kdr.Type("Five");
    ASSERT_EQ(TableRows(doc, 0).size(), 4u);
    Save(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    // Every cell of the saved table, the added rows' too, is Arial 11.
    int32_t cells = 0;
    for (int32_t p = 0; p < DocCore(doc).ParCount() && DocTables(doc).IsTablePar(p); ++p) {
      if (DocTables(doc).IsRowEndPar(p)) continue;
      ++cells;
      EXPECT_EQ(fontOf(doc, p), "Arial 22") << "paragraph " << p;
    }
    EXPECT_EQ(cells, 8);
    const std::string text = kdr.DocText(doc);
    for (const char* word : {"Three", "Four", "Five"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  }));
}

}  // namespace objectcommandstest
