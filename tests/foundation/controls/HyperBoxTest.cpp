#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "foundation/controls/DrawUtils.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/input/App.h"
#include "platform/controls/Forms.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestInput.h"
#include "tests/support/TestSupport.h"

namespace {

std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }

struct HyperBoxTest : ::testing::Test {
  TForm Form{nullptr};
  THyperBox* Box = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    UiMetrics = TUiMetrics{};
    Form.SetBounds(0, 0, 500, 400);
    Box = new THyperBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 300, 200);
    // The widths below are those of Arial (Liberation Sans) at 13 pixels.
    Box->SetFont(TFontSpec{});
    Box->BackColor = 0xFFFFFF;
    Box->TextColor = 0x000000;
    Form.Show();
    Box->OnLinkClick = [this](THyperBox*, const THyperBoxHLink& l, TPoint, bool dbl) {
      Log.push_back((dbl ? "dbl " : "click ") + std::to_string(l.Id1) + ":" + std::to_string(l.Id2));
    };
  }
  void Show(const std::u16string& text, int32_t width = 0) {
    Box->Text = text;
    Box->FormatText(width);
  }
  // The text of a display line without its mark-up.
  std::u16string Shown(int line) const {
    const THBLine& l = Box->Lines()[static_cast<size_t>(line)];
    std::u16string s;
    for (int32_t k = 0; k < l.Length; ++k)
      if (l.Widths[static_cast<size_t>(k)] > 0) s += Box->Text[static_cast<size_t>(l.Start + k)];
    return s;
  }
  // The x of the middle of the n-th shown code unit of a line.
  int32_t XOf(int line, int nth) const {
    const THBLine& l = Box->Lines()[static_cast<size_t>(line)];
    int32_t x = Box->LineStartX(l);
    for (int32_t w : l.Widths) {
      if (w > 0 && nth-- == 0) return x + w / 2;
      x += w;
    }
    return -1;
  }
  int32_t YOf(int line) { return Box->TopMargin() + (line - Box->TopLine()) * Box->GetLineHeight() + 3; }
  // Pixels of a colour family inside the first line's band between x1 and x2.
  int CountPixels(int line, int32_t x1, int32_t x2, bool (*match)(TColor)) {
    Box->Repaint();
    TBitmap& b = Box->BackImage();
    const int32_t y0 = Box->TopMargin() + line * Box->GetLineHeight();
    int n = 0;
    for (int32_t y = y0; y < y0 + Box->GetLineHeight(); ++y)
      for (int32_t x = x1; x < x2; ++x) n += match(b.Pixel(x, y));
    return n;
  }
};

bool Bluish(TColor c) { return GetBValue(c) > 150 && GetRValue(c) < 110 && GetGValue(c) < 110; }
bool Reddish(TColor c) { return GetRValue(c) > 150 && GetBValue(c) < 110 && GetGValue(c) < 110; }
bool Dark(TColor c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; }

TEST(HyperLinks, MakeAndEscape) {
  EXPECT_EQ(MakeHyperLink(7, u"Go 100%"), U("\x01\x02" "7\x03Go 100%\x01"));
  EXPECT_EQ(MakeHyperLink2(-3, 12, u"x"), U("\x01\x02-3:12\x03x\x01"));
  // Control characters of user text become their visible pictures.
  EXPECT_EQ(EscapeHyperText(U("a\x01\x0d\x1f" "b")), u"a\u2401\u240d\u241fb");
  EXPECT_EQ(MakeHyperLink(1, U("\x01\x02" "9\x03x")), U("\x01\x02" "1\x03") + u"\u2401\u24029\u2403x" + U("\x01"));
}

TEST_F(HyperBoxTest, ALinkShowsOnlyItsTextAndClickingItGivesItsIds) {
  Show(U("See ") + MakeHyperLink(7, u"here") + U(" and ") + MakeHyperLink2(3, 9, u"there"));
  ASSERT_EQ(Box->Lines().size(), 1u);
  EXPECT_EQ(Shown(0), u"See here and there");
  ASSERT_EQ(Box->Links().size(), 2u);
  const THyperBoxHLink& first = Box->Links()[0];
  EXPECT_EQ(first.Id1, 7);
  EXPECT_EQ(first.Id2, 0);
  EXPECT_EQ(Box->Text[static_cast<size_t>(first.StartIndex - 1)], hbLink);
  EXPECT_EQ(Box->Text[static_cast<size_t>(first.EndIndex - 1)], hbLink);

  EXPECT_EQ(Box->HitTest(XOf(0, 1), YOf(0)), nullptr);  // "e" of "See"
  const THyperBoxHLink* hit = Box->HitTest(XOf(0, 5), YOf(0));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Id1, 7);
  SimulateClick(Box, XOf(0, 5), YOf(0));
  SimulateClick(Box, XOf(0, 14), YOf(0));
  // Pressed on one link, released on another: no click.
  SimulateMouseDown(Box, TMouseButton::mbLeft, XOf(0, 5), YOf(0));
  SimulateMouseUp(Box, TMouseButton::mbLeft, XOf(0, 14), YOf(0));
  SimulateDblClick(Box, XOf(0, 14), YOf(0));
  EXPECT_EQ(Log, (std::vector<std::string>{"click 7:0", "click 3:9", "click 3:9", "dbl 3:9"}));
  EXPECT_EQ(Box->HitTest(XOf(0, 5), 1), nullptr);  // above the first line
}

