// Keys go to the control that has the keyboard, in the running program:
// Enter, Ctrl+A, Ctrl+V and Ctrl+Z in a box of the Find pane, the Find and
// Replace window, the symbol window, the Go To window and the tool band's
// font box change the box and leave the document as it was on disk; Alt
// with a letter opens a menu or nothing, also right after a dialog closed,
// and never types.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/ClickFocus.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/viewforms/GoToForm.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/dialogs/symbols/SymbolDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/find/FindReplaceForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace focusedkeystest {

namespace {

constexpr int32_t kFindPane = 8, kBookmarkKind = 4;

// Two paragraphs, the first word of each marked as a bookmark.
std::string Document() {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 "
         "{\\*\\bkmkstart first}Alpha{\\*\\bkmkend first} beta gamma.\\par\n"
         "{\\*\\bkmkstart second}Delta{\\*\\bkmkend second} alpha epsilon.}";
}

// Runs the program on the document; the scenario gets the document and its
// file.
void RunOnDocument(const std::function<void(TKdrSession&, TDoc&, const std::string&)>& scenario) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/keys.rtf");
  WriteFileBytes(path, Document());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    scenario(kdr, *doc, path);
  }));
}

// A key as the keyboard sends it, with the text it carries (Ctrl+A comes
// with its control character, Alt+F with its letter).
void Press(TKdrSession& kdr, uint16_t vk, TShiftState shift, std::u16string_view text) {
  EXPECT_TRUE(SimulateSystemKey(vk, shift, text)) << "no window has the keyboard focus";
  kdr.Idle();
}

void CtrlA(TKdrSession& kdr) { Press(kdr, 'A', ssCtrl, u"\x01"); }
void CtrlV(TKdrSession& kdr) { Press(kdr, 'V', ssCtrl, u"\x16"); }
void CtrlZ(TKdrSession& kdr) { Press(kdr, 'Z', ssCtrl, u"\x1a"); }

// The box's editing keys one after another: Ctrl+A then typing replaces
// its text, Ctrl+A and Ctrl+V paste over it, Ctrl+Z takes the paste back.
void EditBox(TKdrSession& kdr, TControl* box, const std::string& typed) {
  Clipboard().SetAsText(u"pasted");
  CtrlA(kdr);
  kdr.Type(typed);
  EXPECT_EQ(box->Text(), typed);
  CtrlA(kdr);
  CtrlV(kdr);
  EXPECT_EQ(box->Text(), "pasted");
  CtrlZ(kdr);
  EXPECT_EQ(box->Text(), typed);
  EXPECT_EQ(FocusedControl(), box);
}

// Escape until the menu bar lets the keyboard go (a few at most: the open
// menu, then the bar).
void LeaveMenus(TKdrSession& kdr) {
  for (int i = 0; i < 4 && MenuBarActive(&kdr.Main()); ++i) Press(kdr, VK_ESCAPE, 0, u"\x1b");
  EXPECT_FALSE(MenuBarActive(&kdr.Main()));
}

std::string SelectedText(TKdrSession& kdr, TDoc& doc) {
  const std::string text = kdr.DocText(doc);
  if (!DocSelection(doc).HasSelection()) return "(nothing)";
  const TTextRange r = *DocSelection(doc).Selection->GetItem(0);
  if (r.Start.Pos.Par != r.End.Pos.Par || r.Start.Pos.Par != 0) return "(not in the first paragraph)";
  return text.substr(static_cast<size_t>(r.Start.Pos.Offset),
                     static_cast<size_t>(r.End.Pos.Offset - r.Start.Pos.Offset));
}

