// Formatting in the running program: character formats from the hot keys
// and the tool band's boxes, a heading style from the style box, a
// two-level bulleted list, and the zoom from Ctrl+wheel and the zoom box.
// Each step is one undo step: undoing it brings back the file saved before
// it, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/dialogs/font/FontFormatDialog.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// A box of the tool band (on a bar or in its overflow), null when no shown
// bar has it.
TCommandBarComboBox* ToolBandBox(int32_t id) {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return nullptr;
  for (int j = 0; j < ToolbarCount; ++j) {
    TCommandBar* bar = band->Bar(j);
    if (!bar) continue;
    TControl* control = bar->FindCommandControl(id);
    if (!control && bar->OverflowBar()) control = bar->OverflowBar()->FindCommandControl(id);
    if (auto* box = dynamic_cast<TCommandBarComboBox*>(control)) return box;
  }
  return nullptr;
}

// The user picks an item of a box's list.
void PickFromBox(TKdrSession& kdr, int32_t id, const std::string& item) {
  kdr.Idle();
  TCommandBarComboBox* box = ToolBandBox(id);
  ASSERT_NE(box, nullptr) << "no box " << id;
  int index = -1;
  for (int i = 0; i < box->Count(); ++i)
    if (box->Items()[i] == item) index = i;
  ASSERT_GE(index, 0) << item << " is not in box " << id;
  box->SetItemIndex(index);
  box->SetCaption(item);
  ASSERT_TRUE(box->OnSelect);
  box->OnSelect(box);
  kdr.Idle();
}

// Undoes the steps one by one: after each, the saved file is the one saved
// before the step.
void UndoStepByStep(TKdrSession& kdr, TDoc& doc, const std::vector<std::string>& before) {
  for (size_t i = before.size(); i-- > 0;) {
    kdr.Key('Z', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(SaveAndRead(kdr, doc), before[i]) << "undo of step " << i + 1;
  }
}

TEST(FormatCommands, HotKeysAndTheSizeBoxFormatAWordThatKeepsItsFormatsInTheFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/word.rtf");
  WriteFileBytes(path, MakeRtf({"Plain bold words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The boxes show the caret's font and size from the start.
    kdr.Idle();
    ASSERT_NE(ToolBandBox(cmdFontSizeBox), nullptr);
    EXPECT_EQ(ToolBandBox(cmdFontSizeBox)->Caption(), "12");
    EXPECT_NE(ToolBandBox(cmdFontNameBox)->Caption(), "");
    std::vector<std::string> saved{SaveAndRead(kdr, *doc)};
    DocSelection(*doc).SetSelection(0, 6, 0, 10, 0);  // "bold"
    kdr.Idle();
    EXPECT_EQ(GetCommandChecked(cmdBold), csUnchecked);
    kdr.Key('B', ssCtrl);
    kdr.Idle();
    // Bold shows checked over the bold word.
    EXPECT_EQ(GetCommandChecked(cmdBold), csChecked);
    saved.push_back(SaveAndRead(kdr, *doc));
    kdr.Key('I', ssCtrl);
    saved.push_back(SaveAndRead(kdr, *doc));
    PickFromBox(kdr, cmdFontSizeBox, "14");
    // The size box shows the selection's size.
    EXPECT_EQ(ToolBandBox(cmdFontSizeBox)->Caption(), "14");
    const std::string formatted = SaveAndRead(kdr, *doc);
    EXPECT_NE(formatted, saved.back());
    UndoStepByStep(kdr, *doc, saved);
    // Redone and saved with the formats for the next run.
    for (int i = 0; i < 3; ++i) kdr.Command(cmdRedo);
    EXPECT_EQ(SaveAndRead(kdr, *doc), formatted);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const TCharFormat word = DocFormats(*doc).GetParCharFormat(0, 7);
    EXPECT_EQ(word[cpBold], 1);
    EXPECT_EQ(word[cpItalic], 1);
    EXPECT_EQ(word[cpSize], 28);
    const TCharFormat plain = DocFormats(*doc).GetParCharFormat(0, 2);
    EXPECT_EQ(plain[cpBold], 0);
    EXPECT_EQ(plain[cpItalic], 0);
    EXPECT_NE(plain[cpSize], 28);
    // The checked state and the boxes follow the selection into the word.
    DocSelection(*doc).SetSelection(0, 7, 0, 9, 0);
    kdr.Idle();
    EXPECT_EQ(GetCommandChecked(cmdBold), csChecked);
    EXPECT_EQ(GetCommandChecked(cmdItalic), csChecked);
    ASSERT_NE(ToolBandBox(cmdFontSizeBox), nullptr);
    EXPECT_EQ(ToolBandBox(cmdFontSizeBox)->Caption(), "14");
  }));
}

TEST(FormatCommands, TheSizeBoxTakesItsKeysWithoutTouchingTheText) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/keys.rtf");
  WriteFileBytes(path, MakeRtf({"Some words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();
    TCommandBarComboBox* box = ToolBandBox(cmdFontSizeBox);
    ASSERT_NE(box, nullptr);
    // The list opened; Down and Enter choose a size there, and the
    // document's own Enter does not run.
    box->DropDown();
    kdr.Idle();
    ASSERT_TRUE(box->DroppedDown());
    kdr.Key(VK_DOWN);
    kdr.Key(VK_RETURN);
    kdr.Idle();
    EXPECT_FALSE(box->DroppedDown());
    EXPECT_EQ(kdr.DocText(*doc), "Some words.");
    const int32_t size = DocFormats(*doc).GetParCharFormat(0, 1)[cpSize];
    EXPECT_NE(size, 24);
    EXPECT_EQ(std::to_string(size / 2), box->Caption());
  }));
}

