// Where the keys go in the running program: clicks on the tool band, the
// Control Board's strips and panes and the status bar leave the keyboard
// with the document; a box of the tool band gives it back once it took its
// value; a style applied from the Styles pane, or a board closed from one
// of its panes, leaves the keys with the document.  Each step types into
// the document afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/text/Line.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/WindowImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/RevealPanel.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/ContextPanel.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace keyboardfocustest {

namespace {

constexpr int32_t kStylesPane = 4, kRevealPane = 6, kFindPane = 8;

// The first shown bar of the tool band that has the command, and the
// command's control there.
TCommandBar* BarWith(int32_t id, TControl** control = nullptr) {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return nullptr;
  for (int j = 0; j < ToolbarCount; ++j)
    if (TCommandBar* bar = band->Bar(j); bar && bar->Showing())
      if (TControl* c = bar->FindCommandControl(id); c && c->Showing()) {
        if (control) *control = c;
        return bar;
      }
  return nullptr;
}

// After the step the document window has the keyboard.
void ExpectKeysWithTheDocument(TKdrSession& kdr, const std::string& step) {
  kdr.Idle();
  TControl* focused = FocusedControl();
  EXPECT_EQ(focused, kdr.ActiveWindow()) << step << ": the keyboard is with "
                                         << (focused ? focused->ClassName() : "nobody");
}

TEST(KeyboardFocus, ClicksOnTheBandTheBoardAndTheStatusBarLeaveTheKeysWithTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/clicks.rtf");
  WriteFileBytes(path, MakeRtf({"Some text and more text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_TRUE(ClickBoardSelector(kdr, kRevealPane));
    kdr.Idle();
    TControlBoard* board = GetControlBoard();
    ASSERT_NE(board, nullptr);
    TControl* bold = nullptr;
    TCommandBar* bar = BarWith(cmdBold, &bold);
    ASSERT_NE(bar, nullptr);
    TRevealPanel* reveal = GetRevealPanel();
    ASSERT_TRUE(reveal && reveal->Showing());
    struct TCase {
      const char* What;
      std::function<TControl*()> Target;
    };
    const std::vector<TCase> cases = {
        {"a tool band bar between its buttons", [&] { return bar; }},
        {"a tool band button", [&] { return bold; }},
        {"the board's command strip", [&] { return board->PaneCommandBar(); }},
        {"the Reveal pane's text", [&] { return reveal->Box(); }},
    };
    // The caret stays at the start: what is typed after each click comes
    // before the text.
    TDoc& doc = *kdr.ActiveDoc();
    std::string typed;
    auto typeAfter = [&](const std::string& step, char ch) {
      ExpectKeysWithTheDocument(kdr, step);
      typed += ch;
      kdr.Type(std::string(1, ch));
      EXPECT_EQ(kdr.DocText(doc).substr(0, typed.size()), typed) << step;
    };
    typeAfter("before any click", '1');
    char ch = '2';
    for (const TCase& c : cases) {
      TControl* target = c.Target();
      ASSERT_NE(target, nullptr) << c.What;
      ASSERT_TRUE(target->Showing()) << c.What;
      SimulateClick(target, 0, 0);
      typeAfter(c.What, ch++);
    }

    // The Find pane: its results and the room between its boxes.
    ASSERT_TRUE(ClickBoardSelector(kdr, kFindPane));
    TFindPanel* find = GetFindPanel();
    ASSERT_TRUE(find && find->Showing());
    kdr.ActiveWindow()->SetFocus();
    SimulateClick(find, 0, 0);
    typeAfter("the Find pane between its boxes", ch++);
    SimulateClick(find->ResultList(), 4, 4);
    typeAfter("the Find pane's results", ch++);
  }));
}

// The status bar's context panel, shown over a word the document has more
// than once, is no place for the keys either.
TEST(KeyboardFocus, AClickOnTheStatusBarsContextPanelLeavesTheKeysWithTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/context.rtf");
  WriteFileBytes(path, MakeRtf({"word word word word"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // A selected word: the program looks for its other instances.
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    DocFormats(*doc).StartOccurrenceHighlight();
    TStatusBar& bar = *kdr.Main().StatusBar();
    ASSERT_TRUE(kdr.WaitFor([&] {
      kdr.Idle();
      return bar.ContextPanel() && bar.ContextPanel()->Showing();
    })) << "the context panel shows";
    for (TControl* target : std::vector<TControl*>{bar.ContextPanel(), bar.ContextPanel()->Box()}) {
      SimulateClick(target, 1, 1);
      kdr.Idle();
      EXPECT_EQ(FocusedControl(), kdr.ActiveWindow()) << target->ClassName();
    }
    kdr.Type("s");
    EXPECT_EQ(kdr.DocText(*doc), "s word word word");
  }));
}

// A value typed into a box of the tool band is taken with Enter, and the
// keys go on to the document; Escape goes back to it without a change.
TEST(KeyboardFocus, AToolBandBoxGivesTheKeysBackAfterEnterOrEscape) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/box.rtf");
  WriteFileBytes(path, MakeRtf({"Some words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TControl* control = nullptr;
    ASSERT_NE(BarWith(cmdFontSizeBox, &control), nullptr);
    auto* box = dynamic_cast<TCommandBarComboBox*>(control);
    ASSERT_NE(box, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();

    // In the box as its hot key puts the user there.
    box->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), box);
    box->SelectAll();
    kdr.Type("15\n");
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpSize], 30) << "the typed size went on the selection";
    ExpectKeysWithTheDocument(kdr, "after Enter in the box");
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(*doc), "x words.");

    box->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), box);
    // Escape as the keyboard sends it, with its character.
    EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
    ExpectKeysWithTheDocument(kdr, "after Escape in the box");
    kdr.Type("y");
    EXPECT_EQ(kdr.DocText(*doc), "xy words.");
  }));
}

