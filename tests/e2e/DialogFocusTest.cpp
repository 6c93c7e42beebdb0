// Where the keyboard is as a dialog opens, in the running program: on the
// first field of the page shown (never on a tab of a page strip), in the
// Tab order the window's form gives; typing goes there at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/lists/AutoList.h"
#include "foundation/CommandIds.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"
#include "ui/dialogs/paragraph/BordersDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/dialogs/tables/TablePropsDialog.h"
#include "ui/proofing/AutocorrectPrompt.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace dialogfocustest {

namespace {

std::string NameOf(const TControl* c) {
  if (!c) return "(nobody)";
  return c->Name.empty() ? std::string(c->ClassName()) : c->Name;
}

// The control with the keyboard, or the form's own choice while it waits
// for the window manager's activation.
std::string KeyboardAt(const TForm& form) {
  TControl* focused = FocusedControl();
  if (focused && GetParentForm(focused) == &form) return NameOf(focused);
  return NameOf(form.ActiveControl());
}

void RunOnTable(const std::function<void(TKdrSession&)>& scenario) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
                 "\\trowd\\cellx2000\\cellx4000\\intbl one\\cell two\\cell\\row\\pard After.\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    scenario(kdr);
  }));
}

}  // namespace

// Table Properties, opened with the caret in a cell,
// shows its Table page with the keyboard in the Width box, not on the
// strip of page buttons above it; the Symbols window opens with it in the
// Font box, not on its "Character Map" page button.
TEST(DialogFocus, WindowsWithAPageStripOpenWithTheKeyboardOnThePagesFirstField) {
  RunOnTable([](TKdrSession& kdr) {
    TModalDriver driver;
    std::string at;
    driver.Then([&] {
      TTablePropsForm* form = FindOpenForm<TTablePropsForm>();
      ASSERT_NE(form, nullptr);
      kdr.Idle();
      at = KeyboardAt(*form);
      form->Close();
    });
    kdr.Command(cmdTableProperties);
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "Table Properties did not open";
    EXPECT_EQ(at, "TableWidthEdt");

    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    TInsertSymbolForm* symbols = TInsertSymbolForm::Window();
    ASSERT_TRUE(symbols && symbols->Visible());
    EXPECT_EQ(KeyboardAt(*symbols), "FontCmbBx");
    symbols->Close();
    kdr.Idle();
  });
}

// The form's Tab order decides the first field: the AutoCorrect question
// opens on Accept (its default, first in its Tab order, though its "+"
// and "..." buttons stand before it in the form), so Enter and Space
// accept; the spelling dialog opens in its "Replace with" box, not in the
// read-only box of the word, which comes last.
TEST(DialogFocus, TheFormsTabOrderGivesTheFirstField) {
  RunOnTable([](TKdrSession& kdr) {
    struct TCase {
      const char* Form;
      std::function<std::unique_ptr<TForm>()> Make;
      std::vector<std::string> Tabs;  // the first fields in Tab order
    };
    const std::vector<TCase> cases = {
        {"TAutocorrectForm",
         [] { return std::make_unique<TAutocorrectForm>(nullptr); },
         {"AcceptBtn", "AcceptAllBtn", "AutoAllBtn", "RejectBtn", "RejectAllBtn", "CancelBtn", "ExceptBtn"}},
        {"TSpellcheckForm", [] { return std::make_unique<TSpellcheckForm>(nullptr); }, {"RplcWithEdt", "SuggestLstBx"}},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Form);
      std::unique_ptr<TForm> form = c.Make();
      form->Show();
      form->BringToFront();
      kdr.Idle();
      std::vector<std::string> tabs = {KeyboardAt(*form)};
      for (size_t i = 1; i < c.Tabs.size(); ++i) {
        EXPECT_TRUE(SimulateSystemKey(VK_TAB, 0, u"\t"));
        kdr.Idle();
        tabs.push_back(KeyboardAt(*form));
      }
      EXPECT_EQ(tabs, c.Tabs);
      form->Hide();
      form.reset();
      kdr.Idle();
    }
  });
}

