// The object commands on windowed fixture documents: what each command
// hands the operations, the choices it makes itself (header rows, cell
// alignment, the remembered split counts, the note it goes to), the steps
// it chains into one undo, and the links it refuses to follow.
#include "foundation/CommandIds.h"
#include "ui/commands/objects/ObjectCommands.h"

#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// Opens a document window with the object commands registered and makes its document the one the
// commands act on. OpenDoc pushes the document as command target, Run then executes commands on
// it, and TearDown undoes the steps in reverse order. A test may call OpenDoc several times; one
// document is open at a time.
class ObjectCommands : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    InstallCommandFamilies();
    // Comes after the command families are installed, and TearDown takes the two away in the
    // opposite order.
    RegisterObjectCommands();
  }
  void TearDown() override {
    // The target is popped before the base class tears down the window, so the command target does
    // not outlive its document. A test that opened no document has nothing to pop.
    if (Pushed) PopCommandTargetDoc();
    UnregisterObjectCommands();
    UninstallCommandFamilies();
    TDocWindowTest::TearDown();
  }
  // A window over the described document, the commands' target; a window
  // opened before is closed first.
  TDoc& OpenDoc(const std::string& description) {
    if (Pushed) {
      PopCommandTargetDoc();
      // Cleared between the pop and the new push, so that TearDown would not pop a second time if
      // opening the next document failed.
      Pushed = false;
      Close(Form, Doc);
    }
    // The callback marks the document as containing tables while it is being set up, for plain
    // text descriptions as well.
    TDoc& doc = Open(description, 500, 400, [](TDoc& d) { DocFiles(d).HasTables = true; });
    PushCommandTargetDoc(&doc);
    Pushed = true;
    return doc;
  }
  // Runs a command as the user would; false when it was not available.
  bool Run(TCommandId id) {
    // Checking first turns an unavailable command into a failure that carries the manager's
    // reason. The false result lets a caller using ASSERT_TRUE stop there.
    if (!IsCommandEnabled(id)) {
      ADD_FAILURE() << id << " unavailable: " << GetCommandManager().GetUnavailableReasonText();
      return false;
    }
    ExecuteCommand(id);
    return true;
  }
  static std::string Text(TDoc& doc, int32_t par) {
    std::string s;
    // The last character of a paragraph is its end and is left out, hence i + 1.
    for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(par); ++i) {
      const char16_t c = DocCore(doc).GetParChar(par, i);
      // Keeps printable ASCII only. Field marks, picture positions and other special characters
      // vanish from the result, so its length can be smaller than the paragraph's.
      if (c >= 32 && c < 127) s += static_cast<char>(c);
    }
    return s;
  }
  // True while this fixture has a target document pushed; it pairs each push with exactly one pop.
  bool Pushed = false;
};

// ---------------------------------------------------------------- links

TEST(ObjectLinks, OnlyWebMailAndFileLinksAreFollowed) {
  struct TCase {
    const char* Target;
    bool Openable;
  };
  // The scheme is compared without regard to case, and a target without a scheme passes as a path
  // or a mail address. Leading blanks do not hide a scheme, and digits, "+" and "-" belong to its
  // name, so "x-scheme-handler+1:go" is recognised as an unknown scheme and not taken for a file
  // name.
  for (const TCase& c :
       {TCase{"http://example.org/", true}, TCase{"HTTPS://example.org/a#b", true},
        TCase{"mailto:someone@example.org", true}, TCase{"ftp://example.org/f", true},
        TCase{"file:///tmp/report.rtf", true}, TCase{"/home/user/report.rtf", true}, TCase{"someone@example.org", true},
        TCase{"javascript:alert(1)", false}, TCase{"smb://server/share", false},
        TCase{"data:text/html,<b>x</b>", false}, TCase{"  vbscript:run", false}, TCase{"x-scheme-handler+1:go", false}})
    EXPECT_EQ(IsOpenableLinkTarget(c.Target), c.Openable) << c.Target;
}

