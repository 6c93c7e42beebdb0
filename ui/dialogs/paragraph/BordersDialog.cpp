/*
 * Edits the borders and shading of paragraphs on a picture of two of them, whose five lines are
 * left, top, right, bottom and between. The mouse handlers turn a point into a line through PartAt
 * and keep it in FHot, which clicks and the copy menu then use. Changes to the sides end in
 * Refresh, which draws the picture into a bitmap; painting copies that bitmap. RenderSample also
 * sets the rectangles PartAt searches, so it has to run before the mouse can find a line. Copied
 * sides outlive the dialog.
 */
#include "ui/dialogs/paragraph/BordersDialog.h"

#include <cstdio>
#include <cstring>
#include <tuple>

#include "document/model/formats/FormatRecords.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DialogFocus.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "foundation/controls/UiMetrics.h"
#include "ui/dialogs/common/FormatDialogSupport.h"

// Twips, 20 to a point, so 5 is a quarter point and 120 is 6 points. The width list shows them in
// this order, so an item index is also an index here.
const int32_t BorderWidths[BorderWidthCount] = {5, 10, 15, 20, 30, 45, 60, 90, 120};

namespace {

constexpr uint32_t kHelpContext = 226100;
constexpr int32_t kSampleMargin = 25, kStrip = 9;
constexpr uint32_t kPickUpMs = 1000;

// The copied sides: every byte 0xFF until something is copied, so that
// every style reads negative.
struct TCopiedBorders {
  TBorderSet Sides;
  TBorderSide One;  // the side of a one-side copy
  // Tells which kind of copy was the last, and so which of the two pastes the menu offers.
  bool All = false;
  TCopiedBorders() {
    std::memset(static_cast<void*>(&Sides), 0xFF, sizeof Sides);
    std::memset(static_cast<void*>(&One), 0xFF, sizeof One);
  }
};
TCopiedBorders& Copied() {
  static TCopiedBorders copied;
  return copied;
}

// Splits one localized text at its bars. If it has too few parts, the rest are made from the
// widths: after three parts, the fourth caption comes from 20 twips. Extra parts are ignored.
std::vector<std::string> WidthCaptions() {
  std::vector<std::string> out;
  std::string all = Txt(txtFmtDlgBorderWidths);
  size_t start = 0;
  while (out.size() < BorderWidthCount) {
    const size_t bar = all.find('|', start);
    out.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  while (out.size() < BorderWidthCount) out.push_back(FormatBorderWidth(BorderWidths[out.size()]) + " pt");
  return out;
}

TColor PaletteColor(int slot, TColor fallback) { return DocPaletteColor(slot, fallback); }

bool Undefined(int32_t v) { return v == UndefinedProp; }

}  // namespace

void ResetCopiedBorders() { Copied() = TCopiedBorders(); }

void FillBorderWidthList(TComboBox& box) {
  box.SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  box.Clear();
  for (const std::string& caption : WidthCaptions()) box.AddItem(caption);
  box.DropDownCount = BorderWidthCount;
  box.OnDrawItem = [](TComboBox* box, TCanvas& c, int index, const TRect& r, uint32_t state) {
    // The brush and font come set for the item's state: a selected item
    // shows on the highlight, its line in the highlight's text colour.
    c.FillRect(r);
    if (index < 0 || index >= box->Count()) return;
    int32_t column = 0;
    // The widest caption sets the column, so captions end at one edge and the lines start at
    // another for every item.
    for (int i = 0; i < box->Count(); ++i) column = std::max(column, c.TextWidth(box->Items()[i]));
    column += 10;
    const std::string& caption = box->Items()[index];
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(r.Left + column - 5 - c.TextWidth(caption), r.Top + (r.Bottom - r.Top - c.TextHeight(caption)) / 2,
              caption);
    // Twips to pixels at 96 to the inch: 45 gives 3 and 120 gives 8, while 5 comes to 0 and is
    // raised to 1 so that the line can be seen.
    const int32_t h = std::max<int32_t>(1, BorderWidths[index] * 96 / 1440);
    const int32_t top = r.Top + (r.Bottom - r.Top - h) / 2;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = state & (odSelected | odDisabled) ? c.Font.Color : PaletteColor(0, 0x000000);
    c.FillRect(TRect{r.Left + column + 15, top, r.Right - 10, top + h});
  };
}

// ---------------------------------------------------------------- TBorderForm

TBorderForm::TBorderForm(TComponent* owner, int32_t borderSet, int32_t shading, bool allowUndefined)
    : TStdDlgForm(owner, DialogFormChain("TBorderForm")), Shading(shading), FAllowUndefined(allowUndefined) {
  SetHelpContext(kHelpContext);
  // An undefined set, or 0x8000, starts with each side undefined, so that sides the user leaves
  // alone stay distinct from removed ones. An id that finds no set starts from a cleared one.
  if (Undefined(borderSet) || borderSet == 0x8000) {
    ClearBorderSet(Borders);
    for (TBorderSide& side : Borders.Sides) side.Style = UndefinedProp;
  } else if (const TBorderSet* set = GetBorderSet(borderSet)) {
    Borders = *set;
  } else {
    ClearBorderSet(Borders);
  }
  FWidth = FormPart<TComboBox>(this, "WidthCmbBx");
  FColor = FormPart<TColorPalComboBox>(this, "ColorCmbBx");
  FShade = FormPart<TColorPalComboBox>(this, "ShadingCmbBx");
  FSample = FormPart<TPaintBox>(this, "SamplePntBx");
  FSampleImage = std::make_unique<TBitmap>();
  FSpacing = FormPart<TButton>(this, "SpacingBtn");

  FillBorderWidthList(*FWidth);
  // The left side stands for the whole set when the first width and colour are chosen. Without a
  // line there, the choice is item 1, 10 twips or half a point, and the automatic colour.
  const TBorderSide& left = Borders.Sides[bsLeft];
  if (Undefined(left.Style) || left.Style == BorderNone) {
    FWidth->SetItemIndex(1);
    FColor->SetSelectedColor(clAutomatic);
  } else {
    SelectWidth(left.Width);
    // SelectWidth changes nothing for a width not in the list, so the selection may still be empty
    // here.
    if (FWidth->ItemIndex() < 0) FWidth->SetItemIndex(1);
    FColor->SetSelectedColor(static_cast<TColor>(left.Color));
  }
  for (auto [box, caption, shown] : {std::tuple{FColor, Txt(txtAuto), PaletteColor(0, 0x000000)},
                                     std::tuple{FShade, Txt(txtNone), PaletteColor(3, 0xFFFFFF)}}) {
    TColorPal* pal = box->Palette();
    pal->SpecialColors[0] = clAutomatic;
    pal->SpecialShownColors[0] = shown;
    pal->SpecialCaptions[0] = caption;
    pal->ShowSpecial[0] = true;
  }
  FShade->SetSelectedColor(Undefined(shading) ? clNoColor : static_cast<TColor>(shading));
  // Set after the first selection, so that showing a mixed shading can't overwrite Shading. It
  // stays undefined until the user picks a colour.
  FShade->OnChange = [this](TControl*) {
    Shading = static_cast<int32_t>(FShade->SelectedColor());
    Refresh();
  };

  // The four presets in a row under the sample.
  const uint16_t hints[4] = {txtFmtDlgRemoveAllBorders, txtFmtDlgSetInsideBorders, txtFmtDlgSetOutsideBorders,
                             txtFmtDlgSetAllBorders};
  // Each pair gives the sides to clear and the sides to set, one bit for a side: 1 left, 2 top, 4
  // right, 8 bottom, 16 between. The second preset, {15, 16}, clears the outer four and sets the
  // line between.
  const uint8_t masks[4][2] = {{31, 0}, {15, 16}, {16, 15}, {0, 31}};
  const int32_t side = ScaleByUiFont(25);
  const int32_t total = 7 * side;
  for (int i = 0; i < 4; ++i) {
    FPresets[i] = new TButton(this);
    FPresets[i]->SetParent(this);
    FPresets[i]->Hint = Txt(hints[i]);
    FPresets[i]->ShowHint = true;
    FPresets[i]->SetBounds(FSample->Left() + (FSample->Width() - total) / 2 + i * 2 * side,
                           FSample->Top() + FSample->Height() + 8, side, side);
    FPresets[i]->OnClick = [this, none = masks[i][0], set = masks[i][1]](TControl*) { ApplySides(none, set, false); };
    // In the Tab order under the sample, before the button row.
    PlaceInTabOrderAfter(FPresets[i], i ? FPresets[i - 1] : FormPart<TButton>(this, "SpacingBtn"));
    TBitmap glyph;
    DrawBorderPresetGlyph(glyph, i, side * 2 / 3);
    FPresets[i]->SetGlyph(glyph);
  }

  FMenu = MakeBorderCopyMenu(
      this,
      [this](int item) {
        // Item 2 has no action. The four states that MenuStates fills belong to items 0, 1, 3 and
        // 4, in that order.
        if (item == 0) CopyBorder(FHot);
        if (item == 1) CopyAllBorders();
        if (item == 3) PasteBorder(FHot);
        if (item == 4) PasteAllBorders();
      },
      [this](bool states[4]) { MenuStates(FHot, states); });

  FSample->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    FHot = PartAt(x, y);
    if (b == TMouseButton::mbLeft) FPressTick = GetTickCount();
  };
  FSample->OnMouseUp = [this](TControl* c, TMouseButton b, TShiftState, int32_t x, int32_t y) {
    FHot = PartAt(x, y);
    // The side under the mouse at release is the one that counts, even if the button went down
    // elsewhere. The unsigned difference of ticks stays right when the counter wraps.
    if (b == TMouseButton::mbLeft) {
      if (FHot != NoHotPart) ClickPart(FHot, GetTickCount() - FPressTick);
    } else if (b == TMouseButton::mbRight) {
      const TPoint p = c->ClientToScreen(TPoint{x, y});
      FMenu->Popup(p.X, p.Y);
    }
  };
  FSample->OnMouseMove = [this](TControl*, TShiftState, int32_t x, int32_t y) {
    const uint8_t part = PartAt(x, y);
    // A change of part draws the whole picture again, so moves inside one part do nothing.
    if (part != FHot) {
      FHot = part;
      FSample->Hint = part == NoHotPart ? std::string() : PartHint(part);
      FSample->ShowHint = part != NoHotPart;
      DrawSample();
    }
  };
  FSample->OnPaint = [this](TControl*) {
    if (FSampleImage->Width() != FSample->Width() || FSampleImage->Height() != FSample->Height()) RenderSample();
    FSample->Canvas().Draw(0, 0, *FSampleImage);
  };
  FSpacing->OnClick = [this](TControl*) { SpacingClick(); };
  Refresh();
}

