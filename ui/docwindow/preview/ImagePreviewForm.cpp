/*
 * Shows a bitmap in a modal window of one of two kinds. The sizable one scales the picture to its
 * client area and gives the zoom in its caption; the borderless one covers the work area and
 * scrolls the picture at natural size. PlaceControls computes FPictureRect on construction and on
 * each resize, and Paint draws from it, so the layout must be up to date before painting. The
 * scroll bars themselves hold the scroll position.
 */
#include "ui/docwindow/preview/ImagePreviewForm.h"

#include <algorithm>
#include <cmath>

#include "foundation/TextIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"

namespace {

// The sizable window: a 3-pixel border round the picture, at least this
// client width, and this much of the work area left free round it.
constexpr int32_t kBorder = 3, kAllowance = 2 * kBorder, kMinClientWidth = 120, kScreenMargin = 50;
// The window frame and the caption that the room allows for.
constexpr int32_t kFrame = 4, kCaption = 23;
// Scroll steps of the borderless window (the vertical one doubled).
constexpr int32_t kLineStep = 16;

}  // namespace

// Computes the client size for a picture. A 2000 by 1000 picture in a room of 1000 by 800 with an
// allowance of 6 has the factor 2, which gives 1006 by 506 and Maximized.
TPictureWindowFit FitPictureWindow(TSize picture, TSize room, int32_t allowance, int32_t minClientWidth) {
  TPictureWindowFit fit;
  if (picture.cx <= 0 || picture.cy <= 0) return fit;
  const double roomW = std::max(1, room.cx), roomH = std::max(1, room.cy);
  // Scaled down to the room, never enlarged to fill it.
  double factor = std::max({1.0, picture.cx / roomW, picture.cy / roomH});
  fit.ClientWidth = static_cast<int32_t>(std::lround(picture.cx / factor)) + allowance;
  if (fit.ClientWidth < minClientWidth) {
    // A narrow picture is widened to the minimum, but never made taller
    // than the room.
    fit.ClientWidth = minClientWidth;
    // Here the factor may fall below 1 and enlarge the picture. With a minimum of 120 and an
    // allowance of 6, a 57 by 100 picture gets the factor 57 / 114 = 0.5 and a client height of
    // 206.
    factor = std::max(static_cast<double>(picture.cx) / std::max(1, minClientWidth - allowance), picture.cy / roomH);
  }
  fit.ClientHeight = std::max(1, static_cast<int32_t>(std::lround(picture.cy / factor))) + allowance;
  // Rounded to whole per cent, so a factor such as 1.004 does not maximize the window.
  fit.Maximized = std::lround(factor * 100) > 100;
  return fit;
}

// Centres the picture in the area with its proportions kept. A 400 by 200 picture in a 1000 by 300
// area becomes 600 by 300 with grow, at 200 from the left; without grow it stays 400 by 200, at
// 300 and 50.
TRect FitPictureRect(TSize picture, const TRect& area, bool grow) {
  const int32_t w = std::max(0, area.Width()), h = std::max(0, area.Height());
  if (picture.cx <= 0 || picture.cy <= 0 || w == 0 || h == 0) return TRect{area.Left, area.Top, area.Left, area.Top};
  double scale = std::min(static_cast<double>(w) / picture.cx, static_cast<double>(h) / picture.cy);
  if (!grow) scale = std::min(scale, 1.0);
  // Rounding could reduce a very thin picture to nothing; the clamp keeps at least one pixel and
  // stays within the area.
  const int32_t pw = std::clamp(static_cast<int32_t>(std::lround(picture.cx * scale)), 1, w);
  const int32_t ph = std::clamp(static_cast<int32_t>(std::lround(picture.cy * scale)), 1, h);
  const int32_t left = area.Left + (w - pw) / 2, top = area.Top + (h - ph) / 2;
  return TRect{left, top, left + pw, top + ph};
}

TImagePreviewForm::TImagePreviewForm(const TBitmap& picture, bool sizable)
    : TForm(nullptr), FPicture(picture), FSizable(sizable) {
  KeyPreview = true;
  SetColor(GetSysColor(TSysColor::Window));
  const TRect work = ScreenMetrics().WorkArea;
  if (sizable) {
    BorderStyle = TFormBorderStyle::bsSizeable;
    Position = TPosition::poScreenCenter;
    const TSize room{work.Width() - kScreenMargin - 2 * kFrame,
                     work.Height() - kScreenMargin - kCaption - 2 * kFrame};
    const TPictureWindowFit fit =
        FitPictureWindow(TSize{picture.Width(), picture.Height()}, room, kAllowance, kMinClientWidth);
    SetClientSize(std::max(fit.ClientWidth, kMinClientWidth), std::max(fit.ClientHeight, kAllowance + 1));
    if (fit.Maximized) SetWindowState(TWindowState::wsMaximized);
  } else {
    // Over the whole work area, the picture at its natural size.
    BorderStyle = TFormBorderStyle::bsNone;
    // Both bars must exist before SetBounds, since a resize leads to PlaceControls, which uses
    // them without a check.
    FHorz = new TScrollBar(this, TScrollBarKind::sbHorizontal);
    FVert = new TScrollBar(this, TScrollBarKind::sbVertical);
    for (TScrollBar* bar : {FHorz, FVert}) {
      bar->SetParent(this);
      bar->SetVisible(false);
      // Repainting is enough, as Paint reads the bar positions afresh through ScrollOffset.
      bar->OnChange = [this](TControl*) { Invalidate(); };
    }
    FHorz->SmallChange = kLineStep;
    FVert->SmallChange = 2 * kLineStep;
    SetBounds(work.Left, work.Top, work.Width(), work.Height());
  }
  PlaceControls();
}

TImagePreviewForm::~TImagePreviewForm() = default;