// A double click on a style in the Styles pane applies it, and typing goes
// on in the document's paragraph.
TEST(KeyboardFocus, AStyleAppliedFromTheStylesPaneLeavesTheKeysWithTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styles.rtf");
  WriteFileBytes(path, MakeRtf({"Title", "Body"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ClickBoardSelector(kdr, kStylesPane));
    TStylePanel* panel = GetStylePanel();
    ASSERT_TRUE(panel && panel->Showing());
    SimulateClick(panel->ListButton(), 3, 3);
    kdr.Idle();
    TListBox& list = *panel->List();
    int32_t heading = -1;
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.Items()[i] == "Heading 1") heading = i;
    ASSERT_GE(heading, 0);
    list.MakeVisible(heading);
    const TRect r = list.ItemRect(heading);
    SimulateDblClick(&list, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(DocCore(*doc).GetPar(0)->GetStyle()->BuiltInId, bsHeading1);
    ExpectKeysWithTheDocument(kdr, "after the style");
    kdr.Type("z");
    EXPECT_EQ(kdr.DocText(*doc).substr(0, 6), "zTitle");
  }));
}

// The board closed with its X while the keyboard is in one of its panes:
// the keys go back to the document, not to the next control of the window.
TEST(KeyboardFocus, ClosingTheBoardFromAPaneGivesTheKeysBackToTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/board.rtf");
  WriteFileBytes(path, MakeRtf({"Text"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ClickBoardSelector(kdr, kFindPane));
    TFindPanel* find = GetFindPanel();
    ASSERT_TRUE(find && find->Showing());
    find->FocusFindBox();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), find->FindBox());
    TControlBoard* board = GetControlBoard();
    ASSERT_NE(board, nullptr);
    const TRect close = board->CloseButtonRect();
    SimulateClick(board, (close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    kdr.Idle();
    ASSERT_FALSE(board->Showing());
    ExpectKeysWithTheDocument(kdr, "after the board closed");
    kdr.Type("A");
    EXPECT_EQ(kdr.DocText(*doc), "AText");
  }));
}