TEST(ObjectLinks, AWebLinkGoesToTheDesktopAndAnotherSchemeIsRefusedWithAMessage) {
  // Both scripts stand in for the desktop and the message box: they supply the prepared answers
  // and record what was asked, so nothing is really opened or shown.
  TShellScript::Instance().Begin({true});
  TMessageBoxScript::Instance().Begin({idOK});
  OpenLinkTarget("https://example.org/page");
  OpenLinkTarget("javascript:alert(1)");
  // The records are copied and both scripts ended before the first check. A failing ASSERT leaves
  // the function at once and would otherwise leave the scripts active for the next test.
  const auto requests = TShellScript::Instance().Requests();
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  TShellScript::Instance().End();
  // One request for two calls: the refused target never reached the desktop, and the one message
  // shown belongs to it.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, TShellAction::saOpenUrl);
  EXPECT_EQ(requests[0].Target, "https://example.org/page");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("javascript:alert(1)"), std::string::npos) << shown[0].Text;
}

TEST(ObjectLinks, AFileLinkOpensOnlyAfterAQuestionThatNamesTheFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("notes.txt");
  // The link points to a file that really exists in the temporary folder.
  WriteFileBytes(path, "text");
  for (const bool yes : {false, true}) {
    TShellScript::Instance().Begin({true});
    // The only prepared answer is the one to the question, first No, then Yes.
    TMessageBoxScript::Instance().Begin({yes ? idYes : idNo});
    OpenLinkTarget(path);
    const auto requests = TShellScript::Instance().Requests();
    const auto shown = TMessageBoxScript::Instance().Shown();
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].Text.find(path), std::string::npos) << shown[0].Text;
    // The question comes in both rounds, but a request to open the file follows only after Yes.
    ASSERT_EQ(requests.size(), yes ? 1u : 0u);
    if (yes) {
      EXPECT_EQ(requests[0].Action, TShellAction::saOpenFile);
    }
  }
}

// ---------------------------------------------------------------- bookmarks

TEST_F(ObjectCommands, NewBookmarkAsksForANameOfAtMostFortyCharactersAndMakesItCurrent) {
  TDoc& doc = OpenDoc("Alpha beta");
  // Selects the five letters of "Alpha", which the dialog then offers as the bookmark's name.
  DocSelection(doc).SetSelection(0, 0, 0, 5, 0);
  std::string proposed;
  int32_t maxLength = -1;
  TModalDriver driver;
  // Must be set up before the command runs: the dialog is modal, so Run does not return until the
  // dialog is closed, and this step is what fills it in and closes it.
  driver.Then([&] {
    TStrEditForm* form = FindOpenForm<TStrEditForm>();
    // ASSERT inside the lambda leaves only the lambda, not the test; the checks after Run still
    // follow.
    ASSERT_NE(form, nullptr);
    proposed = form->Edt()->Text();
    // The limit is read from the edit control itself, because SetText below is given a short name
    // that would fit anyway.
    maxLength = form->Edt()->MaxLength();
    form->Edt()->SetText("First");
    SimulateClick(form->DlgButtons()->Button(0), 3, 3);
  });
  EXPECT_TRUE(Run(cmdNewBookmark));
  EXPECT_EQ(proposed, "Alpha");
  EXPECT_EQ(maxLength, 40);
  TField* bookmark = DocFields(doc).FindBookmark(u"First");
  ASSERT_NE(bookmark, nullptr);
  // The new bookmark is both findable by name and the document's current one, as the same object.
  EXPECT_EQ(DocSelection(doc).CurrentBookmark, bookmark);
}

// ---------------------------------------------------------------- fields