TBorderForm::~TBorderForm() = default;

int32_t TBorderForm::SelectedWidth() const {
  const int i = FWidth->ItemIndex();
  return BorderWidths[i >= 0 && i < BorderWidthCount ? i : 1];
}

int32_t TBorderForm::SelectedColor() const { return static_cast<int32_t>(FColor->SelectedColor()); }

void TBorderForm::SelectWidth(int32_t twips) {
  for (int i = 0; i < BorderWidthCount; ++i)
    if (BorderWidths[i] == twips) FWidth->SetItemIndex(i);
}

// Sides in noneMask lose their border, and sides in setMask get the copied line or the selected
// width and colour; a side in both is cleared. Spacing is left alone in each case, so removing a
// border and setting it again keeps its distance.
void TBorderForm::ApplySides(uint8_t noneMask, uint8_t setMask, bool fromCopy) {
  const TBorderSet& copy = Copied().Sides;
  for (int s = bsBetween; s >= bsLeft; --s) {
    const uint8_t bit = static_cast<uint8_t>(1u << s);
    if (!((noneMask | setMask) & bit)) continue;
    TBorderSide& side = Borders.Sides[s];
    if ((noneMask & bit) || (fromCopy && copy.Sides[s].Style == BorderNone)) {
      side.Style = BorderNone;
      side.Width = 0;
      side.Color = AutoColor;
    } else if (fromCopy) {
      // A negative style means that this side was never copied, so the target stays as it is.
      if (copy.Sides[s].Style < 0) continue;
      side.Width = copy.Sides[s].Width;
      side.Style = copy.Sides[s].Style;
      side.Color = copy.Sides[s].Color;
    } else {
      side.Style = BorderSingle;
      side.Width = SelectedWidth();
      side.Color = SelectedColor();
    }
  }
  Refresh();
}