TEST(FormatCommands, TheStyleBoxGivesAParagraphAHeadingStyle) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/heading.rtf");
  WriteFileBytes(path, MakeRtf({"Title", "Body text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = SaveAndRead(kdr, *doc);
    DocSelection(*doc).SetSelection(0, 1, 0, 3, 0);
    kdr.Idle();
    ASSERT_NE(ToolBandBox(cmdStyleBox), nullptr);
    EXPECT_EQ(ToolBandBox(cmdStyleBox)->Caption(), "Normal");
    PickFromBox(kdr, cmdStyleBox, "Heading 1");
    ASSERT_NE(DocCore(*doc).GetPar(0)->GetStyle(), nullptr);
    EXPECT_EQ(DocCore(*doc).GetPar(0)->GetStyle()->BuiltInId, bsHeading1);
    EXPECT_NE(DocCore(*doc).GetPar(1)->GetStyle()->BuiltInId, bsHeading1);
    EXPECT_EQ(ToolBandBox(cmdStyleBox)->Caption(), "Heading 1");
    (void)SaveAndRead(kdr, *doc);
    UndoStepByStep(kdr, *doc, {before});
    // A style's own hot key applies it too.
    const int32_t heading2 = DocFormats(*doc).Styles->FindByBuiltInId(bsHeading1 + 1);
    ASSERT_GE(heading2, 0);
    DocFormats(*doc).Styles->Style(heading2)->Shortcut = 0x004807;  // Ctrl+Alt+Shift+H
    kdr.Key('H', ssCtrl | ssAlt | ssShift);
    kdr.Idle();
    EXPECT_EQ(DocCore(*doc).GetPar(0)->GetStyle()->BuiltInId, bsHeading1 + 1);
    kdr.Command(cmdUndo);
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);
    // Heading 1 again, for the next run.
    PickFromBox(kdr, cmdStyleBox, "Heading 1");
    (void)SaveAndRead(kdr, *doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DocCore(*doc).GetPar(0)->GetStyle(), nullptr);
    EXPECT_EQ(DocCore(*doc).GetPar(0)->GetStyle()->BuiltInId, bsHeading1);
    EXPECT_EQ(kdr.DocText(*doc), "Title\r\nBody text.");
  }));
}

TEST(FormatCommands, ABulletedListOfTwoLevelsIsSavedAndReadBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({"Fruit", "Apple", "Vegetables"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> saved{SaveAndRead(kdr, *doc)};
    DocSelection(*doc).SetSelection(0, 0, 2, 3, 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.MenuEnabled(cmdBullets) || IsCommandEnabled(cmdBullets));
    kdr.Command(cmdBullets);
    EXPECT_EQ(GetCommandChecked(cmdBullets), csChecked);
    saved.push_back(SaveAndRead(kdr, *doc));
    DocSelection(*doc).SetSelection(1, 1, 1, 3, 0);
    kdr.Idle();
    kdr.Command(cmdDemote);
    kdr.Idle();
    EXPECT_EQ(DocLists(*doc).GetParListLevel(1), 1);
    (void)SaveAndRead(kdr, *doc);
    UndoStepByStep(kdr, *doc, saved);
    kdr.Command(cmdRedo);
    kdr.Command(cmdRedo);
    (void)SaveAndRead(kdr, *doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TAutoList* list = DocLists(*doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsBulletLevel(0));
    EXPECT_EQ(DocLists(*doc).GetParList(1), list);
    EXPECT_EQ(DocLists(*doc).GetParList(2), list);
    EXPECT_EQ(DocLists(*doc).GetParListLevel(0), 0);
    EXPECT_EQ(DocLists(*doc).GetParListLevel(1), 1);
    EXPECT_EQ(DocLists(*doc).GetParListLevel(2), 0);
    EXPECT_EQ(kdr.DocText(*doc), "Fruit\r\nApple\r\nVegetables");
  }));
}