TPoint TImagePreviewForm::ScrollOffset() const {
  if (FSizable) return TPoint{0, 0};
  // A hidden bar may still hold an old position, so it counts as 0.
  return TPoint{FHorz->Visible() ? FHorz->Position() : 0, FVert->Visible() ? FVert->Position() : 0};
}

int32_t TImagePreviewForm::ZoomPercent() const {
  if (FPicture.Width() <= 0) return 100;
  if (!FSizable) return 100;
  return FPictureRect.Width() * 100 / FPicture.Width();
}

void TImagePreviewForm::PlaceControls() {
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  const TSize picture{FPicture.Width(), FPicture.Height()};
  if (FSizable) {
    FPictureRect = FitPictureRect(picture, TRect{kBorder, kBorder, cw - kBorder, ch - kBorder}, true);
    // ZoomPercent reads FPictureRect, so the caption has to follow the new rectangle.
    SetCaption(::Format(Txt(txtPictureWindowZoom), {ZoomPercent()}));
    return;
  }
  // Each bar shows when the picture is larger than the room the other
  // leaves.
  bool horz = picture.cx > cw, vert = picture.cy > ch;
  // One bar can force the other: in a 1000 by 800 client area with bars of 17, a 1100 by 790
  // picture needs the horizontal bar, which leaves 783 rows, so the vertical one shows too.
  if (horz && !vert) vert = picture.cy > ch - UiMetrics.HScrollHeight;
  if (vert && !horz) horz = picture.cx > cw - UiMetrics.VScrollWidth;
  const int32_t viewW = cw - (vert ? UiMetrics.VScrollWidth : 0);
  const int32_t viewH = ch - (horz ? UiMetrics.HScrollHeight : 0);
  FHorz->SetVisible(horz);
  FVert->SetVisible(vert);
  if (horz) {
    FHorz->SetBounds(0, viewH, viewW, UiMetrics.HScrollHeight);
    // When the window grows, the largest offset shrinks; the old position is brought down to it so
    // that no area beyond the picture is shown.
    FHorz->SetParams(std::min(FHorz->Position(), picture.cx - viewW), 0, picture.cx - viewW);
    // A page step keeps a tenth of the view in sight. The clamp makes the value fit the 16-bit
    // field.
    FHorz->LargeChange = static_cast<int16_t>(std::clamp(viewW * 9 / 10, 1, 32767));
  }
  if (vert) {
    FVert->SetBounds(viewW, 0, UiMetrics.VScrollWidth, viewH);
    FVert->SetParams(std::min(FVert->Position(), picture.cy - viewH), 0, picture.cy - viewH);
    FVert->LargeChange = static_cast<int16_t>(std::clamp(viewH * 9 / 10, 1, 32767));
  }
  // A picture smaller than the view sits at the top left and is not stretched.
  FPictureRect = TRect{0, 0, std::min(picture.cx, viewW), std::min(picture.cy, viewH)};
}

void TImagePreviewForm::Scroll(TScrollBar* bar, int32_t position) {
  if (!bar || !bar->Visible()) return;
  bar->SetPosition(std::clamp(position, bar->Min(), bar->Max()));
  Invalidate();
}

void TImagePreviewForm::Resize() {
  TForm::Resize();
  PlaceControls();
  Invalidate();
}

void TImagePreviewForm::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{GetSysColor(TSysColor::Window)};
  c.FillRect(ClientRect());
  if (FPicture.Empty()) return;
  if (FSizable) {
    // At exactly the natural size the picture is drawn without stretching.
    if (FPictureRect.Width() == FPicture.Width() && FPictureRect.Height() == FPicture.Height())
      c.Draw(FPictureRect.Left, FPictureRect.Top, FPicture);
    else
      c.StretchDraw(FPictureRect, FPicture);
    return;
  }
  const TPoint offset = ScrollOffset();
  // Source and target have the same size, so this scrolls without scaling.
  c.CopyRect(FPictureRect, FPicture,
             TRect{offset.X, offset.Y, offset.X + FPictureRect.Width(), offset.Y + FPictureRect.Height()});
}

// A click with any button closes the window.
void TImagePreviewForm::MouseDown(TMouseButton, TShiftState, int32_t, int32_t) { SetModalResult(mrCancel); }

void TImagePreviewForm::KeyDown(uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_ESCAPE:
      SetModalResult(mrCancel);
      break;
    case VK_PRIOR:
    case VK_HOME:
      // Returning here skips the line that clears key, so the sizable window leaves scroll keys
      // unhandled.
      if (FSizable) return;
      Scroll(FVert, 0);
      break;
    case VK_NEXT:
    case VK_END:
      if (FSizable) return;
      if (FVert->Visible()) Scroll(FVert, FVert->Max());
      break;
    case VK_UP:
    case VK_DOWN:
      if (FSizable) return;
      // Scroll clamps the result, so a step past either end stops at that end.
      if (FVert->Visible()) Scroll(FVert, FVert->Position() + (key == VK_UP ? -1 : 1) * FVert->SmallChange);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (FSizable) return;
      if (FHorz->Visible()) Scroll(FHorz, FHorz->Position() + (key == VK_LEFT ? -1 : 1) * FHorz->SmallChange);
      break;
    default:
      TForm::KeyDown(key, shift);
      return;
  }
  // Zero marks the key as handled.
  key = 0;
}

void ShowPictureWindow(const TBitmap& picture, const std::string& path, bool sizable) {
  // The desktop gives top-level windows no per-file icon here: the path
  // only names the file the picture came from.
  (void)path;
  if (picture.Empty()) return;
  TImagePreviewForm form(picture, sizable);
  // Blocks until the window is closed, so the caller's bitmap only has to outlive this call.
  form.ShowModal();
}
