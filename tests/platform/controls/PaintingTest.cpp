#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/input/App.h"
#include "tests/support/TestSupport.h"

namespace {

// Paints a pattern of rows and columns that moves with its offsets, over
// the whole control whatever the paint's area (the clip keeps the rest).
class TPattern : public TCustomControl {
 public:
  explicit TPattern(TForm* form) : TCustomControl(form) {
    SetParent(form);
    SetBounds(0, 0, 120, 80);
  }
  void Paint() override {
    ++Paints;
    Areas.push_back(PaintRect());
    if (DuringPaint) DuringPaint();
    TCanvas& c = Canvas();
    for (int32_t y = 0; y < Height(); ++y) {
      const int32_t v = y + OffY;
      c.Brush.Color = RGBColor(uint8_t(v * 7), uint8_t(v * 3), uint8_t(Shade));
      c.FillRect(Rect(0, y, Width(), y + 1));
    }
    c.Brush.Color = clBlack;
    for (int32_t x = 0; x < Width(); ++x)
      if ((x + OffX) % 9 == 0) c.FillRect(Rect(x, 0, x + 1, Height()));
  }
  int32_t OffX = 0, OffY = 0, Shade = 0, Paints = 0;
  std::vector<TRect> Areas;
  std::function<void()> DuringPaint;
};

bool SamePixels(TBitmap& a, TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

struct Painting : ::testing::Test {
  TForm Form{nullptr};
  TPattern A{&Form}, B{&Form};
};

// Scrolling copies what stays visible and repaints only the strip that came
// into view; the result is the picture a full repaint gives, in every
// direction (a copy downwards must not smear).
TEST_F(Painting, AScrollByCopyLeavesTheSamePixelsAsAFullRepaint) {
  A.Repaint();
  struct TStep {
    int32_t Dx, Dy;
    TRect Strip;
  } steps[] = {{0, -13, Rect(0, 67, 120, 80)},
               {0, 20, Rect(0, 0, 120, 20)},
               {-5, 0, Rect(115, 0, 120, 80)},
               {7, 3, Rect(0, 0, 120, 80)}};  // both ways: the strips' bounds
  for (const TStep& s : steps) {
    A.OffX -= s.Dx;
    A.OffY -= s.Dy;
    A.ScrollBy(s.Dx, s.Dy);
    A.Areas.clear();
    A.Update();
    ASSERT_EQ(A.Areas.size(), 1u);
    EXPECT_EQ(A.Areas[0], s.Strip) << s.Dx << "," << s.Dy;
    B.OffX = A.OffX;
    B.OffY = A.OffY;
    B.Repaint();
    EXPECT_TRUE(SamePixels(A.BackImage(), B.BackImage())) << s.Dx << "," << s.Dy;
  }
  // A scroll further than the area repaints all of it.
  A.OffY += 500;
  A.ScrollBy(0, -500);
  A.Update();
  B.OffY = A.OffY;
  B.Repaint();
  EXPECT_TRUE(SamePixels(A.BackImage(), B.BackImage()));
}

// Invalidated areas are painted together, and only they change.
TEST_F(Painting, InvalidatedRectanglesArePaintedTogetherAndClipThePaint) {
  A.Repaint();
  const TColor before = A.BackImage().Pixel(5, 5);
  A.Shade = 200;
  A.Invalidate(Rect(10, 10, 20, 20));
  A.Invalidate(Rect(30, 12, 40, 25));
  A.Areas.clear();
  A.Update();
  EXPECT_EQ(A.Areas, std::vector<TRect>{Rect(10, 10, 40, 25)});
  EXPECT_EQ(A.BackImage().Pixel(5, 5), before);
  EXPECT_EQ(GetBValue(A.BackImage().Pixel(15, 15)), 200);
  A.Areas.clear();
  A.Update();  // nothing left to paint
  EXPECT_TRUE(A.Areas.empty());
}

// One painter serves a whole paint pass, and each call's state (raster
// operation, clip) stays its own.
TEST_F(Painting, OnePainterForAPaintPass) {
  auto draw = [](TCanvas& c) {
    c.Brush.Color = clRed;
    c.FillRect(Rect(0, 0, 40, 40));
    c.Pen.Mode = TPenMode::pmXor;
    c.Pen.Color = clWhite;
    c.MoveTo(0, 5);
    c.LineTo(40, 5);
    c.Pen.Mode = TPenMode::pmCopy;
    c.SetClipRect(Rect(0, 0, 20, 40));
    c.Brush.Color = clBlue;
    c.FillRect(Rect(10, 10, 30, 20));
    c.ClearClip();
    c.Pen.Color = clGreen;
    c.Rectangle(Rect(0, 30, 40, 40));
  };
  TBitmap plain(40, 40);
  draw(plain.Canvas());
  TBitmap passed(40, 40);
  const uint64_t before = TCanvas::PaintersMade();
  passed.Canvas().BeginPaintPass();
  draw(passed.Canvas());
  passed.Canvas().EndPaintPass();
  EXPECT_EQ(TCanvas::PaintersMade() - before, 1u);
  EXPECT_TRUE(SamePixels(plain, passed));
  EXPECT_EQ(passed.Pixel(25, 15), clRed);  // outside the clip
  EXPECT_EQ(passed.Pixel(15, 15), clBlue);

  const uint64_t painted = TCanvas::PaintersMade();
  A.Repaint();  // 200 calls
  EXPECT_EQ(TCanvas::PaintersMade() - painted, 1u);
}

struct Caret : Painting {
  TScopedManualClock Clock;
  void SetUp() override {
    A.Shade = 255;
    A.OffX = 1000;  // no columns in the corner
    A.Repaint();
  }
  TColor At(int32_t x, int32_t y) { return A.BackImage().Pixel(x, y); }
};

TEST_F(Caret, IsInvertedOverThePictureBlinksAndMovesWithoutRepainting) {
  const TColor plain = At(5, 5);
  A.CreateCaret(2, 10);
  A.SetCaretPos(4, 2);
  EXPECT_EQ(At(5, 5), plain);  // made hidden
  A.ShowCaret();
  EXPECT_TRUE(A.CaretVisible());
  EXPECT_EQ(At(5, 5), plain ^ 0xFFFFFF);
  EXPECT_EQ(At(6, 5), plain);  // two pixels wide
  const uint32_t blink = GetCaretBlinkTime();
  if (blink) {
    Clock.Clock.Advance(blink);
    Application->ProcessMessages();
    EXPECT_EQ(At(5, 5), plain);
    Clock.Clock.Advance(blink);
    Application->ProcessMessages();
    EXPECT_EQ(At(5, 5), plain ^ 0xFFFFFF);
  }
  const int paints = A.Paints;
  const TColor there = At(40, 5);
  A.SetCaretPos(40, 2);
  EXPECT_EQ(At(5, 5), plain);
  EXPECT_EQ(At(40, 5), there ^ 0xFFFFFF);
  EXPECT_EQ(A.Paints, paints);
  A.HideCaret();
  A.HideCaret();
  A.ShowCaret();
  EXPECT_FALSE(A.CaretVisible());  // hides nest
  A.ShowCaret();
  EXPECT_TRUE(A.CaretVisible());
  A.DestroyCaret();
  EXPECT_FALSE(A.CaretVisible());
}

TEST_F(Caret, IsOutOfThePictureWhilePaintingAndBackAfter) {
  A.CreateCaret(2, 10);
  A.SetCaretPos(4, 2);
  A.ShowCaret();
  const TColor shown = At(5, 5);
  TColor seenInPaint = 0;
  A.DuringPaint = [&] { seenInPaint = At(5, 5); };
  A.Repaint();
  EXPECT_EQ(seenInPaint, shown ^ 0xFFFFFF);  // the painted pixel, no caret
  EXPECT_EQ(At(5, 5), shown);                // the caret is back
  // Scrolling leaves the caret where it is, over the moved picture.
  A.OffY += 3;
  A.ScrollBy(0, -3);
  A.Update();
  B.Shade = A.Shade;
  B.OffX = A.OffX;
  B.OffY = A.OffY;
  B.Repaint();
  EXPECT_EQ(At(5, 5), B.BackImage().Pixel(5, 5) ^ 0xFFFFFF);
  EXPECT_EQ(At(5, 20), B.BackImage().Pixel(5, 20));
}

}  // namespace

namespace {

// A control far larger than one image could be paints through a back image
// of the part that is visible.
TEST(HugeControl, HasABackImageOfWhatIsVisible) {
  TForm form(nullptr);
  form.SetClientSize(300, 200);
  TCustomControl huge(&form);
  huge.SetParent(&form);
  huge.SetBounds(-10000, -20000, 30000, 30000);
  std::vector<TRect> painted;
  huge.OnPaint = [&](TControl*) {
    painted.push_back(huge.PaintRect());
    TCanvas& c = huge.Canvas();
    c.Brush.Color = clRed;
    c.FillRect(Rect(10005, 20005, 10015, 20015));
    c.Font.Color = clBlue;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(10050, 20050, "visible");
    c.Brush.Style = TBrushStyle::bsSolid;
  };
  form.Show();
  huge.Repaint();
  const TRect area = huge.BackImageArea();
  EXPECT_EQ(area, Rect(10000, 20000, 10300, 20200));
  EXPECT_EQ(huge.BackImage().Width(), 300);
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted.back(), area);
  EXPECT_EQ(huge.BackImage().Pixel(5, 5), clRed);
  EXPECT_NE(huge.BackImage().Pixel(4, 4), clRed);
  int inked = 0;  // the text landed where it was drawn
  for (int32_t y = 50; y < 70; ++y)
    for (int32_t x = 50; x < 110; ++x)
      inked += GetBValue(huge.BackImage().Pixel(x, y)) > 200 && GetRValue(huge.BackImage().Pixel(x, y)) < 100;
  EXPECT_GT(inked, 10);
  // The caret and scrolling work in the visible part too.
  huge.CreateCaret(2, 10);
  huge.SetCaretPos(10005, 20030);
  huge.ShowCaret();
  const TColor plain = huge.BackImage().Pixel(8, 35);
  EXPECT_EQ(huge.BackImage().Pixel(5, 35), plain ^ 0xFFFFFF);
  huge.ScrollBy(0, 10);
  huge.Update();
  EXPECT_EQ(huge.BackImage().Pixel(5, 15), clRed);  // moved down
  EXPECT_EQ(huge.BackImage().Pixel(5, 5), clRed);   // painted anew in the strip
  EXPECT_EQ(huge.BackImage().Pixel(5, 35), plain ^ 0xFFFFFF);
}

}  // namespace
