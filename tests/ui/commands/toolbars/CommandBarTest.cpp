// Command bars: building rows from an id list, split buttons, row breaks,
// the overflow bar, button painting and the overflow timing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ColorPal.h"
#include "platform/base/Streams.h"
#include "platform/controls/Forms.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

class CommandBars : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    SetToolbarColorsFor(clWhite);
    ToolbarState() = TToolbarState();
    GetToolbarManager().ToolBandLayout().SetDefaults();
    GetToolbarManager().ToolBandLayout().ButtonSize = tbsNormal;
    Form = std::make_unique<TForm>(nullptr);
    Form->SetClientSize(800, 300);
    Bar = new TCommandBar(Form.get());
    Bar->SetParent(Form.get());
  }
  void TearDown() override {
    Form.reset();
    ToolbarState() = TToolbarState();
    GetToolbarManager().ToolBandLayout().SetDefaults();
  }
  std::vector<TCommandBarButton*> Buttons(TCommandBar* bar) {
    std::vector<TCommandBarButton*> out;
    for (TControl* c : bar->CommandControls())
      if (auto* b = dynamic_cast<TCommandBarButton*>(c)) out.push_back(b);
    return out;
  }
  const TToolbarMetrics& M() { return ToolbarMetrics(); }
  std::unique_ptr<TForm> Form;
  TCommandBar* Bar = nullptr;
};

TColor At(const TBitmap& b, int32_t x, int32_t y) { return b.Pixel(x, y); }

}  // namespace

TEST_F(CommandBars, ItemsWrapAtTheWidthAndASingleRowBarThatCannotOverflowGrows) {
  const std::vector<int32_t> ids = {180, 240, 260, 280, 290};
  const int32_t slot = M().S + M().P;
  // Room for two buttons a row: a border at both ends, two slots and a gap.
  Bar->BuildControls(ids, 0, 0, 0, INT32_MAX, 2 * M().B + 2 * slot + M().P);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 5u);
  EXPECT_EQ(buttons[1]->Top(), buttons[0]->Top());
  EXPECT_GT(buttons[2]->Top(), buttons[1]->Top());
  EXPECT_EQ(buttons[2]->Left(), buttons[0]->Left());
  EXPECT_EQ(Bar->RowsUsed(), 3);
  EXPECT_EQ(Bar->Height(), 3 * (M().S + M().P) + M().P);

  // One row, no overflow: every item stays on the row, beyond the width.
  Bar->BuildControls(ids, 0, 0, 0, 1, 40);
  buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 5u);
  for (auto* b : buttons) EXPECT_EQ(b->Top(), buttons[0]->Top());
  EXPECT_EQ(buttons[4]->Left(), M().B + M().P + 4 * slot);
}

TEST_F(CommandBars, SpecialIdsOfTheList) {
  // -2 starts a row, -1 keeps a slot empty, 0 ends the list.
  Bar->BuildControls({180, cbEmptySlot, 240, cbNewRow, 260, 0, 280}, 0, 0, 0, INT32_MAX, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[1]->Left() - buttons[0]->Left(), 2 * (M().S + M().P));
  EXPECT_GT(buttons[2]->Top(), buttons[0]->Top());
  // A separator is narrow and has no hint outside customisation.
  Bar->BuildControls({180, cmdToolbarSeparator, 240}, 0, 0, 0, INT32_MAX, 800);
  buttons = Buttons(Bar);
  EXPECT_EQ(buttons[1]->Width(), M().N);
  EXPECT_EQ(buttons[1]->Hint, "");
  EXPECT_EQ(buttons[2]->Left(), buttons[1]->Left() + M().N + M().P);
}

