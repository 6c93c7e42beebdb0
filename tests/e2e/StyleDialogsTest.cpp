// The Style dialog in the running program: a new style made through the
// Edit Style and Font dialogs and applied with Apply is one undo step that
// the saved file keeps; styles imported from a template in the user's
// templates folder join the document.
#include <gtest/gtest.h>

#include <string>

#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/TreeView.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/styles/EditStyleDialog.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"
#include "ui/dialogs/styles/StyleListDialog.h"

namespace styledialogstest {

namespace {

// The number that the board's selectors carry in Pane and that ShownPane() returns for the styles
// pane. ShowPane finds the selector by it and fails when no selector has it.
constexpr int32_t kStylesPane = 4;

// Clicks the board's selector of a pane (the board shown first).
void ShowPane(TKdrSession& kdr, int32_t pane) {
  // The board is opened only when its option is off, so a board already showing gets no second
  // click on the menu command. The Idle calls let the program catch up before the selectors are
  // read. A failed ASSERT in here leaves only this function, not the test, which is why the caller
  // still checks the panel for null.
  kdr.Idle();
  if (!ViewOptions.ControlBoard[0]) {
    ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
  }
  kdr.Idle();
  TControlBoard* board = GetControlBoard();
  ASSERT_NE(board, nullptr);
  // The click lands in the middle of the selector: bounds from 10 to 30 give x = 20. The return
  // after the check means that FAIL below is reached only when no selector matched.
  for (const TControlBoard::TSelector& sel : board->Selectors()) {
    if (sel.Pane != pane) continue;
    const int32_t x = (sel.Bounds.Left + sel.Bounds.Right) / 2, y = (sel.Bounds.Top + sel.Bounds.Bottom) / 2;
    board->MouseDown(TMouseButton::mbLeft, 0, x, y);
    board->MouseUp(TMouseButton::mbLeft, 0, x, y);
    kdr.Idle();
    ASSERT_EQ(board->ShownPane(), pane);
    return;
  }
  FAIL() << "no selector for pane " << pane;
}

// Takes one of the dbk constants, such as dbkOK or dbkApply, and clicks that button with the mouse
// just inside its corner.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The style is an index into the document's style list, the same numbering that FindByInternalName
// returns, so the two can be compared directly.
int32_t ParStyle(TDoc& doc, int32_t par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle); }

TEST(StyleDialogs, ANewItalicStyleAppliedFromTheStyleDialogIsOneStepAndIsSaved) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styles.rtf");
  WriteFileBytes(path, MakeRtf({"First paragraph.", "Second paragraph."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The caret goes to the second paragraph.
    kdr.Key(VK_DOWN);
    kdr.Idle();
    ASSERT_EQ(DocSelection(*doc).Caret.Pos.Par, 1);
    // Saved before any dialog opens; the undo below must bring back exactly this text.
    const std::string before = SaveAndRead(kdr, *doc);
    EXPECT_TRUE(kdr.MenuEnabled(cmdStyleDialog));
    // The dialogs are modal and run inside ClickMenu, so each step has to be queued before the
    // menu is clicked. The steps follow the order in which the dialogs come to the front.
    TModalDriver driver;
    driver.Then([] {
      ASSERT_NE(FindOpenForm<TEditStyleListForm>(), nullptr);
      FindOpenForm<TEditStyleListForm>()->NewClick();
    });
    // The name is entered before FontClick, because the Font dialog opens within that call and the
    // next step already works in it.
    driver.Then([] {
      TEditStyleForm* edit = FindOpenForm<TEditStyleForm>();
      ASSERT_NE(edit, nullptr);
      edit->NameEdt()->SetText("Quote");
      edit->FontClick();
    });
    driver.Then([] {
      TFontFormatForm* font = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(font, nullptr);
      TCheckBox* italic = font->Find<TCheckBox>("IChkBx");
      ASSERT_NE(italic, nullptr);
      italic->SetChecked(true);
      italic->Click();
      Press(*font, dbkOK);
    });
    // With the Font dialog closed, the Edit Style dialog is in front again. Its description must
    // mention Normal, a name the test never entered.
    driver.Then([] {
      TEditStyleForm* edit = FindOpenForm<TEditStyleForm>();
      ASSERT_NE(edit, nullptr);
      EXPECT_NE(edit->DescLbl()->Caption().find("Normal"), std::string::npos);
      Press(*edit, dbkOK);
    });
    // Apply, not OK, gives the new style to the caret's paragraph. No step follows, so this press
    // must also end the dialog.
    driver.Then([] {
      TEditStyleListForm* list = FindOpenForm<TEditStyleListForm>();
      ASSERT_NE(list, nullptr);
      Press(*list, dbkApply);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdStyleDialog));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the dialogs did not run to their end";
    // FindByInternalName gives -1 for a missing name, so the index is checked before it is used.
    const int32_t quote = DocFormats(*doc).Styles->FindByInternalName(u"Quote");
    ASSERT_GE(quote, 0);
    EXPECT_EQ(ParStyle(*doc, 1), quote);
    // The first paragraph keeps style 0: only the paragraph with the caret was changed.
    EXPECT_EQ(ParStyle(*doc, 0), 0);
    // The italic was set in the style alone, so seeing it on a character of the paragraph shows
    // that the style reaches the text.
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(1, 2)[cpItalic], 1);
    const std::string after = SaveAndRead(kdr, *doc);
    EXPECT_NE(after.find("Quote;"), std::string::npos) << after;

    // A single undo has to remove both the style and its use. Comparing the whole saved text also
    // catches leftovers that the name lookup would miss.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(DocFormats(*doc).Styles->FindByInternalName(u"Quote"), -1);
    EXPECT_EQ(SaveAndRead(kdr, *doc), before) << "one Ctrl+Z undoes the new style and its use";
    kdr.Key('Y', ssCtrl);
    kdr.Idle();
    // This save also puts the redone state back on disk after the undone one was written, and the
    // second run below depends on it.
    EXPECT_EQ(SaveAndRead(kdr, *doc), after);
  }));
  // A new session has only the file to go by. The italic is checked in the style itself and then
  // in the text that uses it.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const int32_t quote = DocFormats(*doc).Styles->FindByInternalName(u"Quote");
    ASSERT_GE(quote, 0);
    EXPECT_EQ(DocFormats(*doc).Styles->Style(quote)->CharFormat[cpItalic], 1);
    EXPECT_EQ(ParStyle(*doc, 1), quote);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(1, 2)[cpItalic], 1);
  }));
}