TEST_F(HyperBoxTest, LinkColoursHoverAndInactiveLinks) {
  Show(MakeHyperLink(1, u"MMMM") + U(" \x05\x02" "2\x03MMMM\x05 MMMM"));
  ASSERT_EQ(Box->Links().size(), 2u);
  EXPECT_TRUE(Box->Links()[1].Inactive());
  const int32_t a1 = XOf(0, 0) - 5, a2 = XOf(0, 3) + 5;   // the link
  const int32_t b1 = XOf(0, 5) - 5, b2 = XOf(0, 8) + 5;   // the inactive link
  const int32_t c1 = XOf(0, 10) - 5, c2 = XOf(0, 13) + 5; // plain text
  EXPECT_GT(CountPixels(0, a1, a2, Bluish), 20);
  EXPECT_EQ(CountPixels(0, b1, b2, Bluish), 0);
  EXPECT_GT(CountPixels(0, b1, b2, Dark), 20);
  EXPECT_EQ(CountPixels(0, c1, c2, Bluish), 0);

  int changes = 0;
  Box->OnHotLinkChange = [&](THyperBox*) { ++changes; };
  SimulateMouseMove(Box, XOf(0, 1), YOf(0));
  ASSERT_NE(Box->HotLink(), nullptr);
  EXPECT_EQ(Box->HotLink()->Id1, 1);
  EXPECT_GT(CountPixels(0, a1, a2, Reddish), 20);  // the hot-link colour
  EXPECT_EQ(CountPixels(0, a1, a2, Bluish), 0);
  // Hovering the inactive link: still plain, and clicking it does nothing.
  SimulateMouseMove(Box, XOf(0, 6), YOf(0));
  EXPECT_EQ(CountPixels(0, b1, b2, Reddish), 0);
  EXPECT_GT(CountPixels(0, a1, a2, Bluish), 20);
  SimulateClick(Box, XOf(0, 6), YOf(0));
  EXPECT_TRUE(Log.empty());
  SimulateMouseLeave(Box);
  EXPECT_EQ(Box->HotLink(), nullptr);
  EXPECT_EQ(changes, 3);
}

TEST_F(HyperBoxTest, MarkupStylesAndBreaks) {
  // Bold is wider; colours, switches and groups take no width.
  Show(U("mmm\x0cmmm\x0c\x0e" "255\x0emmm\x0e\x0e"));
  const auto& w = Box->Lines()[0].Widths;
  EXPECT_GT(w[4], w[0]);
  EXPECT_EQ(w[0], w[13]);
  EXPECT_EQ(w[3] + w[8] + w[9] + w[12], 0);
  EXPECT_EQ(Shown(0), u"mmmmmmmmm");
  EXPECT_GT(CountPixels(0, XOf(0, 6) - 5, XOf(0, 8) + 5, Reddish), 20);  // colour 255 is red

  // Line breaks, rules on their own line, a group without its end.
  Show(U("one\x0dtwo\x11three\x0e" "12"));
  ASSERT_EQ(Box->Lines().size(), 4u);
  EXPECT_EQ(Shown(0), u"one");
  EXPECT_EQ(Shown(1), u"two");
  EXPECT_EQ(Box->Text[static_cast<size_t>(Box->Lines()[2].Start)], hbRule);
  EXPECT_EQ(Shown(3), u"three");
  EXPECT_EQ(Box->Lines()[3].Start + Box->Lines()[3].Length, static_cast<int32_t>(Box->Text.size()));

  // Fixed widths of glyphs, check boxes, swatches and blanks.
  Show(U("\x06\x07\x08\x09\x0b\x13" "255\x13"));
  EXPECT_EQ(Box->Lines()[0].Width, 13 + 13 + 18 + 18 + 13 + 16);

  // Alignment and indents apply from the start of a line.
  Show(U("\x16" "ab\x0d" "cd\x16\x0d" "ef"), 200);
  const int32_t free0 = Box->FormatWidth() - Box->Lines()[0].Width;
  EXPECT_EQ(Box->LineStartX(Box->Lines()[0]), Box->HMargin() + free0 / 2);
  EXPECT_EQ(Box->LineStartX(Box->Lines()[1]), Box->HMargin() + (Box->FormatWidth() - Box->Lines()[1].Width) / 2);
  EXPECT_EQ(Box->LineStartX(Box->Lines()[2]), Box->HMargin());
  Show(U("\x14" "a\x0d\x14" "b"));
  EXPECT_EQ(Box->Lines()[0].Width, 12 + Box->Lines()[0].Widths[1]);
  EXPECT_EQ(Box->Lines()[1].Width, Box->Lines()[1].Widths[1]);
  Box->Repaint();
}