TEST_F(ObjectCommands, HyperlinksOfTheSelectionAreSelectedInOrderAndDeletedInOneUndoStep) {
  TDoc& doc = OpenDoc("x {<A:0:88}one{>A} y {<B:0:88}two{>B} z {<C:0:88}three{>C} end");
  // The description creates the fields without a link target, so the code is filled in by hand and
  // the field index rebuilt afterwards.
  for (const char* name : {"A", "B", "C"}) Doc->Field(name).Code = u"HYPERLINK \"https://example.org/\"";
  DocFields(doc).RebuildFieldIndex();
  // Ends before the paragraph's closing character, so the selection covers the text and its fields
  // but not the paragraph end.
  DocSelection(doc).SetSelection(0, 0, 0, DocCore(doc).GetParLength(0) - 1, 0);
  ASSERT_TRUE(Run(cmdSelectHyperlink));
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 3);
  TTextRange expected{};
  int i = 0;
  for (const char* name : {"A", "B", "C"}) {
    // The expected ranges come from the fields themselves, which keeps the check free of offsets
    // counted by hand. Comparing range i with the field in document order also proves the order.
    DocFields(doc).GetFieldRange(&Doc->Field(name), expected);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(i)->Start.Pos, expected.Start.Pos) << name;
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(i)->End.Pos, expected.End.Pos) << name;
    ++i;
  }
  const std::string before = Text(doc, 0);
  const int32_t undoBefore = DocUndo(doc).UndoIndex;
  // Works on the three-part selection left by the previous command.
  ASSERT_TRUE(Run(cmdDeleteHyperlink));
  // Each link goes together with its text, and the blanks on both sides stay, hence two blanks in
  // a row.
  EXPECT_EQ(Text(doc, 0), "x  y  z  end");
  EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1) << "one step";
  DocUndo(doc).Undo();
  EXPECT_EQ(Text(doc, 0), before) << "one undo brings every hyperlink back";
  // The index is rebuilt before the fields are looked up again, since undo has put them back into
  // the text.
  DocFields(doc).RebuildFieldIndex();
  DocSelection(doc).SetSelection(0, 0, 0, DocCore(doc).GetParLength(0) - 1, 0);
  EXPECT_EQ(TouchedFields(doc, fkField, ftHyperlink).size(), 3u);
}

// ---------------------------------------------------------------- tables

constexpr const char* kThreeRows =
    "a{cell}\nb{cell}\n{row:R1 0 1000 2000}\n"
    "c{cell}\nd{cell}\n{row:R2 0 1000 2000}\n"
    "e{cell}\nf{cell}\n{row:R3 0 1000 2000}\n"
    "after";

// The caret paragraphs follow from the layout of kThreeRows: two cells and a row end per row make
// 0 to 2 the first row, 3 to 5 the second, 6 to 8 the third and 9 the text after the table.
TEST_F(ObjectCommands, RepeatAsHeaderRowSwitchesOnlyARunAtTheTopOfTheTable) {
  struct TCase {
    const char* Name;
    int32_t CaretPar;
    uint8_t HeaderR1, HeaderR2;
    // Name of the row whose header mark is checked after the command.
    const char* Changed;
    uint8_t Expected;
  };
  // In the first row the command toggles the mark. In the second it sets the mark when the first
  // row already is a header; a mark on the second row with none above it is taken away.
  for (const TCase& c :
       {TCase{"first row", 0, 0, 0, "R1", 1}, TCase{"header row again", 0, 1, 0, "R1", 0},
        TCase{"after a header row", 3, 1, 0, "R2", 1}, TCase{"middle row, no header above", 3, 0, 1, "R2", 0}}) {
    // Opening anew for each case gives fresh rows; the window of the case before is closed by
    // OpenDoc.
    TDoc& doc = OpenDoc(kThreeRows);
    Doc->Row("R1").Def.Header = c.HeaderR1;
    Doc->Row("R2").Def.Header = c.HeaderR2;
    DocSelection(doc).PlaceCaret(c.CaretPar, 0, 0, 4);
    ASSERT_TRUE(Run(cmdRepeatHeaderRows)) << c.Name;
    EXPECT_EQ(Doc->Row(c.Changed).Def.Header, c.Expected) << c.Name;
  }
}

