// Dialogs as a user finds them in the running program, opened from their
// menus: the cell dialogs show every choice above their buttons, the
// Replace page of Find and Replace grows the window for its row, the About
// box shows its credits whole, the Symbols window's title shows one
// ampersand, a disabled box of the Index dialog ignores the mouse and the
// keys, and the selected width of the borders dialog shows in its list.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/BaseForms.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormLayout.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "services/about/About.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/TextContextMenu.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/references/IndexDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/dialogs/tables/CellDialogs.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

// Every visible control of the form lies inside it and above the button
// row, and shows its caption whole.
void ExpectAllShown(const TStdDlgForm& form) {
  const TRect row = form.DlgButtons()->RowRect();
  ASSERT_GT(row.Width(), 0);
  EXPECT_LE(row.Bottom, form.ClientHeight());
  for (int i = 0; i < form.ControlCount(); ++i) {
    const TControl* c = form.Controls(i);
    if (!c->Visible() || dynamic_cast<const TDlgButton*>(c)) continue;
    const TRect r = c->BoundsRect();
    EXPECT_TRUE(r.Right <= form.ClientWidth() && r.Bottom <= form.ClientHeight()) << c->Name;
    EXPECT_FALSE(r.Bottom > row.Top && r.Right > row.Left) << c->Name << " lies under the buttons";
    EXPECT_TRUE(CaptionFits(*c)) << c->Name;
  }
}

// Opens a dialog of the table part of the text menu (the Menu key at the
// caret) and runs the step inside it.
void FromTableMenu(TKdrSession& kdr, int32_t command, const std::function<void()>& step) {
  kdr.Key(VK_APPS);
  ASSERT_NE(TextContextMenu(), nullptr);
  TMenuItem* item = FindMenuItemByCommand(*TextContextMenu(), command);
  ASSERT_NE(item, nullptr) << command;
  TextContextMenu()->CloseUp();
  TModalDriver driver;
  driver.Then(step);
  item->Click();
  kdr.Idle();
  EXPECT_TRUE(driver.Done()) << "the dialog of " << command << " did not open";
}

}  // namespace

TEST(DialogLayout, TheCellDialogsShowEveryChoiceAboveTheirButtons) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0 Intro.\\par\n"
                 "\\trowd\\cellx2000\\cellx4000\\intbl \\cell \\cell\\row\n"
                 "\\trowd\\cellx2000\\cellx4000\\intbl \\cell \\cell\\row\n\\pard End.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // The caret in the first (empty) cell: the menu key opens the text menu.
    DocSelection(doc).PlaceCaret(1, 0, 0, 4);
    kdr.Idle();
    FromTableMenu(kdr, cmdInsertCells, [] {
      TInsCellsForm* form = FindOpenForm<TInsCellsForm>();
      ASSERT_NE(form, nullptr);
      ExpectAllShown(*form);
      // Esc, as a user would, leaves the table alone.
      SimulateKey(form->DlgButtons()->Button(dbkOK), VK_ESCAPE);
    });
    FromTableMenu(kdr, cmdDeleteCells, [] {
      TDelCellsForm* form = FindOpenForm<TDelCellsForm>();
      ASSERT_NE(form, nullptr);
      ExpectAllShown(*form);
      form->SetModalResult(mrCancel);
    });
    FromTableMenu(kdr, cmdSplitCells, [] {
      TSplitCellsForm* form = FindOpenForm<TSplitCellsForm>();
      ASSERT_NE(form, nullptr);
      ExpectAllShown(*form);
      form->SetModalResult(mrCancel);
    });
    FromTableMenu(kdr, cmdTableToText, [] {
      TTableToTextForm* form = FindOpenForm<TTableToTextForm>();
      ASSERT_NE(form, nullptr);
      ExpectAllShown(*form);
      // The Other box stands clear of the buttons: a click reaches it.
      TControl* other = form->Find<TControl>("OtherEdt");
      ASSERT_NE(other, nullptr);
      EXPECT_TRUE(other->Showing());
      form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(kdr.DocText(doc).find("Intro."), 0u);
  }));
}

