// The caret: its bitmap and geometry from the caret options, locating its
// line at wrap points, across pages and cells, its pixel position, and the
// scroll rules that keep it in view.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/caret/CaretBitmap.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"

namespace {

// ---------------------------------------------------------------------------
// The caret bitmap

struct TShapeCase {
  const char* Title;
  uint32_t CaretFlags;  // the four bytes of "CaretFlags", low byte first
  TCaretFont Font;
  TCaretShapeState State;
  TCaretGeometry Expected;
};

TEST(CaretBitmap, GeometryFollowsTheOptionsAndTheFont) {
  auto flags = [](uint8_t f, uint8_t w, uint8_t ow, uint8_t s) {
    return uint32_t(f) | uint32_t(w) << 8 | uint32_t(ow) << 16 | uint32_t(s) << 24;
  };
  TCaretShapeState plain;
  TCaretShapeState overtype;
  overtype.Overtype = true;
  TCaretShapeState navigation;
  navigation.NavigationTarget = true;
  TCaretShapeState italicOn;
  italicOn.ItalicCursors = true;
  TCaretShapeState hiDpi;
  hiDpi.Dpi = 144;
  const TCaretFont font{16, 4, false, false};
  const TCaretFont italic{16, 4, true, false};
  const TShapeCase cases[] = {
      {"the system width without options", flags(0, 0, 5, 1), font, plain, {2, 16, 0, 0}},
      {"a width byte above 20 falls back to the system width", flags(0, 25, 5, 1), font, plain, {2, 16, 0, 0}},
      // Mark 2 * 9 + 5 = 23, odd like the width: 23 wide, 22 rows above.
      {"indicator of size 9 around a 5-pixel caret", flags(1, 5, 5, 9), font, plain, {23, 16 + 44, 9, 22}},
      // An even width makes the odd mark one wider.
      {"the mark takes the width's parity", flags(1, 2, 5, 1), font, plain, {8, 16 + 14, 3, 7}},
      {"the overtype width", flags(0, 0, 5, 1), font, overtype, {5, 16, 0, 0}},
      {"the big cursor at a navigation target", flags(2, 2, 5, 1), font, navigation, {24, 16 + 46, 11, 23}},
      {"no big cursor without its option", flags(0, 2, 5, 1), font, navigation, {2, 16, 0, 0}},
      // g = 4 steps: 3 pixels wider; hot spot at descent / 4 + 1.
      {"a slanted caret in italic text", flags(0, 0, 5, 1), italic, italicOn, {5, 16, 2, 0}},
      {"no slant without the option", flags(0, 0, 5, 1), italic, plain, {2, 16, 0, 0}},
      {"small capitals make the caret taller", flags(0, 0, 5, 1), TCaretFont{16, 4, false, true}, plain, {2, 20, 0, 0}},
      // 7 * 144 / 96 = 10, even like the width.
      {"the mark scales with the screen resolution", flags(1, 2, 5, 1), font, hiDpi, {10, 16 + 18, 4, 9}},
  };
  for (const TShapeCase& c : cases) {
    SCOPED_TRACE(c.Title);
    const TCaretOptions options = UnpackCaretOptions(c.CaretFlags, 0, 0xff, 0xff00);
    const TCaretGeometry g = RenderCaretBitmap(options, c.Font, c.State, nullptr);
    EXPECT_EQ(g.Width, c.Expected.Width);
    EXPECT_EQ(g.Height, c.Expected.Height);
    EXPECT_EQ(g.HotX, c.Expected.HotX);
    EXPECT_EQ(g.HotY, c.Expected.HotY);
  }
}

TEST(CaretBitmap, RenderedCaretInvertsOnlyWhereItIsDrawn) {
  TBitmap bitmap;
  // A plain 5-pixel caret with the indicator: the bar inverts (white), the
  // rest leaves the screen alone (black); the marks sit above and below.
  const TCaretOptions options = UnpackCaretOptions(1 | 5 << 8 | 5 << 16 | 9u << 24, 0, 0xff, 0xff00);
  const TCaretGeometry g = RenderCaretBitmap(options, TCaretFont{16, 4, false, false}, TCaretShapeState{}, &bitmap);
  ASSERT_EQ(bitmap.Width(), g.Width);
  ASSERT_EQ(bitmap.Height(), g.Height);
  EXPECT_EQ(bitmap.Pixel(g.HotX, g.HotY), TColor(0xffffff));
  EXPECT_EQ(bitmap.Pixel(g.HotX + 4, g.HotY + 15), TColor(0xffffff));
  EXPECT_EQ(bitmap.Pixel(g.HotX + 5, g.HotY + 8), TColor(0));
  EXPECT_EQ(bitmap.Pixel(0, g.HotY + 8), TColor(0));
  // The marks: filled with the complement of the indicator colour.
  EXPECT_EQ(bitmap.Pixel(11, 8), TColor(0xff00ff));
  EXPECT_EQ(bitmap.Pixel(11, g.Height - 9), TColor(0xff00ff));

  // An overtype caret of colour 0xff draws with its complement.
  const TCaretOptions coloured = UnpackCaretOptions(0 | 5u << 16, 0, 0xff, 0xff00);
  TCaretShapeState overtype;
  overtype.Overtype = true;
  RenderCaretBitmap(coloured, TCaretFont{16, 4, false, false}, overtype, &bitmap);
  EXPECT_EQ(bitmap.Pixel(2, 8), TColor(0xffff00));
}

TEST(CaretBitmap, ItalicCaretStepsRightUpwards) {
  TBitmap bitmap;
  TCaretShapeState state;
  state.ItalicCursors = true;
  // 16 rows: four steps of four rows, one pixel further right each step up.
  RenderCaretBitmap(UnpackCaretOptions(0, 0, 0xff, 0xff00), TCaretFont{16, 4, true, false}, state, &bitmap);
  ASSERT_EQ(bitmap.Width(), 5);
  for (int32_t step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    const int32_t bottomRow = 15 - 4 * step;
    EXPECT_EQ(bitmap.Pixel(step, bottomRow), TColor(0xffffff));
    EXPECT_EQ(bitmap.Pixel(step + 1, bottomRow - 3), TColor(0xffffff));
    if (step > 0) {
      EXPECT_EQ(bitmap.Pixel(step - 1, bottomRow), TColor(0));
    }
  }
}

// ---------------------------------------------------------------------------
// Locating the caret

class TOpenDocHost : public TFakeDocHost {
 public:
  bool IsOpenDocument(const TDoc&) override { return true; }
};

class Caret : public ::testing::Test {
 protected:
  Caret() { EditOptions.PrefCurPos = 3; }
  ~Caret() override { EditOptions = TEditOptions{}; }
  TInstalledTableEditor Editor;
  TOpenDocHost Host;
  TLineLayoutService View;
};

TEST_F(Caret, WrapPointsLinesAndPages) {
  // Lines of ten characters, four lines a page: paragraph 0 has lines 0 to
  // 2, paragraph 1 lines 3 to 5 (a page break after line 3).
  TTestDoc t(
      "abcdefghijklmnopqrstuvwxy\n"
      "0123456789012345678901234");
  TDoc& doc = t.Doc();
  struct TCase {
    int32_t Par, Offset, Preference;
    int32_t Line, Page;
  } cases[] = {
      {0, 10, 0, 0, 0},               // a wrap point: the end of the earlier line
      {0, 10, LineNotLocated, 1, 0},  // or the start of the later one
      {0, 25, 0, 2, 0},
      {1, 0, 0, 0, 0},
      {1, 10, LineNotLocated, 1, 1},  // the paragraph's second line is the page's first
      {1, 24, 0, 2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Par) + ":" + std::to_string(c.Offset));
    DocSelection(doc).PlaceCaret(c.Par, c.Offset, c.Preference, 0);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(c.Par, c.Offset));
    EXPECT_EQ(DocSelection(doc).Caret.Line, c.Line);
    EXPECT_EQ(DocSelection(doc).Caret.Page, c.Page);
  }
  // RestoreCaret takes the earlier line, PlaceCaretAt the later one.
  DocSelection(doc).RestoreCaret(TCaretPos{MakePos(0, 20), 0, LineNotLocated}, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Line, 1);
  DocSelection(doc).PlaceCaretAt(MakePos(0, 20), 0);
  EXPECT_EQ(DocSelection(doc).Caret.Line, 2);
  // An offset beyond the paragraph is limited to it, and a caret behind the
  // paragraph mark stands before it.
  DocSelection(doc).PlaceCaret(0, 500, 0, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 25));
}