// The list dialog's level text box, made in code beside the form's
// controls, comes in the Tab order where it stands: after the Font...
// button of the start row, before the boxes below it (the level number
// box is off for the first level).  Tab and Escape in it go to the
// dialog: Escape cancels it.
TEST(DialogFocus, TabReachesTheListDialogsLevelTextWhereItStands) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/list.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    std::vector<std::string> tabs;
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Find<TRadioButton>("NumKindRadBtn"), 3, 3);
      form->BringToFront();
      kdr.Idle();
      form->Find<TButton>("FontBtn")->SetFocus();
      kdr.Idle();
      tabs.push_back(KeyboardAt(*form));
      for (TShiftState shift : {TShiftState(0), TShiftState(0), TShiftState(ssShift)}) {
        EXPECT_TRUE(SimulateSystemKey(VK_TAB, shift, u"\t"));
        kdr.Idle();
        tabs.push_back(KeyboardAt(*form));
      }
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      EXPECT_EQ(form->ModalResult(), mrCancel) << "Escape in the level text";
      if (form->ModalResult() == mrNone) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    EXPECT_TRUE(driver.Done()) << "the list dialog did not open";
    EXPECT_EQ(tabs, (std::vector<std::string>{"FontBtn", "TLevelTextEdit", "FollowNumCmbBx", "TLevelTextEdit"}));
  }));
}

// On the outline page of the list dialog, Tab from the level list reaches
// the level's kind (bulleted / numbered) before the boxes of the level,
// also after a kind of list outside their panel took the keyboard; the
// arrow toward the other kind makes the level that kind, and Escape leaves
// the document as it was.
TEST(DialogFocus, TabReachesTheOutlineLevelKindsAndAnArrowSwitchesThem) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, MakeRtf({"One", "Two"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = SaveAndRead(kdr, *doc);
    std::vector<std::string> keyboard;
    bool bulletedFirst = false, bulletedAfterArrow = false;
    TModalDriver driver;
    driver.Then([&] {
      TListForm* form = FindOpenForm<TListForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Find<TRadioButton>("OutlKindRadBtn"), 3, 3);
      form->BringToFront();
      kdr.Idle();
      ASSERT_NE(form->Edited(), nullptr);
      bulletedFirst = form->Find<TRadioButton>("BulLvlRadBtn")->Checked();
      form->Find<TListBox>("LvlLstBx")->SetFocus();
      kdr.Idle();
      keyboard.push_back(KeyboardAt(*form));
      EXPECT_TRUE(SimulateSystemKey(VK_TAB, 0, u"\t"));
      kdr.Idle();
      keyboard.push_back(KeyboardAt(*form));
      EXPECT_TRUE(SimulateSystemKey(bulletedFirst ? VK_RIGHT : VK_LEFT, 0, u""));
      kdr.Idle();
      keyboard.push_back(KeyboardAt(*form));
      bulletedAfterArrow = form->Find<TRadioButton>("BulLvlRadBtn")->Checked();
      EXPECT_EQ(bulletedAfterArrow, IsBulletNumberType(form->Edited()->Levels[0].NumberType))
          << "the level takes the kind the arrow chose";
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      EXPECT_EQ(form->ModalResult(), mrCancel);
      if (form->ModalResult() == mrNone) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdList));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the list dialog did not open";
    const std::string checkedFirst = bulletedFirst ? "BulLvlRadBtn" : "NumLvlRadBtn";
    const std::string other = bulletedFirst ? "NumLvlRadBtn" : "BulLvlRadBtn";
    EXPECT_EQ(keyboard, (std::vector<std::string>{"LvlLstBx", checkedFirst, other}));
    EXPECT_NE(bulletedAfterArrow, bulletedFirst) << "the arrow switches the level's kind";
    EXPECT_EQ(DocLists(*doc).GetParList(0), nullptr);
    EXPECT_EQ(SaveAndRead(kdr, *doc), before) << "Escape changes nothing";
  }));
}