TEST_F(CommandBars, ARowBreakEndsTheRowOfABandBarAndIsHiddenOutsideCustomisation) {
  Bar->BandBar = true;
  Bar->BuildControls({180, cmdToolbarRowBreak, 240}, 0, 0, 0, 3, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_FALSE(buttons[1]->Visible());
  EXPECT_EQ(buttons[2]->Top(), buttons[0]->Top() + M().S + M().P);
  EXPECT_EQ(buttons[2]->Left(), buttons[0]->Left());
  ToolbarState().Customising = true;
  Bar->UpdateState();
  EXPECT_TRUE(buttons[1]->Visible());
  // Customisation mode paints every control as enabled.
  EXPECT_TRUE(buttons[0]->Enabled());
}

TEST_F(CommandBars, ASplitButtonTakesSPlusNAndItsArrowOpensItsOwnMenu) {
  Bar->BuildControls({100, 180}, 0, 0, 0, INT32_MAX, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 3u);
  TCommandBarButton *main = buttons[0], *arrow = buttons[1];
  EXPECT_TRUE(main->HasArrow);
  EXPECT_TRUE(arrow->IsArrow);
  EXPECT_EQ(arrow->Tag, 100);
  EXPECT_EQ(arrow->Left(), main->Left() + M().S);
  EXPECT_EQ(arrow->Width(), M().N);
  EXPECT_EQ(main->Twin, arrow);
  EXPECT_EQ(buttons[2]->Left(), main->Left() + M().S + M().N + M().P);
  EXPECT_FALSE(static_cast<bool>(main->OnDropDown));
  EXPECT_TRUE(static_cast<bool>(arrow->OnDropDown));
  EXPECT_EQ(DropDownMenuOf(100, true), "NEW");
  EXPECT_EQ(DropDownMenuOf(702, true), "<FormatPalette>");
}

TEST_F(CommandBars, WhatABandBarHasNoRoomForGoesToItsOverflowBar) {
  Bar->BandBar = true;
  Bar->CanOverflow = true;
  const std::vector<int32_t> ids = {180, 240, 260, 280, 290, 125, 265};
  const int32_t width = 2 * M().B + 3 * (M().S + M().P) + M().P;
  Bar->BuildControls(ids, 0, 0, 5, 2, width);
  ASSERT_NE(Bar->OverflowBar(), nullptr);
  EXPECT_EQ(Buttons(Bar).size(), 6u);
  auto rest = Buttons(Bar->OverflowBar());
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0]->Tag, 265);
  EXPECT_EQ(rest[0]->ListIndex, 6);
  EXPECT_FALSE(Bar->OverflowEmpty());
  // The bar keeps the height of its row limit.
  EXPECT_EQ(Bar->Height(), 2 * (M().S + M().P) + M().P);

  // When everything fits again the overflow bar becomes empty.
  Bar->BuildControls({180, 240}, 0, 0, 5, 2, width);
  EXPECT_TRUE(Bar->OverflowEmpty());
}

TEST_F(CommandBars, HintDelaysByModeAndBriefHintTexts) {
  EXPECT_EQ(ExtendedHintDelay(hmBrief), 0u);
  EXPECT_EQ(ExtendedHintDelay(hmAdvanced), 500u);
  EXPECT_EQ(ExtendedHintDelay(hmBriefThenAdvanced), 3000u);
  // A mode outside the table reads its last entry.
  EXPECT_EQ(ExtendedHintDelay(200), 3000u);
  // Mode 1 shows no brief hint at all.
  Bar->HintMode = hmAdvanced;
  Bar->BuildControls({180}, 0, 0, 0, INT32_MAX, 800);
  EXPECT_FALSE(Buttons(Bar)[0]->ShowHint);
  Bar->HintMode = hmBriefThenAdvanced;
  Bar->BuildControls({180}, 0, 0, 0, INT32_MAX, 800);
  EXPECT_TRUE(Buttons(Bar)[0]->ShowHint);
}