TEST(FocusedKeys, TheFindPanesBoxesKeepTheirKeysAndEnterFindsTheNextMatch) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string& path) {
    const std::string before = SaveAndRead(kdr, doc);
    ASSERT_TRUE(ClickBoardSelector(kdr, kFindPane));
    TFindPanel* pane = GetFindPanel();
    ASSERT_TRUE(pane && pane->Showing());
    pane->FocusFindBox();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), pane->FindBox());
    EditBox(kdr, pane->FindBox(), "gamma");
    Press(kdr, 'J', ssAlt, u"j");
    EXPECT_EQ(pane->FindBox()->Text(), "gamma") << "Alt+J typed";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    // Enter finds the next match: the document's selection moves, its text
    // stays.
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_EQ(SelectedText(kdr, doc), "gamma");
    // The replacement box keeps its keys as well.
    if (!pane->ReplaceBox()->Showing()) pane->ToggleReplace();
    kdr.Idle();
    pane->ReplaceBox()->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), pane->ReplaceBox());
    EditBox(kdr, pane->ReplaceBox(), "omega");
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_EQ(pane->ReplaceBox()->Text(), "omega");
    EXPECT_EQ(kdr.DocText(doc), "Alpha beta gamma.\r\nDelta alpha epsilon.");
    // Escape gives the keys back to the document.
    Press(kdr, VK_ESCAPE, 0, u"\x1b");
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    EXPECT_EQ(kdr.ReadDocumentText(path), "Alpha beta gamma.\r\nDelta alpha epsilon.");
  });
}

TEST(FocusedKeys, TheFindWindowsBoxKeepsCtrlAAndItsScopeStaysTheWholeDocument) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    EditOptions.Flags &= ~efUseFindPane;
    const std::string before = SaveAndRead(kdr, doc);
    kdr.Command(cmdFind);
    kdr.Idle();
    TFindReplaceForm* form = GetFindReplaceForm();
    ASSERT_TRUE(form && form->Visible());
    ASSERT_EQ(FocusedControl(), form->FindBox());
    EditBox(kdr, form->FindBox(), "delta");
    EXPECT_FALSE(DocSelection(doc).HasSelection()) << "Ctrl+A selected the document";
    EXPECT_FALSE(form->SelectionRadio()->Checked()) << "the scope became the selection";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    // Enter presses Find Next.
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 1);
    EXPECT_EQ(kdr.DocText(doc), "Alpha beta gamma.\r\nDelta alpha epsilon.");
    form->Hide();
    kdr.Idle();
  });
}

TEST(FocusedKeys, TheSymbolWindowsCodeBoxKeepsItsKeysAndInsertAddsOneCharacter) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    kdr.Type("x");
    const std::string before = SaveAndRead(kdr, doc);
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    TInsertSymbolForm* form = TInsertSymbolForm::Window();
    ASSERT_TRUE(form && form->Visible());
    form->CodeBox()->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), form->CodeBox());
    EditBox(kdr, form->CodeBox(), "65");
    // Ctrl+Z in the box undid the box's paste, not the typed "x".
    EXPECT_EQ(kdr.DocText(doc), "xAlpha beta gamma.\r\nDelta alpha epsilon.");
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    // Enter in the box presses Insert, which puts the one character of the
    // code at the caret.
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_EQ(kdr.DocText(doc), "xAAlpha beta gamma.\r\nDelta alpha epsilon.") << "code 65 at the caret";
    EXPECT_EQ(form->CodeBox()->Text(), "65");
    SimulateClick(form->Find<TButton>("CloseBtn"), 5, 5);
    kdr.Idle();
  });
}

// The symbol window takes the keyboard as it opens; Escape closes it and
// the keys go back to the document.
TEST(FocusedKeys, TheSymbolWindowTakesTheKeyboardAsItOpensAndEscapeClosesIt) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    ASSERT_TRUE(kdr.ClickMenu(cmdInsertSymbol));
    kdr.Idle();
    TInsertSymbolForm* form = TInsertSymbolForm::Window();
    ASSERT_TRUE(form && form->Visible());
    TControl* focused = FocusedControl();
    ASSERT_NE(focused, nullptr) << "no control has the keyboard";
    EXPECT_EQ(GetParentForm(focused), form);
    Press(kdr, VK_ESCAPE, 0, u"\x1b");
    EXPECT_FALSE(form->Visible()) << "Escape left the window open";
    // The window manager's activation of the main window, which the test
    // platform lacks.
    kdr.Main().BringToFront();
    kdr.Idle();
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc).substr(0, 6), "xAlpha");
  });
}

