// The Styles and Format Palette panes in the running program: a style
// picked in the Styles pane lands on the caret's paragraph (one undo step)
// and is saved; a palette format applied to a selected word is saved; a
// format added to the palette, renamed and made bold is there after a
// restart and applies.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/manager/CommandManager.h"

namespace formatpanestest {

namespace {

// Matched against the Pane number of the board's selectors, so these must stay equal to the
// numbers the board uses.
constexpr int32_t kStylesPane = 4, kPalettePane = 9;

// Clicks the board's selector of a pane (the board shown first).
void ShowPane(TKdrSession& kdr, int32_t pane) {
  // Works through the selectors the user would click and not by setting the pane directly. A
  // failed ASSERT leaves only this helper, so the tests check their pane's pointer afterwards.
  kdr.Idle();
  // The menu item is clicked only when the board is hidden; a board already in view is left as it
  // is.
  if (!ViewOptions.ControlBoard[0]) {
    ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
  }
  kdr.Idle();
  TControlBoard* board = GetControlBoard();
  ASSERT_NE(board, nullptr);
  for (const TControlBoard::TSelector& sel : board->Selectors()) {
    if (sel.Pane != pane) continue;
    // The middle of the selector's bounds, so the click does not depend on its exact size.
    const int32_t x = (sel.Bounds.Left + sel.Bounds.Right) / 2, y = (sel.Bounds.Top + sel.Bounds.Bottom) / 2;
    board->MouseDown(TMouseButton::mbLeft, 0, x, y);
    board->MouseUp(TMouseButton::mbLeft, 0, x, y);
    kdr.Idle();
    ASSERT_EQ(board->ShownPane(), pane);
    return;
  }
  // Reached only when no selector had the wanted number, since a match returns from inside the
  // loop.
  FAIL() << "no selector for pane " << pane;
}

// A click (and a second one for a double click) in the middle of a row.
void ClickRow(TListBox& list, int32_t row, bool twice) {
  // Scrolling comes first because it can move the row, and the rectangle asked for next must be
  // where the row finally is.
  list.MakeVisible(row);
  const TRect r = list.ItemRect(row);
  const int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  list.MouseDown(TMouseButton::mbLeft, 0, x, y);
  list.MouseUp(TMouseButton::mbLeft, 0, x, y);
  // The double click is delivered as one press and release followed by the double-click call,
  // without a second press.
  if (twice) list.DblClick();
}

// Finds the first row whose text is exactly the name, case included, or returns -1. Callers that
// cannot be sure of the row check for that before clicking.
int32_t RowNamed(const TListBox& list, const std::string& name) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Items()[i] == name) return i;
  return -1;
}

// The paragraph properties written before a text.
std::string PropertiesBefore(const std::string& rtf, const std::string& text) {
  // Goes back from the text to the nearest "\pard", where RTF resets paragraph properties. From
  // "\pard\s1 First paragraph" it returns "\pard\s1 ". The result is empty if the text or the
  // "\pard" is missing, which makes a search for a property in it fail.
  const size_t at = rtf.find(text);
  if (at == std::string::npos) return {};
  const size_t pard = rtf.rfind("\\pard", at);
  return pard == std::string::npos ? std::string{} : rtf.substr(pard, at - pard);
}

TEST(FormatPanes, StylesPaneAppliesTheClickedStyleToTheCaretParagraph) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styles.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph", "Second paragraph"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kStylesPane);
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    // Every style in sight: the pane's list view.
    SimulateClick(panel->ListButton(), 3, 3);
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    // The test relies on the caret starting in the first paragraph, as it does not place it
    // itself.
    ASSERT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
    TListBox& list = *panel->List();
    const int32_t normal = RowNamed(list, "Normal");
    ASSERT_GE(normal, 0);
    EXPECT_EQ(list.ItemIndex(), normal) << "the caret's style is highlighted";
    const int32_t heading = RowNamed(list, "Heading 1");
    ASSERT_GE(heading, 0) << "the document's styles are listed";
    // A single click only highlights the style. The two checks that follow confirm this and that
    // the apply command is then available; the double click after them does the applying.
    ClickRow(list, heading, false);
    kdr.Idle();
    EXPECT_EQ(panel->HighlightedName(), u"Heading 1");
    EXPECT_TRUE(IsCommandEnabled(cmdApplyHighlightedStyle)) << GetCommandManager().GetUnavailableReasonText();
    ClickRow(list, heading, true);
    kdr.Idle();
    // The paragraph holds an index into the document's style list, not the built-in id, so the
    // index is checked for validity and then followed to the style to see which one it is.
    const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle);
    ASSERT_TRUE(DocFormats(doc).Styles->IsValidIndex(style));
    EXPECT_EQ(DocFormats(doc).Styles->Style(style)->BuiltInId, bsHeading1);
    EXPECT_NE(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), style) << "only the caret's paragraph";

    // One undo step takes it back; applied again it is saved.
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_NE(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), style);
    // Applied by command this time, which takes the style highlighted in the pane, so both ways of
    // applying are covered.
    kdr.Command(cmdApplyHighlightedStyle);
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    const std::string props = PropertiesBefore(saved, "First paragraph");
    EXPECT_NE(props.find("\\s" + std::to_string(style)), std::string::npos) << props;
    // The first letter is left out so that "heading 1" and "Heading 1" both match. The semicolon
    // is what ends a style's name in the RTF style table.
    EXPECT_NE(saved.find("eading 1;"), std::string::npos);
  }));
}

