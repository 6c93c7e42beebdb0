/*
 * Clicks through the colour palette, the combo box that drops it and the dialog that edits its
 * colours, and checks layout, events and the resulting palette. They share the list behind
 * UserColorPalette, whose entry 0 is the automatic colour; the grid and the dialog's list leave
 * that entry out, so their index n is palette entry n + 1. After a change to the fields of Pal,
 * Rebuild brings its layout up to date. Fixed answers from TNamedColors, TColorKeys and
 * TColorDialogScript stand in for the services and the colour dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/controls/ColorPal.h"
#include "foundation/seams/DocColorService.h"
#include "foundation/controls/EditColPal.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"

namespace {

// A TColor keeps red in its lowest byte, then green and blue, so 0x0000FF is red and 0x010203
// comes out as "RGB(3,2,1)".
class TNamedColors : public NullDocColorService {
 public:
  std::string ColorName(TColor c) override {
    if (c == clAutomatic) return "Auto";
    if (c == 0x0000FF) return "Red";
    char buf[32];
    snprintf(buf, sizeof buf, "RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
  }
};

// Ctrl+R applies red as a font colour (kind 3), Ctrl+Shift+A the automatic one.
class TColorKeys : public NullHotKeyService {
 public:
  // The result holds the modifier flags in the low bits and the key letter from bit 8 up; -1 means
  // that the colour has no key.
  int64_t FindComplexCommandHotKey(int kind, uint32_t param) override {
    if (kind == 3 && param == 0x0000FF) return hkCtrl | ('R' << 8);
    if (kind == 3 && param == clAutomatic) return hkCtrl | hkShift | ('A' << 8);
    return -1;
  }
  // Any key other than Ctrl+R is named Ctrl+Shift+A, which is enough because
  // FindComplexCommandHotKey hands out only these two.
  std::string HotKeyToText(uint32_t k) override { return k == (hkCtrl | ('R' << 8)) ? "Ctrl+R" : "Ctrl+Shift+A"; }
};

struct ColorPalTest : ::testing::Test {
  TForm Form{nullptr};
  TColorPal* Pal = nullptr;
  TNamedColors Names;
  std::vector<std::string> Log;
  int32_t c = 21;
  void SetUp() override {
    // Metrics, palette, colour service and the last "More Colors" colour are shared state, so each
    // test starts by setting them to known values.
    UiMetrics = TUiMetrics{};
    SetDocColorService(&Names);
    ResetUserColorPalette();
    MoreColorsColor = 0;
    Form.SetBounds(0, 0, 400, 400);
    Pal = new TColorPal(&Form);
    Pal->SetParent(&Form);
    Form.Show();
    Pal->OnSelect = [this](TColorPal* p) { Log.push_back("select " + std::to_string(p->CurrentColor)); };
    Pal->OnClose = [this](TColorPal*) { Log.push_back("close"); };
    Pal->OnPaletteChange = [this](TColorPal*) { Log.push_back("palette"); };
  }
  // Names is a member of the fixture, so the service must be unhooked before the fixture is
  // destroyed.
  void TearDown() override {
    SetDocColorService(nullptr);
    SetHotKeyService(nullptr);
    ResetUserColorPalette();
  }
};

TEST_F(ColorPalTest, TheDefaultPaletteShowsSeventyTwoColoursInNineRowsOfEight) {
  EXPECT_EQ(UserColorPalette().size(), 73u);
  EXPECT_EQ(UserColorPalette()[0], clAutomatic);
  Pal->Rebuild();
  ASSERT_EQ(Pal->ColorButtonCount(), 72);
  EXPECT_EQ(Pal->ColorButton(0)->BoundsRect(), Bounds(7, 7, c, c));
  // Button 71 is column 7 of row 8, both counted from 0: left 7 + 7 * 21 = 154, top 7 + 8 * 21 =
  // 175.
  EXPECT_EQ(Pal->ColorButton(71)->BoundsRect(), Bounds(7 + 7 * c, 7 + 8 * c, c, c));
  EXPECT_EQ(Pal->ColorButton(71)->SwatchColor, 0xFFFFFFu);
  EXPECT_EQ(Pal->Width(), 8 * c + 14);
  // This is 10 * 21 + 18 = 228; the bottom buttons are 25 high and start at 228 - 25 - 7 = 196.
  EXPECT_EQ(Pal->Height(), c * 10 + 18);
  EXPECT_EQ(Pal->MoreButton()->BoundsRect(), Bounds(7, Pal->Height() - (c + 4) - 7, 4 * c, c + 4));
  EXPECT_EQ(Pal->CustomizeButton()->Left(), 4 * c + 7);
  EXPECT_EQ(Pal->MoreButton()->Caption(), "More Colors...");
  EXPECT_FALSE(Pal->AddButton()->Visible());
  EXPECT_EQ(Pal->ColorButton(43)->Hint, "Red");

  // Special buttons stand above the grid.
  Pal->ShowSpecial[0] = true;
  Pal->SpecialCaptions[0] = "Automatic";
  Pal->Rebuild();
  EXPECT_EQ(Pal->SpecialButton(0)->BoundsRect(), Bounds(7, 7, 8 * c, c + 4));
  EXPECT_EQ(Pal->ColorButton(0)->Top(), 7 + c + 4);
  EXPECT_EQ(Pal->Height(), (c + 4) + c * 10 + 18);
  // An empty palette still offers the buttons.
  UserColorPalette().resize(1);
  Pal->Rebuild();
  EXPECT_EQ(Pal->ColorButtonCount(), 0);
  // The one entry left is the automatic colour, which has no grid button. The nine rows of 21
  // vanish: 253 - 189 = 64, with the special button's 25 still included.
  EXPECT_EQ(Pal->Height(), (c + 4) + c + 18);
}

TEST_F(ColorPalTest, ACurrentColourOutsideThePaletteGetsItsOwnButtonUntilAdded) {
  Pal->CurrentColor = 0x123456;
  Pal->Rebuild();
  TColorPalButton* extra = Pal->ExtraButton();
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->Visible() && Pal->AddButton()->Visible() && Pal->Separator()->Visible() &&
              Pal->CustomLabel()->Visible());
  EXPECT_EQ(Pal->CustomLabel()->Caption(), "Custom color:");
  // The extra row adds 14 + 21 = 35 to the 228 of the plain palette, giving 263.
  EXPECT_EQ(Pal->Height(), 2 * c / 3 + c * 11 + 18);
  EXPECT_EQ(extra->Top(), 7 + 9 * c + c / 2);
  // The left edge falls on a multiple of 21 that leaves room for the label, whatever width its
  // text takes.
  EXPECT_EQ(extra->Left() % c, 0);
  EXPECT_GE(extra->Left(), Pal->CustomLabel()->Width() + 14);
  EXPECT_EQ(Pal->AddButton()->Left(), extra->Left() + c);
  EXPECT_TRUE(extra->Down);
  EXPECT_EQ(Pal->AddButton()->Hint, "Permanently add the custom color to the color palette for later use");

  SimulateClick(Pal->AddButton(), 3, 3);
  EXPECT_EQ(UserColorPalette().size(), 74u);
  EXPECT_EQ(UserColorPalette()[73], 0x123456u);
  EXPECT_FALSE(extra->Visible());  // in the grid now: no extra row
  EXPECT_EQ(Pal->ColorButtonCount(), 73);
  EXPECT_TRUE(Pal->ColorButton(72)->Down);
  EXPECT_EQ(Log, (std::vector<std::string>{"palette"}));

  // The current colour shown by a special button needs no extra button.
  Pal->ShowSpecial[0] = true;
  Pal->CurrentColor = clAutomatic;
  Pal->Rebuild();
  EXPECT_FALSE(Pal->ExtraButton()->Visible());
  EXPECT_TRUE(Pal->SpecialButton(0)->Down);
}

TEST_F(ColorPalTest, ChoosingAColourAndMoreColors) {
  Pal->Rebuild();
  SimulateClick(Pal->ColorButton(43), 5, 5);
  EXPECT_EQ(Pal->CurrentColor, 0x0000FFu);
  EXPECT_TRUE(Pal->ColorButton(43)->Down);
  EXPECT_FALSE(Pal->ColorButton(0)->Down);

  TColorDialogScript& script = TColorDialogScript::Instance();
  // Two answers for the dialog: the first accepts 0x00AA00, the second cancels.
  script.Begin({{false, 0x00AA00}, {true, 0}});
  SimulateClick(Pal->MoreButton(), 3, 3);
  EXPECT_EQ(MoreColorsColor, 0x00AA00u);
  EXPECT_EQ(Pal->CurrentColor, 0x00AA00u);
  EXPECT_TRUE(Pal->ExtraButton() && Pal->ExtraButton()->Visible());
  SimulateClick(Pal->MoreButton(), 3, 3);  // cancelled: only closes
  EXPECT_EQ(script.ShownColour, 0x00AA00u);  // starts from the last "More Colors" colour
  script.End();
  // 255 is 0x0000FF and 43520 is 0x00AA00; a choice logs select before close, and the cancelled
  // dialog adds no select.
  EXPECT_EQ(Log, (std::vector<std::string>{"select 255", "close", "select 43520", "close"}));
}

TEST_F(ColorPalTest, HintsOfTheColourCommandsNameTheirHotKeys) {
  TColorKeys keys;
  // The seam is declared after keys, so the service is taken back before keys is destroyed.
  const TScopedSeam keySeam(SetHotKeyService, GetHotKeyService, &keys);
  Pal->CommandKind = 704;
  Pal->ShowSpecial[0] = true;
  Pal->Rebuild();
  EXPECT_EQ(Pal->ColorButton(43)->Hint, "Red (Ctrl+R)");
  // No key is assigned to this colour, so the hint is the bare name; the special button's hint is
  // the key text alone.
  EXPECT_EQ(Pal->ColorButton(42)->Hint, "RGB(220,20,60)");
  EXPECT_EQ(Pal->SpecialButton(0)->Hint, "Ctrl+Shift+A");
  Pal->CommandKind = 705;  // kind 2: no keys here
  Pal->Rebuild();
  EXPECT_EQ(Pal->ColorButton(43)->Hint, "Red");
}

TEST_F(ColorPalTest, TheComboDropsThePaletteAndShowsTheChosenColour) {
  auto* combo = new TColorPalComboBox(&Form);
  combo->SetParent(&Form);
  combo->SetBounds(10, 300, 120, 24);
  int changes = 0;
  combo->OnChange = [&](TControl*) { ++changes; };
  EXPECT_EQ(combo->SelectedColor(), clNoColor);
  combo->Repaint();
  const TRect edit = combo->EditRect();
  // The probe lies 5 pixels inside the edit area at half height; before a choice is made the field
  // is white there.
  EXPECT_EQ(combo->BackImage().Pixel(edit.Left + 5, (edit.Top + edit.Bottom) / 2), 0xFFFFFFu);  // empty

  SimulateClick(combo, 5, 5);
  TColorPalForm* form = combo->PalForm();
  ASSERT_TRUE(form->Visible());
  const TPoint below = combo->ClientToScreen(TPoint{0, combo->Height()});
  EXPECT_EQ(form->Left(), below.X);
  EXPECT_EQ(form->Top(), below.Y);
  EXPECT_EQ(form->ClientWidth(), form->Palette()->Width());
  SimulateClick(form->Palette()->ColorButton(43), 5, 5);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->SelectedColor(), 0x0000FFu);
  combo->Repaint();
  EXPECT_EQ(combo->BackImage().Pixel(edit.Right - 5, (edit.Top + edit.Bottom) / 2), 0x0000FFu);  // the width

  // Esc hides the palette without a change.
  combo->DropDown();
  SimulateKey(form->Palette(), VK_ESCAPE);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(changes, 1);

  // A special colour: its square and its caption.
  TColorPal* p = form->Palette();
  p->ShowSpecial[0] = true;
  p->SpecialCaptions[0] = "Automatic";
  p->SpecialShownColors[0] = 0x00FF00;
  combo->SetSelectedColor(clAutomatic);
  combo->Repaint();
  EXPECT_EQ(combo->BackImage().Pixel(edit.Left + 5, (edit.Top + edit.Bottom) / 2), 0x00FF00u);
  // Unlike a plain colour, which reaches across the field, a special colour is a square at the
  // left, so the right end must differ from it.
  EXPECT_NE(combo->BackImage().Pixel(edit.Right - 5, (edit.Top + edit.Bottom) / 2), 0x00FF00u);
}

// CustomizePalette runs a modal dialog, so the steps have to be queued with Driver.Then before the
// call, and they must end with OK or Cancel to let it return. Dlg looks the open form up afresh at
// each use.
struct CustomizeTest : ColorPalTest {
  TModalDriver Driver;
  TEditColPalForm* Dlg() { return FindOpenForm<TEditColPalForm>(); }
  void Click(TButton* b) { SimulateClick(b, 3, 3); }
};

TEST_F(CustomizeTest, DeletingMovesTheSelectionAndEmptyingDisablesTheButtons) {
  UserColorPalette() = {AutomaticColor, 0x0000FF, 0x00FF00, 0xFF0000};
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Caption(), "Customize Colors");
    // As designed, or wider where a caption needs it.
    EXPECT_GE(Dlg()->ClientWidth(), 272);
    EXPECT_EQ(Dlg()->NewButton()->Caption(), "&New...");
    EXPECT_EQ(Dlg()->List()->Items()[0], "Red");
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 2);  // the last entry
    EXPECT_FALSE(Dlg()->DownButton()->Enabled());
    EXPECT_TRUE(Dlg()->UpButton()->Enabled());
    Click(Dlg()->DeleteButton());  // the last of three
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 1);
    // The list is now red, green with green selected; moving it up gives green, red and takes the
    // selection along.
    Click(Dlg()->UpButton());
    EXPECT_EQ(Dlg()->Colors(), (std::vector<TColor>{0x00FF00, 0x0000FF}));
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 0);
    EXPECT_FALSE(Dlg()->UpButton()->Enabled());
    Click(Dlg()->DeleteButton());  // the first: the selection stays at 0
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 0);
    Click(Dlg()->DeleteButton());  // the only one
    EXPECT_EQ(Dlg()->List()->ItemIndex(), -1);
    EXPECT_FALSE(Dlg()->ChangeButton()->Enabled());
    EXPECT_FALSE(Dlg()->DeleteButton()->Enabled());
    SimulateClick(Dlg()->DlgButtons()->Button(0), 3, 3);  // OK
  });
  // OK is accepted with an empty list too, and the automatic entry stays in the palette although
  // the dialog never listed it.
  EXPECT_TRUE(CustomizePalette());
  EXPECT_EQ(UserColorPalette(), (std::vector<uint32_t>{AutomaticColor}));  // only the automatic colour
}

TEST_F(CustomizeTest, NewChangeRestoreAndCancel) {
  TColorDialogScript& script = TColorDialogScript::Instance();
  // The answers serve, in order, the first New, the second New and the double click.
  script.Begin({{false, 0x010203}, {false, 0x0000FF}, {false, 0x0A0B0C}});
  Driver.Then([&] {
    Click(Dlg()->NewButton());  // a new colour is appended and selected
    EXPECT_EQ(Dlg()->List()->Count(), 73);
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 72);
    EXPECT_EQ(Dlg()->List()->Items()[72], "RGB(3,2,1)");
    Click(Dlg()->NewButton());  // one already listed is only selected
    EXPECT_EQ(Dlg()->List()->Count(), 73);
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 43);
    SimulateDblClick(Dlg()->List(), 20, Dlg()->List()->ItemRect(43).Top + 5);  // change it
    EXPECT_EQ(Dlg()->Colors()[43], 0x0A0B0Cu);
    SimulateClick(Dlg()->DlgButtons()->Button(0), 3, 3);
  });
  ASSERT_TRUE(CustomizePalette());
  script.End();
  EXPECT_EQ(UserColorPalette().size(), 74u);
  // List rows 43 and 72 are palette entries 44 and 73, because the automatic colour comes first.
  EXPECT_EQ(UserColorPalette()[44], 0x0A0B0Cu);
  EXPECT_EQ(UserColorPalette()[73], 0x010203u);

  Driver.Then([&] {
    Click(Dlg()->RestoreButton());
    // Restoring changes the dialog's own list: the 72 default colours appear in it, but after
    // Cancel the palette still has its 74 entries.
    EXPECT_EQ(Dlg()->List()->Count(), 72);
    EXPECT_EQ(Dlg()->List()->ItemIndex(), 0);
    SimulateClick(Dlg()->DlgButtons()->Button(2), 3, 3);  // Cancel
  });
  EXPECT_FALSE(CustomizePalette());
  EXPECT_EQ(UserColorPalette().size(), 74u);  // unchanged
}

}  // namespace