TEST(StyleDialogs, StylesImportedFromATemplateJoinTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/import.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The folder must exist before the template is written into it.
    ASSERT_TRUE(EnsureTemplatesFolder());
    // Fancy is based on Normal, is followed by itself and is bold; the bold is what the test looks
    // for after the import.
    WriteFileBytes(GetTemplatesFolder() + "Letters.rtf",
                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0 Normal;}"
                   "{\\s1\\sbasedon0\\snext1\\b Fancy;}}\\pard\\s1 Letter\\par}");
    TModalDriver driver;
    driver.Then([] { FindOpenForm<TEditStyleListForm>()->ImportClick(); });
    driver.Then([] {
      TImportStylesForm* import = FindOpenForm<TImportStylesForm>();
      ASSERT_NE(import, nullptr);
      // Templates are listed by a label, not by the bare file name, so the lookup needs the word
      // Template and the quotes.
      const int row = import->DocLstBx()->Items().IndexOf("Template \"Letters.rtf\"");
      ASSERT_GE(row, 0);
      import->DocLstBx()->SetItemIndex(row);
      import->SelectSource(row);
      // The style list belongs to the source selected just above, so Fancy can be looked up only
      // now.
      const int fancy = import->StyleLstBx()->Items().IndexOf("Fancy");
      ASSERT_GE(fancy, 0);
      import->StyleLstBx()->SetChecked(fancy, true);
      Press(*import, dbkOK);
    });
    // After the import the Style dialog must have a current style, and that style must have a node
    // in its tree.
    driver.Then([] {
      TEditStyleListForm* list = FindOpenForm<TEditStyleListForm>();
      ASSERT_NE(list, nullptr);
      ASSERT_GE(list->Current(), 0);
      EXPECT_NE(list->Tree()->Root().FindNode(list->Current()), nullptr);
      Press(*list, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdStyleDialog));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    const int32_t fancy = DocFormats(*doc).Styles->FindByInternalName(u"Fancy");
    ASSERT_GE(fancy, 0);
    // The formatting must come along with the name.
    EXPECT_EQ(DocFormats(*doc).Styles->Style(fancy)->CharFormat[cpBold], 1);
    EXPECT_NE(SaveAndRead(kdr, *doc).find("Fancy;"), std::string::npos);
  }));
}

TEST(StyleDialogs, TheStylesPaneMakesAndDeletesStylesThroughTheSameDialogs) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pane.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ShowPane(kdr, kStylesPane);
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    const int32_t count = DocFormats(*doc).Styles->Count();
    TModalDriver driver;
    // The command opens the Edit Style dialog directly, without the style list before it, so one
    // step is enough.
    driver.Then([] {
      TEditStyleForm* edit = FindOpenForm<TEditStyleForm>();
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->Caption(), "New Style");
      edit->NameEdt()->SetText("Pane Style");
      Press(*edit, dbkOK);
    });
    ASSERT_TRUE(IsCommandEnabled(cmdNewStyle)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdNewStyle);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    // Exactly one style more than before.
    ASSERT_EQ(DocFormats(*doc).Styles->Count(), count + 1);
    // The delete command below is given no name, so the highlight must already be on the new
    // style.
    EXPECT_EQ(panel->HighlightedName(), u"Pane Style");
    ASSERT_TRUE(IsCommandEnabled(cmdDeleteStyle)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdDeleteStyle);
    kdr.Idle();
    EXPECT_EQ(DocFormats(*doc).Styles->FindByInternalName(u"Pane Style"), -1);
    // This undoes the deletion only; the creation is an earlier step and stays.
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_GE(DocFormats(*doc).Styles->FindByInternalName(u"Pane Style"), 0)
        << "one Ctrl+Z brings the deleted style back";
  }));
}

}  // namespace

}  // namespace styledialogstest