TEST(FormatCommands, CtrlWheelAndTheZoomBoxChangeTheZoomTheStatusBarShows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/zoom.rtf");
  WriteFileBytes(path, MakeRtf({"Zoom me."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Command(cmdZoom100);  // 100%
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbZoom), "100%");
    // A notch away from the user zooms in, a notch towards zooms out.
    SimulateWheel(kdr.ActiveWindow(), 120, 50, 50, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbZoom), "110%");
    SimulateWheel(kdr.ActiveWindow(), -120, 50, 50, ssCtrl);
    SimulateWheel(kdr.ActiveWindow(), -120, 50, 50, ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.StatusField(sbZoom), "90%");
    // The zoom box is on no bar of the band unless the user puts it there:
    // a box of its own takes the input as the band's would.
    TCommandBarComboBox box(nullptr);
    box.Tag = cmdZoomBox;
    GetToolbarManager().RefreshDropDownBox(box);
    EXPECT_EQ(box.Caption(), "90%");
    box.SetCaption("200%");
    GetToolbarManager().DropDownClick(box);
    kdr.Idle();
    EXPECT_EQ(DocZoom(*doc).Zoom, 200);
    EXPECT_EQ(kdr.StatusField(sbZoom), "200%");
    // A typed value, and a fit kind from the list.
    box.SetCaption("135 %");
    GetToolbarManager().DropDownClick(box);
    EXPECT_EQ(kdr.StatusField(sbZoom), "135%");
    for (int i = 0; i < box.Count(); ++i)
      if (reinterpret_cast<intptr_t>(box.Items().Objects(i)) == (intptr_t{1} << 16)) box.SetItemIndex(i);
    GetToolbarManager().DropDownClick(box);
    kdr.Idle();
    EXPECT_EQ(DocView(*doc).FitMode, 1);
    // A zoom is no change of the document.
    EXPECT_EQ(DocUndo(*doc).UndoIndex, -1);
  }));
}

TEST(FormatCommands, TheStatusBarsViewButtonsAndZoomSliderRunTheirCommands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/views.rtf");
  WriteFileBytes(path, MakeRtf({"Views."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Command(cmdZoom100);
    kdr.Idle();
    TStatusBar& bar = *kdr.Main().StatusBar();
    auto click = [&](const TRect& r) {
      SimulateClick(&bar, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      kdr.Idle();
    };
    ASSERT_LT(bar.GetFieldRect(sbDraft).Left, bar.GetFieldRect(sbDraft).Right);
    click(bar.GetFieldRect(sbDraft));
    EXPECT_EQ(DocView(*doc).ViewMode, vmDraft);
    EXPECT_TRUE(kdr.MenuItem(8100)->Checked());
    click(bar.GetFieldRect(sbPrintLayout));
    EXPECT_EQ(DocView(*doc).ViewMode, vmPrintLayout);
    EXPECT_TRUE(kdr.MenuItem(8101)->Checked());
    // The slider's plus button steps the zoom up.
    click(bar.GetZoomParts()[3]);
    EXPECT_EQ(DocZoom(*doc).Zoom, 110);
    EXPECT_EQ(kdr.StatusField(sbZoom), "110%");
  }));
}

TEST(FormatCommands, TheFontDialogFormatsTheSelectionAndADialogThatIsMissingSaysSo) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/dialog.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();
    TModalDriver driver;
    bool shown = false;
    driver.Then([&] {
      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(form, nullptr);
      shown = true;
      form->Find<TCheckBox>("IChkBx")->Toggle();
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdFontFormat));
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpItalic], 1);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 6)[cpItalic], 0);
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpItalic], 0);
    // The Lists pane was never shown: its new-list command waits for it
    // (Format > List... is there).
    EXPECT_TRUE(IsCommandEnabled(cmdList));
    EXPECT_FALSE(IsCommandEnabled(cmdNewList));
  }));
}

}  // namespace
