/*
 * Edits one caret record in a modal dialog and previews it as it changes. The member Caret is the
 * state everything works from: a control's event runs ControlChange, which reads the controls into
 * Caret and calls Fill, and Fill writes Caret back to the controls and asks for a repaint. A timer
 * flips the blink phase, and PaintPreview draws both sample lines from Caret into a bitmap. The
 * free functions before the form convert the record to and from the edit options and compare it.
 */
#include "ui/dialogs/settings/CaretOptionsDialog.h"

#include <algorithm>
#include <string>

#include "foundation/controls/ColorPal.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "foundation/controls/FormClasses.h"

namespace {

constexpr uint32_t kCaretHelp = 32000;
constexpr uint32_t kBlinkTimer = 1;
constexpr uint32_t kDefaultBlink = 500;
// Bits of Flags, joined with OR: an indicator drawn as a circle is 1 | 4 = 5. The triangle has no
// bit of its own; it is what a clear cfCircle means.
constexpr uint8_t cfIndicator = 1, cfBigCursor = 2, cfCircle = 4;
constexpr int kMaxWidth = 20;
constexpr TColor kPreviewGrey = 0x808080, kWhite = 0xFFFFFF;

// A chosen white insert or overwrite cursor is kept as black: drawn with
// exclusive-or, black shows the inverse of what lies below.
uint32_t CursorColor(TColor c) { return (c & 0xFFFFFF) == kWhite ? 0 : (c & 0xFFFFFF); }

}  // namespace

TCaretOptions CaretOptionsOf(const TEditOptions& e) {
  // Lowest byte first: flags 5, widths 2 and 3 and size 4 pack to 0x04030205. The byte order must
  // stay the same as in SetCaretOptions, or a saved record would come back with its fields
  // exchanged.
  const uint32_t packed = e.CaretFlags[0] | (e.CaretFlags[1] << 8) | (e.CaretFlags[2] << 16) |
                          (static_cast<uint32_t>(e.CaretFlags[3]) << 24);
  return UnpackCaretOptions(packed, e.CaretCol, e.CaretOvrCol, e.CaretIndCol);
}

void SetCaretOptions(TEditOptions& e, const TCaretOptions& c) {
  e.CaretFlags[0] = c.Flags;
  e.CaretFlags[1] = c.Width;
  e.CaretFlags[2] = c.OvertypeWidth;
  e.CaretFlags[3] = c.IndicatorSize;
  e.CaretCol = c.Color;
  e.CaretOvrCol = c.OvertypeColor;
  e.CaretIndCol = c.IndicatorColor;
}

TCaretOptions DefaultCaretOptions() { return TCaretOptions{}; }

bool SameCaretOptions(const TCaretOptions& a, const TCaretOptions& b) {
  return a.Flags == b.Flags && a.Width == b.Width && a.OvertypeWidth == b.OvertypeWidth &&
         a.IndicatorSize == b.IndicatorSize && a.Color == b.Color && a.OvertypeColor == b.OvertypeColor &&
         a.IndicatorColor == b.IndicatorColor;
}

uint32_t CaretPreviewBlinkInterval(uint32_t systemBlinkTime) {
  return systemBlinkTime ? systemBlinkTime : kDefaultBlink;
}