// Where the keyboard was before the first click in the text, and the
// words typed after it: the document has the keyboard when the window first
// shows (after the first-start question), and a first click in its text
// takes the keyboard wherever it was, another window's box among them.
// Ctrl+End and every typed word go to the document's end, which the window
// shows with its caret and the saved file keeps.
TEST(KeyboardFocus, AFirstClickInTheTextTakesTheKeysWhereverTheyWere) {
  for (const bool otherWindow : {false, true}) {
    SCOPED_TRACE(otherWindow ? "another window's box had the keys" : "the window first shows");
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/features.docx");
    WriteFileBytes(path, ReadFileBytes(SourceDir() + "/tests/data/foreign/features.docx"));
    TKdrRunOptions options;
    options.Args = {path};
    options.OfferPersonalization = true;
    // "No, I will do it later", then the note about where to find it.
    options.StartupAnswers = {idNo, idOK};
    EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
      TDoc& doc = *kdr.ActiveDoc();
      TDocForm& form = *kdr.ActiveWindow();
      kdr.Idle();
      ExpectKeysWithTheDocument(kdr, "as the window first shows");
      EXPECT_TRUE(form.HasFocus());
      TForm other(nullptr);
      TEdit* box = nullptr;
      if (otherWindow) {
        other.SetBounds(10, 10, 200, 80);
        box = new TEdit(&other);
        box->SetParent(&other);
        other.Show();
        other.BringToFront();
        box->SetFocus();
        kdr.Idle();
        ASSERT_EQ(FocusedControl(), box);
        EXPECT_FALSE(form.HasFocus()) << "the form's idea of the focus follows the real one";
      }
      // A click in the middle of the second paragraph's first line.
      const TLine& line = *DocCore(doc).GetLine(1, 0);
      const int32_t y = GetDocViewService().LineBoxOrigin(doc, line).Y + DocView(doc).TwipsToPixelsY(line.Y);
      const TPoint at = form.DocToClient(TPoint{GetDocViewService().LineBoxOrigin(doc, line).X + 60, y + 4});
      kdr.ClickDocument(at.X, at.Y);
      ExpectKeysWithTheDocument(kdr, "after the first click");
      EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 1) << "the click placed the caret";
      kdr.Key(VK_END, ssCtrl);
      kdr.Idle();
      TBitmap before(1, 1), after(1, 1);
      GrabWindowImage(form, before);
      kdr.Type("Hello there");
      kdr.Idle();
      GrabWindowImage(form, after);
      const std::string text = kdr.DocText(doc);
      EXPECT_NE(text.find("and underline.Hello there"), std::string::npos) << text;
      EXPECT_EQ(text.rfind("Chapter one", 0), 0u) << "nothing typed at the start: " << text;
      if (box) {
        EXPECT_EQ(box->Caption(), "");
      }
      // On screen: the words are painted where the caret was, and the caret
      // shows after them.
      const TPoint caret = form.DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
      const TRect typed{form.Areas.Doc.Left, caret.Y, caret.X + 1, caret.Y + DocSelection(doc).CaretGeometry[1]};
      EXPECT_GT(ChangedPixels(before, after, typed), 0) << "the typed words do not show";
      EXPECT_TRUE(form.Flags & dfCaretShown);
      kdr.Key('S', ssCtrl);
      kdr.Idle();
      EXPECT_NE(kdr.ReadDocumentText(path).find("and underline.Hello there"), std::string::npos);
    }));
  }
}

// A dialog opened while no window of the program is the active one (after
// the first-start questions, with no window manager to give the activation
// back) gives the keyboard to the main window when it closes: typing goes
// on in the document.  Before, no window took it and the keys went nowhere
// until a click in the document.  The Insert Table dialog closed with Enter
// after its boxes were edited, and with Escape.
TEST(KeyboardFocus, ADialogOpenedWithNoActiveWindowGivesTheKeysBackWhenItCloses) {
  for (const bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "Enter" : "Escape");
    TTempFolders tmp;
    const std::string path = tmp.Path("documents/short.rtf");
    WriteFileBytes(path, MakeRtf({"Hello", "world"}));
    EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
      TDoc& doc = *kdr.ActiveDoc();
      kdr.Idle();
      kdr.Key(VK_END, ssCtrl);
      DeactivateWindows();
      TModalDriver driver;
      driver.Then([&] {
        TForm* dialog = FindOpenForm("TInsTableForm");
        ASSERT_NE(dialog, nullptr);
        kdr.Idle();
        if (enter) {
          for (const char16_t* box : {u"3", u"2"}) {
            ASSERT_TRUE(SimulateSystemKey('A', ssCtrl, u""));
            ASSERT_TRUE(SimulateSystemKey(static_cast<uint16_t>(box[0]), 0, box));
            ASSERT_TRUE(SimulateSystemKey(VK_TAB, 0, u"\t"));
          }
          ASSERT_TRUE(SimulateSystemKey(VK_RETURN, 0, u"\r"));
        } else {
          ASSERT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
        }
        if (dialog->ModalResult() == mrNone) dialog->Close();
      });
      kdr.Command(cmdInsertTable);
      kdr.Idle();
      EXPECT_TRUE(driver.Done());
      ExpectKeysWithTheDocument(kdr, "after the dialog closed");
      kdr.Type("typed");
      const std::string text = kdr.DocText(doc);
      EXPECT_NE(text.find("typed"), std::string::npos) << text;
    }));
  }
}

}  // namespace

}  // namespace keyboardfocustest