TEST_F(CommandBars, ThePixelPassMarksGreysAndTints) {
  struct TCase {
    const char* What;
    TColor In;
    TButtonLook Look;
    TColor Out;
  };
  TButtonLook lit;
  lit.IconBrightness = 4;
  TButtonLook down = lit;
  down.State = btDown;
  TButtonLook off = lit;
  off.Lit = false;
  TButtonLook faint = lit;
  faint.IconBrightness = 0;
  const TCase cases[] = {
      {"lit at full brightness: unchanged", RGBColor(10, 20, 30), lit, RGBColor(10, 20, 30)},
      {"checked: white takes the selection tint", clWhite, down, RGBColor(200, 223, 247)},
      {"checked: black goes darker than the tint", clBlack, down, RGBColor(30, 53, 77)},
      {"not lit: black becomes grey", clBlack, off, RGBColor(135, 135, 135)},
      {"not lit: white stays white", clWhite, off, clWhite},
      {"brightness 0 lightens by four tenths", clBlack, faint, RGBColor(102, 102, 102)},
  };
  for (const TCase& c : cases) {
    TBitmap bmp(2, 2);
    bmp.Fill(c.In);
    ApplyButtonPixelPass(bmp, c.Look);
    EXPECT_EQ(At(bmp, 1, 1), c.Out) << c.What;
  }
  // The mixed state marks a checker of 2B squares.
  TButtonLook mixed = lit;
  mixed.State = btMixed;
  TBitmap bmp(4, 4);
  bmp.Fill(clWhite);
  ApplyButtonPixelPass(bmp, mixed);
  EXPECT_EQ(At(bmp, 0, 0), RGBColor(200, 223, 247));
  EXPECT_EQ(At(bmp, 2, 0), clWhite);
  // A coloured mode turns white into the toolbar background.
  SetToolbarColorsFor(RGBColor(200, 210, 220));
  TBitmap tinted(1, 1);
  tinted.Fill(clWhite);
  ApplyButtonPixelPass(tinted, lit);
  EXPECT_EQ(At(tinted, 0, 0), ToolbarColors().Background);
}

// One bar with a button in each state; its picture is written when
// KST_TOOLBAR_PICTURE names a file (to look at).
TEST_F(CommandBars, ButtonsPaintEachState) {
  GetToolbarManager().ToolBandLayout().IconBrightness = 4;
  Bar->BuildControls({180, 3420, 3340, 12120, 12140, 9080, 705, 9083}, 0, 0, 0, INT32_MAX, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 9u);  // 705 has an arrow part
  for (auto* b : buttons) b->SetEnabled(true);
  buttons[1]->SetEnabled(false);  // Cut: disabled
  buttons[2]->Hover = true;       // Copy: hot
  buttons[3]->State = btDown;     // Bold: checked
  buttons[4]->State = btMixed;    // Italic: mixed
  buttons[5]->Pressed = true;     // Align left: pressed and hot
  buttons[5]->Hover = true;
  TBitmap picture(buttons.back()->Left() + buttons.back()->Width() + M().P, Bar->Height());
  picture.Fill(ToolbarColors().Background);
  std::vector<TBitmap> looks(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    buttons[i]->PaintTo(looks[i]);
    picture.Canvas().Draw(buttons[i]->Left(), buttons[i]->Top(), looks[i]);
  }
  if (const char* path = std::getenv("KST_TOOLBAR_PICTURE")) {
    TPNGImage png;
    static_cast<TBitmap&>(png) = picture;
    TFileStream out(path, fmCreate);
    png.SaveToStream(out);
  }
  const int32_t s = M().S;
  // Normal: the frame is invisible, the corner is white.
  EXPECT_EQ(At(looks[0], 0, 0), ToolbarColors().Background);
  EXPECT_EQ(At(looks[0], 2, 2), clWhite);
  // Hot: the hot frame.
  EXPECT_EQ(At(looks[2], 0, s / 2), ToolbarColors().Set[tcHotFrame]);
  // Checked: tinted inside.
  EXPECT_EQ(At(looks[3], 2, 2), RGBColor(200, 223, 247));
  // Pressed: the dark blue frame and the pressed frame inside it.
  EXPECT_EQ(At(looks[5], 0, s / 2), RGBColor(0, 0, 139));
  EXPECT_EQ(At(looks[5], 1, s / 2), ToolbarColors().Set[tcPressedFrame]);
  // Disabled: no pixel darker than the grey of black.
  bool dark = false;
  for (int32_t y = 0; y < looks[1].Height(); ++y)
    for (int32_t x = 0; x < looks[1].Width(); ++x) dark = dark || GetRValue(At(looks[1], x, y)) < 130;
  EXPECT_FALSE(dark);
  // The font colour's bar under the glyph.
  const int32_t g = M().G, o = (s - g) / 2;
  EXPECT_EQ(At(looks[6], o + g / 2, o + 20 * g / 24), ToolbarState().FontColor);

  // Until start-up has finished every button paints lit.
  ToolbarState().StartupFinished = false;
  EXPECT_TRUE(buttons[1]->Look().Lit);
}