void TBorderForm::ClickPart(uint8_t part, uint32_t heldMs) {
  if (part > bsBetween) return;
  const TBorderSide& side = Borders.Sides[part];
  // Holding the button for more than a second takes the side's width and colour into the two lists
  // instead of changing the side. A side with a style outside 1 to 254 has no line to pick up, and
  // the press counts as a plain click.
  if (heldMs > kPickUpMs && side.Style >= 1 && side.Style <= 254) {
    SelectWidth(side.Width);
    FColor->SetSelectedColor(static_cast<TColor>(side.Color));
    Refresh();
    return;
  }
  const uint8_t bit = static_cast<uint8_t>(1u << part);
  // Clicking a side that already has exactly the selected line removes it, so repeated clicks
  // switch it on and off. A click on an undefined side sets all five, which leaves no undefined
  // sides behind.
  if (side.Style == BorderSingle && side.Width == SelectedWidth() && side.Color == SelectedColor())
    ApplySides(bit, 0, false);
  else if (Undefined(side.Style))
    ApplySides(0, 31, false);
  else
    ApplySides(0, bit, false);
}

void TBorderForm::MenuStates(uint8_t part, bool states[4]) const {
  const TCopiedBorders& c = Copied();
  const bool hot = part <= bsBetween;
  bool anyCopied = false;
  // Styles are negative until a copy is made, and a copied side may itself be undefined; neither
  // gives anything to paste.
  for (const TBorderSide& s : c.Sides.Sides) anyCopied |= s.Style != UndefinedProp && s.Style >= 0;
  states[0] = hot && !Undefined(Borders.Sides[part].Style);
  states[1] = true;
  states[2] = !c.All && hot && c.One.Style >= 0;
  states[3] = c.All && anyCopied;
}