TEST_F(ObjectCommands, TheAlignmentGridSetsTheCellsVerticalAndTheirParagraphsHorizontalAlignment) {
  TDoc& doc = OpenDoc(kThreeRows);
  DocSelection(doc).PlaceCaret(4, 0, 0, 4);  // "d"
  ASSERT_TRUE(Run(cmdAlignBottomRight));  // bottom right
  // The value 2 stands for bottom in VertAlign and for right in the paragraph's alignment. The
  // caret in "d" means cell 1 of R2 and paragraph 4; cell 0 and paragraph 3 are checked to show
  // that the neighbour keeps its values.
  EXPECT_EQ(Doc->Row("R2").Def.Cells[1].VertAlign, 2);
  EXPECT_EQ(Doc->Row("R2").Def.Cells[0].VertAlign, 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(4)->Format, ppAlignment), 2);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppAlignment), 0);
  // A single undo has to bring back the cell and the paragraph, so both changes must have been
  // recorded as one step.
  DocUndo(doc).Undo();
  EXPECT_EQ(Doc->Row("R2").Def.Cells[1].VertAlign, 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(4)->Format, ppAlignment), 0);
}

TEST_F(ObjectCommands, CellShadingColoursTheCellsTheSelectionTouchesAndNoneTakesItAway) {
  TDoc& doc = OpenDoc(kThreeRows);
  DocSelection(doc).SetSelection(3, 0, 4, 1, 0);  // "c" to "d": the second row
  // The colour command needs a value and so cannot go through Run; its availability is checked
  // here instead.
  ASSERT_TRUE(IsCommandEnabled(cmdCellShadingValue)) << GetCommandManager().GetUnavailableReasonText();
  const int32_t green = 0x00FF00, none = AutoColor;
  // The value is passed by address, so the variable has to live until the call returns.
  ExecuteParamCommand(215100, &green);
  EXPECT_EQ(Doc->Row("R2").Def.Cells[0].BgColor, green);
  EXPECT_EQ(Doc->Row("R2").Def.Cells[1].BgColor, green);
  EXPECT_EQ(Doc->Row("R1").Def.Cells[1].BgColor, AutoColor) << "rows outside the selection keep theirs";
  EXPECT_EQ(Doc->Row("R3").Def.Cells[0].BgColor, AutoColor);
  // "(None)" at the caret takes the caret cell's shading away, one step.
  DocSelection(doc).PlaceCaret(4, 0, 0, 4);
  ExecuteParamCommand(215100, &none);
  EXPECT_EQ(Doc->Row("R2").Def.Cells[1].BgColor, AutoColor);
  EXPECT_EQ(Doc->Row("R2").Def.Cells[0].BgColor, green) << "only the caret's cell";
  // What the colour grid starts from: the cells' common shading.
  EXPECT_EQ(CommonCellShading(doc), AutoColor) << "the caret's cell";
  DocSelection(doc).PlaceCaret(3, 0, 0, 4);
  EXPECT_EQ(CommonCellShading(doc), green);
  DocSelection(doc).SetSelection(3, 0, 4, 1, 0);
  // At this point "c" is green and "d" has no shading, so there is no common value.
  EXPECT_EQ(CommonCellShading(doc), UndefinedProp) << "the selected cells differ";
  DocSelection(doc).PlaceCaret(9, 0, 0, 4);
  EXPECT_EQ(CommonCellShading(doc), UndefinedProp) << "outside the table";
  // Undo runs backwards through the two commands: the first brings back the green of "d" that
  // "(None)" removed, the second removes the green of the whole row.
  DocUndo(doc).Undo();
  EXPECT_EQ(Doc->Row("R2").Def.Cells[1].BgColor, green);
  DocUndo(doc).Undo();
  EXPECT_EQ(Doc->Row("R2").Def.Cells[0].BgColor, AutoColor);
}

