/*
 * Lays out and runs a drop-down colour palette: special buttons on top, a grid of eight a row, a
 * row for a current colour found in neither, and two dialog buttons at the bottom. Rebuild derives
 * the whole layout from the current colour and the user's palette, then reports the new size so
 * that the popup form can fit itself. A click goes through Choose, which stores the colour and
 * calls OnSelect; the combo box answers by hiding the form, repainting and raising OnChange. The
 * combo box has no colour of its own but reads the palette's.
 */
#include "foundation/controls/ColorPal.h"

#include <algorithm>

#include "foundation/seams/DocColorService.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/input/Keys.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"

namespace {

// The colour a square is filled with: the automatic colour is the
// document palette's automatic text colour.
TColor SquareColor(TColor c) { return c == clAutomatic ? GetDocColorService().AutoTextColor() : c & 0xFFFFFF; }

constexpr int32_t kTextGap = 7;

}  // namespace

// ---------------------------------------------------------------- TColorPalButton

TColorPalButton::TColorPalButton(TComponent* owner) : TCustomControl(owner) {
  // The buttons stay out of the tab order and take no focus; they work by mouse.
  SetTabStop(false);
  SetFocusable(false);
  ShowHint = true;
}

void TColorPalButton::Paint() {
  TCanvas& c = Canvas();
  const TRect r = ClientRect();
  const TInterfaceColors& ic = InterfaceColors;
  c.Brush = TBrushSpec{Down ? ic.Panel : ic.Surface};
  c.FillRect(r);
  if (Down || FHot) {
    c.Brush = TBrushSpec{Down ? ic.Dimmed : ic.Highlight};
    c.FrameRect(r);
  }
  const int32_t h = r.Height();
  int32_t x = r.Left + 3;
  if (SwatchColor != clNoSquare) {
    // The square keeps 3 pixels free above and below.
    const int32_t side = h - 6;
    // A colour button shows its colour over the whole button; a special
    // button a square before its caption.
    const TRect sq = Caption().empty() ? Rect(3, 3, r.Right - 3, r.Bottom - 3) : Bounds(x, 3, side, side);
    c.Brush = TBrushSpec{SquareColor(SwatchColor)};
    c.FillRect(sq);
    c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnShadow)};
    c.FrameRect(sq);
    x = sq.Right;
  }
  if (!Caption().empty()) {
    c.Font = Font();
    c.Font.Color = ic.Text;
    c.Brush.Style = TBrushStyle::bsClear;
    const std::u16string text = Utf8ToUtf16(Caption());
    c.TextOutW(x + kTextGap, (h - c.TextExtentW(text).cy) / 2, text);
    c.Brush.Style = TBrushStyle::bsSolid;
  }
  if (Triangle) {
    // 7 pixels scaled to the screen, made odd.
    const int32_t s = ScaleByDpi(7) | 1;
    const int32_t cx = r.Width() / 2, cy = h / 2;
    const TColor color = GetSysColor(TSysColor::BtnText);
    c.Pen = TPenSpec{color};
    c.Brush = TBrushSpec{color};
    // The base lies below the centre and the tip above it, so the triangle points up. At s = 7 it
    // reaches 3 pixels to each side and 1 pixel up and down.
    c.Polygon({{cx - s / 2, cy + s / 4}, {cx + s / 2, cy + s / 4}, {cx, cy - s / 4}});
  }
}

void TColorPalButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  // Repaints on the first move over the button, not on every one; MouseLeave resets the flag.
  if (!FHot) {
    FHot = true;
    Invalidate();
  }
}

void TColorPalButton::MouseLeave() {
  FHot = false;
  Invalidate();
}

// ---------------------------------------------------------------- TColorPal