void TBorderForm::CopyBorder(uint8_t part) {
  if (part > bsBetween) return;
  TCopiedBorders& c = Copied();
  c.One = Borders.Sides[part];
  c.All = false;
}

void TBorderForm::CopyAllBorders() {
  Copied().Sides = Borders;
  Copied().All = true;
}

void TBorderForm::PasteBorder(uint8_t part) {
  if (part > bsBetween) return;
  const TBorderSide copied = Copied().One;
  if (Copied().All || copied.Style < 0) return;
  TBorderSide& side = Borders.Sides[part];
  if (copied.Style == BorderNone) {
    side.Style = BorderNone;
    side.Width = 0;
    side.Color = AutoColor;
  } else {
    side.Style = copied.Style;
    side.Width = copied.Width;
    side.Color = copied.Color;
  }
  Refresh();
}

void TBorderForm::PasteAllBorders() { ApplySides(0, 31, true); }

void TBorderForm::SpacingClick() {
  // The order left, top, right, bottom is that of the side indexes, which the loop below relies
  // on.
  int32_t spacings[4] = {Borders.Sides[bsLeft].Spacing, Borders.Sides[bsTop].Spacing, Borders.Sides[bsRight].Spacing,
                         Borders.Sides[bsBottom].Spacing};
  if (!ExecuteBorderSpacingDialog(spacings)) return;
  for (int i = 0; i < 4; ++i) Borders.Sides[i].Spacing = spacings[i];
  // The line between has no edit of its own and takes the top spacing.
  Borders.Sides[bsBetween].Spacing = spacings[bsTop];
  Refresh();
}

std::string TBorderForm::PartHint(uint8_t part) const {
  if (part > bsBetween) return {};
  const TBorderSide& side = Borders.Sides[part];
  if (Undefined(side.Style)) return Txt(FAllowUndefined ? txtFmtDlgBorderNotSpecified : txtFmtDlgBorderMixed);
  if (side.Style == BorderNone) return Txt(txtFmtDlgBorderNone);
  const std::string color = DocColorName(static_cast<uint32_t>(side.Color));
  return ::Format(Txt(txtFmtDlgBorderHint), {FormatBorderWidth(side.Width), color});
}

uint8_t TBorderForm::PartAt(int32_t x, int32_t y) const {
  // The between strip first: it lies inside the outer ones' reach.
  for (int part : {bsBetween, bsLeft, bsTop, bsRight, bsBottom}) {
    const TRect& r = FParts[part];
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return static_cast<uint8_t>(part);
  }
  return NoHotPart;
}

void TBorderForm::Refresh() {
  const TBorderSide& left = Borders.Sides[bsLeft];
  bool allNone = true;
  for (const TBorderSide& s : Borders.Sides) allNone &= s.Style == BorderNone;
  FSpacing->SetEnabled(!Undefined(left.Style) && !allNone);
  DrawSample();
}

void TBorderForm::DrawSample() {
  RenderSample();
  FSample->Invalidate();
}