TEST_F(ObjectCommands, SplitCellsIntoOneByOneChangesNothingAndProposesTwoColumnsNextTime) {
  TDoc& doc = OpenDoc(kThreeRows);
  DocSelection(doc).PlaceCaret(0, 0, 0, 4);
  // Elements 1 and 2 together ask for a split into one by one. Element 1 is the number of columns,
  // as the checks below show.
  GeneralOptions.TblData[1] = 1;
  GeneralOptions.TblData[2] = 1;
  const int32_t pars = DocCore(doc).ParCount();
  ASSERT_TRUE(Run(cmdSplitCells));
  // A split adds cells and with them paragraphs, so an unchanged paragraph count shows that the
  // table was left alone.
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  EXPECT_EQ(GeneralOptions.TblData[1], 2);
  ASSERT_TRUE(Run(cmdSplitCells));
  // R1 has two cells; splitting the first into two columns makes three.
  EXPECT_EQ(Doc->Row("R1").Def.CellCount(), 3) << "the remembered two columns split the first cell";
}

TEST_F(ObjectCommands, InsertTableTakesTheRememberedSizeOrTheSelectedTextsColumns) {
  TDoc& doc = OpenDoc("before\nafter");
  // The remembered size is 3 columns by 2 rows, and the table inserted at the caret is expected to
  // have exactly that.
  GeneralOptions.TblData[0] = 3;
  GeneralOptions.InsTableRows = 2;
  DocSelection(doc).PlaceCaret(1, 0, 0, 4);
  ASSERT_TRUE(Run(cmdInsertTable));
  // After the insertion the caret stands in the new table, so its paragraph can be used to find
  // the rows.
  ASSERT_TRUE(DocTables(doc).IsTablePar(DocSelection(doc).Caret.Pos.Par));
  std::vector<TTableRow*> rows;
  TTextRange table{};
  DocTables(doc).GetTableRows(DocSelection(doc).Caret.Pos.Par, rows, table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Def.CellCount(), 3);
  // Tab-separated lines become as many columns as the most tabs give; a
  // bookmark the selection cuts is mentioned, and the conversion goes on.
  TDoc& other = OpenDoc("a{tab}b{tab}{<m}c\nd{tab}e\nend{>m}");
  // The first line has two tabs and gives 3 columns; the second has one and is filled up to 3.
  // Bookmark m begins in paragraph 0 and ends in paragraph 2, outside the selection, which brings
  // up the message.
  DocSelection(other).SetSelection(0, 0, 1, DocCore(other).GetParLength(1), 0);
  TMessageBoxScript::Instance().Begin({idOK});
  ASSERT_TRUE(Run(cmdInsertTable));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("bookmarks or fields"), std::string::npos);
  TMessageBoxScript::Instance().End();
  // The vector still holds rows of the first document, whose window the second OpenDoc has closed.
  rows.clear();
  DocTables(other).GetTableRows(0, rows, table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Def.CellCount(), 3);
  EXPECT_EQ(rows[1]->Def.CellCount(), 3);
}

// ---------------------------------------------------------------- pictures