TCaretOptForm2::TCaretOptForm2(TComponent* owner, const TCaretOptions& caret)
    : TStdDlgForm(owner, DialogFormChain("TCaretOptForm2")), Caret(caret) {
  SetHelpContext(kCaretHelp);
  FInsWidth = FormPart<TComboBox>(this, "InsWidthCmbBx");
  FOvrWidth = FormPart<TComboBox>(this, "OvrWidthCmbBx");
  FInsColor = FormPart<TColorPalComboBox>(this, "InsColorCmbBx");
  FOvrColor = FormPart<TColorPalComboBox>(this, "OvrColorCmbBx");
  FIndColor = FormPart<TColorPalComboBox>(this, "IndColorCmbBx");
  FIndicator = FormPart<TCheckBox>(this, "IndicatorChkBx");
  FBigCursor = FormPart<TCheckBox>(this, "BigCursorChkBx");
  FTriangle = FormPart<TRadioButton>(this, "TriangleBtn");
  FCircle = FormPart<TRadioButton>(this, "CircleBtn");
  FSize = FormPart<TScrollBar>(this, "SizeBar");
  FDefault = FormPart<TButton>(this, "DefaultBtn");
  FPreview = FormPart<TPaintBox>(this, "PreviewBox");
  for (TComboBox* box : {FInsWidth, FOvrWidth}) {
    // The automatic entry goes in first so that an item's index is the width itself: index 0 is
    // automatic, index 7 is width 7. Fill and ControlChange rely on this and convert nothing.
    box->AddItem(Txt(txtAuto));
    for (int i = 1; i <= kMaxWidth; ++i) box->AddItem(std::to_string(i));
    box->OnChange = [this](TControl* s) { ControlChange(s); };
  }
  for (TColorPalComboBox* box : {FInsColor, FOvrColor, FIndColor}) {
    box->Palette()->ShowSpecial[0] = false;
    box->OnChange = [this](TControl* s) { ControlChange(s); };
  }
  // The range 1 to 9 is repeated in the clamps of Fill and ControlChange; change all three
  // together.
  FSize->SetParams(1, 1, 9);
  FSize->OnChange = [this](TControl* s) { ControlChange(s); };
  for (TControl* c : std::initializer_list<TControl*>{FIndicator, FBigCursor, FTriangle, FCircle})
    c->OnClick = [this](TControl* s) { ControlChange(s); };
  FDefault->OnClick = [this](TControl* s) { ControlChange(s); };
  FPreview->OnPaint = [this](TControl*) { PaintPreview(); };
  FInterval = CaretPreviewBlinkInterval(GetCaretBlinkTime());
  SetTimer(Handle(), kBlinkTimer, FInterval);
  Fill();
}

TCaretOptForm2::~TCaretOptForm2() { KillTimer(Handle(), kBlinkTimer); }

TControl* TCaretOptForm2::Control(const char* name) const {
  return const_cast<TCaretOptForm2*>(this)->Find<TControl>(name);
}

void TCaretOptForm2::WndProc(TMessage& msg) {
  // Only the form's own timer is used up here; a timer message with another id still reaches the
  // base class.
  if (msg.Msg == WM_TIMER && msg.WParam == kBlinkTimer) {
    FBlinkOn = !FBlinkOn;
    FPreview->Invalidate();
    return;
  }
  TStdDlgForm::WndProc(msg);
}

void TCaretOptForm2::Fill() {
  // The handlers are already connected when the constructor calls Fill, and a setter may raise
  // one. Without this flag ControlChange could read controls that are only half filled and store
  // that mixture in Caret.
  FFilling = true;
  // A stored width above the list, such as 200, selects the last item, 20. Caret itself keeps 200
  // until the next change reads the index back.
  FInsWidth->SetItemIndex(std::min<int>(Caret.Width, kMaxWidth));
  FOvrWidth->SetItemIndex(std::min<int>(Caret.OvertypeWidth, kMaxWidth));
  FInsColor->SetSelectedColor(Caret.Color);
  FOvrColor->SetSelectedColor(Caret.OvertypeColor);
  FIndColor->SetSelectedColor(Caret.IndicatorColor);
  const bool indicator = Caret.Flags & cfIndicator;
  FIndicator->SetChecked(indicator);
  FTriangle->SetChecked(!(Caret.Flags & cfCircle));
  FCircle->SetChecked(Caret.Flags & cfCircle);
  FSize->SetPosition(std::clamp<int>(Caret.IndicatorSize, 1, 9));
  for (const char* name : {"TriangleBtn", "CircleBtn", "SizeLbl", "SizeBar", "IndColorLbl", "IndColorCmbBx"})
    if (TControl* c = Control(name)) c->SetEnabled(indicator);
  FBigCursor->SetChecked(Caret.Flags & cfBigCursor);
  // Restore Default is offered only while there is something to restore, so this has to be worked
  // out again after each change.
  FDefault->SetEnabled(!SameCaretOptions(Caret, DefaultCaretOptions()));
  FPreview->Invalidate();
  FFilling = false;
}