void TBorderForm::RenderSample() {
  const int32_t w = FSample->Width(), h = FSample->Height();
  FSampleImage->SetSize(std::max(w, 0), std::max(h, 0));
  // A control of 50 pixels or less in either direction has no room inside the margins; the part
  // rectangles then keep their last values.
  if (w <= 2 * kSampleMargin || h <= 2 * kSampleMargin) return;
  // Two paragraphs, one above the other, inside the sample's margins.
  const int32_t l = kSampleMargin, t = kSampleMargin, r = w - kSampleMargin, b = h - kSampleMargin;
  const int32_t mid = (t + b) / 2;
  // Half of 9 is 4: around a left edge at 25 the strip covers pixels 21 to 29.
  const int32_t half = kStrip / 2;
  FParts[bsLeft] = TRect{l - half, t, l + half + 1, b};
  FParts[bsRight] = TRect{r - half, t, r + half + 1, b};
  FParts[bsTop] = TRect{l, t - half, r, t + half + 1};
  FParts[bsBottom] = TRect{l, b - half, r, b + half + 1};
  // Cut short at both ends so that it doesn't overlap the left and right strips and take their
  // clicks.
  FParts[bsBetween] = TRect{l + half + 1, mid - half, r - half, mid + half + 1};
  TCanvas& c = FSampleImage->Canvas();
  const TColor page = PaletteColor(3, 0xFFFFFF), text = PaletteColor(0, 0x000000);
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = page;
  c.FillRect(TRect{0, 0, w, h});
  if (!Undefined(Shading) && Shading != AutoColor) {
    c.Brush.Color = static_cast<TColor>(Shading);
    c.FillRect(TRect{l, t, r, b});
  }
  auto line = [&](int s, const TRect& area, bool vertical) {
    const TBorderSide& side = Borders.Sides[s];
    if (Undefined(side.Style) || side.Style == BorderNone) return;
    const int32_t px = std::max<int32_t>(1, side.Width * 96 / 1440);
    c.Brush.Color = side.Color == AutoColor ? text : static_cast<TColor>(side.Color);
    // The line is centred on the strip, whose middle is the paragraph's edge. At 120 twips, 8
    // pixels from 21 to 28 still fit the strip of 9.
    const int32_t cx = (area.Left + area.Right) / 2, cy = (area.Top + area.Bottom) / 2;
    c.FillRect(vertical ? TRect{cx - px / 2, area.Top, cx - px / 2 + px, area.Bottom}
                        : TRect{area.Left, cy - px / 2, area.Right, cy - px / 2 + px});
  };
  line(bsLeft, FParts[bsLeft], true);
  line(bsRight, FParts[bsRight], true);
  line(bsTop, FParts[bsTop], false);
  line(bsBottom, FParts[bsBottom], false);
  // Drawn over the full width and not in FParts[bsBetween], which is cut short for the mouse.
  line(bsBetween, TRect{l, mid - half, r, mid + half + 1}, false);
  // The text of the two paragraphs: a pilcrow after a few spaces.
  c.Font.Color = text;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(l + 12, t + 6, u"    \u00B6");
  c.TextOutW(l + 12, mid + 6, u"    \u00B6");
  c.Brush.Style = TBrushStyle::bsSolid;
  // The hot part tinted with the selection colour.
  if (FHot <= bsBetween) {
    const TColor sel = PaletteColor(1, 0xD77800);
    const TRect& hr = FParts[FHot];
    TBitmap* bmp = c.Target();
    for (int32_t y = std::max(hr.Top, 0); y < std::min(hr.Bottom, h); ++y)
      for (int32_t x = std::max(hr.Left, 0); x < std::min(hr.Right, w); ++x) {
        const TColor p = bmp->Pixel(x, y);
        TColor out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const int32_t ch = (p >> shift) & 0xFF, s = (sel >> shift) & 0xFF;
          // White takes the full selection colour and darker pixels less, so lines stay visible
          // through the tint: a channel of 215 stays 215 on white, and on black becomes 215 - 170
          // = 45.
          out |= static_cast<TColor>(std::max<int32_t>(0, s - (255 - ch) * 2 / 3)) << shift;
        }
        bmp->SetPixel(x, y, out);
      }
  }
  // Drawn last, so that nothing covers the frame; the two rectangles make it two pixels thick.
  c.Brush.Color = 0x808080;
  c.FrameRect(TRect{0, 0, w, h});
  c.FrameRect(TRect{1, 1, w - 1, h - 1});
}

