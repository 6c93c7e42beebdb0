/*
 * Two self-painted controls that take no keyboard focus: one shows a bitmap, the other draws edges
 * from a shadow and a light line. Both fill their whole area first, with the button face colour
 * when no colour is set, then draw over it from their current fields.
 */
#include "platform/controls/ExtCtrls.h"

#include <QWidget>

#include "platform/system/SystemInfo.h"
#include "platform/qt/Host.h"

TImage::TImage(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  Host()->Widget->setFocusPolicy(Qt::NoFocus);
}

void TImage::SetPicture(const TBitmap& bmp) {
  FPicture = bmp;
  Invalidate();
}

void TImage::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Color();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
  // Without a picture the filled background is all that shows.
  if (FPicture.Empty()) return;
  if (Stretch)
    c.StretchDraw(ClientRect(), FPicture);
  else
    c.Draw(0, 0, FPicture);
}

TBevel::TBevel(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  Host()->Widget->setFocusPolicy(Qt::NoFocus);
  // Mouse events pass to whatever lies under the bevel, so one laid over other controls does not
  // block them.
  Host()->Widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = Color() == clDefault ? GetSysColor(TSysColor::BtnFace) : Color();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(ClientRect());
  const TColor shadow = GetSysColor(TSysColor::BtnShadow), light = GetSysColor(TSysColor::BtnHighlight);
  const int32_t w = Width(), h = Height();
  auto line = [&](TColor col, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c.Pen.Color = col;
    c.Pen.Width = 1;
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  switch (Shape) {
    case TBevelShape::bsBox:
    case TBevelShape::bsFrame:
      line(shadow, 0, h - 1, 0, 0);
      line(shadow, 0, 0, w - 1, 0);
      line(light, w - 1, 0, w - 1, h - 1);
      line(light, w - 1, h - 1, 0, h - 1);
      break;
    case TBevelShape::bsTopLine:
      line(shadow, 0, 0, w, 0);
      line(light, 0, 1, w, 1);
      break;
    // The pair sits on the last two rows: at height 20, shadow on 18 and light on 19.
    case TBevelShape::bsBottomLine:
      line(shadow, 0, h - 2, w, h - 2);
      line(light, 0, h - 1, w, h - 1);
      break;
  }
}