TEST(FocusedKeys, TheGoToWindowsBookmarkBoxKeepsItsKeysAndEnterGoesToTheBookmark) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string& path) {
    kdr.Type("x");
    const std::string before = SaveAndRead(kdr, doc);
    kdr.Command(cmdGoTo);
    kdr.Idle();
    TGoToForm* form = FindOpenForm<TGoToForm>();
    ASSERT_TRUE(form && form->Visible());
    form->SelectKind(kBookmarkKind);
    form->NameBox()->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), form->NameBox());
    EditBox(kdr, form->NameBox(), "second");
    EXPECT_EQ(kdr.DocText(doc), "xAlpha beta gamma.\r\nDelta alpha epsilon.") << "Ctrl+Z undid the typing";
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1) << "Enter went to the bookmark";
    EXPECT_EQ(FocusedControl(), form->NameBox());
    form->Close();
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "xAlpha beta gamma.\r\nDelta alpha epsilon.");
  });
}

TEST(FocusedKeys, TheFontBoxMovesItsCaretWithHomeAndEndAndTakesTheNameWithEnter) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string& path) {
    const std::string before = SaveAndRead(kdr, doc);
    TCommandBarComboBox* box = nullptr;
    TCommandBarBand* band = CommandBarBand();
    for (int j = 0; band && j < ToolbarCount && !box; ++j)
      if (TCommandBar* bar = band->Bar(j); bar && bar->Showing())
        box = dynamic_cast<TCommandBarComboBox*>(bar->FindCommandControl(cmdFontNameBox));
    ASSERT_NE(box, nullptr);
    box->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), box);
    const std::string shown = box->Text();
    // End, then Shift+Home and typing: the name typed replaces the box's
    // text; no font is taken meanwhile and the keys stay in the box.
    Press(kdr, VK_END, 0, u"");
    Press(kdr, VK_HOME, ssShift, u"");
    EXPECT_EQ(box->Text(), shown);
    EXPECT_EQ(FocusedControl(), box);
    kdr.Type("Liberation Sans");
    EXPECT_EQ(box->Text(), "Liberation Sans");
    EditBox(kdr, box, "Liberation Mono");
    EXPECT_EQ(SaveAndRead(kdr, doc), before);
    // Enter takes the name and gives the keys back to the document.
    DocSelection(doc).SetSelection(0, 0, 0, 5, 0);
    kdr.Idle();
    box->SetFocus();
    kdr.Idle();
    Press(kdr, VK_RETURN, 0, u"\r");
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    EXPECT_NE(SaveAndRead(kdr, doc).find("Liberation Mono"), std::string::npos);
    EXPECT_EQ(kdr.ReadDocumentText(path), "Alpha beta gamma.\r\nDelta alpha epsilon.");
  });
}