void DrawBorderPresetGlyph(TBitmap& bmp, int preset, int32_t size) {
  size = std::max<int32_t>(size, 8);
  bmp.SetSize(size, size);
  bmp.Fill(0xFFFFFF);
  TCanvas& c = bmp.Canvas();
  const int32_t m = size / 8, l = m, t = m, r = size - m, b = size - m, mid = size / 2;
  const int32_t thick = std::max<int32_t>(1, size / 12);
  // The five lines of two paragraphs: left, top, right, bottom and between.
  const TRect lines[5] = {TRect{l, t, l + thick, b}, TRect{l, t, r, t + thick}, TRect{r - thick, t, r, b},
                          TRect{l, b - thick, r, b}, TRect{l, mid - thick / 2, r, mid - thick / 2 + thick}};
  // The same bits as the masks in the TBorderForm constructor: 16 between, 15 the outer four, 31
  // all. A change there has to be made here too, or the picture no longer matches its button.
  const uint8_t set = preset == 1 ? 16 : preset == 2 ? 15 : preset == 3 ? 31 : 0;
  c.Brush.Style = TBrushStyle::bsSolid;
  // Guides for every line, dotted grey; the preset's lines solid black.
  for (int i = 0; i < 5; ++i) {
    const TRect& rc = lines[i];
    for (int32_t y = rc.Top; y < rc.Bottom; ++y)
      for (int32_t x = rc.Left; x < rc.Right; ++x)
        if ((x + y) % 2 == 0) bmp.SetPixel(x, y, 0xA0A0A0);
  }
  c.Brush.Color = 0x000000;
  for (int i = 0; i < 5; ++i)
    if (set & (1u << i)) c.FillRect(lines[i]);
}

// ---------------------------------------------------------------- TBorderSpaceForm

TBorderSpaceForm::TBorderSpaceForm(TComponent* owner, const int32_t spacings[4])
    : TStdDlgForm(owner, DialogFormChain("TBorderSpaceForm")) {
  const char* names[4] = {"LeftEdt", "TopEdt", "RightEdt", "BottomEdt"};
  for (int i = 0; i < 4; ++i) {
    Spacings[i] = spacings[i];
    auto* e = FormPart<TUpDownEdit>(this, names[i]);
    // Hundredths of a point.
    e->SetSepDigits(2);
    e->SetTailString(" pt");
    e->Increment = 100;
    e->Min = 0;
    e->Max = 3100;
    // The edit counts hundredths of a point and the spacing is in twips, each worth 5 of them: 20
    // twips show as 1.00 pt. The maximum of 3100 is 31 points, or 620 twips.
    e->SetValue(spacings[i] * 5);
  }
}

TBorderSpaceForm::~TBorderSpaceForm() = default;

void TBorderSpaceForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  const char* names[4] = {"LeftEdt", "TopEdt", "RightEdt", "BottomEdt"};
  // All four are checked before any is read, so a failure leaves Spacings as it was.
  for (const char* name : names)
    if (!Find<TUpDownEdit>(name)->Validate()) {
      SetModalResult(mrNone);
      return;
    }
  // Typed values needn't be whole twips: 1.03 pt is 103, or 20.6 twips, so the division rounds.
  for (int i = 0; i < 4; ++i) Spacings[i] = RoundDiv(Find<TUpDownEdit>(names[i])->Value(), 5);
}

bool ExecuteBordersDialog(int32_t& borderSet, int32_t& shading, bool allowUndefined) {
  TBorderForm dialog(nullptr, borderSet, shading, allowUndefined);
  if (dialog.ShowModal() != mrOk) return false;
  const bool leftDefined = !Undefined(dialog.Borders.Sides[bsLeft].Style);
  // The left side decides whether the border set is written back. If it is undefined, borderSet
  // keeps its value, and with the shading undefined as well the result is the same as cancel.
  if (!leftDefined && Undefined(dialog.Shading)) return false;
  if (leftDefined) borderSet = InternBorderSet(dialog.Borders);
  shading = dialog.Shading;
  return true;
}

bool ExecuteBorderSpacingDialog(int32_t spacings[4]) {
  TBorderSpaceForm dialog(nullptr, spacings);
  if (dialog.ShowModal() != mrOk) return false;
  for (int i = 0; i < 4; ++i) spacings[i] = dialog.Spacings[i];
  return true;
}