TEST_F(ObjectCommands, WrappingAPictureFloatsItAndKeepsAPolygonItHas) {
  // The shape is created before the document because the description refers to it by its handle.
  auto* shape = new TShape(nullptr);
  shape->Props.PictureWidth = 600;
  shape->Props.PictureHeight = 300;
  // A triangle, easily told from a rectangle, so a polygon replaced by a default outline would be
  // noticed.
  const std::vector<TWrapPoint> polygon{{0, 0}, {21600, 0}, {10800, 21600}};
  shape->Props.WrapPolygon = polygon;
  TDoc& doc = OpenDoc("ab{shape=" + std::to_string(shape->Handle()) + "}c\nnext");
  DocObjects(doc).AddShape(shape);
  // The picture commands act on this list, so the shape is put there directly instead of being
  // clicked.
  DocObjects(doc).SelectedShapes = {shape};
  ASSERT_TRUE(Run(cmdWrapTight));  // tight
  EXPECT_EQ(shape->Props.WrapKind, wkTight);
  EXPECT_TRUE(shape->IsFloating());
  EXPECT_EQ(shape->Props.GetProp(spBehindDocument), 1);
  EXPECT_EQ(shape->Props.WrapPolygon, polygon);
  // The same wrapping again changes nothing and records nothing.
  const int32_t undo = DocUndo(doc).UndoIndex;
  ASSERT_TRUE(Run(cmdWrapTight));
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo);
  struct TCase {
    TCommandId Id;
    // A negative PosH means that the command sets no position and the position checks are skipped.
    int32_t Kind, Behind, PosH, PosV;
  };
  // The commands run one after another on the same shape, so each row starts from what the one
  // before left. The Behind column therefore also shows that the flag is switched off again, not
  // only on.
  for (const TCase& c :
       {TCase{15084, wkNone, 1, -1, -1}, TCase{15085, wkNone, 0, -1, -1}, TCase{15082, wkSquare, 0, -1, -1},
        TCase{15103, wkSquare, 0, 3, 1}, TCase{15101, wkSquare, 0, 2, 2}}) {
    ASSERT_TRUE(Run(c.Id)) << c.Id;
    EXPECT_EQ(shape->Props.WrapKind, c.Kind) << c.Id;
    EXPECT_EQ(shape->Props.GetProp(spBehindDocument), c.Behind) << c.Id;
    if (c.PosH < 0) continue;
    EXPECT_EQ(shape->Props.GetProp(spPosH), c.PosH) << c.Id;
    EXPECT_EQ(shape->Props.GetProp(spPosV), c.PosV) << c.Id;
    EXPECT_EQ(shape->Props.GetProp(spPosRelV), 0) << c.Id;
  }
  ASSERT_TRUE(Run(cmdWrapInLine));  // in line with text
  EXPECT_FALSE(shape->IsFloating());
  // Takes back only the last command, so the picture floats again as the case before left it.
  DocUndo(doc).Undo();
  EXPECT_TRUE(shape->IsFloating());
}

TEST_F(ObjectCommands, DeletePictureSelectsTheSelectedPictureAndDeletesItInOneStep) {
  // The program's object services place the picture when its paragraph is
  // normalised.
  TModelObjectServicesScope services;
  auto* shape = new TShape(nullptr);
  shape->Props.PictureWidth = 600;
  shape->Props.PictureHeight = 300;
  TDoc& doc = OpenDoc("ab{shape=" + std::to_string(shape->Handle()) + "}cd\nnext");
  DocObjects(doc).AddShape(shape);
  // The paragraph was built before the shape was known to the document. Marking its text as
  // changed makes Normalize go over it again and anchor the picture at offset 2, behind "ab".
  DocCore(doc).GetPar(0)->TextChanged();
  DocCore(doc).GetPar(0)->Normalize();
  ASSERT_EQ(shape->AnchorPar, DocCore(doc).GetPar(0));
  ASSERT_EQ(shape->AnchorOffset, 2);
  DocObjects(doc).SelectedShapes = {shape};
  ASSERT_TRUE(Run(cmdSelectPicture));
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(0, 2));
  // The picture takes a single position in the text, so selecting it means the range from 2 to 3.
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(0, 3));
  const int32_t length = DocCore(doc).GetParLength(0);
  // The picture is selected as a shape once more, so the deletion starts from the same state as
  // the command before it.
  DocObjects(doc).SelectedShapes = {shape};
  ASSERT_TRUE(Run(cmdDeletePicture));
  // One position is gone while the letters around it remain; one undo restores the length.
  EXPECT_EQ(DocCore(doc).GetParLength(0), length - 1);
  EXPECT_EQ(Text(doc, 0), "abcd");
  DocUndo(doc).Undo();
  EXPECT_EQ(DocCore(doc).GetParLength(0), length);
}

// ---------------------------------------------------------------- notes