TEST(FocusedKeys, AltOpensTheMenusAfterADialogClosedAndNeverTypes) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    TMainForm& main = kdr.Main();
    // A modal dialog, closed with Escape.
    TModalDriver driver;
    bool closed = false;
    driver.Then([&] {
      for (TForm* form : AllForms())
        if (form->IsModal()) {
          form->BringToFront();
          kdr.Idle();
          closed = SimulateSystemKey(VK_ESCAPE, 0, u"\x1b");
        }
    });
    kdr.Command(cmdFontFormat);
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(closed);
    ASSERT_EQ(FocusedControl(), kdr.ActiveWindow());
    // Alt+F, Alt+E and Alt+V open their menus; Escape closes each.
    for (const char16_t letter : {u'f', u'e', u'v'}) {
      SCOPED_TRACE(static_cast<char>(letter));
      Press(kdr, static_cast<uint16_t>(letter - u'a' + 'A'), ssAlt, std::u16string(1, letter));
      EXPECT_TRUE(PopupMenuOpen());
      LeaveMenus(kdr);
    }
    // Letters no menu has are dropped.
    for (const char16_t letter : {u'j', u'q', u'k'})
      Press(kdr, static_cast<uint16_t>(letter - u'a' + 'A'), ssAlt, std::u16string(1, letter));
    EXPECT_FALSE(MenuBarActive(&main));
    // F10 takes the keyboard to the menu bar and shows its first title
    // highlighted, where Down opens; Escape gives the keyboard back.
    const TRect file = MenuBarTitleRect(&main, 0);
    ASSERT_GT(file.Width(), 0);
    TBitmap before(1, 1), after(1, 1);
    GrabWindowImage(main, before);
    Press(kdr, VK_F10, 0, u"");
    EXPECT_TRUE(MenuBarActive(&main));
    GrabWindowImage(main, after);
    EXPECT_GT(ChangedPixels(before, after, file), file.Width() * file.Height() / 2)
        << "the first title does not show highlighted";
    Press(kdr, VK_DOWN, 0, u"");
    EXPECT_TRUE(PopupMenuOpen()) << "Down opens the highlighted title";
    LeaveMenus(kdr);
    Press(kdr, VK_F10, 0, u"");
    EXPECT_TRUE(MenuBarActive(&main));
    Press(kdr, VK_ESCAPE, 0, u"\x1b");
    EXPECT_FALSE(MenuBarActive(&main));
    EXPECT_EQ(FocusedControl(), kdr.ActiveWindow());
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc), "xAlpha beta gamma.\r\nDelta alpha epsilon.");
  });
}

// The new-bookmark box offers a name with the whole of it selected: the
// name the user types replaces it. Escape adds nothing.
TEST(FocusedKeys, TheNameTypedInTheNewBookmarkBoxReplacesTheOfferedOne) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    auto name = [&](const std::u16string& typed, uint16_t closing, const std::u16string& closingText) {
      TModalDriver driver;
      std::string offered;
      driver.Then([&] {
        TStrEditForm* form = FindOpenForm<TStrEditForm>();
        ASSERT_NE(form, nullptr);
        // The window manager's activation, which the test platform lacks.
        form->BringToFront();
        kdr.Idle();
        offered = form->Edt()->Text();
        EXPECT_EQ(FocusedControl(), form->Edt());
        for (const char16_t c : typed) SimulateSystemKey(0, 0, std::u16string(1, c));
        kdr.Idle();
        SimulateSystemKey(closing, 0, closingText);
        // A key that went astray must not leave the scenario waiting.
        if (form->ModalResult() == mrNone) {
          ADD_FAILURE() << "the key did not close the box";
          form->Close();
        }
      });
      Press(kdr, 'B', ssAlt | ssShift, u"");
      kdr.Idle();
      EXPECT_TRUE(driver.Done());
      EXPECT_FALSE(offered.empty());
    };
    const int32_t before = DocFields(doc).FieldCount();
    name(u"chosen", VK_RETURN, u"\r");
    EXPECT_NE(DocFields(doc).FindBookmark(u"chosen"), nullptr) << "the typed name did not replace the offered one";
    EXPECT_EQ(DocFields(doc).FieldCount(), before + 1);
    name(u"other", VK_ESCAPE, u"\x1b");
    EXPECT_EQ(DocFields(doc).FindBookmark(u"other"), nullptr);
    EXPECT_EQ(DocFields(doc).FieldCount(), before + 1) << "Escape added a bookmark";
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(doc).substr(0, 6), "xAlpha");
  });
}