TEST_F(Caret, CaretBehindALineBreakStaysOnItsLine) {
  View.CharsPerLine = 4;
  TTestDoc t("abc{br}defg");
  TDoc& doc = t.Doc();
  View.LayOut(doc, 0);
  // The first line is "abc" and the break.  Placed, offset 4 is the start
  // of the next line; a caret stored at the end of the first line moves
  // before the break unless flag 2 is given.
  DocSelection(doc).PlaceCaret(0, 4, 0, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 4));
  EXPECT_EQ(DocSelection(doc).Caret.Line, 1);
  const TCaretPos endOfFirstLine{MakePos(0, 4), 0, 0};
  DocSelection(doc).SetCaret(endOfFirstLine, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 3));
  EXPECT_EQ(DocSelection(doc).Caret.Line, 0);
  DocSelection(doc).SetCaret(endOfFirstLine, 2);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 4));
  // With a selection nothing moves.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 0, 0, 0, 4);
  DocSelection(doc).SetCaret(endOfFirstLine, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 4));
}

TEST_F(Caret, ContinuationCellsArePassedAndPrevCharPosStopsAtTheStart) {
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1000+ 2000}\n"
      "{cell}\nC{cell}\n{row 0 1000^ 2000}");
  TDoc& doc = t.Doc();
  DocSelection(doc).PlaceCaret(3, 0, 0, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(4, 0));

  struct TCase {
    TTextPos From;
    bool Moved;
    TTextPos To;
  } cases[] = {
      {{0, 0}, false, {0, 0}},
      {{0, 1}, true, {0, 0}},
      {{1, 0}, true, {0, 1}},  // before the previous paragraph's cell end
  };
  for (const TCase& c : cases) {
    TTextPos p = c.From;
    EXPECT_EQ(DocSelection(doc).PrevCharPos(p), c.Moved);
    EXPECT_EQ(p, c.To);
  }
}

