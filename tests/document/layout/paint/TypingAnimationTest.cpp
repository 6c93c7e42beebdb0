// The typed-character animation: what the line painter notes and leaves
// out, and the frames the idle work draws on the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/render/Direct2D.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace typinganimationtest {

namespace {

// A window whose client area is a bitmap the test looks at.
class TPictureWindow : public TOffscreenDocWindow {
 public:
  TPictureWindow() : TOffscreenDocWindow(400, 300), Picture(400, 300) { Picture.Fill(clWhite); }
  TCanvas* PaintCanvas() override { return &Picture.Canvas(); }
  void Release(bool) override {}
  TBitmap Picture;
};

struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

class TypingAnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    Manager = std::make_unique<TFontManager>();
    Arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
    SavedView = ViewOptions;
    ViewOptions.Flags &= ~vfSpecialSymbols;
    SavedTxtRender = TxtRender();
    SetTxtRender(2);
    CreateServiceBitmap(400, 300);
    ServiceBitmap()->AllocateDib();
  }
  void TearDown() override {
    if (Doc) DocState(Doc->Doc()).Window = nullptr;
    FreeServiceBitmap();
    Doc.reset();
    Manager.reset();
    ViewOptions = SavedView;
    SetTxtRender(SavedTxtRender);
    AnimatingDocument() = nullptr;
  }
  // Paragraphs in 12-point Arial, laid out; the document paints nothing
  // on its own (the test paints the lines).
  TDoc& Build(const std::vector<std::string>& pars) {
    std::string text;
    for (const std::string& p : pars) text += (text.empty() ? "" : "\n") + ("{font=" + std::to_string(Arial) + "}") + p;
    Doc = std::make_unique<TTestDoc>(text);
    for (int i = 0; i < Doc->ParCount(); ++i) Doc->Par(i).Relayout(true, 4320);
    DocCore(Doc->Doc()).SetMode(mfNoRepaint, true);
    return Doc->Doc();
  }
  TLine& Line(int par) { return *static_cast<TLine*>(Doc->Par(par).Lines->Items(0)); }
  // Paints the first line of each paragraph, 40 pixels apart from y 100.
  void PaintLines() {
    ServiceBitmap()->FillArea(0, 0, 432, 332, clWhite);
    for (int i = 0; i < Doc->ParCount(); ++i) Line(i).Paint(ServiceBitmap()->Canvas(), 20, pmAll, 100 + 40 * i);
  }
  static int Inked(const TBitmap& b, const TRect& r) {
    int n = 0;
    for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
      for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) n += b.Pixel(x, y) != clWhite;
    return n;
  }
  // Arms the animation for the character at (par, offset) as the text
  // insertion leaves it.
  void Place(TDoc& doc, int32_t par, int32_t offset) {
    TTypingAnimation& a = TypingAnimationOf(doc);
    a.State = taPlaced;
    a.Pos = TTextPos{par, offset};
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t Arial = 0;
  TViewOptions SavedView;
  int32_t SavedTxtRender = 0;
};

// ---------------------------------------------------------------------------
// The line painter

TEST_F(TypingAnimationTest, ThePainterLeavesTheTypedCharacterOutAndNotesWhereItGoes) {
  TDoc& doc = Build({"WWWW"});
  PaintLines();
  const TBitmap before = ServiceBitmap()->Bitmap();
  Place(doc, 0, 2);
  PaintLines();
  const TTypingAnimation& a = *DocView(doc).TypingAnimation;
  EXPECT_EQ(a.State, taFirstFrame);
  EXPECT_EQ(a.Char, u'W');
  EXPECT_EQ(a.Format[cpSize], 24);
  // The cell is the third W's: inked before, blank now; its neighbours stay.
  const TRect cell = a.CharRect;
  EXPECT_EQ(cell.Left, 20 + Line(0).GetCharX(2));
  EXPECT_EQ(cell.Right, 20 + Line(0).GetCharX(3));
  EXPECT_GT(cell.Bottom - cell.Top, 10);
  EXPECT_GT(Inked(before, cell), 20);
  EXPECT_EQ(Inked(ServiceBitmap()->Bitmap(), cell), 0);
  const TRect left = Rect(20 + Line(0).GetCharX(1), cell.Top, cell.Left, cell.Bottom);
  EXPECT_EQ(Inked(ServiceBitmap()->Bitmap(), left), Inked(before, left));
  // The start area: 15 cells wide from 3 cells before, 27 high from 12 above.
  const int32_t w = cell.Right - cell.Left, h = cell.Bottom - cell.Top;
  EXPECT_EQ(a.Rect, Bounds(cell.Left - 3 * w, cell.Top - 12 * h, 15 * w, 27 * h));
  // While the frames run the character stays out of every paint; once the
  // animation is over it is painted again.
  PaintLines();
  EXPECT_EQ(Inked(ServiceBitmap()->Bitmap(), cell), 0);
  TypingAnimationOf(doc).State = taIdle;
  PaintLines();
  EXPECT_EQ(Inked(ServiceBitmap()->Bitmap(), cell), Inked(before, cell));
}