// A value typed into a dialog's box replaces the one shown, in the box that
// has the keyboard as the dialog opens, in one reached with Tab and in one
// reached with its label's letter; a click puts the caret where it falls.
// Enter takes the margins into the document, and Ctrl+S into the file.
TEST(FocusedKeys, AValueTypedIntoADialogsBoxReplacesTheShownOne) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string& path) {
    auto type = [&](std::u16string_view text) {
      for (const char16_t c : text) SimulateSystemKey(0, 0, std::u16string(1, c));
      kdr.Idle();
    };
    TModalDriver driver;
    std::string clicked, shownLeft;
    driver.Then([&] {
      TPageFormatForm* form = FindOpenForm<TPageFormatForm>();
      ASSERT_NE(form, nullptr);
      // The window manager's activation, which the test platform lacks.
      form->BringToFront();
      kdr.Idle();
      auto* top = form->Find<TUpDownEdit>("TMEdt");
      auto* bottom = form->Find<TUpDownEdit>("BMEdt");
      auto* left = form->Find<TUpDownEdit>("LMEdt");
      auto* right = form->Find<TUpDownEdit>("RMEdt");
      EXPECT_EQ(FocusedControl(), top);
      type(u"3");
      EXPECT_EQ(top->Text(), "3");
      Press(kdr, VK_TAB, 0, u"\t");
      EXPECT_EQ(FocusedControl(), bottom);
      type(u"2");
      EXPECT_EQ(bottom->Text(), "2");
      Press(kdr, 'R', ssAlt, u"r");
      EXPECT_EQ(FocusedControl(), right);
      type(u"4");
      EXPECT_EQ(right->Text(), "4");
      shownLeft = left->Text();
      SimulateClickFocus(left);
      SimulateClick(left, 2, left->Height() / 2);
      kdr.Idle();
      type(u"1");
      clicked = left->Text();
      CtrlA(kdr);
      type(u"2");
      Press(kdr, VK_RETURN, 0, u"\r");
      if (form->ModalResult() == mrNone) {
        ADD_FAILURE() << "Enter did not close the dialog";
        form->Close();
      }
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdPageSettings));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(clicked, "1" + shownLeft) << "a click selected the box's text";
    const TPageParams& page = DocSections(doc).GetSection(0)->PageParams;
    EXPECT_NEAR(page.TopMargin, 1701, 2);
    EXPECT_NEAR(page.BottomMargin, 1134, 2);
    EXPECT_NEAR(page.RightMargin, 2268, 2);
    EXPECT_NEAR(page.LeftMargin, 1134, 2);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    for (const char* margin : {"\\margt1701", "\\margb1134", "\\margr2268", "\\margl1134"})
      EXPECT_NE(saved.find(margin), std::string::npos) << margin << " not in " << saved.substr(0, 400);
  });
}

// The menu bar's titles show their access letters underlined only once the
// user reaches for them: while Alt is held and while the bar has the
// keyboard; Escape hides them again, and a mouse-opened menu leaves none.
TEST(FocusedKeys, TheMenuTitlesUnderlineTheirLettersOnlyWhileAltIsAtWork) {
  RunOnDocument([](TKdrSession& kdr, TDoc& doc, const std::string&) {
    TMainForm& main = kdr.Main();
    const TRect file = MenuBarTitleRect(&main, 0);
    ASSERT_GT(file.Width(), 0);
    // The lower part of the title, where the underline goes and the
    // letters' descents do not reach far.
    const TRect under{file.Left, file.Top + file.Height() / 2, file.Right, file.Bottom};
    TBitmap rest(1, 1), held(1, 1), again(1, 1);
    GrabWindowImage(main, rest);
    SimulateKeyDown(kdr.ActiveWindow(), VK_MENU, ssAlt);
    kdr.Idle();
    GrabWindowImage(main, held);
    EXPECT_GT(ChangedPixels(rest, held, under), 2) << "no underline while Alt is down";
    SimulateKeyUp(kdr.ActiveWindow(), VK_MENU, 0);
    kdr.Idle();
    EXPECT_TRUE(MenuBarActive(&main)) << "Alt alone takes the keyboard to the bar";
    Press(kdr, VK_ESCAPE, 0, u"\x1b");
    EXPECT_FALSE(MenuBarActive(&main));
    GrabWindowImage(main, again);
    EXPECT_EQ(ChangedPixels(rest, again, file), 0) << "the underline stayed after Escape";
    // Typing goes on in the document, with no underline shown.
    kdr.Type("x");
    GrabWindowImage(main, again);
    EXPECT_EQ(ChangedPixels(rest, again, file), 0);
    EXPECT_EQ(kdr.DocText(doc).substr(0, 6), "xAlpha");
  });
}

}  // namespace

}  // namespace focusedkeystest