TEST(DialogLayout, TheReplacePageGrowsTheFindWindowForItsRowAndTheFindPageGivesItBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/find.rtf");
  WriteFileBytes(path, MakeRtf({"One two three."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // Ctrl+H opens the Find pane by default; this scenario is of the window.
    EditOptions.Flags &= ~efUseFindPane;
    kdr.Key('H', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Showing());
    const int32_t replaceHeight = form->ClientHeight();
    for (const char* name : {"RplcBtn", "RplcAllBtn", "MoreLessBtn", "CloseBtn", "ReplaceCmbBx"}) {
      TControl* c = form->Find<TControl>(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_TRUE(c->Showing()) << name;
      EXPECT_LE(c->Top() + c->Height(), form->ClientHeight()) << name << " is cut off by the window";
    }
    form->SelectPage(0);
    kdr.Idle();
    EXPECT_LT(form->ClientHeight(), replaceHeight) << "the Find page has a row less";
    form->SelectPage(1);
    kdr.Idle();
    EXPECT_EQ(form->ClientHeight(), replaceHeight);
    kdr.Key(VK_ESCAPE);
    kdr.Idle();
  }));
}

TEST(DialogLayout, TheAboutBoxShowsEveryCreditWholeAndTheSymbolsTitleOneAmpersand) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TModalDriver about;
    about.Then([] {
      TAboutForm* form = FindOpenForm<TAboutForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_NE(form->TextBox(), nullptr);
      // The licence notices read whole: the box holds the text as written,
      // wrapped at its width and scrolled, within the window.
      std::string text = AboutText(false);
      for (char& ch : text)
        if (ch == '\r') ch = '\n';
      EXPECT_EQ(form->TextBox()->Text(), text);
      EXPECT_NE(form->TextBox()->Text().find("GNU Lesser General Public License version 2.1"), std::string::npos);
      const TRect box = form->TextBox()->BoundsRect();
      const TControl* paint = form->TextBox()->Parent();
      EXPECT_LE(box.Right, paint->Width());
      EXPECT_LE(box.Bottom, paint->Height());
      SimulateKey(form->Find<TControl>("OkBtn"), VK_RETURN);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAbout));
    kdr.Idle();
    EXPECT_TRUE(about.Done());

    kdr.Command(cmdInsertSymbol);
    kdr.Idle();
    TInsertSymbolForm* symbols = TInsertSymbolForm::Window();
    ASSERT_NE(symbols, nullptr);
    EXPECT_EQ(symbols->Caption(), "Symbols & Characters");
    symbols->Close();
    kdr.Idle();
  }));
}

TEST(DialogLayout, ADisabledBoxOfTheIndexDialogIgnoresClicksAndKeys) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/index.rtf");
  WriteFileBytes(path, MakeRtf({"Entry."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    driver.Then([] {
      TIndexForm* form = FindOpenForm<TIndexForm>();
      ASSERT_NE(form, nullptr);
      auto* align = form->Find<TCheckBox>("AlignNumChkBx");
      auto* leader = form->Find<TComboBox>("TabLeaderCmbBx");
      ASSERT_NE(align, nullptr);
      ASSERT_NE(leader, nullptr);
      if (align->Checked()) SimulateClick(align, 5, 5);
      ASSERT_FALSE(align->Checked());
      ASSERT_FALSE(leader->EnabledWithParents()) << "Tab leader follows Right-align";
      const int before = leader->ItemIndex();
      SimulateClick(leader, leader->Width() - 5, 5);
      EXPECT_FALSE(leader->DroppedDown());
      SimulateKey(leader, VK_DOWN);
      SimulateWheel(leader, -120, 5, 5);
      EXPECT_EQ(leader->ItemIndex(), before);
      form->SetModalResult(mrCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertIndex));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
  }));
}

TEST(DialogLayout, TheSelectedBorderWidthShowsInTheOpenList) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/borders.rtf");
  WriteFileBytes(path, MakeRtf({"Framed."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    driver.Then([&] {
      TBorderForm* form = FindOpenForm<TBorderForm>();
      ASSERT_NE(form, nullptr);
      auto* width = form->Find<TComboBox>("WidthCmbBx");
      ASSERT_NE(width, nullptr);
      width->SetItemIndex(3);
      width->DropDown();
      kdr.Idle();
      TListBox* list = width->DropDownList();
      ASSERT_NE(list, nullptr);
      TBitmap picture;
      GrabWindowImage(*list, picture);
      // Within the highlighted row, the caption and the sample line stand
      // out from the highlight.
      const TRect row = list->ItemRect(3);
      const uint32_t highlight = ColorToPixel(GetSysColor(TSysColor::Highlight)) & 0xFFFFFF;
      int marks = 0, lit = 0;
      for (int32_t y = row.Top + 1; y < row.Bottom - 1; ++y)
        for (int32_t x = row.Left + 1; x < row.Right - 1; ++x)
          ++((picture.ScanLine(y)[x] & 0xFFFFFF) == highlight ? lit : marks);
      EXPECT_GT(lit, marks) << "the selected row shows the highlight";
      EXPECT_GT(marks, 20) << "the selected width is drawn on the highlight";
      width->CloseUp(false);
      form->SetModalResult(mrCancel);
    });
    kdr.Command(cmdBorders);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
  }));
}