TEST_F(TypingAnimationTest, OnlyThePlacedCharacterOfItsParagraphIsNoted) {
  struct TCase {
    const char* name;
    uint8_t state;
    int32_t par, offset;
    uint8_t after;
  };
  const TCase cases[] = {
      {"armed only: nothing placed yet", taArmed, 0, 1, taArmed},
      {"another paragraph's character", taPlaced, 5, 0, taPlaced},
      {"beyond the line", taPlaced, 0, 40, taPlaced},
      {"placed in the second paragraph", taPlaced, 1, 0, taFirstFrame},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build({"abc", "xyz"});
    TTypingAnimation& a = TypingAnimationOf(doc);
    a.State = c.state;
    a.Pos = TTextPos{c.par, c.offset};
    PaintLines();
    EXPECT_EQ(a.State, c.after) << c.name;
    if (c.after == taFirstFrame) {
      EXPECT_EQ(a.Char, u'x') << c.name;
    }
  }
}

TEST_F(TypingAnimationTest, APreviewPaintNeitherNotesNorHidesTheCharacter) {
  TDoc& doc = Build({"WWWW"});
  DocCore(doc).SetMode(mfPreview, true);
  Place(doc, 0, 1);
  PaintLines();
  EXPECT_EQ(DocView(doc).TypingAnimation->State, taPlaced);
}

// ---------------------------------------------------------------------------
// The frames on the clock

TEST_F(TypingAnimationTest, ElevenFramesAtLeast25MsApartShrinkOntoTheCharacter) {
  TScopedManualClock clock;
  TDoc& doc = Build({"WWWW"});
  TPictureWindow window;
  DocState(doc).Window = &window;
  Place(doc, 0, 2);
  PaintLines();
  TTypingAnimation& a = *DocView(doc).TypingAnimation;
  const TRect cell = a.CharRect;
  // The first frame comes at once and makes this the animating document.
  DocView(doc).StepTypingAnimation();
  EXPECT_EQ(a.State, 4);
  EXPECT_EQ(AnimatingDocument(), &doc);
  std::vector<int> ink{Inked(window.Picture, a.Rect)};
  int frames = 1;
  for (int guard = 0; guard < 100 && a.State < taDone; ++guard) {
    const uint8_t state = a.State;
    clock.Clock.Advance(24);
    DocView(doc).StepTypingAnimation();
    EXPECT_EQ(a.State, state) << "24 ms after frame " << frames;
    clock.Clock.Advance(1);
    DocView(doc).StepTypingAnimation();
    ASSERT_EQ(a.State, state + 1) << "25 ms after frame " << frames;
    ++frames;
    ink.push_back(Inked(window.Picture, a.Rect));
  }
  EXPECT_EQ(frames, 11);
  // Each frame is drawn over the kept picture: the ink shrinks from a
  // large character to one about the size of the character itself.
  EXPECT_GT(ink.front(), 4 * ink.back());
  EXPECT_GT(ink.back(), 0);
  for (size_t k = 1; k < ink.size(); ++k) EXPECT_LE(ink[k], ink[k - 1] + 2) << "frame " << k;
  EXPECT_GT(Inked(window.Picture, cell), 0);
  // The step after the last frame ends it, without waiting.
  DocView(doc).StepTypingAnimation();
  EXPECT_EQ(a.State, taIdle);
  EXPECT_EQ(AnimatingDocument(), nullptr);
}

TEST_F(TypingAnimationTest, NothingStepsBeforeThePainterNotedTheCharacter) {
  TScopedManualClock clock;
  TDoc& doc = Build({"abc"});
  for (uint8_t state : {taIdle, taArmed, taPlaced}) {
    TypingAnimationOf(doc).State = state;
    clock.Clock.Advance(100);
    DocView(doc).StepTypingAnimation();
    EXPECT_EQ(DocView(doc).TypingAnimation->State, state);
    EXPECT_EQ(AnimatingDocument(), nullptr);
  }
}

TEST_F(TypingAnimationTest, FinishingEndsANotedAnimationButKeepsAnArmedOne) {
  TDoc& doc = Build({"abc"});
  const struct {
    uint8_t state, after;
  } cases[] = {{taIdle, taIdle}, {taArmed, taArmed}, {taPlaced, taPlaced}, {taFirstFrame, taIdle}, {9, taIdle}};
  for (const auto& c : cases) {
    TypingAnimationOf(doc).State = c.state;
    if (c.state >= taFirstFrame) AnimatingDocument() = &doc;
    DocView(doc).FinishTypingAnimation(nullptr);
    EXPECT_EQ(DocView(doc).TypingAnimation->State, c.after) << int(c.state);
    if (c.state >= taFirstFrame) {
      EXPECT_EQ(AnimatingDocument(), nullptr) << int(c.state);
    }
  }
}

TEST_F(TypingAnimationTest, AnotherDocumentsRunningAnimationEndsWhenANewOneStarts) {
  TScopedManualClock clock;
  TDoc& doc = Build({"abc"});
  TTestDoc other("xyz");
  DocCore(other.Doc()).SetMode(mfNoRepaint, true);
  TypingAnimationOf(other.Doc()).State = 7;
  AnimatingDocument() = &other.Doc();
  Place(doc, 0, 1);
  PaintLines();
  DocView(doc).StepTypingAnimation();
  EXPECT_EQ(DocView(other.Doc()).TypingAnimation->State, taIdle);
  EXPECT_EQ(AnimatingDocument(), &doc);
}

TEST_F(TypingAnimationTest, AClosedDocumentIsNoLongerTheAnimatingOne) {
  auto other = std::make_unique<TTestDoc>("xyz");
  AnimatingDocument() = &other->Doc();
  other.reset();
  EXPECT_EQ(AnimatingDocument(), nullptr);
}

}  // namespace

}  // namespace typinganimationtest