TColorPal::TColorPal(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  for (int i = 0; i < 2; ++i) {
    FSpecial[i] = new TColorPalButton(this);
    FSpecial[i]->SetParent(this);
    FSpecial[i]->Hide();
    // The colour is read at click time, so SpecialColors may be changed after construction. The
    // buttons stay hidden until Rebuild finds them enabled.
    FSpecial[i]->OnClick = [this, i](TControl*) { Choose(SpecialColors[i]); };
  }
  FSeparator = new TBevel(this);
  FSeparator->Shape = TBevelShape::bsTopLine;
  FSeparator->SetParent(this);
  FLabel = new TLabel(this);
  FLabel->SetParent(this);
  FAdd = new TColorPalButton(this);
  FAdd->SetParent(this);
  FAdd->Triangle = true;
  FAdd->OnClick = [this](TControl*) { AddExtraColor(); };
  FMore = new TButton(this);
  FMore->SetParent(this);
  FMore->OnClick = [this](TControl*) { MoreColors(); };
  FCustomize = new TButton(this);
  FCustomize->SetParent(this);
  FCustomize->OnClick = [this](TControl*) { Customize(); };
}

int32_t TColorPal::CellSize() const { return ScaleByUiFont(21); }

std::string TColorPal::ColorHint(TColor color) const {
  std::string name = GetDocColorService().ColorName(color);
  // Command kinds 704 and 705 look the colour up under the numbers 3 and 2. A negative key means
  // there is no hot key, and the hint is then the colour's name alone.
  if (CommandKind == 704 || CommandKind == 705) {
    const int64_t key = GetHotKeyService().FindComplexCommandHotKey(CommandKind == 704 ? 3 : 2, color);
    if (key >= 0)
      name = Format("%s (%s)", {name, GetHotKeyService().HotKeyToText(static_cast<uint32_t>(key))});
  }
  return name;
}