TEST_F(CommandBars, TheOverflowOpensAfterTheHoverTimeAndClosesAfterTheLeaveTime) {
  TScopedManualClock clock(10000);
  Bar->BandBar = true;
  Bar->CanOverflow = true;
  Bar->BuildControls({180, 240, 260, 280}, 0, 0, 0, 1, 2 * M().B + 2 * (M().S + M().P) + M().P);
  Form->Show();
  Bar->SetPointerOver(true);
  Bar->CheckOverflow();
  clock.Clock.Now += 500;
  Bar->CheckOverflow();
  EXPECT_FALSE(Bar->OverflowShown());
  clock.Clock.Now += 1;
  Bar->CheckOverflow();
  EXPECT_TRUE(Bar->OverflowShown());

  Bar->SetPointerOver(false);
  Bar->CheckOverflow();
  clock.Clock.Now += 200;
  Bar->CheckOverflow();
  EXPECT_TRUE(Bar->OverflowShown());
  clock.Clock.Now += 1;
  Bar->CheckOverflow();
  EXPECT_FALSE(Bar->OverflowShown());

  // Not while another bar's menu is open.
  ToolbarState().MenuActive = true;
  ToolbarState().MenuOwnerBar = 3;
  Bar->SetPointerOver(true);
  Bar->CheckOverflow();
  clock.Clock.Now += 1000;
  Bar->CheckOverflow();
  EXPECT_FALSE(Bar->OverflowShown());
  // An open overflow closes at once when another bar's menu opens.
  ToolbarState().MenuActive = false;
  Bar->CheckOverflow();
  clock.Clock.Now += 501;
  Bar->CheckOverflow();
  ASSERT_TRUE(Bar->OverflowShown());
  Bar->SetPointerOver(false);
  ToolbarState().MenuActive = true;
  Bar->CheckOverflow();
  EXPECT_FALSE(Bar->OverflowShown());
}

TEST_F(CommandBars, TheExtendedHintComesAfterTheDelayOfTheHintMode) {
  TScopedManualClock clock(10000);
  Form->Show();
  struct TCase {
    uint8_t Mode;
    uint32_t Delay;  // 0: never
  };
  for (const TCase c : {TCase{hmAdvanced, 500}, TCase{hmBriefThenAdvanced, 3000}, TCase{hmBrief, 0}}) {
    Bar->HintMode = c.Mode;
    Bar->BuildControls({180, 240}, 0, 0, 0, INT32_MAX, 800);
    TCommandBarButton* button = Buttons(Bar)[0];
    button->SetHover(true);
    clock.Clock.Now += 499;
    Bar->Tick();
    EXPECT_EQ(ExtendedHintBar(), nullptr) << int(c.Mode);
    clock.Clock.Now += c.Delay == 3000 ? 2501 : 1;
    Bar->Tick();
    EXPECT_EQ(ExtendedHintBar(), c.Delay ? Bar : nullptr) << int(c.Mode);
    // Leaving the button hides it.
    button->SetHover(false);
    EXPECT_EQ(ExtendedHintBar(), nullptr);
  }
  // Nothing while a menu is open: the hover is cancelled.
  Bar->HintMode = hmAdvanced;
  Bar->BuildControls({180}, 0, 0, 0, INT32_MAX, 800);
  Buttons(Bar)[0]->SetHover(true);
  ToolbarState().MenuActive = true;
  clock.Clock.Now += 600;
  Bar->Tick();
  ToolbarState().MenuActive = false;
  Bar->Tick();
  EXPECT_EQ(ExtendedHintBar(), nullptr);
}

