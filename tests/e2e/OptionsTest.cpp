// The Options dialog in the running program: a box ticked on the View page
// and OK change the open window at once and reach the settings file at
// exit; Cancel after a default paragraph format was changed undoes it in
// the open template.  The small settings dialogs open from their menus.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/paragraph/ParFormatDialog.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/docwindow/form/DocForm.h"

namespace optionstest {

namespace {

// Bit 3 of ViewOptions.Flags, which is also the [View] Flags value in the settings file.
constexpr uint32_t vfHideWhiteSpace = 0x08;

// Three pages of text, each ended by a page break.
std::string ThreePages() {
  // The lines are far too short to fill a page, so the two \page breaks alone make the three
  // pages. That leaves two gaps for the option to close. The size \fs24 is in half points, so the
  // text is 12 points high.
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 First page.\\par\\page Second page.\\par\\page "
         "Third page.\\par}";
}

// Images of different size count as wholly changed. The early return also keeps the loop from
// reading beyond the rows or columns of the smaller one.
int32_t ChangedPixels(const TBitmap& before, const TBitmap& after) {
  if (before.Width() != after.Width() || before.Height() != after.Height()) return INT32_MAX;
  int32_t n = 0;
  for (int32_t y = 0; y < before.Height(); ++y)
    for (int32_t x = 0; x < before.Width(); ++x) n += before.ScanLine(y)[x] != after.ScanLine(y)[x];
  return n;
}

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Picks a page of the Options dialog as a click in the category list does.
void ShowPage(TOptionsForm6& form, int page) {
  form.Categories()->SetItemIndex(page);
  if (form.Categories()->OnSelect) form.Categories()->OnSelect(form.Categories());
}

// Follows the option through the page position, the window's pixels and the flag in memory, then
// through the file and the flag of a second run on the same folders.
TEST(Options, HidingTheSpaceBetweenPagesShowsAtOnceAndIsSavedAtExit) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/pages.rtf");
  WriteFileBytes(path, ThreePages());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    // The option concerns the gaps of the Print Layout view, so that view is set and laid out
    // before anything is measured.
    DocView(*doc).SetViewMode(vmPrintLayout);
    kdr.Idle();
    // The click below toggles the box, so it ticks it just when the option starts off.
    ASSERT_EQ(ViewOptions.Flags & vfHideWhiteSpace, 0u);
    // Pages count from 0, so 1 is the second page, the first one with a gap above it.
    const int32_t secondBefore = GetDocViewService().PagePosition(*doc, 1).Y;
    TBitmap before(1, 1);
    GrabWindowImage(*kdr.ActiveWindow(), before);

    bool ticked = false;
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 1);
      EXPECT_EQ(form->HelpContext(), 24001u);
      auto* box = dynamic_cast<TCheckBox*>(form->Control("HideSpaceChkBx"));
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(box->Visible());
      EXPECT_EQ(box->Caption(), "H&ide space between pages under the Print Layout view");
      SimulateClick(box, 3, 3);
      // Read before OK, while the form is still open, and checked after the dialog has gone.
      ticked = box->Checked();
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    EXPECT_TRUE(ticked);
    EXPECT_NE(ViewOptions.Flags & vfHideWhiteSpace, 0u);
    // The same open document is measured again without reloading, so a smaller Y means the option
    // reached the existing layout.
    EXPECT_LT(GetDocViewService().PagePosition(*doc, 1).Y, secondBefore) << "the gap above page 2 is gone";
    TBitmap after(1, 1);
    GrabWindowImage(*kdr.ActiveWindow(), after);
    EXPECT_GT(ChangedPixels(before, after), 500) << "the window shows the pages closed up";
    // The dialog remembers the page it was left on.
    EXPECT_EQ(LastOptionsPage(), 1);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession&) {
    // The file is read directly as well as through the loaded options, so a failure shows whether
    // saving or loading went wrong.
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("View");
    int32_t flags = 0;
    ASSERT_TRUE(ParseSettingsInteger(ini.ReadValue("Flags", ""), flags));
    EXPECT_NE(static_cast<uint32_t>(flags) & vfHideWhiteSpace, 0u) << "bit 3 of [View] Flags";
    EXPECT_NE(ViewOptions.Flags & vfHideWhiteSpace, 0u);
  }));
}