// Must run again after a change to the user palette, the special colours or the current colour, as
// the buttons keep copies of what they show. Existing buttons are reused, so repeated calls do not
// pile up controls.
void TColorPal::Rebuild() {
  const int32_t c = CellSize();
  const std::vector<uint32_t>& palette = UserColorPalette();
  // Skips entry 0, the automatic colour; the min keeps the start within an empty palette.
  const std::vector<TColor> grid(palette.begin() + std::min<size_t>(1, palette.size()), palette.end());
  // The current colour gets its own button when it is set, is missing from the grid and is not one
  // of the visible special colours.
  const bool extra = CurrentColor != clNoColor && std::find(grid.begin(), grid.end(), CurrentColor) == grid.end() &&
                     !(ShowSpecial[0] && CurrentColor == SpecialColors[0]) &&
                     !(ShowSpecial[1] && CurrentColor == SpecialColors[1]);
  const int specials = (ShowSpecial[0] ? 1 : 0) + (ShowSpecial[1] ? 1 : 0);
  // Rounds up to whole rows: 9 colours need (9 + 7) / 8 = 2.
  const int rows = (static_cast<int>(grid.size()) + 7) / 8;
  const int32_t width = 8 * c + 14;
  // The 18 is made of the two 7-pixel margins and the 4 pixels by which the bottom buttons exceed
  // a cell. With c = 21, five rows, no special button and no extra row, this gives 21 * 6 + 18 =
  // 144.
  const int32_t height = specials * (c + 4) + (extra ? 2 * c / 3 : 0) + c * (rows + (extra ? 1 : 0) + 1) + 18;
  SetBounds(Left(), Top(), width, height);

  // The special buttons from the top.
  int slot = 0;
  for (int i = 0; i < 2; ++i) {
    TColorPalButton* b = FSpecial[i];
    if (!ShowSpecial[i]) {
      b->Hide();
      continue;
    }
    // Counted by slot and not by i, so the second button moves up when the first is hidden.
    b->SetBounds(7, 7 + slot * (c + 4), 8 * c, c + 4);
    b->SwatchColor = SpecialShownColors[i];
    b->SetCaption(SpecialCaptions[i]);
    b->Hint.clear();
    if (i == 0 && (CommandKind == 704 || CommandKind == 705)) {
      const int64_t key = GetHotKeyService().FindComplexCommandHotKey(CommandKind == 704 ? 3 : 2, SpecialColors[0]);
      if (key >= 0) b->Hint = GetHotKeyService().HotKeyToText(static_cast<uint32_t>(key));
    }
    b->Show();
    b->Invalidate();
    ++slot;
  }

  // The grid, 8 buttons a row.
  const int32_t gridTop = 7 + specials * (c + 4);
  // Buttons are removed and added at the end, so the index captured by each click handler keeps
  // matching its place in the grid.
  while (FButtons.size() > grid.size()) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (FButtons.size() < grid.size()) {
    auto* b = new TColorPalButton(this);
    b->SetParent(this);
    const size_t index = FButtons.size();
    b->OnClick = [this, index](TControl*) {
      // Reads the palette again at click time and checks the range, since it can have shrunk since
      // the last Rebuild. The + 1 skips entry 0.
      const std::vector<uint32_t>& p = UserColorPalette();
      if (index + 1 < p.size()) Choose(p[index + 1]);
    };
    FButtons.push_back(b);
  }
  for (size_t i = 0; i < grid.size(); ++i) {
    TColorPalButton* b = FButtons[i];
    const int32_t col = static_cast<int32_t>(i % 8), row = static_cast<int32_t>(i / 8);
    b->SetBounds(7 + col * c, gridTop + row * c, c, c);
    b->SwatchColor = grid[i];
    b->Hint = ColorHint(grid[i]);
    b->Show();
    b->Invalidate();
  }

  // The current colour's own button under the grid, with its label, the
  // separator above and the add button beside.
  if (extra) {
    // Created when first needed and afterwards hidden instead of deleted, so a non-null FExtra
    // does not mean that it is showing.
    if (!FExtra) {
      FExtra = new TColorPalButton(this);
      FExtra->SetParent(this);
      FExtra->OnClick = [this](TControl*) { Choose(CurrentColor); };
    }
    const std::string label = Txt(txtCustomColor);
    TCanvas& cv = Canvas();
    cv.Font = FLabel->Font();
    const int32_t labelWidth = cv.TextWidth(label);
    const int32_t labelHeight = cv.TextHeight(label);
    // Rounds the label's right end up to a multiple of the cell size: a 60-pixel label with c = 21
    // ends at 74, so the button goes to 84.
    const int32_t x = (labelWidth + 14 + c - 1) / c * c;
    // Half a cell is left under the grid for the separator. The height reserves two thirds of a
    // cell, so a small gap remains below the row too.
    const int32_t y = gridTop + rows * c + c / 2;
    FExtra->SetBounds(x, y, c, c);
    FExtra->SwatchColor = CurrentColor;
    FExtra->Hint = ColorHint(CurrentColor);
    FExtra->Show();
    FExtra->Invalidate();
    FSeparator->SetBounds(7, y - (c / 4 + 1), width - 14, 2);
    FSeparator->Show();
    FLabel->SetCaption(label);
    FLabel->SetBounds(14, y + (c - labelHeight) / 2, labelWidth, labelHeight);
    FLabel->Show();
    FAdd->SetBounds(x + c, y, c, c);
    FAdd->Hint = Txt(txtAddCustomColorHint);
    FAdd->Show();
  } else {
    if (FExtra) FExtra->Hide();
    FSeparator->Hide();
    FLabel->Hide();
    FAdd->Hide();
  }

  // "More Colors..." and "Customize..." side by side at the bottom.
  const int32_t half = (width - 14) / 2;
  // Measured from the bottom edge, so this must agree with the height formula above.
  const int32_t by = height - (c + 4) - 7;
  FMore->SetCaption(Txt(txtMoreColors));
  FMore->SetBounds(7, by, half, c + 4);
  FCustomize->SetCaption(Txt(txtCustomizeColors));
  FCustomize->SetBounds(half + 7, by, half, c + 4);
  // Comes after the swatches are assigned, because the down states are found by comparing them
  // with the current colour.
  RefreshDownStates();
  Invalidate();
  // Runs last, when the bounds are final; TColorPalForm sets its client size from them.
  if (OnPaletteResize) OnPaletteResize(this);
}