// The preset buttons under the borders sample, made in code, come in the
// Tab order where they stand: after the boxes above the sample, before the
// button row, in the Borders dialog and on Table Properties' Borders page.
TEST(DialogFocus, TabReachesTheBorderPresetsUnderTheSample) {
  RunOnTable([](TKdrSession& kdr) {
    struct TCase {
      const char* Form;
      std::function<std::unique_ptr<TForm>()> Make;
      const char* Before;  // the control above the presets
    };
    const std::vector<TCase> cases = {
        {"TBorderForm", [] { return std::make_unique<TBorderForm>(nullptr, 0, AutoColor, false); }, "ShadingCmbBx"},
        {"TTablePropsForm",
         [] {
           auto form = std::make_unique<TTablePropsForm>(nullptr, nullptr);
           form->ShowPage(tpBorders);
           return form;
         },
         "BorderColorCmbBx"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Form);
      std::unique_ptr<TForm> form = c.Make();
      form->Show();
      form->BringToFront();
      kdr.Idle();
      form->Find<TWinControl>(c.Before)->SetFocus();
      kdr.Idle();
      std::vector<TControl*> tabs;
      for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(SimulateSystemKey(VK_TAB, 0, u"\t"));
        kdr.Idle();
        tabs.push_back(FocusedControl());
      }
      for (int i = 0; i < 4; ++i) {
        TButton* preset = dynamic_cast<TBorderForm*>(form.get())
                              ? static_cast<TBorderForm*>(form.get())->PresetButton(i)
                              : static_cast<TTablePropsForm*>(form.get())->PresetButton(i);
        EXPECT_EQ(tabs[static_cast<size_t>(i)], preset) << "preset " << i << " has " << NameOf(tabs[size_t(i)]);
      }
      EXPECT_TRUE(dynamic_cast<TDlgButton*>(tabs[4]) || (tabs[4] && tabs[4]->Name == "DefBtn"))
          << "after the presets: " << NameOf(tabs[4]);
      form->Hide();
      form.reset();
      kdr.Idle();
    }
  });
}

// Ctrl+Tab turns Table Properties to its next page and Ctrl+Shift+Tab back,
// round, as do Ctrl+PageDown and Ctrl+PageUp; the keyboard goes to the first
// field of each page shown.  A width typed and then Escape leave the table
// as it was.  The Symbols window turns from its character map to its
// special characters and back the same way, and the find window between
// Find and Replace, the keyboard in its Find box.
TEST(DialogFocus, CtrlTabTurnsTheDialogsPagesAndTheKeyboardGoesToThePageShown) {
  RunOnTable([](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    const std::string before = SaveAndRead(kdr, *doc);
    static const char* const kPages[] = {"TablePage", "RowPage",     "ColumnPage",
                                         "CellPage",  "BordersPage", "ShadingPage"};
    struct TStep {
      uint16_t Key;
      TShiftState Shift;
    };
    const std::vector<TStep> steps = {
        {VK_TAB, ssCtrl}, {VK_TAB, ssCtrl},           {VK_NEXT, ssCtrl},  {VK_TAB, ssCtrl},  {VK_TAB, ssCtrl},
        {VK_TAB, ssCtrl}, {VK_TAB, ssCtrl | ssShift}, {VK_PRIOR, ssCtrl}, {VK_NEXT, ssCtrl}, {VK_NEXT, ssCtrl}};
    std::vector<int> pages;
    bool open = true;
    TModalDriver driver;
    driver.Then([&] {
      TTablePropsForm* form = FindOpenForm<TTablePropsForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      for (const TStep& step : steps) {
        EXPECT_TRUE(SimulateSystemKey(step.Key, step.Shift, step.Key == VK_TAB ? u"\t" : u""));
        kdr.Idle();
        const int page = form->PageIndex();
        pages.push_back(page);
        const TControl* at = FocusedControl();
        bool onPage = false;
        for (const TControl* c = at; c && !onPage; c = c->Parent()) onPage = c->Name == kPages[page];
        EXPECT_TRUE(onPage) << "page " << page << ": the keyboard is on " << NameOf(at);
      }
      EXPECT_EQ(KeyboardAt(*form), "TableWidthEdt");
      for (char16_t c : std::u16string(u"12")) SimulateSystemKey(static_cast<uint16_t>(c), 0, std::u16string(1, c));
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      open = form->ModalResult() == mrNone;
      if (open) form->Close();
    });
    kdr.Command(cmdTableProperties);
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "Table Properties did not open";
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 0, 5, 4, 5, 0}));
    EXPECT_FALSE(open) << "Escape left the dialog open";
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);

    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    TInsertSymbolForm* symbols = TInsertSymbolForm::Window();
    ASSERT_TRUE(symbols && symbols->Visible());
    std::vector<std::string> seen;
    for (TShiftState shift : {TShiftState(ssCtrl), TShiftState(ssCtrl | ssShift)}) {
      EXPECT_TRUE(SimulateSystemKey(VK_TAB, shift, u"\t"));
      kdr.Idle();
      seen.push_back(std::to_string(symbols->Page()) + " " + KeyboardAt(*symbols));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 SpecSymbLstBx", "0 FontCmbBx"}));
    symbols->Close();
    kdr.Idle();

    // The find window draws its two tabs itself.
    EditOptions.Flags &= ~efUseFindPane;
    kdr.Key('F', ssCtrl);
    kdr.Idle();
    TFindReplaceForm* find = GetFindReplaceForm();
    ASSERT_TRUE(find && find->Visible());
    seen.clear();
    for (TShiftState shift : {TShiftState(ssCtrl), TShiftState(ssCtrl | ssShift)}) {
      find->Find<TCheckBox>("MatchChkBx")->SetFocus();
      EXPECT_TRUE(SimulateSystemKey(VK_TAB, shift, u"\t"));
      kdr.Idle();
      seen.push_back(std::to_string(find->ActivePage) + " " + KeyboardAt(*find));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 FindCmbBx", "0 FindCmbBx"}));
    find->Close();
    kdr.Idle();
  });
}