TEST_F(Caret, PixelPositionFromTheLineAndTheFormat) {
  TTestDoc t("plain {code:17=1}raised{code:17=0} again");
  TDoc& doc = t.Doc();
  // Baseline: line top 0 + ascent 180 twips = 12 pixels; the line's box
  // starts at x 50, and the line's x of 300 document units (1/16 pixel)
  // is 19 pixels.
  DocSelection(doc).PlaceCaret(0, 3, 0, 0);
  const int32_t normalAscent = DocSelection(doc).CaretFontAscent;
  const int32_t normalBottom = DocSelection(doc).CaretY + DocSelection(doc).CaretGeometry[1];
  EXPECT_EQ(DocSelection(doc).CaretX, 50 + 19 - DocSelection(doc).CaretGeometry[2]);
  EXPECT_EQ(DocSelection(doc).CaretY, 12 - normalAscent - DocSelection(doc).CaretGeometry[3]);
  // In superscript the caret is raised by its ascent x 100 / 65.
  DocSelection(doc).PlaceCaret(0, 9, 0, 0);
  ASSERT_EQ(DocSelection(doc).CaretFormat[cpScript], 1);
  EXPECT_EQ(DocSelection(doc).CaretY,
            12 - DocSelection(doc).CaretFontAscent * 100 / 65 - DocSelection(doc).CaretGeometry[3]);
  // The smaller caret ends well above the baseline.
  EXPECT_LT(DocSelection(doc).CaretY + DocSelection(doc).CaretGeometry[1], normalBottom - 4);
}