TEST_F(HyperBoxTest, WrapsAtSpacesAndSplitsWordsLongerThanTheLine) {
  Box->SetBounds(0, 0, 16 + 60, 200);  // 60 pixels for text
  Show(u"aaa bbb ccc");
  ASSERT_EQ(Box->Lines().size(), 2u);
  EXPECT_EQ(Shown(0), u"aaa bbb ");
  EXPECT_EQ(Shown(1), u"ccc");
  // A word longer than the line is split where it overflows; every line but
  // the last is filled.
  Show(u"MMMMMMMMMMMMMMMMMMMM");
  ASSERT_GT(Box->Lines().size(), 1u);
  std::u16string all;
  for (size_t i = 0; i < Box->Lines().size(); ++i) {
    all += Shown(static_cast<int>(i));
    EXPECT_LE(Box->Lines()[i].Width, 60);
  }
  EXPECT_EQ(all, u"MMMMMMMMMMMMMMMMMMMM");
  // A run of spaces never breaks by itself; the word after it goes on.
  Show(u"ab" + std::u16string(40, u' ') + u"cd");
  ASSERT_EQ(Box->Lines().size(), 2u);
  EXPECT_EQ(Shown(0), u"ab" + std::u16string(40, u' '));
  EXPECT_EQ(Shown(1), u"cd");
  // A no-break space does not break.
  Show(u"aaaa\u00a0bbbb\u00a0cccc dd");
  EXPECT_EQ(Shown(0).substr(0, 4), u"aaaa");
  EXPECT_NE(Shown(0).find(u"bbbb"), std::u16string::npos);
}

TEST_F(HyperBoxTest, GlyphPicturesAreDrawnTransparentlyAndLightenedWhenHot) {
  TBitmap strip(16 * 3, 16);
  strip.Fill(0x008080);  // transparent in the strip
  for (int32_t y = 4; y < 12; ++y)
    for (int32_t x = 16 + 4; x < 16 + 12; ++x) strip.SetPixel(x, y, 0x0000C0);  // cell 1: a dark red square
  SetSharedGlyphStrip(strip);
  Show(U("\x01\x02" "4\x03\x12" "1\x12\x01"));
  const THBLine& line = Box->Lines()[0];
  ASSERT_EQ(line.Width, 16);
  const int32_t x0 = Box->LineStartX(line), y0 = Box->TopMargin();
  const int32_t mid = y0 + Box->GetLineHeight() / 2;
  Box->Repaint();
  EXPECT_EQ(Box->BackImage().Pixel(x0 + 8, mid), 0x0000C0u);
  EXPECT_EQ(Box->BackImage().Pixel(x0 + 1, mid), 0xFFFFFFu);  // transparent: the background
  SimulateMouseMove(Box, x0 + 8, mid);
  Box->Repaint();
  EXPECT_EQ(Box->BackImage().Pixel(x0 + 8, mid), RGBColor(0xDF, 0x7F, 0x7F));
  SetSharedGlyphStrip(TBitmap());
}

TEST_F(HyperBoxTest, EscapedUserTextCannotForgeLinks) {
  const std::u16string fileName = U("x\x01\x02" "99\x03" "evil\x01.rtf");
  Show(MakeHyperLink(5, fileName) + U(" ") + EscapeHyperText(fileName));
  ASSERT_EQ(Box->Links().size(), 1u);
  EXPECT_EQ(Box->Links()[0].Id1, 5);
  EXPECT_EQ(Shown(0), u"x\u2401\u240299\u2403evil\u2401.rtf x\u2401\u240299\u2403evil\u2401.rtf");
}

