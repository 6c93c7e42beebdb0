// Formatting commands that work through a pane or a chooser, in the running
// program: the Styles pane selects the paragraphs of its highlighted style
// and updates that style from the selection; Language gives the selection
// the language chosen in the language chooser, and Clear Language History
// empties the recent languages; a Format Palette format gets a hot key that
// then applies it; a bulleted list gets a picture bullet from a file.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/customize/HotKeyDialog.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/proofing/SpellingDialogs.h"

namespace formatchooserstest {

namespace {

// Drives the running program over small RTF files that the tests write to temporary folders, then
// checks the document model, the palette, the clipboard or the saved bytes. A pane test opens its
// pane with ShowPane, finds a row by its text with RowNamed and highlights it with ClickRow; the
// command that follows acts on that highlighted row. Where a modal dialog is involved, its answer
// is queued before the command that opens it. Idle is called between changing the selection or
// highlight and relying on command states, so the program can catch up.
constexpr int32_t kStylesPane = 4, kPalettePane = 9;

// The board's menu command is clicked only while the option is off, so a board already shown is
// left alone. An ASSERT here ends this helper and not the calling test, which is why callers check
// the pane pointer themselves.
void ShowPane(TKdrSession& kdr, int32_t pane) {
  kdr.Idle();
  if (!ViewOptions.ControlBoard[0]) {
    ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
  }
  kdr.Idle();
  ASSERT_TRUE(ClickBoardSelector(kdr, pane));
}

// Scrolls the row into view before asking for its rectangle, then presses and releases at the
// centre. The row must exist; RowNamed's -1 is not filtered out here.
void ClickRow(TListBox& list, int32_t row) {
  list.MakeVisible(row);
  const TRect r = list.ItemRect(row);
  const int32_t x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  list.MouseDown(TMouseButton::mbLeft, 0, x, y);
  list.MouseUp(TMouseButton::mbLeft, 0, x, y);
}

// Compares the whole text, case included, and returns the first match, or -1 when no row has that
// name.
int32_t RowNamed(const TListBox& list, const std::string& name) {
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.Items()[i] == name) return i;
  return -1;
}

// The number returned is the one that Styles->Style() takes, so it can be used both to compare
// paragraphs and to look up the style.
int32_t StyleOf(TDoc& doc, int32_t par) { return ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle); }

TEST(FormatChoosers, TheStylesPaneSelectsItsStyleParagraphsAndUpdatesTheStyleFromTheSelection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/styles.rtf");
  WriteFileBytes(path, MakeRtf({"First heading", "Body text", "Second heading", "More body"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kStylesPane);
    TStylePanel* panel = GetStylePanel();
    ASSERT_NE(panel, nullptr);
    SimulateClick(panel->ListButton(), 3, 3);
    kdr.Idle();
    TDoc& doc = *kdr.ActiveDoc();
    TListBox& list = *panel->List();
    // Heading 1 on the first and third paragraphs.
    for (int32_t par : {0, 2}) {
      DocSelection(doc).PlaceCaret(par, 0, 0, 4);
      kdr.Idle();
      ClickRow(list, RowNamed(list, "Heading 1"));
      kdr.Idle();
      kdr.Command(cmdApplyHighlightedStyle);
    }
    // The style's number is read back from the document, not assumed. Paragraph 1 must differ, or
    // the later count of two paragraphs would prove nothing.
    const int32_t heading = StyleOf(doc, 0);
    ASSERT_EQ(StyleOf(doc, 2), heading);
    ASSERT_NE(StyleOf(doc, 1), heading);
    // Select paragraphs associated with the highlighted style.
    DocSelection(doc).PlaceCaret(1, 2, 0, 4);
    kdr.Idle();
    ClickRow(list, RowNamed(list, "Heading 1"));
    kdr.Idle();
    // When the command is disabled, the program's own reason is printed with the failure.
    ASSERT_TRUE(IsCommandEnabled(cmdSelectStyleParagraphs)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdSelectStyleParagraphs);
    // The caret stood in paragraph 1, which lacks the style, so ranges in paragraphs 0 and 2 can
    // come only from the highlighted style.
    ASSERT_EQ(DocSelection(doc).Selection->Count(), 2);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 0);
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(1)->Start.Pos.Par, 2);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0) << "the caret at the first one";
    // A style nobody uses offers nothing to select.
    ClickRow(list, RowNamed(list, "Heading 3"));
    kdr.Idle();
    EXPECT_FALSE(IsCommandEnabled(cmdSelectStyleParagraphs));

    // The first heading centred, then Heading 1 updated to match it: the
    // style is centred from now on; one undo step takes it back.
    DocSelection(doc).PlaceCaret(0, 1, 0, 4);
    kdr.Idle();
    // This centres paragraph 0 directly; Heading 1 itself is unchanged until the update command
    // runs.
    kdr.Command(cmdAlignCenter);
    // The highlight was last on Heading 3, so Heading 1 has to be clicked again or the update
    // would go to the wrong style.
    ClickRow(list, RowNamed(list, "Heading 1"));
    kdr.Idle();
    ASSERT_TRUE(IsCommandEnabled(cmdUpdateHighlightedStyle)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdUpdateHighlightedStyle);
    // Reads the style's own format, since the paragraph was already centred directly and would
    // show 1 either way.
    EXPECT_EQ(ParFormatGetProp(DocFormats(doc).Styles->Style(heading)->ParFormat, ppAlignment), 1);
    kdr.Command(cmdUndo);
    EXPECT_NE(ParFormatGetProp(DocFormats(doc).Styles->Style(heading)->ParFormat, ppAlignment), 1);
    // Brings the centred style back, which the next step depends on.
    kdr.Command(cmdRedo);
    // The updated style centres the paragraph it goes on next.
    DocSelection(doc).PlaceCaret(3, 1, 0, 4);
    kdr.Idle();
    ClickRow(list, RowNamed(list, "Heading 1"));
    kdr.Idle();
    kdr.Command(cmdApplyHighlightedStyle);
    // Paragraph 3 was never aligned directly, so centring here can come only from the style.
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppAlignment), 1);
  }));
}