class ObjectNotes : public ObjectCommands {
 protected:
  // "one two three" with a footnote behind "one" and one behind "two".
  TDoc& OpenWithFootnotes() {
    // Plain text first; the notes are then inserted by the command itself, which gives real
    // references linked to their note bodies.
    TDoc& doc = OpenDoc("one two three");
    // From back to front: a reference inserted behind "one" at 3 would push the end of "two" away
    // from offset 7.
    for (int32_t offset : {7, 3}) {
      DocSelection(doc).PlaceCaret(0, offset, 0, 4);
      EXPECT_TRUE(Run(cmdInsertFootnote));
    }
    // The list comes in document order, so References[0] is the one behind "one" although it was
    // inserted last.
    DocNotes(doc).ListNoteReferences(References);
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(References.size(), 2u);
    return doc;
  }
  // Gives the position just behind reference i. The range is looked up at each call, so the result
  // fits the document's present text.
  TTextPos ReferenceEnd(TDoc& doc, size_t i) {
    TTextRange r{};
    DocFields(doc).GetFieldRange(References[i], r);
    return r.End.Pos;
  }
  // Filled by OpenWithFootnotes. The fields belong to the document, so the pointers are good only
  // while it is open and the reference has not been deleted.
  std::vector<TField*> References;
};

TEST_F(ObjectNotes, GoToFootnoteLeadsIntoTheNoteAndBackToItsReference) {
  TDoc& doc = OpenWithFootnotes();
  // Standing just behind a reference still counts as being at it.
  DocSelection(doc).PlaceCaretAt(ReferenceEnd(doc, 1), 4);
  ASSERT_TRUE(Run(cmdGoToFootnotes));
  EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stFootnotes);
  // A reference and its note body are tied together by Link; comparing with the second one shows
  // that the command did not simply go to the first note.
  EXPECT_EQ(DocFields(doc).FindFieldOfKindAt(DocSelection(doc).Caret.Pos, fkNoteBody), References[1]->Link);
  // The same command works both ways: with the caret inside the note it leads back to the text,
  // just behind the reference.
  ASSERT_TRUE(Run(cmdGoToFootnotes));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 1));
}

TEST_F(ObjectNotes, NextAndPreviousFootnoteStepThroughTheReferencesAndStopAtTheLast) {
  TDoc& doc = OpenWithFootnotes();
  DocSelection(doc).PlaceCaret(0, 0, 0, 4);
  ASSERT_TRUE(Run(cmdNextFootnote));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 0));
  // The caret stands right behind the first reference, and Next must move on from there instead of
  // finding the same one again.
  ASSERT_TRUE(Run(cmdNextFootnote));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 1));
  // Moves to the end of the paragraph, past both references.
  DocSelection(doc).PlaceCaret(0, DocCore(doc).GetParLength(0) - 1, 0, 4);
  ASSERT_TRUE(Run(cmdNextFootnote));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 1)) << "after the last reference it stays on the last";
  ASSERT_TRUE(Run(cmdPreviousFootnote));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 0))
      << "just behind the last, Previous leads to the one before";
  ASSERT_TRUE(Run(cmdPreviousFootnote));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, ReferenceEnd(doc, 0)) << "there is none before the first";
}

TEST_F(ObjectNotes, AFootnoteBecomesAnEndnoteAndIsDeletedWithItsReference) {
  TDoc& doc = OpenWithFootnotes();
  DocSelection(doc).PlaceCaretAt(ReferenceEnd(doc, 0), 4);
  // Four positions: the letters of "one" at 0 to 2 and the reference at 3. The second reference
  // stays outside.
  DocSelection(doc).SetSelection(0, 0, 0, 4, 0);
  ASSERT_TRUE(Run(cmdConvertToEndnote));
  // NoteClass is 1 for an endnote and 0 for a footnote. The body keeps its place behind the same
  // reference, so Link can still be followed.
  EXPECT_EQ(References[0]->Link->NoteClass, 1);
  EXPECT_EQ(References[1]->Link->NoteClass, 0);
  DocSelection(doc).SetSelection(0, 0, 0, 4, 0);
  // Asked directly, since Run would report the unavailable command as a failure.
  EXPECT_FALSE(IsCommandEnabled(cmdDeleteFootnote)) << "the selection holds an endnote only";
  ASSERT_TRUE(Run(cmdDeleteEndnote));
  std::vector<TField*> left;
  DocNotes(doc).ListNoteReferences(left);
  ASSERT_EQ(left.size(), 1u);
  // The remaining reference is the untouched second one.
  EXPECT_EQ(left[0], References[1]);
}

}  // namespace
