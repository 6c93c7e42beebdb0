#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

namespace graphicstest {

namespace {

int CountPixels(const TBitmap& b, TRect r, TColor c) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) n += b.Pixel(x, y) == c;
  return n;
}

TEST(Graphics, TextIsDrawnInsideItsCellInTheFontColour) {
  TBitmap b(200, 60);
  TCanvas& c = b.Canvas();
  c.Font.Name = "Liberation Sans";
  c.Font.Height = -30;
  c.Font.Color = clBlack;
  c.Font.Antialiased = false;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(10, 5, "HH");
  const TSize ext = c.TextExtentW(u"HH");
  EXPECT_GT(ext.cx, 20);
  EXPECT_GT(CountPixels(b, Bounds(10, 5, ext.cx, ext.cy), clBlack), 50);
  // Nothing outside the cell.
  EXPECT_EQ(CountPixels(b, Rect(0, 0, 10, 60), clBlack), 0);
  EXPECT_EQ(CountPixels(b, Rect(10 + ext.cx + 2, 0, 200, 60), clBlack), 0);
}

TEST(Graphics, GlyphsGoWhereTheAdvancesPutThem) {
  TBitmap b(200, 40);
  TCanvas& c = b.Canvas();
  c.Font.Name = "Liberation Sans";
  c.Font.Height = -20;
  c.Font.Antialiased = false;
  c.Brush.Style = TBrushStyle::bsClear;
  const int32_t adv[] = {100, 10};
  c.ExtTextOut(0, 0, u"II", adv);
  EXPECT_GT(CountPixels(b, Rect(0, 0, 20, 40), clBlack), 0);
  EXPECT_EQ(CountPixels(b, Rect(20, 0, 100, 40), clBlack), 0);  // the gap the advance left
  EXPECT_GT(CountPixels(b, Rect(100, 0, 120, 40), clBlack), 0);
}

TEST(Graphics, InvertedRectangleFlipsExactlyItsPixelsAndTwiceRestoresThem) {
  TBitmap b(40, 30);
  b.Fill(clWhite);
  b.SetPixel(12, 12, RGBColor(0x10, 0x20, 0x30));
  TCanvas& c = b.Canvas();
  c.InvertRect(Rect(10, 10, 20, 15));
  EXPECT_EQ(b.Pixel(10, 10), clBlack);
  EXPECT_EQ(b.Pixel(19, 14), clBlack);
  EXPECT_EQ(b.Pixel(20, 14), clWhite);  // right and bottom are exclusive
  EXPECT_EQ(b.Pixel(19, 15), clWhite);
  EXPECT_EQ(b.Pixel(12, 12), RGBColor(0xEF, 0xDF, 0xCF));
  EXPECT_EQ(CountPixels(b, Rect(0, 0, 40, 30), clBlack), 10 * 5 - 1);
  c.InvertRect(Rect(10, 10, 20, 15));
  EXPECT_EQ(CountPixels(b, Rect(0, 0, 40, 30), clWhite), 40 * 30 - 1);
  EXPECT_EQ(b.Pixel(12, 12), RGBColor(0x10, 0x20, 0x30));
}

TEST(Graphics, LinesRectanglesAndFills) {
  TBitmap b(50, 50);
  TCanvas& c = b.Canvas();
  c.Pen.Color = clRed;
  c.MoveTo(5, 5);
  c.LineTo(15, 5);
  EXPECT_EQ(b.Pixel(5, 5), clRed);
  EXPECT_EQ(b.Pixel(14, 5), clRed);
  EXPECT_EQ(b.Pixel(15, 5), clWhite);  // the end point is not drawn
  c.Brush.Color = clBlue;
  c.FillRect(Rect(20, 20, 30, 30));
  EXPECT_EQ(CountPixels(b, Rect(0, 0, 50, 50), clBlue), 100);
  c.Pen.Color = clGreen;
  c.Brush.Color = clWhite;
  c.Rectangle(Rect(0, 40, 10, 50));
  EXPECT_EQ(b.Pixel(0, 40), clGreen);
  EXPECT_EQ(b.Pixel(9, 49), clGreen);
  EXPECT_EQ(b.Pixel(5, 45), clWhite);
}

// A control that paints a frame; drawing outside Paint shows at once and
// lasts until the next invalidation.
class TFramed : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void Paint() override {
    ++Paints;
    Canvas().Brush.Color = clWhite;
    Canvas().FillRect(ClientRect());
    Canvas().Brush.Color = clBlack;
    Canvas().FrameRect(ClientRect());
  }
  int Paints = 0;
};