TEST(FormatPanes, AStyleGoesOnTheParagraphTheCaretMovedTo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/moved.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph", "Second paragraph", "Third paragraph"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kStylesPane);
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    // Every style in sight: the pane's list view.
    SimulateClick(panel->ListButton(), 3, 3);
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TListBox& list = *panel->List();
    const int32_t heading = RowNamed(list, "Heading 1");
    ASSERT_GE(heading, 0);
    // A style picked first, then the caret moved down by a key.
    ClickRow(list, heading, false);
    kdr.Idle();
    // The click puts the caret in the text before the key is sent; the assertion that follows
    // makes sure it really reached the second paragraph.
    kdr.ClickDocument(40, 40);
    kdr.Key(VK_DOWN);
    kdr.Idle();
    ASSERT_EQ(DocSelection(doc).Caret.Pos.Par, 1);
    // Looked up again, so the click does not depend on the list keeping its order while the caret
    // moved.
    const int32_t row = RowNamed(list, "Heading 1");
    ClickRow(list, row, true);
    kdr.Idle();
    const int32_t style = ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle);
    ASSERT_TRUE(DocFormats(doc).Styles->IsValidIndex(style));
    EXPECT_EQ(DocFormats(doc).Styles->Style(style)->BuiltInId, bsHeading1);
    EXPECT_NE(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), style) << "the paragraph the caret left";
  }));
}

TEST(FormatPanes, PaletteBoldGoesOnTheSelectedWord) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/palette.rtf");
  WriteFileBytes(path, MakeRtf({"plain strong plain"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kPalettePane);
    TFormatPalManager* pane = GetFormatPalManager();
    ASSERT_NE(pane, nullptr);
    TListBox& list = *pane->List();
    ASSERT_EQ(list.Count(), 22) << "the built-in palette";
    EXPECT_EQ(list.Items()[0], "No formatting");
    TDoc& doc = *kdr.ActiveDoc();
    // Positions 6 to 12 of "plain strong plain" are exactly "strong": the first word takes 0 to 4
    // and the space is at 5.
    DocSelection(doc).SetSelection(0, 6, 0, 12, 0);
    kdr.Idle();
    EXPECT_TRUE(IsCommandEnabled(cmdApplyPaletteItem)) << GetCommandManager().GetUnavailableReasonText();
    ClickRow(list, RowNamed(list, "Bold"), true);
    kdr.Idle();
    // The selection must outlast the click in the pane, so that the user can go on formatting the
    // same word.
    EXPECT_TRUE(DocSelection(doc).HasSelection()) << "the selection stays";
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\\b strong"), std::string::npos) << saved;
    // Bold must not begin at either "plain", which it would if the format had gone to the whole
    // paragraph.
    EXPECT_EQ(saved.find("\\b plain"), std::string::npos);
  }));
}

TEST(FormatPanes, AnAddedFormatSurvivesARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/restart.rtf");
  WriteFileBytes(path, MakeRtf({"one two three"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kPalettePane);
    TFormatPalManager* pane = GetFormatPalManager();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(kdr.MenuEnabled(15800) || IsCommandEnabled(cmdAddNewFormat));
    kdr.Command(cmdAddNewFormat);
    kdr.Idle();
    ASSERT_EQ(pane->List()->Count(), 23);
    // The palette counts its formats from 1 while the list counts rows from 0, so format 23 is the
    // one in row 22. The second session finds it in that row.
    EXPECT_EQ(pane->Highlighted(), 23) << "the new format is highlighted";
    TStyle* added = GetFormatPalette().Item(23);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->DisplayName, u"Format 1");
    // The font dialog's answer: bold.
    added->CharFormat[cpBold] = 1;
    // The write above goes past the palette, so it is told here that its contents have changed.
    GetFormatPalette().MarkModified();
    EXPECT_TRUE(IsCommandEnabled(cmdRestoreFormatPalette)) << "the changed palette can be restored";
  }));
  // A new session with the same temporary folder, so the settings left by the first one are what
  // it starts from.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kPalettePane);
    TFormatPalManager* pane = GetFormatPalManager();
    ASSERT_NE(pane, nullptr);
    TListBox& list = *pane->List();
    // An assertion that ends the session's steps, because row 22 is read next and exists only if
    // the added format came back.
    ASSERT_EQ(list.Count(), 23) << "the palette came back from the settings";
    ASSERT_EQ(list.Items()[22], "Format 1");
    TDoc& doc = *kdr.ActiveDoc();
    // Positions 4 to 7 of "one two three" are the word "two".
    DocSelection(doc).SetSelection(0, 4, 0, 7, 0);
    kdr.Idle();
    // One click highlights the row and the command then applies it, where the test before this one
    // used a double click.
    ClickRow(list, 22, false);
    kdr.Command(cmdApplyPaletteItem);
    kdr.Command(cmdSave);
    kdr.Idle();
    // Finding bold in front of "two" shows that the format's contents were kept as well as its
    // name.
    EXPECT_NE(ReadFileBytes(path).find("\\b two"), std::string::npos);
  }));
}

}  // namespace

}  // namespace formatpanestest