// The Footnote & Endnote dialog's two kinds are one Tab stop, on the kind
// checked: Tab from it goes on to the location box, Shift+Tab comes back to
// it; Down moves to the other kind and checks it, and Tab then leaves from
// there (to the endnotes' location box, the footnotes' being off now).
// Escape inserts nothing.
TEST(DialogFocus, ARadioGroupIsOneTabStopAndTheArrowsMoveWithinIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/notes.rtf");
  WriteFileBytes(path, MakeRtf({"A page of text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = SaveAndRead(kdr, *doc);
    std::vector<std::string> stops;
    bool endChecked = false;
    TModalDriver driver;
    driver.Then([&] {
      TFootnoteForm* form = FindOpenForm<TFootnoteForm>();
      ASSERT_NE(form, nullptr);
      form->BringToFront();
      kdr.Idle();
      form->Find<TRadioButton>("FootRadBtn")->SetFocus();
      kdr.Idle();
      auto press = [&](uint16_t key, TShiftState shift) {
        EXPECT_TRUE(SimulateSystemKey(key, shift, key == VK_TAB ? u"\t" : u""));
        kdr.Idle();
        stops.push_back(KeyboardAt(*form));
      };
      press(VK_TAB, 0);
      press(VK_TAB, ssShift);
      press(VK_DOWN, 0);
      endChecked = form->Find<TRadioButton>("EndRadBtn")->Checked();
      press(VK_TAB, 0);
      press(VK_TAB, ssShift);
      EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
      if (form->ModalResult() == mrNone) form->Close();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdNotes));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(stops,
              (std::vector<std::string>{"FootLocatCmbBx", "FootRadBtn", "EndRadBtn", "EndLocatCmbBx", "EndRadBtn"}));
    EXPECT_TRUE(endChecked) << "Down did not check the endnotes";
    EXPECT_EQ(kdr.DocText(*doc), "A page of text.");
    EXPECT_EQ(SaveAndRead(kdr, *doc), before);
  }));
}

}  // namespace dialogfocustest