TEST_F(CommandBars, TheColourArrowDropsThePaletteAndAChoiceBecomesTheCommandsColour) {
  Form->Show();
  Bar->BuildControls({704, 705}, 0, 0, 0, INT32_MAX, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 4u);
  TCommandBarButton* fontArrow = buttons[3];
  ASSERT_TRUE(fontArrow->IsArrow);
  fontArrow->MouseDown(TMouseButton::mbLeft, 0, 2, 2);
  fontArrow->MouseUp(TMouseButton::mbLeft, 0, 2, 2);
  TColorPalForm* drop = GetToolbarManager().ColorDropDown();
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->Visible());
  EXPECT_TRUE(ToolbarState().MenuActive);
  EXPECT_EQ(drop->Palette()->SpecialCaptions[0], "Auto");
  EXPECT_GE(drop->Top(), fontArrow->ClientToScreen(TPoint{0, fontArrow->Height()}).Y);
  drop->Palette()->Choose(RGBColor(0, 128, 0));
  EXPECT_FALSE(drop->Visible());
  EXPECT_FALSE(ToolbarState().MenuActive);
  EXPECT_EQ(ToolbarState().FontColor, RGBColor(0, 128, 0));
  // The highlight's empty value is "(None)".
  buttons[1]->MouseDown(TMouseButton::mbLeft, 0, 2, 2);
  buttons[1]->MouseUp(TMouseButton::mbLeft, 0, 2, 2);
  EXPECT_EQ(drop->Palette()->SpecialCaptions[0], "(None)");
  drop->Hide();
}

TEST_F(CommandBars, TheFormatBrushMarksTheButtonsOfTheFormatsItCarries) {
  Bar->BuildControls({12120, 180}, 0, 0, 0, INT32_MAX, 800);
  auto buttons = Buttons(Bar);
  ASSERT_EQ(buttons.size(), 2u);
  SetMouseFormatTool(mftFormatBrush);
  TBitmap bold, other;
  buttons[0]->PaintTo(bold);
  buttons[1]->PaintTo(other);
  SetMouseFormatTool(mftNone);
  const int32_t B = M().B, s = M().S;
  // A red frame at the edge and a second one 2B inside; not on other buttons.
  EXPECT_EQ(At(bold, 0, s / 2), RGBColor(255, 0, 0));
  EXPECT_EQ(At(bold, 2 * B, s / 2), RGBColor(255, 0, 0));
  EXPECT_NE(At(bold, B, s / 2), RGBColor(255, 0, 0));
  EXPECT_NE(At(other, 0, s / 2), RGBColor(255, 0, 0));
}

TEST_F(CommandBars, TheFontBoxesShowTheSelectionsFontAndSize) {
  TTestDoc t("some text");
  TDoc& doc = t.Doc();
  DocFormats(doc).CurrentCharFormat.Props[cpSize] = 21;
  DocFormats(doc).CurrentCharFormat.Props[cpFont] = FindFontByName(u"Arial", 0)->Handle;
  PushCommandTargetDoc(&doc);
  Bar->BuildControls({cmdFontNameBox, cmdFontSizeBox}, 0, 0, 0, INT32_MAX, 800);
  Bar->UpdateState();
  auto controls = Bar->CommandControls();
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0]->Caption(), "Arial");
  EXPECT_EQ(controls[1]->Caption(), "10.5");
  // Mixed sizes leave the box empty.
  DocFormats(doc).CurrentCharFormat.Props[cpSize] = UndefinedProp;
  Bar->UpdateState();
  EXPECT_EQ(controls[1]->Caption(), "");
  PopCommandTargetDoc();
}

TEST_F(CommandBars, TheOutlineLevelBoxGivesTheLevelsTheCommandTakes) {
  TTestDoc t("some text");
  PushCommandTargetDoc(&t.Doc());
  Bar->BuildControls({cmdOutlineLevelBox}, 0, 0, 0, INT32_MAX, 800);
  auto* box = dynamic_cast<TCommandBarComboBox*>(Bar->CommandControls()[0]);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->Count(), 10);
  // Body text is level 9, "Level 1" to "Level 9" are 0 to 8.
  EXPECT_EQ(box->Items()[0], "Body text");
  EXPECT_EQ(reinterpret_cast<intptr_t>(box->Items().Objects(0)), 9);
  EXPECT_EQ(box->Items()[1], "Level 1");
  EXPECT_EQ(reinterpret_cast<intptr_t>(box->Items().Objects(1)), 0);
  EXPECT_EQ(reinterpret_cast<intptr_t>(box->Items().Objects(9)), 8);
  // A body-text paragraph selects "Body text".
  Bar->UpdateState();
  EXPECT_EQ(box->ItemIndex(), 0);
  PopCommandTargetDoc();
}