TEST(FormatChoosers, LanguageFromTheMenuMarksTheSelectionAndTheHistoryCanBeCleared) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/language.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here", "Other words"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // Characters 5 up to 10 of "Some words here" are "words"; the checks below read position 6
    // inside it and position 1 outside it.
    DocSelection(doc).SetSelection(0, 5, 0, 10, 0);
    kdr.Idle();
    const int32_t before = DocFormats(doc).GetCharFormatAt(MakePos(0, 6))[cpLanguage];
    uint32_t chosen = 0;
    TModalDriver driver;
    // Queued first because the step has to run while the modal dialog is open, before the menu
    // click returns. Done() afterwards confirms that it ran.
    driver.Then([&] {
      TChooseLangForm* form = FindOpenForm<TChooseLangForm>();
      ASSERT_NE(form, nullptr);
      TListBox& list = *form->LangLstBx();
      // A language the text does not have yet.
      for (int32_t i = list.Count() - 1; i >= 0 && chosen == 0; --i) {
        list.SetItemIndex(i);
        const uint32_t id = form->Selected();
        if (id != langNone && id != langUndefined && static_cast<int32_t>(id) != before) chosen = id;
      }
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdLanguage));
    EXPECT_TRUE(driver.Done());
    ASSERT_NE(chosen, 0u);
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 6))[cpLanguage], static_cast<int32_t>(chosen));
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 1))[cpLanguage], before) << "only the selection";
    TLangManager* languages = GetLangManager();
    ASSERT_NE(languages, nullptr);
    ASSERT_GT(languages->Recent.Count(), 0);
    // The history keeps the language number itself in the pointer-sized item, not an address, so
    // the cast gives the number back.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(languages->Recent.Items(0)), chosen) << "the chosen one heads the history";
    kdr.Command(cmdSave);
    kdr.Idle();
    // RTF writes the language as a decimal number after \lang, so a chosen id of 1036 is looked
    // for as \lang1036.
    EXPECT_NE(ReadFileBytes(path).find("\\lang" + std::to_string(chosen)), std::string::npos);
    // One undo step; Clear Language History empties the recent list.
    kdr.Command(cmdUndo);
    // Saving in between must not drop the undo step, or the old language would not come back here.
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 6))[cpLanguage], before);
    ASSERT_TRUE(IsCommandEnabled(cmdClearLanguageHistory));
    kdr.Command(cmdClearLanguageHistory);
    EXPECT_EQ(languages->Recent.Count(), 0);
  }));
}