TEST(Options, CancelUndoesADefaultParagraphFormatInTheOpenTemplate) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    const std::string normal = TemplatePath("Normal.rtf");
    ASSERT_TRUE(GetDocDispatcher().OpenPath(normal));
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The active document must be the template itself, because the undo index and the paragraph
    // format below are read from it.
    ASSERT_EQ(DocFiles(*doc).FilePath, normal);
    // Serves as a marker: it has to differ while the change stands and return to this value after
    // Cancel.
    const int32_t undo = DocUndo(*doc).UndoIndex;

    TModalDriver driver;
    // A std::function, so that the step can name itself and queue itself again while the paragraph
    // dialog is still open. The steps hold it by reference, so it has to outlive the menu click
    // below.
    std::function<void()> cancelOptions = [&] {
      // Once the paragraph dialog has closed, the Options dialog is cancelled.
      if (FindOpenForm<TParFormatForm>()) return driver.Then(cancelOptions);
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      EXPECT_NE(DocUndo(*doc).UndoIndex, undo) << "the template was changed";
      Press(*form, dbkCancel);
    };
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      ShowPage(*form, 0);
      SimulateClick(form->Find<TButton>("ParFmtBtn"), 3, 3);
    });
    // Queued in advance: the click in the step above opens the paragraph dialog, and this step
    // then finds it.
    driver.Then([&] {
      TParFormatForm* par = FindOpenForm<TParFormatForm>();
      ASSERT_NE(par, nullptr);
      EXPECT_EQ(par->HelpContext(), 10000u);
      auto* align = par->Find<TComboBox>("AlignBx");
      ASSERT_NE(align, nullptr);
      align->SetItemIndex(1);  // centred
      if (align->OnChange) align->OnChange(align);
      Press(*par, dbkOK);
      // Cancelling comes after the paragraph dialog's OK, so there is an applied change for the
      // Options dialog to undo.
      driver.Then(cancelOptions);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(DocUndo(*doc).UndoIndex, undo) << "Cancel undid the change";
    TParFormat format{};
    TTextRange first{};
    // The undo index alone would not show what the text looks like, so the format is read too:
    // alignment 0 again, not the 1 picked in the dialog.
    DocFormats(*doc).GetSelParFormat(nullptr, first, format);
    EXPECT_EQ(ParFormatGetProp(format, ppAlignment), 0);
  }));
}

// The small dialogs open from their menus on the program's own state.
TEST(Options, TheSmallSettingsDialogsOpenFromTheirMenus) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // Pairs a menu command with a lookup for the dialog it opens. The lookup returns the common
    // base type, so one loop can cancel all three.
    struct TCase {
      int32_t Menu;
      std::function<TStdDlgForm*()> Running;
    };
    const TCase cases[] = {
        {cmdDocFormats, [] { return static_cast<TStdDlgForm*>(FindOpenForm<TDocFmtAssocForm>()); }},
        {cmdCustomizeStatusBar, [] { return static_cast<TStdDlgForm*>(FindOpenForm<TCustomizeStatusBarForm>()); }},
        {cmdDefaultLanguage, [] { return static_cast<TStdDlgForm*>(FindOpenForm<TDefLangForm>()); }},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Menu);
      // A new driver for each case, so that Done() speaks for that dialog alone.
      TModalDriver driver;
      bool opened = false;
      driver.Then([&] {
        TStdDlgForm* form = c.Running();
        opened = form != nullptr;
        if (form) Press(*form, dbkCancel);
      });
      ASSERT_TRUE(kdr.ClickMenu(c.Menu));
      kdr.Idle();
      EXPECT_TRUE(driver.Done());
      EXPECT_TRUE(opened);
    }
    // Ticking "Words" in the Status Bar dialog puts the count on the bar
    // while the dialog is open; OK keeps it.
    constexpr uint32_t words = 1u << 9;
    // Item 9 of the list matches bit 9 (0x200) of SBarPanels3. The bit must start clear, because
    // ToggleItem would otherwise remove the panel.
    ASSERT_EQ(ViewOptions.SBarPanels3 & words, 0u);
    TModalDriver driver;
    driver.Then([&] {
      TCustomizeStatusBarForm* form = FindOpenForm<TCustomizeStatusBarForm>();
      ASSERT_NE(form, nullptr);
      form->Items()->ToggleItem(9);
      EXPECT_NE(ViewOptions.SBarPanels3 & words, 0u);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdCustomizeStatusBar));
    kdr.Idle();
    EXPECT_NE(ViewOptions.SBarPanels3 & words, 0u);
    // The document reads "Some words here.", so the word count on the bar has to contain a 3.
    EXPECT_NE(kdr.StatusField(sbWords).find('3'), std::string::npos) << kdr.StatusField(sbWords);

    TModalDriver about;
    std::string last;
    about.Then([&] {
      TAboutForm* form = FindOpenForm<TAboutForm>();
      ASSERT_NE(form, nullptr);
      // The text is copied out while the form is open; the next line ends the dialog by its modal
      // result, without a button click.
      last = form->LastLine();
      form->SetModalResult(mrOk);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAbout));
    kdr.Idle();
    EXPECT_TRUE(about.Done());
    // The string starts out empty too, so it is the Done() check above that shows the step really
    // ran.
    EXPECT_EQ(last, "") << "an installed copy has no portable note";
  }));
}

}  // namespace

}  // namespace optionstest