void TColorPal::RefreshDownStates() {
  for (int i = 0; i < 2; ++i) {
    // Compares the special colour itself and not the swatch, which may show a different colour or
    // none.
    FSpecial[i]->Down = ShowSpecial[i] && SpecialColors[i] == CurrentColor;
    FSpecial[i]->Invalidate();
  }
  for (TColorPalButton* b : FButtons) {
    b->Down = b->SwatchColor == CurrentColor;
    b->Invalidate();
  }
  if (FExtra) {
    FExtra->Down = FExtra->SwatchColor == CurrentColor;
    FExtra->Invalidate();
  }
}

void TColorPal::Choose(TColor color) {
  CurrentColor = color;
  RefreshDownStates();
  // Called after the colour is stored, so a listener can read the choice from CurrentColor.
  if (OnSelect) OnSelect(this);
}

void TColorPal::AddExtraColor() {
  // Does nothing unless the extra button is showing, as its swatch is the colour to be added.
  if (!FExtra || !FExtra->Visible()) return;
  // Appended at the end, so the colours already in the grid keep their places.
  UserColorPalette().push_back(FExtra->SwatchColor);
  Rebuild();
  if (OnPaletteChange) OnPaletteChange(this);
}

void TColorPal::MoreColors() {
  // The listener can hide the drop-down here, before the modal dialog appears.
  if (OnBeforeDialog) OnBeforeDialog(this);
  TColorDialog dialog(nullptr);
  dialog.Color = MoreColorsColor;
  if (!dialog.Execute()) {
    // A cancelled dialog changes no colour and reports just the close, without OnSelect.
    if (OnClose) OnClose(this);
    return;
  }
  // Remembered so that the next dialog starts from this choice.
  MoreColorsColor = dialog.Color;
  CurrentColor = dialog.Color;
  // A colour from the dialog may be in neither the grid nor the special buttons, so the layout has
  // to be made again and not just the down states.
  Rebuild();
  if (OnClose) OnClose(this);
  if (OnSelect) OnSelect(this);
  if (OwnerCombo) OwnerCombo->Invalidate();
}

void TColorPal::Customize() {
  if (OnBeforeDialog) OnBeforeDialog(this);
  CustomizePalette();
  // The layout is renewed and both callbacks run whatever CustomizePalette returns.
  Rebuild();
  if (OnPaletteChange) OnPaletteChange(this);
  if (OnClose) OnClose(this);
}

void TColorPal::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{InterfaceColors.Surface};
  c.FillRect(ClientRect());
  c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnShadow)};
  c.FrameRect(ClientRect());
}

// ---------------------------------------------------------------- TColorPalForm

TColorPalForm::TColorPalForm(TComponent* owner) : TForm(owner) {
  SetPopup(true);
  // Lets the form see Escape before the control that has the focus.
  KeyPreview = true;
  FPalette = new TColorPal(this);
  FPalette->SetParent(this);
  // Keeps the client area as large as the palette whenever a Rebuild changes its size, even while
  // the form is showing.
  FPalette->OnPaletteResize = [this](TColorPal* p) { SetClientSize(p->Width(), p->Height()); };
}

// Only rebuilds, with null meaning the form's own palette; placing and showing the form is left to
// the caller.
void TColorPalForm::Popup(TColorPal* palette) { (palette ? palette : FPalette)->Rebuild(); }

void TColorPalForm::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    // Zeroed to mark the key as handled, so Escape does not go on to other handlers.
    key = 0;
    Hide();
    return;
  }
  TForm::KeyDown(key, shift);
}

void TColorPalForm::DoHide() {
  TForm::DoHide();
  // The palette is done: the focus goes back.
  if (FocusComponent && FocusComponent->CanFocus()) {
    FocusComponent->SetFocus();
    return;
  }
  if (TForm* main = GetMainWindowService().GetMainForm()) {
    if (TWinControl* active = main->ActiveControl())
      active->SetFocus();
    else
      main->SetFocus();
  }
}