TEST(FormatChoosers, AFormatPaletteHotKeyChosenInTheHotKeyDialogAppliesTheFormat) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/palette.rtf");
  WriteFileBytes(path, MakeRtf({"plain strong plain"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kPalettePane);
    TFormatPalManager* pane = GetFormatPalManager();
    ASSERT_NE(pane, nullptr);
    TListBox& list = *pane->List();
    const int32_t row = RowNamed(list, "Bold");
    ASSERT_GE(row, 0);
    ClickRow(list, row);
    kdr.Idle();
    // Taken before the dialog opens, because the palette is asked for this same item after both
    // the OK and the Cancel round.
    const int32_t item = pane->Highlighted();
    ASSERT_GT(item, 0);
    // The virtual key sits above the low byte and the modifier flags sit in it: F11 is 0x7A, which
    // gives 0x7A00 plus the three flags.
    const uint32_t key = (static_cast<uint32_t>(VK_F11) << 8) | hkCtrl | hkAlt | hkShift;
    TModalDriver driver;
    driver.Then([&] {
      THotKeyForm* form = FindOpenForm<THotKeyForm>();
      ASSERT_NE(form, nullptr);
      form->KeyBox()->SetHotKey(key);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(IsCommandEnabled(cmdEditHotKey)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdEditHotKey);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GetFormatPalette().Item(item)->Shortcut, static_cast<int32_t>(key));
    // The key applies the format to the selected word.
    TDoc& doc = *kdr.ActiveDoc();
    // Characters 6 up to 12 are "strong"; position 8 below lies inside it and position 2 in the
    // first "plain".
    DocSelection(doc).SetSelection(0, 6, 0, 12, 0);
    kdr.Idle();
    // Sent as a key press and not as a command, so the bold can come only from the shortcut just
    // stored.
    kdr.Key(VK_F11, ssCtrl | ssAlt | ssShift);
    EXPECT_EQ(DocFormats(doc).GetCharFormatAt(MakePos(0, 8))[cpBold], 1);
    EXPECT_NE(DocFormats(doc).GetCharFormatAt(MakePos(0, 2))[cpBold], 1);
    // Cancel leaves the key as it is.
    TModalDriver cancel;
    // The box is emptied before Cancel, so an unchanged shortcut shows that an edit was dropped
    // and not that none was made.
    cancel.Then([&] {
      THotKeyForm* form = FindOpenForm<THotKeyForm>();
      ASSERT_NE(form, nullptr);
      form->KeyBox()->SetHotKey(0);
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    kdr.Command(cmdEditHotKey);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(GetFormatPalette().Item(item)->Shortcut, static_cast<int32_t>(key));
  }));
}

TEST(FormatChoosers, ABulletPictureFromTheBulletedListBarGoesOnTheWholeList) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/bullets.rtf");
  const std::string picture = tmp.Path("documents/dot.png");
  WriteFileBytes(picture, RedPngBytes(12, 12));
  WriteFileBytes(path, MakeRtf({"First item", "Second item", "After"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    // Runs from the start of paragraph 0 into paragraph 1, so both become items while "After"
    // stays outside the list.
    DocSelection(doc).SetSelection(0, 0, 1, 4, 0);
    kdr.Idle();
    kdr.Command(cmdBullets);
    TAutoList* list = DocLists(doc).GetParList(0);
    ASSERT_NE(list, nullptr);
    // The same list object must serve both paragraphs, since the picture is later looked up
    // through this one pointer.
    ASSERT_EQ(DocLists(doc).GetParList(1), list);
    EXPECT_EQ(list->Level(0).Picture, nullptr);
    kdr.Idle();
    // The bulleted list bar's button.
    TCommandBarBand* band = CommandBarBand();
    ASSERT_NE(band, nullptr);
    TCommandBar* bar = band->Bar(16);
    ASSERT_TRUE(bar && bar->Visible());
    // On the bar, or in its overflow window when the bar is short.
    TControl* button = bar->FindCommandControl(9531);
    if (!button && bar->OverflowBar()) {
      bar->ShowOverflow();
      button = bar->OverflowBar()->FindCommandControl(9531);
    }
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Enabled()) << GetCommandManager().GetUnavailableReasonText();
    // The answer is set up before the click, because the click is what opens the file dialog.
    AnswerFileDialogWith(picture);
    SimulateClick(button, 3, 3);
    kdr.Idle();
    // Both items were selected: the list itself takes the picture.
    ASSERT_EQ(DocLists(doc).GetParList(0), list);
    ASSERT_NE(list->Level(0).Picture, nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(1), list);
    // Send bullet picture to clipboard: the picture is on the clipboard,
    // the document as it was.
    Clipboard().Clear();
    const std::string text = kdr.DocText(doc);
    ASSERT_TRUE(IsCommandEnabled(cmdCopyBulletPicture)) << GetCommandManager().GetUnavailableReasonText();
    kdr.Command(cmdCopyBulletPicture);
    bool picture = false;
    const TDataObject data = Clipboard().GetDataObject();
    // One format with a picture is enough: either RTF text with \pngblip or raw bytes with the PNG
    // signature. The flag stays true once set.
    for (uint32_t format : data.Formats()) {
      const std::string bytes = data.GetData(format);
      picture = picture || bytes.find("\\pngblip") != std::string::npos || bytes.find("\x89PNG") != std::string::npos;
    }
    EXPECT_TRUE(picture) << data.Formats().size() << " formats";
    EXPECT_EQ(kdr.DocText(doc), text);
    // The copy must add no undo step of its own, or this undo would leave the picture in place.
    // The list itself remains, as the bullets were an earlier step.
    kdr.Command(cmdUndo);
    EXPECT_EQ(DocLists(doc).GetParList(0)->Level(0).Picture, nullptr) << "one undo step";
    // Puts the picture back so that the save below writes it.
    kdr.Command(cmdRedo);
    kdr.Command(cmdSave);
    kdr.Idle();
    // Matches the \listpicturetable group, where RTF keeps the pictures used as bullets.
    EXPECT_NE(ReadFileBytes(path).find("listpicture"), std::string::npos);
  }));
}

}  // namespace

}  // namespace formatchooserstest