// Reads every control whichever one sent the event, so only the default button has to be told
// apart. The closing Fill shows what was really stored: a white insert colour, for example, comes
// back as black.
void TCaretOptForm2::ControlChange(TControl* sender) {
  if (FFilling) return;
  if (sender == FDefault) {
    Caret = DefaultCaretOptions();
  } else {
    // With nothing selected the index is -1, which the cast would turn into width 255; the lower
    // bound makes it 0, automatic.
    Caret.Width = static_cast<uint8_t>(std::max(0, FInsWidth->ItemIndex()));
    Caret.OvertypeWidth = static_cast<uint8_t>(std::max(0, FOvrWidth->ItemIndex()));
    Caret.Color = CursorColor(FInsColor->SelectedColor());
    Caret.OvertypeColor = CursorColor(FOvrColor->SelectedColor());
    Caret.Flags = static_cast<uint8_t>((FIndicator->Checked() ? cfIndicator : 0) |
                                       (FBigCursor->Checked() ? cfBigCursor : 0) | (FCircle->Checked() ? cfCircle : 0));
    Caret.IndicatorSize = static_cast<uint8_t>(std::clamp(FSize->Position(), 1, 9));
    // The indicator colour does not go through CursorColor, so a white indicator stays white.
    Caret.IndicatorColor = FIndColor->SelectedColor() & 0xFFFFFF;
  }
  Fill();
}

// Both sample lines on mid grey; in the "on" phase each gets its cursor
// after the last blank, put in with exclusive-or as the document's caret is.
void TCaretOptForm2::PaintPreview() {
  // The lower bounds give the bitmap at least one pixel across and each of the two sample lines at
  // least one row.
  const int32_t w = std::max(1, FPreview->Width()), h = std::max(2, FPreview->Height());
  TBitmap image(w, h);
  TCanvas& c = image.Canvas();
  c.Brush = TBrushSpec{kPreviewGrey};
  c.FillRect(TRect{0, 0, w, h});
  // A size of 14 points in pixels: at 96 dpi, 14 * 96 / 72 rounds to 19. The minus sign asks for
  // character height rather than line height.
  c.Font.Height = -MulDiv(14, UiMetrics.Dpi, 72);
  c.Font.Color = 0;
  c.Brush.Style = TBrushStyle::bsClear;
  const char* labels[2] = {"StdLbl", "OvrLbl"};
  for (int line = 0; line < 2; ++line) {
    std::string text = Control(labels[line]) ? Control(labels[line])->Caption() : std::string();
    // Captions mark their access key with an ampersand, which would otherwise be drawn as part of
    // the sample.
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    const int32_t textHeight = std::max(1, c.TextHeight("Ag"));
    // Centres each line in its half of the box: with h 80 and a text height of 20 the tops are 10
    // and 50.
    const int32_t top = line * h / 2 + (h / 2 - textHeight) / 2;
    const int32_t left = 8;
    c.TextOut(left, top, text);
    if (!FBlinkOn) continue;
    const size_t blank = text.rfind(' ');
    // Without any blank the cursor goes after the whole text.
    const int32_t x = left + c.TextWidth(blank == std::string::npos ? text : text.substr(0, blank + 1));
    TCaretFont font;
    font.Height = textHeight;
    font.Descent = textHeight / 5;
    TCaretShapeState state;
    state.Overtype = line == 1;
    state.Dpi = UiMetrics.Dpi;
    state.SystemCaretWidth = SystemCaretWidth();
    TBitmap cursor;
    const TCaretGeometry g = RenderCaretBitmap(Caret, font, state, &cursor);
    // The hot spot is the insertion point inside the cursor bitmap. With x 50, top 10 and a hot
    // spot of 3, 2 the bitmap's corner goes to 47, 8.
    const int32_t x0 = x - g.HotX, y0 = top - g.HotY;
    for (int32_t y = 0; y < cursor.Height(); ++y) {
      // Pixels are written straight into the image's memory, so rows outside it must be skipped
      // here and columns in the loop below.
      if (y0 + y < 0 || y0 + y >= h) continue;
      const uint32_t* src = cursor.ScanLine(y);
      uint32_t* dst = image.ScanLine(y0 + y);
      // Zero source pixels leave the image as it is, so the cursor needs no separate mask. On the
      // grey ground 0xFFFFFF turns 0x808080 into 0x7F7F7F.
      for (int32_t cx = 0; cx < cursor.Width(); ++cx)
        if (x0 + cx >= 0 && x0 + cx < w) dst[x0 + cx] ^= src[cx] & 0xFFFFFF;
    }
  }
  FPreview->Canvas().Draw(0, 0, image);
}

bool ShowCaretOptionsDialog(TCaretOptions& caret) {
  TCaretOptForm2 form(nullptr, caret);
  if (form.ShowModal() != mrOk) return false;
  caret = form.Caret;
  return true;
}