TEST_F(HyperBoxTest, ScrollsWithItsBarAndKeepsTheTopLineInTheOwnersVariable) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += MakeHyperLink(i, U("line " + std::to_string(i))) + U("\x0d");
  int32_t top = 15;
  Box->VisibleLines = 5;
  Box->Text = text;
  Box->FormatText(0, &top);
  ASSERT_EQ(Box->Lines().size(), 20u);
  EXPECT_EQ(top, 15);
  TScrollBarEx* bar = Box->ScrollBar();
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Max, 19);
  EXPECT_EQ(bar->Page, 5);
  EXPECT_EQ(bar->Position, 15);
  EXPECT_EQ(Box->FormatWidth(), 300 - 16 - UiMetrics.VScrollWidth);
  // The first shown line is line 15.
  SimulateClick(Box, XOf(0, 0), Box->TopMargin() + 3);
  EXPECT_EQ(Log, (std::vector<std::string>{"click 15:0"}));
  // The bar's up arrow scrolls one line; the owner's variable follows.
  SimulateClick(bar, 5, 5);
  EXPECT_EQ(top, 14);
  bar->SetPosition(100);
  EXPECT_EQ(top, 15);
  EXPECT_EQ(Box->HitTest(XOf(0, 0), Box->TopMargin() + 5 * Box->GetLineHeight() + 2), nullptr);
  // Fewer lines than visible: no bar, top line 0.
  Box->Text = u"short";
  Box->FormatText();
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(top, 0);
}

TEST_F(HyperBoxTest, DraggingALinkClicksOnceThenScrollsWhileOutside) {
  TScopedManualClock clock;
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += MakeHyperLink(i, U("item " + std::to_string(i))) + U("\x0d");
  Box->VisibleLines = 5;
  Show(text);
  Box->LinkDragging = true;
  int drags = 0, ends = 0;
  Box->OnLinkDrag = [&](THyperBox*, TCursor& c) {
    ++drags;
    c = TCursor::crNoDrop;
  };
  Box->OnLinkDragEnd = [&](THyperBox*) { ++ends; };
  const int32_t x = XOf(0, 0);
  SimulateMouseDown(Box, TMouseButton::mbLeft, x, YOf(0));
  SimulateMouseMove(Box, x + 2, YOf(0), ssLeft);  // within the drag distance
  EXPECT_EQ(drags, 0);
  SimulateMouseMove(Box, x, Box->Height() + 3 * Box->GetLineHeight(), ssLeft);
  EXPECT_EQ(Log, (std::vector<std::string>{"click 0:0"}));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(Box->Cursor(), TCursor::crNoDrop);
  clock.Clock.Advance(200);
  Application->ProcessMessages();
  EXPECT_EQ(Box->TopLine(), 3);
  for (int i = 0; i < 10; ++i) {
    clock.Clock.Advance(200);
    Application->ProcessMessages();
  }
  EXPECT_EQ(Box->TopLine(), 15);  // never past the last page
  SimulateMouseUp(Box, TMouseButton::mbLeft, x, Box->Height() + 40);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Log.size(), 1u);  // no second click on release
}

TEST_F(HyperBoxTest, HintsComeFromTheEventForActiveLinksOnly) {
  Show(U("\x01\x02" "4\x03\x04tip\x04" "abc\x01 \x05\x02" "5\x03" "def\x05"));
  ASSERT_EQ(Box->Links().size(), 2u);
  EXPECT_EQ(Box->Links()[0].Hint, "tip");
  EXPECT_EQ(Shown(0), u"abc def");
  TRect bound;
  EXPECT_EQ(Box->HintAt(XOf(0, 1), YOf(0), bound), "");  // no event: no hint
  Box->OnLinkHint = [](THyperBox*, const THyperBoxHLink& l, std::string& text) {
    text = l.Hint + " " + std::to_string(l.Id1);
  };
  EXPECT_EQ(Box->HintAt(XOf(0, 1), YOf(0), bound), "tip 4");
  EXPECT_EQ(Box->HintAt(XOf(0, 5), YOf(0), bound), "");
}

}  // namespace

namespace {

// A box that shows only what fits scrolls by the wheel, three lines a
// notch, within its lines; a box showing all its lines leaves the wheel to
// others.
TEST_F(HyperBoxTest, TheWheelScrollsABoxThatShowsOnlyWhatFits) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\x0d";
  Show(U(text));
  EXPECT_FALSE(Box->ScrollByWheel(-120));
  EXPECT_EQ(Box->TopLine(), 0);
  Box->FitVisibleLinesToHeight();
  Show(U(text));
  ASSERT_LT(Box->VisibleLines, 40);
  EXPECT_TRUE(Box->ScrollByWheel(-120));
  EXPECT_EQ(Box->TopLine(), 3);
  Box->ScrollByWheel(-240);
  EXPECT_EQ(Box->TopLine(), 9);
  for (int i = 0; i < 30; ++i) Box->ScrollByWheel(-120);
  EXPECT_EQ(Box->TopLine(), static_cast<int32_t>(Box->Lines().size()) - Box->VisibleLines);
  Box->ScrollByWheel(120 * 50);
  EXPECT_EQ(Box->TopLine(), 0);
}

}  // namespace