TEST_F(Caret, ScrollModesOfPrefCurPos) {
  // Forty paragraphs of one line: four lines a page, pages 1000 pixels
  // apart; a window 600 pixels high.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\n";
  text += "end";
  TTestDoc t(text);
  TDoc& doc = t.Doc();
  TFakeDocWindow& window = AttachWindow(doc);
  View.Extent = TSize{2000, 20000};
  struct TCase {
    int32_t Pref;
    int32_t Expected;  // the view's top after placing the caret on page 5
  } cases[] = {
      {3, 5000 - 600 + 16 + 2},   // only as far as needed: the caret rectangle's bottom at the window's bottom
      {1, 5000 - 300 + 8},        // the caret line centred
      {0, 5000 - 60},             // a tenth below the top
      {2, 5000 + 16 + 60 - 600},  // a tenth above the bottom
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pref);
    EditOptions.PrefCurPos = c.Pref;
    DocView(doc).ViewOrigin = TPoint{0, 0};
    DocSelection(doc).PlaceCaret(20, 0, 0, 0);
    EXPECT_EQ(DocSelection(doc).Caret.Page, 5);
    EXPECT_EQ(DocSelection(doc).GetCaretScrollMode(), c.Pref);
    EXPECT_NEAR(DocView(doc).ViewOrigin.Y, c.Expected, 20);
    EXPECT_TRUE(DocSelection(doc).IsCaretRectInView());
  }
  // With mode 3 a caret already in view does not move the view.
  EditOptions.PrefCurPos = 3;
  const TPoint origin = DocView(doc).ViewOrigin;
  DocSelection(doc).PlaceCaret(20, 2, 0, 0);
  EXPECT_EQ(DocView(doc).ViewOrigin, origin);
  (void)window;
}

TEST_F(Caret, SpotlightRepaintsWhenTheLitParagraphChanges) {
  TTestDoc t("first paragraph\nsecond one");
  TDoc& doc = t.Doc();
  DocSelection(doc).PlaceCaret(0, 0, 0, 0);
  DocView(doc).Spotlight = 1;
  struct TCase {
    int32_t Par, Offset;
    bool Repaints;
  } cases[] = {{0, 3, true}, {0, 8, false}, {1, 2, true}, {1, 2, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Par) + ":" + std::to_string(c.Offset));
    const int repaints = View.Repaints;
    DocSelection(doc).PlaceCaret(c.Par, c.Offset, 0, 0);
    EXPECT_EQ(View.Repaints, repaints + (c.Repaints ? 1 : 0));
  }
  // Without Spotlight a caret move repaints nothing.
  DocView(doc).Spotlight = 0;
  const int repaints = View.Repaints;
  DocSelection(doc).PlaceCaret(0, 1, 0, 0);
  EXPECT_EQ(View.Repaints, repaints);
}

TEST_F(Caret, OperationsLeaveTheCaretLocated) {
  TTestDoc t(
      "before\n"
      "A{cell}\nB{cell}\n{row 0 1000 2000}\n"
      "C{cell}\nD{cell}\n{row 0 1000 2000}\n"
      "after");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // Tab in the last cell: the caret goes to the new row's first cell, on
  // the page that shows it.
  DocSelection(doc).PlaceCaret(5, 0, 0, 0);
  DocState(doc).DoSimpleOperation(ocNextCellOrNewRow);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(7, 0));
  EXPECT_EQ(DocSelection(doc).Caret.Page, 1);
  EXPECT_EQ(DocSelection(doc).Caret.Line, 0);
  // Undo puts the caret back where it was.
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(5, 0));
  // Deleting the caret's row: the caret stands where the row was.
  DocSelection(doc).PlaceCaret(4, 0, 0, 0);
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 4, 0, 6, 1);
  DocState(doc).DoSimpleOperation(ocDeleteCells);
  EXPECT_EQ(t.Describe(4), "after");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(4, 0));
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
}

}  // namespace