TEST(Graphics, AControlsBackImageTakesPaintAndOutsideDrawing) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  auto* ctl = new TFramed(&form);
  ctl->SetParent(&form);
  ctl->SetBounds(10, 10, 60, 40);
  form.Show();
  ctl->Repaint();
  EXPECT_EQ(ctl->Paints, 1);
  TBitmap& back = ctl->BackImage();
  EXPECT_EQ(back.Width(), 60);
  EXPECT_EQ(back.Pixel(0, 0), clBlack);
  EXPECT_EQ(back.Pixel(30, 20), clWhite);
  ctl->Canvas().InvertRect(Rect(20, 10, 30, 20));  // like a caret
  Application->ProcessMessages();
  EXPECT_EQ(ctl->Paints, 1);  // shown without a new paint
  EXPECT_EQ(back.Pixel(25, 15), clBlack);
  ctl->Repaint();
  EXPECT_EQ(ctl->Paints, 2);
  EXPECT_EQ(back.Pixel(25, 15), clWhite);
}

// Pictures below and above the size whose fresh memory is made present in
// one call (64 kB): a new size is white to the last pixel, and a resize
// that keeps its pixels keeps them where both sizes overlap.
TEST(Graphics, ResizedPicturesAreWhiteWhereNewAndKeepTheirOverlap) {
  for (const int32_t side : {100, 127, 128, 129, 1000}) {
    SCOPED_TRACE(side);
    TBitmap b(side, side);
    EXPECT_EQ(CountPixels(b, Rect(0, 0, side, side), clWhite), side * side);
    b.SetPixel(0, 0, clRed);
    b.SetPixel(side - 1, side - 1, clBlue);
    b.SetSize(side + 300, side + 7, true);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    EXPECT_EQ(b.Pixel(side - 1, side - 1), clBlue);
    EXPECT_EQ(CountPixels(b, Rect(side, 0, side + 300, side + 7), clWhite), 300 * (side + 7));
    EXPECT_EQ(CountPixels(b, Rect(0, side, side, side + 7), clWhite), side * 7);
    b.SetSize(3, 3, true);
    EXPECT_EQ(b.Pixel(0, 0), clRed);
    b.SetSize(side, side * 2);
    EXPECT_EQ(CountPixels(b, Rect(0, 0, side, side * 2), clWhite), side * side * 2);
  }
}

// Once a bitmap keeps marks of its written rows, a row counts as written
// when ScanLine hands it out, when a canvas's painter may reach it (the
// rows of its clip, or all of them), when text is drawn on it, and
// everywhere after a change of the whole picture; reading marks nothing.
TEST(Graphics, WrittenRowsAreMarkedByEveryWayOfWriting) {
  TBitmap b(60, 20);
  const auto marks = [&] {
    std::string s;
    for (int32_t y = 0; y < b.Height(); ++y) s += b.RowWritten(y) ? '#' : '.';
    return s;
  };
  const auto clear = [&] {
    for (int32_t y = 0; y < b.Height(); ++y) b.ClearRowWritten(y);
  };
  b.ClearRowWritten(3);
  EXPECT_EQ(marks(), std::string(20, '#'));  // without marks every row counts
  b.KeepWrittenRows();
  EXPECT_EQ(marks(), std::string(20, '#'));
  clear();
  (void)std::as_const(b).ScanLine(1);
  (void)b.Pixel(2, 2);
  EXPECT_EQ(marks(), std::string(20, '.'));
  b.ScanLine(1)[0] = 0;
  b.SetPixel(5, 3, clRed);
  b.MarkRowsWritten(18, 25);
  EXPECT_EQ(marks(), ".#.#..............##");

  TCanvas& c = b.Canvas();
  clear();
  c.SetClipRect(Rect(0, 6, 60, 9));
  c.Brush.Color = clBlue;
  c.Ellipse(Rect(0, 0, 60, 20));
  EXPECT_EQ(marks(), "......###...........");
  c.ClearClip();
  c.MoveTo(0, 0);
  c.LineTo(1, 0);
  EXPECT_EQ(marks(), std::string(20, '#'));

  clear();
  c.Font.Name = "Liberation Sans";
  c.Font.Height = -8;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(2, 10, "x");
  const std::string text = marks();
  EXPECT_NE(text.find('#'), std::string::npos);
  EXPECT_EQ(text.substr(0, 10), std::string(10, '.'));

  const TBitmap other(60, 20);
  for (int change = 0; change < 3; ++change) {
    clear();
    if (change == 0) b.Fill(clWhite);
    if (change == 1) b = other;
    if (change == 2) b.SetSize(60, 24);
    EXPECT_EQ(marks(), std::string(size_t(b.Height()), '#')) << change;
  }
}

}  // namespace

}  // namespace graphicstest
