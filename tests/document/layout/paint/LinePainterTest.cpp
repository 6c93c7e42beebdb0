/*
 * Tests how laid-out lines are turned into pixels: the whole-pixel character widths fitted for the
 * screen, the painting passes, highlight and spelling marks, list labels and printing. A test
 * builds a small document from a text description, lays its paragraphs out for a width, paints
 * lines into one shared service bitmap and then reads positions, flags or pixel colours back.
 * Options, the text renderer, the width budget and the installed services are process-wide, so the
 * fixture or a small restoring struct puts back what a test changes. The last two tests compare
 * whole pictures with stored references instead of counting pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/layout/lines/LineBreaker.h"
#include "document/layout/paint/DocumentPaint.h"
#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ScreenWidths.h"
#include "document/layout/paint/SearchMarks.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/render/Direct2D.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/layout/lines/ListLabelLayout.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/objects/ModelObjectServices.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Printers.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/document/layout/paint/ReferencePicture.h"
#include "tests/support/TestSupport.h"

namespace linepaintertest {

namespace {

// Clears the default format fonts from its destructor, so it works through its place among the
// fixture's members and not through a call.
struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

// Holds one document at a time together with the font manager and the saved global options. Build
// replaces the document, so a TLine or TPar reference taken before a second Build must not be used
// after it.
class LinePainterTest : public testing::Test {
 protected:
  // The global options are copied before the first change to them, or TearDown would bring back
  // the test's own settings. The font manager is created before the font is looked up, and the
  // handle found is what Build writes into the descriptions.
  void SetUp() override {
    Manager = std::make_unique<TFontManager>();
    Arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
    SavedView = ViewOptions;
    SavedGeneral = GeneralOptions;
    // Formatting marks are off by default here, so a test that counts ink sees the text alone;
    // tests about marks turn the flag on themselves.
    ViewOptions.Flags &= ~vfSpecialSymbols;
    ViewOptions.FldShading = 2;
    // The low byte of the colour is red, giving red 255 with green and blue 0. That is the colour
    // the spelling tests look for through Reddish.
    GeneralOptions.SCUL = 0x020000FF;
    // Whole-pixel text from the fitted widths, whatever ran before.
    SavedTxtRender = TxtRender();
    SetTxtRender(2);
    CreateServiceBitmap(400, 300);
  }
  void TearDown() override {
    // Spelling services are locals of the test bodies, so the painter's pointer to one is taken
    // away before anything else is torn down.
    SetPaintSpellingService(nullptr);
    FreeServiceBitmap();
    Doc.reset();
    Manager.reset();
    ViewOptions = SavedView;
    GeneralOptions = SavedGeneral;
    SetTxtRender(SavedTxtRender);
  }
  // A document in 12-point Arial, every paragraph laid out for the width.
  TDoc& Build(const std::string& description, int32_t width = 4320) {
    std::string text;
    size_t start = 0;
    // The comparison includes the end of the string, so an empty description still gives one
    // paragraph and a trailing line break gives a last empty one. For "A\nB", of length 3, start
    // takes the values 0 and 2 and then 4, which ends the loop.
    while (start <= description.size()) {
      size_t end = description.find('\n', start);
      if (end == std::string::npos) end = description.size();
      std::string line = description.substr(start, end - start);
      // A bracketed paragraph prefix has to stay first, so the font tag goes behind it: for
      // "[align=3]Text" the closing bracket is at index 8 and the tag is inserted at 9. Testing
      // for ']' first also keeps line[0] from being read on an empty line.
      const size_t body = line.rfind(']') != std::string::npos && line[0] == '[' ? line.find(']') + 1 : 0;
      line.insert(body, "{font=" + std::to_string(Arial) + "}");
      text += line + (end < description.size() ? "\n" : "");
      start = end + 1;
    }
    Doc = std::make_unique<TTestDoc>(text);
    for (int i = 0; i < Doc->ParCount(); ++i) Doc->Par(i).Relayout(true, width);
    return Doc->Doc();
  }
  TLine& Line(int par, int line) { return *static_cast<TLine*>(Doc->Par(par).Lines->Items(line)); }
  // Paints every line of every paragraph one below the other from (x, y);
  // gives the bottom.
  int32_t PaintAll(uint8_t mode = pmAll, int32_t x = 4, int32_t y = 4) {
    for (int i = 0; i < Doc->ParCount(); ++i) {
      TPar& par = Doc->Par(i);
      for (int k = 0; par.Lines && k < par.Lines->Count(); ++k) {
        TLine& l = Line(i, k);
        l.Paint(ServiceBitmap()->Canvas(), x, mode, y);
        y += l.GetPixelHeight();
      }
    }
    return y;
  }
  // Copies the top left corner of the service bitmap into a bitmap of its own, at the same scale,
  // for comparison with a reference picture.
  TBitmap Crop(int32_t width, int32_t height) {
    TBitmap out(width, height);
    out.Canvas().CopyRect(Rect(0, 0, width, height), ServiceBitmap()->Bitmap(), Rect(0, 0, width, height));
    return out;
  }
  // The right and bottom edges are outside the count, so neighbouring rectangles that share an
  // edge count no pixel twice. An empty rectangle gives 0.
  int CountPixels(const TRect& r, bool (*test)(TColor)) {
    int n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) n += test(ServiceBitmap()->GetPixel(x, y));
    return n;
  }
  static bool NotWhite(TColor c) { return c != clWhite; }
  // The thresholds leave room for blended edge pixels, so a mark need not be pure red to count,
  // while black, grey and white all fail.
  static bool Reddish(TColor c) { return GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120; }

  // Declared first and therefore destroyed last: the default fonts are reset after the saved
  // options, the document and the manager are gone.
  TDefaultFontsGuard Guard;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t Arial = 0;
  TViewOptions SavedView;
  TGeneralOptions SavedGeneral;
  int32_t SavedTxtRender = 0;
};

// ---------------------------------------------------------------------------
// Screen widths

TEST_F(LinePainterTest, FittedWidthsStayNearTheLayoutPositions) {
  Build("Typography keeps every glyph near its place: illuminating minimal jiffy lilliputian words.", 20000);
  TLine& line = Line(0, 0);
  TParText text(Doc->Par(0));
  // At 100 percent XBefore counts sixteenths of a pixel, so a value of 160 is pixel 10.
  // Whole-pixel widths drift from that inside a word, and the spaces take the drift up again. This
  // is why the limit is tighter just after a space, 1.5 pixels against 2.5 elsewhere.
  for (int32_t n = 1; n <= line.Count; ++n) {
    const double layout = line.XBefore(n) / 16.0;
    const char16_t prev = text.Text[line.FirstChar + n - 1];
    const double limit = prev == u' ' ? 1.5 : 2.5;
    EXPECT_LE(std::fabs(line.GetCharX(n) - layout), limit) << "character " << n;
  }
  // Nothing here fits the line explicitly: asking for character positions has done it and set the
  // flag.
  EXPECT_TRUE(line.Flags & lfScreenWidthsValid);
}

TEST_F(LinePainterTest, AZoomChangeMeasuresEveryLineAgain) {
  TDoc& doc = Build("Zooming changes what the screen draws at every size of the text on the page.", 3000);
  TPar& par = Doc->Par(0);
  ASSERT_GE(par.GetLineCount(), 2);
  // Every line is fitted at 100 percent first, so that the second line has widths to lose when the
  // zoom changes.
  for (int k = 0; k < par.GetLineCount(); ++k) FitScreenWidths(Line(0, k));
  const int32_t at100 = ScreenWidthOf(Line(0, 0), 0);
  // Both zoom values go into the key, one in the low 16 bits and the other above them, so a change
  // to either one makes the kept widths stale. At 200 and 200 the key is 200 + 13107200 =
  // 13107400.
  DocZoom(doc).Zoom = DocZoom(doc).SecondZoom = 200;
  FitScreenWidths(Line(0, 0));
  // The key changed: every line lost its widths, the painted one has new.
  EXPECT_TRUE(Line(0, 0).Flags & lfScreenWidthsValid);
  EXPECT_FALSE(Line(0, 1).Flags & lfScreenWidthsValid);
  EXPECT_EQ(par.ScreenWidthKey, 200 | (200 << 16));
  EXPECT_NEAR(ScreenWidthOf(Line(0, 0), 0), 2 * at100, 1);
  TLine& line = Line(0, 1);
  // GetCharX answers in unzoomed pixels even when the widths were fitted at 200 percent, so the
  // position is zoomed before it is compared with twice the layout position. Rounding back and
  // forth costs a few pixels, hence the limit of 4.
  for (int32_t n = 1; n <= line.Count; ++n)
    EXPECT_LE(std::abs(DocView(doc).ApplyZoom(line.GetCharX(n)) - line.XBefore(n) * 2 / 16), 4) << n;
}

// The widths all paragraphs keep stay within the budget: the least recently
// used paragraph's go first (its lines count as not fitted and are measured
// again to the same widths), the paragraph in use keeps its own even past
// the budget, and a paragraph that goes takes its widths with it.
TEST_F(LinePainterTest, ScreenWidthsPastTheBudgetGoLeastRecentlyUsedFirst) {
  // The budget is shared by all documents, so it is put back even when an assertion ends the test
  // early.
  struct TRestore {
    ~TRestore() { SetScreenWidthBudget(DefaultScreenWidthBudget); }
  } restore;
  Build(
      "Alpha paragraph with a few words.\nBravo paragraph, a few more words.\nCharlie, the third one, longer than "
      "both.");
  // Reading the widths is also what fits them and marks the paragraph as the most recently used,
  // so the order in which this lambda is called decides which paragraph is dropped later.
  const auto widths = [&](int i) {
    std::vector<int32_t> out;
    for (int k = 0; k < Doc->Par(i).GetLineCount(); ++k)
      for (int32_t n = 0; n < Line(i, k).Count; ++n) out.push_back(ScreenWidthOf(Line(i, k), n));
    return out;
  };
  const auto fitted = [&](int i) { return Doc->Par(i).ScreenWidthData() != nullptr; };
  std::vector<int32_t> first[3];
  for (int i = 0; i < 3; ++i) first[i] = widths(i);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fitted(i)) << i;
  EXPECT_GE(KeptScreenWidths(),
            Doc->Par(0).ScreenWidthCount() + Doc->Par(1).ScreenWidthCount() + Doc->Par(2).ScreenWidthCount());

  // Alpha used again, then Charlie's widths made anew with room for Alpha's
  // only: Bravo, the least recently used, goes.
  widths(0);
  // After the first round and the second use of Alpha, the order from least to most recently used
  // is Bravo, Charlie, Alpha. Charlie's widths are then freed and asked for again, so something
  // has to make room while Charlie itself is exempt as the paragraph in use.
  SetScreenWidthBudget(Doc->Par(0).ScreenWidthCount());
  Doc->Par(2).FreeScreenWidths();
  EXPECT_FALSE(Line(2, 0).Flags & lfScreenWidthsValid);
  EXPECT_EQ(widths(2), first[2]);
  EXPECT_TRUE(fitted(0));
  EXPECT_FALSE(fitted(1));
  EXPECT_FALSE(Line(1, 0).Flags & lfScreenWidthsValid);
  // Asked again, Bravo's widths come back the same.
  EXPECT_EQ(widths(1), first[1]);
  EXPECT_TRUE(fitted(1));
  // The paragraph in use is not held to the budget, so its own count is subtracted first; only
  // what the others keep has to fit.
  EXPECT_LE(KeptScreenWidths() - Doc->Par(1).ScreenWidthCount(), Doc->Par(0).ScreenWidthCount());

  // No budget at all: only the paragraph in use keeps its widths.
  SetScreenWidthBudget(0);
  // Alpha's widths are freed so that the next reading has to fit them again under the zero budget,
  // whatever the steps before left in place.
  Doc->Par(0).FreeScreenWidths();
  EXPECT_EQ(widths(0), first[0]);
  EXPECT_TRUE(fitted(0));
  EXPECT_FALSE(fitted(1));
  EXPECT_FALSE(fitted(2));
  EXPECT_EQ(KeptScreenWidths(), Doc->Par(0).ScreenWidthCount());

  Doc.reset();
  EXPECT_EQ(KeptScreenWidths(), 0);
}

TEST_F(LinePainterTest, JustifiedSpacesEndExactlyAtTheirLayoutPositions) {
  Build("[align=3]Justified lines stretch their spaces wide, and the painter never narrows one of them at all.", 3600);
  ASSERT_GE(Doc->Par(0).GetLineCount(), 2);
  TLine& line = Line(0, 0);
  TParText text(Doc->Par(0));
  FitScreenWidths(line);
  // Adds up the fitted widths from the line's rounded start. At each inner space the running sum
  // must equal the rounded layout position of the next character, which means that a space absorbs
  // the rounding errors of the word before it.
  int32_t end = MulDiv(line.XBefore(0), 1, 16);
  int spaces = 0;
  for (int32_t n = 0; n < line.Count; ++n) {
    const int32_t start = end;
    end += ScreenWidthOf(line, n);
    // A space that is the last character of the line has no following character to line up with
    // and is left out.
    if (text.Text[line.FirstChar + n] == u' ' && n + 1 < line.Count) {
      ++spaces;
      EXPECT_EQ(end, MulDiv(line.XBefore(n + 1), 1, 16)) << "space " << n;
      EXPECT_GE(end, start) << "space " << n;
    }
  }
  // Without this a line that held no inner spaces would pass with nothing compared.
  EXPECT_GT(spaces, 3);
}

// Lines of plain characters are measured at the zoom without the line
// breaker: the fitted widths must be those the breaker's measuring gives,
// whatever the fonts, formats, alignments, zooms and the characters that
// send a line back to the breaker.
TEST_F(LinePainterTest, PlainLinesFitTheWidthsOfTheBreakersMeasuring) {
  // Plain measuring is a global switch that the loop below flips, so it is turned on again on
  // every way out of the test.
  struct TRestore {
    ~TRestore() { SetPlainScreenMeasuring(true); }
  } restore;
  const std::string times =
      "{font=" + std::to_string(FindFontByName(u"Times New Roman", DEFAULT_CHARSET)->Handle) + "}";
  const std::string arial = "{font=" + std::to_string(Arial) + "}";
  // Pieces to be strung together at random. Besides ordinary words they hold kerning pairs,
  // special spaces and hyphens, tabs, other scripts, changes of format and bookmark ends, so that
  // both easy lines and lines needing the breaker turn up, often within one paragraph.
  const std::vector<std::string> items = {"The ",
                                          "quick",
                                          " ",
                                          "  ",
                                          "AVAWAY",
                                          "wavy-lines",
                                          "lilliputian",
                                          "\\u2014",
                                          "\\u00A0",
                                          "\\u2003",
                                          "\\u202F",
                                          "\\u000F",
                                          "{nbsp}",
                                          "{opthy}",
                                          "{nbhy}",
                                          "{tab}",
                                          "\\u4E00\\u3002",
                                          "\\u0416\\u00E9",
                                          "{size=18}",
                                          "{size=31}",
                                          "{b}",
                                          "{/b}",
                                          "{i}",
                                          "{/i}",
                                          "{spacing=30}",
                                          "{spacing=-300}",
                                          "{spacing=0}",
                                          "{kern=2}",
                                          "{kern=0}",
                                          "{caps}",
                                          "{/caps}",
                                          "{smallcaps}",
                                          "{/smallcaps}",
                                          "{offset=3}",
                                          "{offset=0}",
                                          "{script=1}",
                                          "{script=0}",
                                          "{br}",
                                          "{<mark}",
                                          "{>mark}",
                                          arial,
                                          times,
                                          "xxxxxxxxxxxxxxxxxxxxxxxx"};
  const std::vector<std::string> formats = {"", "[align=1]", "[align=2]", "[align=3]", "[left=200 first=-100]"};
  // The width of 1 leaves room for practically nothing and forces the shortest lines the layout
  // can make; 6000 lets short paragraphs stay on one line.
  const int32_t widths[] = {1, 900, 2400, 6000};
  // The fixed seed makes the random documents the same on each run, so a failure can be repeated.
  // The result takes bits 16 to 30 of the state, a number from 0 to 32767.
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Justified lines stretch wide spaces, which the fitting takes at their
  // measured width; then random paragraphs.
  const std::vector<std::string> fixed = {
      "[align=3]Wide\\u2003spaces\\u2003stretch\\u2003in\\u2003justified\\u2003lines\\u2003too, "
      "narrow\\u202Fones\\u202Fas\\u202Fwell.",
      "[align=3]No{nbsp}break{nbsp}spaces{nbsp}stretch{nbsp}on{nbsp}request{nbsp}only, "
      "and\\u00A0these\\u00A0as\\u00A0well."};
  for (int round = 0; round < 120; ++round) {
    std::string description = round < 2 ? fixed[size_t(round)] : "";
    // Rounds 0 and 1 use the two fixed descriptions and skip the random building; later rounds
    // make one to three paragraphs of 1 to 30 pieces each.
    const int pars = round < 2 ? 0 : 1 + int(next() % 3);
    for (int k = 0; k < pars; ++k) {
      description += formats[next() % formats.size()];
      const int n = 1 + int(next() % 30);
      for (int i = 0; i < n; ++i) description += items[next() % items.size()];
      // A bookmark opened by the random pieces gets an end if the description has none so far. The
      // search covers the whole text built up to here, not just the current paragraph.
      if (description.find("{<mark}") != std::string::npos && description.find("{>mark}") == std::string::npos)
        description += "{>mark}";
      if (k + 1 < pars) description += "\n";
    }
    // Round 1 always runs with no-break spaces stretched, since its text is about them; the others
    // draw the setting at random. It is set before Build so that the layout already sees it.
    GeneralOptions.FlagsDOn = round == 1 || next() % 2 ? jfStretchNoBreakSpaces : 0;
    TDoc& doc = Build(description, round < 2 ? 2400 : widths[next() % 4]);
    for (const int32_t zoom : {75, 100, 150, 200}) {
      DocZoom(doc).Zoom = DocZoom(doc).SecondZoom = zoom;
      std::vector<int32_t> fitted[2];
      // The bool is also the index: fitted[0] gets the breaker's measurements and fitted[1] the
      // plain ones, for the same lines at the same zoom.
      for (const bool plain : {false, true}) {
        SetPlainScreenMeasuring(plain);
        for (int i = 0; i < Doc->ParCount(); ++i) {
          TPar& par = Doc->Par(i);
          for (int k = 0; k < par.GetLineCount(); ++k) {
            TLine& line = Line(i, k);
            // Dropping the flag forces a new measurement. Otherwise the second run would hand back
            // the widths kept from the first and the comparison would prove nothing.
            line.Flags &= ~lfScreenWidthsValid;
            FitScreenWidths(line);
            // The start pixel is compared too, because a line shifted sideways as a whole would
            // have the same widths.
            fitted[plain].push_back(LineStartPixel(line));
            for (int32_t n = 0; n < line.Count; ++n) fitted[plain].push_back(ScreenWidthOf(line, n));
          }
        }
      }
      EXPECT_EQ(fitted[0], fitted[1]) << description << " at " << zoom << " %";
    }
  }
}

// ---------------------------------------------------------------------------
// Passes, marks and the renderer

TEST_F(LinePainterTest, APageBreakShowsItsLabelOnlyInTheBackgroundPassWithMarksShown) {
  Build("Before{page}{nopar}\nAfter");
  TLine* breakLine = nullptr;
  for (int k = 0; k < Doc->Par(0).GetLineCount(); ++k)
    if (Line(0, k).EndsWithPageBreak()) breakLine = &Line(0, k);
  ASSERT_NE(breakLine, nullptr);
  // "Before" and the page break.
  ASSERT_EQ(breakLine->Count, 7);
  const int32_t x0 = 4 + breakLine->GetCharX(6);
  const TRect labelArea = Rect(x0, 0, 400, 40);
  // Wipes the bitmap, sets or clears the marks flag, paints one pass and returns the ink in the
  // label area. The bitmap keeps the picture of the last call.
  auto paint = [&](bool marks, uint8_t mode) {
    ServiceBitmap()->FillArea(0, 0, 432, 332, clWhite);
    ViewOptions.Flags = marks ? (ViewOptions.Flags | vfSpecialSymbols) : (ViewOptions.Flags & ~vfSpecialSymbols);
    breakLine->Paint(ServiceBitmap()->Canvas(), 4, mode, 10);
    return CountPixels(labelArea, NotWhite);
  };
  EXPECT_EQ(paint(false, pmAll), 0);
  EXPECT_EQ(paint(true, pmText), 0);
  EXPECT_GT(paint(true, pmBackground), 40);
  // The label is the page-break text between solid lines.
  const int32_t mid = 10 + breakLine->GetPixelHeight() / 2;
  int solid = 0;
  for (int32_t x = x0; x < x0 + 10; ++x) solid += ServiceBitmap()->GetPixel(x, mid) != clWhite;
  EXPECT_EQ(solid, 10);
}

// The view shows the formatting marks (spaces as dots) and the field
// shading; a print job's sheet shows the line's text only.
TEST_F(LinePainterTest, APrintedLineShowsNoFormattingMarksNorFieldShading) {
  Build("Printed {<F:0:33}field{>F} words");
  ViewOptions.Flags |= vfSpecialSymbols;
  GeneralOptions.FlagsDOn |= fdSpaceDots;
  ViewOptions.FldShading = 2;
  auto silver = [](TColor c) { return c == 0xC0C0C0; };
  TLine& line = Line(0, 0);
  line.Paint(ServiceBitmap()->Canvas(), 4, pmAll, 4);
  // On screen: the shading behind "field", and more ink with the marks.
  EXPECT_GT(CountPixels(Rect(0, 0, 400, 40), silver), 50);
  // Serves as the measure for the next painting: the same line without marks has to leave less
  // ink, which shows that the marks really were drawn on screen.
  const int marked = CountPixels(Rect(0, 0, 400, 40), NotWhite);
  ServiceBitmap()->FillArea(0, 0, 432, 332, clWhite);
  ViewOptions.Flags &= ~vfSpecialSymbols;
  line.Paint(ServiceBitmap()->Canvas(), 4, pmAll, 4);
  EXPECT_LT(CountPixels(Rect(0, 0, 400, 40), NotWhite), marked);
  // The marks are switched on again so that the printing below happens with them enabled; their
  // absence from the sheet is then the printer's doing and not the option's.
  ViewOptions.Flags |= vfSpecialSymbols;

  TTempFolders tmp;
  const std::string pdf = tmp.Path("line.pdf");
  auto job = TPrintJob::Create("", pdf);
  ASSERT_NE(job, nullptr);
  // The sheet is given in twips: 12240 by 15840 is 8.5 by 11 inches.
  job->SetSheet(12240, 15840, false, "");
  ASSERT_TRUE(job->Begin("Line"));
  TCanvas* sheet = job->BeginPage();
  ASSERT_NE(sheet, nullptr);
  line.Paint(*sheet, 300, pmAll, 300);
  ASSERT_TRUE(job->EndPage());
  ASSERT_TRUE(job->End());
  // Without the tool the contents of the file cannot be read, so the test stops as skipped. The
  // screen checks and the print job itself have been tested by then.
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  const std::string text = pdfcheck::PageText(pdf, 1);
  EXPECT_EQ(pdfcheck::Words(text), (std::vector<std::string>{"Printed", "field", "words"})) << text;
  EXPECT_EQ(text.find("\u00B6"), std::string::npos);
  EXPECT_EQ(text.find("\u00B7"), std::string::npos);
  // No silver band (at the job's 300 dots per inch the line's pixels are
  // the sheet's): no run of silver longer than the edges of letters give.
  const pdfcheck::TGreyPage page = pdfcheck::RenderPage(pdf, 1, 300);
  ASSERT_GT(page.Width, 0);
  int longest = 0;
  for (int y = 300; y < 340; ++y)
    for (int x = 300, run = 0; x < 700; ++x) {
      // Silver is 192 in grey, and the band from 185 to 200 allows for rendering differences. A
      // pixel outside it sets the run back to 0, and each row starts a new run. Shading behind
      // "field" would give a run as long as the word.
      run = page.At(x, y) >= 185 && page.At(x, y) <= 200 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  EXPECT_LT(longest, 6);
}

TEST_F(LinePainterTest, PreviewsAlwaysUseWholePixelTextAndAFailedGlyphRunSwitchesToIt) {
  TDoc& doc = Build("Glyph runs");
  InitDirect2D();
  SetTxtRender(4);
  EXPECT_TRUE(UseDirectWrite(doc));
  // Preview mode alone turns glyph runs off, with the renderer and the text setting unchanged;
  // PopMode ends it before the next step.
  DocCore(doc).PushModeOn(mfPreview);
  EXPECT_FALSE(UseDirectWrite(doc));
  DocCore(doc).PopMode();

  // Makes the glyph run drawing fail. The failure is noticed while painting: the line is drawn by
  // the other method in the same call, Direct2D counts as unavailable from then on and the text
  // setting drops to 0.
  SetGlyphRunRendererAvailable(false);
  Line(0, 0).Paint(ServiceBitmap()->Canvas(), 4, pmText, 4);
  EXPECT_FALSE(Direct2DAvailable());
  EXPECT_EQ(TxtRender(), 0);
  EXPECT_FALSE(UseDirectWrite(doc));
  // The text was drawn all the same.
  EXPECT_GT(CountPixels(Rect(0, 0, 100, 30), NotWhite), 20);
  // TearDown restores the text setting but not the renderer, so it is made available and started
  // again here for the tests that follow.
  SetGlyphRunRendererAvailable(true);
  InitDirect2D();
}

TEST_F(LinePainterTest, GlyphRunsDrawOnlyInTheTextPassAtTheLayoutPositions) {
  TDoc& doc = Build("Glyph runs at exact places");
  InitDirect2D();
  SetTxtRender(3);
  ASSERT_TRUE(UseDirectWrite(doc));
  TLine& line = Line(0, 0);
  // Positions come from the layout, not from fitted widths.
  for (int32_t n = 0; n <= line.Count; ++n) EXPECT_EQ(line.GetCharX(n), MulDiv(line.XBefore(n), 1, 16)) << n;
  // Both other passes are painted before the text pass, while the bitmap is still blank, so any
  // ink they left would show up in the count of 0.
  line.Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 4);
  line.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  EXPECT_EQ(CountPixels(Rect(0, 0, 400, 40), NotWhite), 0);
  line.Paint(ServiceBitmap()->Canvas(), 4, pmText, 4);
  const int inked = CountPixels(Rect(0, 0, 400, 40), NotWhite);
  EXPECT_GT(inked, 50);
  // The ink ends where the layout ends the line.
  EXPECT_EQ(CountPixels(Rect(4 + line.GetCharX(line.Count) + 2, 0, 400, 40), NotWhite), 0);
}

TEST_F(LinePainterTest, SearchMarksBecomeRectanglesOfTheirKindsExceptWhereSelected) {
  TDoc& doc = Build("cat and cat and cat\nno cat");
  TCompoundFragment occurrences, hits;
  occurrences.SetCount(0);
  hits.SetCount(0);
  // In "cat and cat and cat" the words cover characters 0 to 3, 8 to 11 and 16 to 19, the end
  // being exclusive. The hit is in the second paragraph, characters 3 to 6 of "no cat".
  occurrences.Add(0, 0, 0, 3);
  occurrences.Add(0, 8, 0, 11);
  occurrences.Add(0, 16, 0, 19);
  hits.Add(1, 3, 1, 6);
  // The first occurrence is the selection: painted as the selection only.
  DocSelection(doc).Selection->Reset();
  // Reset leaves a caret behind, so the count is set to 0 to make the range added next the only
  // one.
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 0, 3);
  TSearchMarks marks;
  marks.Occurrences = &occurrences;
  marks.Hits = &hits;
  SetPaintedSearchMarks(&marks);
  TLine& first = Line(0, 0);
  first.Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 4);
  // Three occurrences but two rectangles: the one at 0 to 3 is covered by the selection and
  // appears under kind 0 instead. The remaining two are the words at 8 and 16, in the order of the
  // text.
  ASSERT_EQ(DocView(doc).HighlightRects[kOccurrenceHighlightKind].size(), 2u);
  EXPECT_EQ(DocView(doc).HighlightRects[kOccurrenceHighlightKind][0].Left, 4 + first.GetCharX(8));
  EXPECT_EQ(DocView(doc).HighlightRects[kOccurrenceHighlightKind][1].Right, 4 + first.GetCharX(19));
  EXPECT_EQ(DocView(doc).HighlightRects[0].size(), 1u);
  EXPECT_TRUE(DocView(doc).HighlightRects[kFindHitHighlightKind].empty());
  Line(1, 0).Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 30);
  ASSERT_EQ(DocView(doc).HighlightRects[kFindHitHighlightKind].size(), 1u);
  EXPECT_EQ(DocView(doc).HighlightRects[kFindHitHighlightKind][0].Left, 4 + Line(1, 0).GetCharX(3));
  // The selection's kind is the current one again after the marks.
  EXPECT_EQ(DocView(doc).GetGeometry().HighlightKind, 0);
  SetPaintedSearchMarks(nullptr);
  // The rectangles of the earlier passes are emptied first, so that what is found afterwards can
  // only come from painting without search marks.
  for (auto& rects : DocView(doc).HighlightRects) rects.clear();
  first.Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 4);
  EXPECT_TRUE(DocView(doc).HighlightRects[kOccurrenceHighlightKind].empty());
}

TEST_F(LinePainterTest, TheSelectionOfALineBecomesHighlightRectangles) {
  TDoc& doc = Build("Select some words here.\nSecond paragraph.");
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(0);
  // The selection runs from the middle of the first paragraph to character 6 of the second. Each
  // line contributes its own part: the first from character 7 to its end, the second from its
  // start to character 6.
  DocSelection(doc).Selection->Add(0, 7, 1, 6);
  TLine& first = Line(0, 0);
  first.Paint(ServiceBitmap()->Canvas(), 4, pmText, 4);
  EXPECT_TRUE(DocView(doc).HighlightRects[0].empty());  // only the background pass collects
  first.Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 4);
  ASSERT_EQ(DocView(doc).HighlightRects[0].size(), 1u);
  const TRect r = DocView(doc).HighlightRects[0][0];
  EXPECT_EQ(r.Left, 4 + first.GetCharX(7));
  EXPECT_EQ(r.Right, 4 + first.GetCharX(first.Count));
  EXPECT_EQ(r.Top, 4);
  EXPECT_EQ(r.Height(), first.GetPixelHeight());
  DocView(doc).HighlightRects[0].clear();
  Line(1, 0).Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 30);
  ASSERT_EQ(DocView(doc).HighlightRects[0].size(), 1u);
  EXPECT_EQ(DocView(doc).HighlightRects[0][0].Right, 4 + Line(1, 0).GetCharX(6));
  // A caret collects nothing, and neither does a preview.
  DocView(doc).HighlightRects[0].clear();
  // With nothing but a caret the selection has no width, and the background pass adds no rectangle
  // for it.
  DocSelection(doc).Selection->Reset();
  Line(0, 0).Paint(ServiceBitmap()->Canvas(), 4, pmBackground, 4);
  EXPECT_TRUE(DocView(doc).HighlightRects[0].empty());
}

// The spelling service of the tests: checking a line marks the word "wrod"
// in it and records the range asked for.
class TFakeSpelling : public TPaintSpellingService {
 public:
  bool BackgroundCheckingOn() override { return On; }
  // Works on paragraph positions, with the end exclusive. In "A wrod here" the word is found at 2
  // and ends at 6, so it is marked if the range reaches at least to 6; a word cut off by the end
  // of the range is left unmarked.
  void CheckLine(TDoc& doc, int32_t index, int32_t from, int32_t to) override {
    ++Checks;
    Ranges.push_back({from, to});
    TPar& par = *DocCore(doc).GetPar(index);
    TParText text(par);
    const std::u16string s(text.Text);
    const size_t at = s.find(u"wrod", size_t(from));
    if (at != std::u16string::npos && int32_t(at) + 4 <= to) par.AddSpellError(int32_t(at), 4, false);
    // Records the range as checked, whether or not an error was found. Without it each painting
    // would ask for the same characters again and the counts of one check would fail.
    par.MarkSpellChecked(from, to);
  }
  bool On = true;
  int Checks = 0;
  std::vector<std::pair<int32_t, int32_t>> Ranges;
};

TEST_F(LinePainterTest, SpellingMarksAreCheckedOnceAndDrawnUnderTheMisspeltWord) {
  Build("A wrod here");
  TFakeSpelling spelling;
  SetPaintSpellingService(&spelling);
  TLine& line = Line(0, 0);
  spelling.On = false;
  line.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  EXPECT_EQ(spelling.Checks, 0);  // checking is off and the paragraph was never checked
  spelling.On = true;
  // Painted twice on purpose: the first painting has the line checked, the second finds it already
  // checked and only draws the mark.
  line.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  line.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  EXPECT_EQ(spelling.Checks, 1);
  const int32_t h = line.GetPixelHeight();
  const int32_t wordFrom = 4 + line.GetCharX(2), wordTo = 4 + line.GetCharX(6);
  // Asks for as many red pixels as the word is wide, about one for each column. The area reaches 4
  // pixels below the line because the mark may hang under it; the two counts after it make sure
  // that the mark stays within the word's columns.
  EXPECT_GE(CountPixels(Rect(wordFrom, 4, wordTo, 4 + h + 4), Reddish), wordTo - wordFrom);
  EXPECT_EQ(CountPixels(Rect(0, 0, wordFrom, 40), Reddish), 0);
  EXPECT_EQ(CountPixels(Rect(wordTo, 0, 400, 40), Reddish), 0);
}

TEST_F(LinePainterTest, PaintingALineChecksOnlyThatLine) {
  // A paragraph of many lines: drawing its second line checks the second
  // line's characters and no others.
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  Build(text);
  ASSERT_GT(Line(0, 1).Count, 0);
  TFakeSpelling spelling;
  SetPaintSpellingService(&spelling);
  TLine& second = Line(0, 1);
  second.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  ASSERT_EQ(spelling.Ranges.size(), 1u);
  // The range is in positions of the paragraph, not of the line, so it starts at the line's first
  // character and not at 0.
  EXPECT_EQ(spelling.Ranges[0].first, second.FirstChar);
  EXPECT_EQ(spelling.Ranges[0].second, second.FirstChar + second.Count);
  second.Paint(ServiceBitmap()->Canvas(), 4, pmOverlay, 4);
  EXPECT_EQ(spelling.Checks, 1);
}

// Lines laid out before their paragraph was cut short (their page not yet
// laid out again) count characters and bytes past its text: painting,
// measuring and placing the caret on them read no further than the text.
TEST_F(LinePainterTest, LinesThatRunPastTheirShortenedParagraphStayInsideIt) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  Build(text);
  TPar& par = Doc->Par(0);
  ASSERT_GE(par.GetLineCount(), 3);
  TLine& first = Line(0, 0);
  TLine& last = Line(0, par.GetLineCount() - 1);
  const int32_t firstCount = first.Count;
  ASSERT_GT(firstCount, 12);
  // The text keeps its first ten characters behind the lines' back.
  par.Text->SetLength(par.CharToOffset(10));
  par.CharCount = 10;
  par.TextChanged();
  // Asking for a position is enough to cut the line to the text: its count falls to 10, and
  // positions past the end answer as the end does.
  const int32_t x10 = first.GetCharX(10);
  EXPECT_EQ(first.GetCharX(firstCount), x10);
  EXPECT_EQ(first.Count, 10);
  PaintAll();
  EXPECT_GT(CountPixels(Rect(0, 0, 400, 40), NotWhite), 0);
  for (int k = 0; k < par.GetLineCount(); ++k) {
    const TLine& l = Line(0, k);
    EXPECT_LE(l.FirstChar + l.Count, par.CharCount) << k;
    EXPECT_LE(l.ByteOffset + l.ByteLength, par.Text->Length()) << k;
  }
  // A line that began past the cut is moved to the end of the text and left empty, so any
  // character index gives its start.
  EXPECT_EQ(last.FirstChar, 10);
  EXPECT_EQ(last.Count, 0);
  EXPECT_EQ(last.GetCharX(5), last.GetCharX(0));
}

TEST_F(LinePainterTest, LinesOutsideTheClipAreNotPainted) {
  Build("Clipped away");
  // The clip covers rows 100 to 200 while the line is painted at row 4, so it lies wholly above.
  // The clip is lifted before counting, so that it has no part in reading the pixels.
  ServiceBitmap()->Clip = Rect(0, 100, 400, 200);
  Line(0, 0).Paint(ServiceBitmap()->Canvas(), 4, pmAll, 4);
  ServiceBitmap()->ResetClip();
  EXPECT_EQ(CountPixels(Rect(0, 0, 400, 40), NotWhite), 0);
}

TEST_F(LinePainterTest, LineQueriesFindTheRangeTheSelectionAndTheParagraphStart) {
  TDoc& doc = Build("{page}Text after a page break, long enough to wrap onto a second line.", 2000);
  TPar& par = Doc->Par(0);
  ASSERT_GE(par.GetLineCount(), 3);
  TLine& breakOnly = Line(0, 0);
  TLine& first = Line(0, 1);
  TLine& second = Line(0, 2);
  EXPECT_FALSE(breakOnly.IsParStartLine());  // nothing but the break
  EXPECT_TRUE(first.IsParStartLine());       // only the break before it
  EXPECT_FALSE(second.IsParStartLine());
  TTextRange r;
  second.GetRange(r);
  EXPECT_EQ(r.Start.Pos, (TTextPos{0, second.FirstChar}));
  EXPECT_EQ(r.End.Pos, (TTextPos{0, second.FirstChar + second.Count}));
  EXPECT_EQ(first.FirstOfRow(), &first);
  EXPECT_EQ(first.LastOfRow(), &first);

  // Three ranges: one on the first text line, one across both, one after.
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 2, 0, 3);
  // This range takes the last two characters of the first text line and the first one of the
  // second, so both lines must report it. The ranges are numbered in the order added, 0 to 2.
  DocSelection(doc).Selection->Add(0, first.FirstChar + first.Count - 2, 0, second.FirstChar + 1);
  DocSelection(doc).Selection->Add(0, second.FirstChar + second.Count + 1, 0, second.FirstChar + second.Count + 2);
  int32_t a = -1, b = -1;
  // The answer is the first and last index of the ranges that touch the line, both included: 0 to
  // 1 for the first text line and 1 to 1 for the second.
  ASSERT_TRUE(first.GetSelectedRanges(a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  ASSERT_TRUE(second.GetSelectedRanges(a, b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(breakOnly.GetSelectedRanges(a, b));
  DocSelection(doc).Selection->Reset();
  EXPECT_FALSE(first.GetSelectedRanges(a, b));
}

TEST_F(LinePainterTest, ListLabelsLineNumbersAndBookmarksPaintBesideTheText) {
  TDoc& doc = Build("[left=720 first=-360]Listed {<mark}text{>mark}");
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  list->Levels[0].StartNumber = 7;
  // The null character is made by count, because a plain literal beginning with one would be taken
  // as an empty string.
  list->Levels[0].LevelText = std::u16string(1, u'\0') + u".";
  DocLists(doc).SetParList(0, list, 0);
  // The paragraph was laid out by Build before it had a list, so it is laid out again and then the
  // labels are brought up to date.
  Doc->Par(0).Relayout(true, 4320);
  UpdateListLabels(doc);
  TLine& line = Line(0, 0);
  ASSERT_TRUE(line.HasListLabel());
  const int32_t x = 100;
  const int32_t textLeft = x + line.GetCharX(0);
  // The label stands before the text, from the first-line indent on.
  line.Paint(ServiceBitmap()->Canvas(), x, pmAll, 4);
  // At 15 twips to the pixel the first line's indent of 720 - 360 = 360 twips is 24 pixels, so the
  // label starts near x + 24. The area from x + 20 to just before the text holds it, and nothing
  // may be drawn left of that.
  EXPECT_GT(CountPixels(Rect(x + 20, 4, textLeft - 2, 4 + line.GetPixelHeight()), NotWhite), 10);
  EXPECT_EQ(CountPixels(Rect(0, 0, x + 20, 40), NotWhite), 0);

  // A numbered line shows its number left of the text by the distance.
  DocSections(doc).GetSectionOfPar(0)->PageParams.LineNumberStep = 2;
  DocSections(doc).GetSectionOfPar(0)->PageParams.LineNumberDistance = 360;
  line.LineNumber = 3;
  ServiceBitmap()->FillArea(0, 0, 500, 500, clWhite);
  line.Paint(ServiceBitmap()->Canvas(), x, pmAll, 4);
  EXPECT_EQ(CountPixels(Rect(0, 0, x + 20, 40), NotWhite), 0);  // 3 is not a multiple of 2
  line.LineNumber = 4;
  line.Paint(ServiceBitmap()->Canvas(), x, pmAll, 4);
  EXPECT_GT(CountPixels(Rect(0, 0, x + 20, 40), NotWhite), 10);

  // With marks shown the bookmark's brackets appear in the mark colour.
  ViewOptions.Flags |= vfSpecialSymbols;
  ServiceBitmap()->FillArea(0, 0, 500, 500, clWhite);
  line.Paint(ServiceBitmap()->Canvas(), x, pmBackground, 4);
  // "Listed " is seven characters long, so the bookmark opens before character 7. The upright of
  // its bracket is looked for in that one pixel column.
  const int32_t open = x + line.GetCharX(7);
  int marked = 0;
  for (int32_t y = 4; y < 4 + line.GetPixelHeight(); ++y) marked += ServiceBitmap()->GetPixel(open, y) == 0x808080;
  EXPECT_GT(marked, 5);
}

// A paragraph with space above it (an HTML item holding a paragraph, the
// first on its page): the label stands on the text's baseline, not above
// the text in the space.
TEST_F(LinePainterTest, AListLabelStandsBesideTheTextBelowTheSpaceBefore) {
  // A space of 480 twips is 32 pixels, enough to tell a label placed in the space from one beside
  // the text. The run with 0 shows that the same comparison holds without any space.
  for (int16_t before : {480, 0}) {
    SCOPED_TRACE(before);
    ServiceBitmap()->FillArea(0, 0, 500, 500, clWhite);
    TDoc& doc = Build("[left=720 first=-360]Listed");
    // The space the page layout gives the paragraph.
    Doc->Par(0).SpaceBefore = before;
    TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
    list->Simple = 1;
    list->Levels[0].LevelText = u"X";
    list->Levels[0].NumberType = ntBullet;
    DocLists(doc).SetParList(0, list, 0);
    Doc->Par(0).Relayout(true, 4320);
    UpdateListLabels(doc);
    TLine& line = Line(0, 0);
    ASSERT_TRUE(line.HasListLabel());
    const int32_t x = 100, top = 4, bottom = top + line.GetPixelHeight();
    line.Paint(ServiceBitmap()->Canvas(), x, pmAll, top);
    const int32_t textLeft = x + line.GetCharX(0);
    // The first and last rows with ink of the label and of the text's "L".
    auto rows = [&](int32_t left, int32_t right) {
      std::pair<int32_t, int32_t> r{-1, -1};
      for (int32_t y = top; y < bottom; ++y)
        if (CountPixels(Rect(left, y, right, y + 1), NotWhite) > 0) {
          if (r.first < 0) r.first = y;
          r.second = y;
        }
      return r;
    };
    // "X" and "L" are both capitals standing on the baseline, so their top and bottom rows should
    // agree within a pixel. Eight pixels from the text's start are enough to catch the "L".
    const auto label = rows(x, textLeft - 1), text = rows(textLeft, textLeft + 8);
    ASSERT_GE(label.first, 0);
    ASSERT_GE(text.first, 0);
    EXPECT_NEAR(label.first, text.first, 1);
    EXPECT_NEAR(label.second, text.second, 1);
  }
}

// A picture bullet at three times the size its label's font would give it
// (a fixed size): the first line grows to hold it and the whole picture is
// drawn inside the line, at the size it was laid out with.
TEST_F(LinePainterTest, AnEnlargedPictureBulletIsDrawnWholeInsideItsLine) {
  // The shapes' own services, as the program has them, for this test only.
  TLineObjectServices& savedLine = GetLineObjectServices();
  TParObjectServices& savedPar = GetParObjectServices();
  struct TRestore {
    TLineObjectServices& Line;
    TParObjectServices& Par;
    ~TRestore() {
      SetLineObjectServices(&Line);
      SetParObjectServices(&Par);
    }
  } restore{savedLine, savedPar};
  InstallModelObjectServices();
  TDoc& doc = Build("[left=720 first=-360]Listed text");
  // A square of 17 by 17 pixels with three samples of 8 bits each, so a row holds 51 values. Pure
  // red makes the drawn picture easy to tell from the black text through Reddish.
  pngtest::TImage red{17, 17, 8, 2, {}};
  for (int y = 0; y < 17; ++y) {
    std::vector<uint16_t> row;
    for (int x = 0; x < 17; ++x) row.insert(row.end(), {255, 0, 0});
    red.Samples.push_back(row);
  }
  const std::string png = pngtest::Build(red, false);
  auto picture = std::make_shared<TPictureBullet>();
  picture->Data.assign(png.begin(), png.end());
  picture->Width = picture->Height = 255;  // 17 pixels
  ASSERT_NE(RegisterPictureBulletShape(doc, *picture), nullptr);
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  TListLevel& level = list->Levels[0];
  level.NumberType = ntBullet;
  level.LevelText = u"o";
  level.Picture = picture;
  level.PictureSize = 90;  // 45 points: 60 pixels, whose 85 percent is 51
  DocLists(doc).SetParList(0, list, 0);
  Doc->Par(0).Relayout(true, 4320);
  UpdateListLabels(doc);
  const TAutoListPar* label = GetListLabelPar(Doc->Par(0));
  ASSERT_NE(label, nullptr);
  // The picture is 17 pixels high and is wanted at 51, three times as much, so the scale is 300
  // percent.
  ASSERT_EQ(label->PictureScale, 300);
  TLine& line = Line(0, 0);
  ASSERT_TRUE(line.HasListLabel());
  EXPECT_GE(line.GetPixelHeight(), 51);

  const int32_t x = 100, top = 4;
  line.Paint(ServiceBitmap()->Canvas(), x, pmAll, top);
  const int32_t textLeft = x + line.GetCharX(0);
  int32_t first = -1, last = -1;
  // Goes through all 300 rows of the bitmap and not just those of the line, so that a picture
  // sticking out above or below would be noticed by the checks on first and last.
  for (int32_t y = 0; y < 300; ++y)
    if (CountPixels(Rect(x, y, textLeft, y + 1), Reddish) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0) << "the picture is drawn";
  EXPECT_NEAR(last - first + 1, 51, 1);
  EXPECT_GE(first, top);
  EXPECT_LT(last, top + line.GetPixelHeight());
  // As wide as it is high, as the line measured it.
  int32_t wide = 0;
  // Counts the red pixels along the picture's middle row, stopping where the text starts, to show
  // that the width was scaled along with the height.
  for (int32_t px = x; px < textLeft; ++px) wide += Reddish(ServiceBitmap()->GetPixel(px, (first + last) / 2));
  EXPECT_NEAR(wide, 51, 2);
}

// ---------------------------------------------------------------------------
// Reference pictures

TEST_F(LinePainterTest, EveryUnderlineKindAndStrikethroughPaint) {
  // Each underline kind is applied to its own piece of text and taken off again before the next,
  // so neighbouring kinds stay apart in the picture.
  Build(
      "{c6=1}single{c6=0} {c6=2}words only{c6=0} {c6=3}double{c6=0} {c6=6}thick{c6=0}\n"
      "{c6=4}dotted{c6=0} {c6=20}heavy dotted{c6=0} {c6=7}dash{c6=0} {c6=23}heavy dash{c6=0}\n"
      "{c6=39}long dash{c6=0} {c6=55}heavy long{c6=0} {c6=9}dot dash{c6=0} {c6=25}heavy{c6=0}\n"
      "{c6=10}dot dot dash{c6=0} {c6=26}heavy{c6=0} {c6=11}wave{c6=0} {c6=27}heavy wave{c6=0}\n"
      "{c6=43}double wave{c6=0} {strike}struck{/strike} {dstrike}double struck{/dstrike} {b}{c6=1}bold{/b}");
  const int32_t bottom = PaintAll();
  // The crop ends 4 pixels below the last line, so strokes hanging under it are compared as well.
  ExpectMatchesReference(Crop(340, bottom + 4), "underlines");
}

TEST_F(LinePainterTest, HighlightsShadingBordersAndMarksPaint) {
  TBorderSet set;
  for (int s = 0; s < 4; ++s) {
    set.Sides[s].Style = 1;
    set.Sides[s].Width = 15;
    set.Sides[s].Color = 0x0000C0;
    set.Sides[s].Spacing = 60;
  }
  // The border set is interned before the document is built, because the number it gets is written
  // into the paragraph's description.
  const int32_t borders = InternBorderSet(set);
  ViewOptions.Flags |= vfSpecialSymbols;
  TDoc& doc = Build(
      "Plain {c16=0x00FFFF}yellow highlight{c16=0xFF000000} and {c15=0x0000FF}red{c15=0xFF000000}\n"
      "[left=240 right=240 p22=" +
      std::to_string(borders) +
      " p23=0xE0E0E0]A bordered, shaded paragraph{tab}tab.\n"
      "Selected words in a line.");
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->SetCount(0);
  // Selects the first 14 characters of the third paragraph, "Selected words".
  DocSelection(doc).Selection->Add(2, 0, 2, 14);
  const int32_t bottom = PaintAll();
  // Painting only collects the rectangles of the selection; they are blended over the finished
  // lines in this separate step. Without it the picture would show no selection.
  BlendHighlightRects(*ServiceBitmap(), DocView(doc).HighlightRects[0],
                      HighlightBaseColor(RGBColor(0x99, 0xC9, 0xEF), 0), 0);
  ExpectMatchesReference(Crop(320, bottom + 4), "highlights");
}

}  // namespace

}  // namespace linepaintertest
