// The word-completion pop-up's place on a screen of known size: under the
// caret line, above it near the bottom, and never further right while the
// user types on.
#include <gtest/gtest.h>

#include "ui/proofing/completion/WordCompletionPopup.h"

// The list is 150 by 100 and a caret line is 20 high. A line at 680 ends at 700, and 700 + 100 =
// 800 just fits the screen. At 681 the list would end at 801, so it goes above, to 681 - 100 =
// 581.
TEST(WordCompletionPopup, PlacedUnderTheCaretAboveNearTheBottomAndNeverMovedRight) {
  const TRect screen{0, 0, 1000, 800};
  auto place = [&](int32_t lineTop, int32_t wordX, bool visible, int32_t left, int32_t top) {
    TCompletionPlaceInput in;
    in.CaretLine = TRect{0, lineTop, 1, lineTop + 20};
    in.WordX = wordX;
    in.Width = 150;
    in.Height = 100;
    in.WorkArea = screen;
    in.Visible = visible;
    in.Left = left;
    in.Top = top;
    return PlaceCompletionList(in);
  };
  const struct {
    const char* Name;
    int32_t LineTop, WordX;
    bool Visible;
    int32_t Left, Top;
    int32_t WantLeft, WantTop;
    bool WantAbove;
  } cases[] = {
      {"hidden: under the line at the word", 100, 300, false, 0, 0, 300, 120, false},
      {"the bottom just fits", 680, 300, false, 0, 0, 300, 700, false},
      {"one pixel more goes above", 681, 300, false, 0, 0, 300, 581, true},
      {"shown: typing on keeps the left edge", 100, 340, true, 300, 120, 300, 120, false},
      {"shown: a word further left moves it", 100, 250, true, 300, 120, 250, 120, false},
      {"shown on another line moves it right", 200, 340, true, 300, 120, 340, 220, false},
      {"never past the screen's right edge", 100, 950, false, 0, 0, 850, 120, false},
  };
  for (const auto& c : cases) {
    const TCompletionPlace p = place(c.LineTop, c.WordX, c.Visible, c.Left, c.Top);
    EXPECT_EQ(p.Left, c.WantLeft) << c.Name;
    EXPECT_EQ(p.Top, c.WantTop) << c.Name;
    EXPECT_EQ(p.Above, c.WantAbove) << c.Name;
  }
}