// ---------------------------------------------------------------- TColorPalComboBox

TColorPalComboBox::TColorPalComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  FForm = new TColorPalForm(this);
  FForm->FocusComponent = this;
  TColorPal* p = FForm->Palette();
  p->OwnerCombo = this;
  // The form is hidden before OnChange runs, so a handler that opens a window or moves the focus
  // does not compete with the popup.
  p->OnSelect = [this](TColorPal*) {
    FForm->Hide();
    Invalidate();
    if (OnChange) OnChange(this);
  };
  p->OnClose = [this](TColorPal*) { FForm->Hide(); };
  p->OnBeforeDialog = [this](TColorPal*) { FForm->Hide(); };
}

TColor TColorPalComboBox::SelectedColor() const { return FForm->Palette()->CurrentColor; }

void TColorPalComboBox::SetSelectedColor(TColor c) {
  // Sets the colour without raising OnChange. The buttons are not updated here; the next DropDown
  // rebuilds them.
  FForm->Palette()->CurrentColor = c;
  Invalidate();
}

void TColorPalComboBox::DropDown() {
  // A second call while the palette is showing closes it, so the drop-down works as a toggle.
  if (FForm->Visible()) {
    FForm->Hide();
    return;
  }
  const TPoint p = ClientToScreen(TPoint{0, Height()});
  // Must come before SetBounds, which uses the size that this Rebuild computes.
  FForm->Popup();
  FForm->SetBounds(p.X, p.Y, FForm->Palette()->Width(), FForm->Palette()->Height());
  FForm->Show();
  Invalidate();
}

void TColorPalComboBox::DrawEditArea(TCanvas& c, const TRect& rect, uint32_t state) {
  c.Brush = TBrushSpec{Color() == clDefault ? GetSysColor(TSysColor::Window) : Color()};
  c.FillRect(rect);
  const TColorPal* p = FForm->Palette();
  const TColor color = p->CurrentColor;
  int special = -1;
  // The first visible match wins when both special colours are equal.
  for (int i = 0; i < 2; ++i)
    if (special < 0 && p->ShowSpecial[i] && color == p->SpecialColors[i]) special = i;
  // With clNoColor nothing is drawn unless it is the first special colour; as the second one it
  // leaves the area blank.
  if (color != clNoColor || special == 0) {
    const int32_t side = ItemHeight() - 2;
    TRect sq = Bounds(rect.Left + 1, rect.Top + (rect.Height() - side) / 2, side, side);
    if (special < 0) sq.Right = rect.Right - 1;  // ordinary colours fill the width
    const TColor shown = special >= 0 ? p->SpecialShownColors[special] : color;
    int32_t textX = rect.Left + 1;
    // Without a square, the caption starts from the left edge instead of after the square.
    if (shown != clNoSquare) {
      c.Brush = TBrushSpec{SquareColor(shown)};
      c.FillRect(sq);
      c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnShadow)};
      c.FrameRect(sq);
      textX = sq.Right;
    }
    if (special >= 0) {
      c.Font = Font();
      c.Font.Color = GetSysColor(TSysColor::WindowText);
      c.Brush.Style = TBrushStyle::bsClear;
      const std::u16string text = Utf8ToUtf16(p->SpecialCaptions[special]);
      c.TextOutW(textX + kTextGap, rect.Top + (rect.Height() - c.TextExtentW(text).cy) / 2, text);
      c.Brush.Style = TBrushStyle::bsSolid;
    }
  }
  // The dotted frame also stays while the palette is open, even if the state does not report the
  // focus. The clear brush keeps the rectangle from painting over the colour.
  if ((state & odFocused) || FForm->Visible()) {
    c.Pen = TPenSpec{GetSysColor(TSysColor::WindowText), 1, TPenStyle::psDot};
    c.Brush.Style = TBrushStyle::bsClear;
    c.Rectangle(rect);
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Pen = TPenSpec{};
  }
}
