#include "document/layout/units/LayoutUnits.h"
#include "ui/docwindow/form/DocForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/HintWindow.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/WindowImage.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/form/ScrollBarMenus.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// Eight one-line paragraphs fill a page: the text of n pages.
std::string Pages(int n) {
  std::string text;
  for (int i = 0; i < 8 * n; ++i) text += (i ? "\n" : "") + std::string("line") + std::to_string(i);
  return text;
}

class DocFormTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // One column of pages, both scroll bars.
    GeneralOptions.FlagsDOff |= 0x02u;
    SavedBars = GetOptionsHolder()->CurrentBars;
    SavedNormal = GetOptionsHolder()->NormalBars;
    SavedPreview = GetOptionsHolder()->PreviewBars;
    GetOptionsHolder()->NormalBars[2] = 3;
  }
  void TearDown() override {
    GetOptionsHolder()->CurrentBars = SavedBars;
    GetOptionsHolder()->NormalBars = SavedNormal;
    GetOptionsHolder()->PreviewBars = SavedPreview;
    SetDocWindowCommandRunner(nullptr);
    TDocWindowTest::TearDown();
  }
  // The client pixel of a point of page n given in page pixels.
  TPoint OnPage(int32_t n, int32_t x, int32_t y) {
    const TRect& r = GetPage(Doc->Doc(), n)->Pixels;
    return Form->DocToClient(TPoint{r.Left + x, r.Top + y});
  }
  TColor PixelAt(TPoint p) { return Form->BackImage().Pixel(p.X, p.Y) & 0xFFFFFF; }

  TBarSet SavedBars{}, SavedNormal{}, SavedPreview{};
};

TEST_F(DocFormTest, PaintingPutsThePagesWhereTheLayoutSaysAndScrollingMovesThem) {
  TDoc& doc = Open(Pages(3));
  ASSERT_GE(GetPageCount(doc), 3);
  Form->Repaint();
  // Inside the first page (its margin) the page colour; in the gap left of
  // it the desk.
  const TPoint inside = OnPage(0, 5, 5);
  const TPoint desk = OnPage(0, -5, 50);
  EXPECT_EQ(PixelAt(inside), clWhite);
  EXPECT_NE(PixelAt(desk), clWhite);
  // The vertical bar scrolls the view; what was at y moves up by as much.
  const TPoint top = OnPage(1, 5, 0);
  Form->VertScrollBar->SetPosition(50);
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 50);
  Form->Repaint();
  const TPoint moved = OnPage(1, 5, 0);
  EXPECT_EQ(moved.Y, top.Y - 50);
  EXPECT_EQ(PixelAt(TPoint{moved.X, moved.Y + 2}), clWhite);
  EXPECT_NE(PixelAt(TPoint{moved.X, moved.Y - 4}), clWhite);
  // Coordinates go both ways through the origin and the document area.
  EXPECT_EQ(Form->ClientToDoc(Form->DocToClient(TPoint{7, 90})), (TPoint{7, 90}));
  EXPECT_EQ(Form->ClientToDoc(TPoint{Form->Areas.Doc.Left, Form->Areas.Doc.Top}), DocView(doc).ViewOrigin);
}

TEST_F(DocFormTest, APaintDuringAnEditOnlyMarksTheDocument) {
  TDoc& doc = Open(Pages(1));
  Form->BackImage().Fill(clRed);
  DocCore(doc).PushModeOn(mfNoRepaint);
  DocCore(doc).SetMode(mfPaintSkipped, false);
  Form->Repaint();
  DocCore(doc).PopMode();
  EXPECT_TRUE(DocCore(doc).Mode(mfPaintSkipped));
  EXPECT_EQ(PixelAt(OnPage(0, 5, 5)), clRed);
}

TEST_F(DocFormTest, TheDocumentAreaLeavesRoomForTheScrollBarsThatShow) {
  struct TCase {
    const char* Name;
    uint8_t Bars;
    uint8_t Fit;
    int32_t Width;  // of the window
    bool Vertical, Horizontal;
  };
  // Pages are 200 pixels wide (220 with their gaps).
  const TCase cases[] = {
      {"both bars, narrow window", 3, zfNone, 150, true, true},
      {"both bars, wide window", 3, zfNone, 500, true, false},
      {"vertical only", 2, zfNone, 150, true, false},
      {"horizontal only", 1, zfNone, 150, false, true},
      {"no bars", 0, zfNone, 150, false, false},
      {"page width fit never scrolls sideways", 3, zfPageWidth, 150, true, false},
      {"text width fit never scrolls sideways", 3, zfTextWidth, 150, true, false},
      {"whole page fit never scrolls sideways", 3, zfWholePage, 150, true, false},
      {"two pages fit never scrolls sideways", 3, zfTwoPages, 150, true, false},
  };
  for (const TCase& c : cases) {
    // The bars come from the view's set at every layout, whatever the
    // current set says (nothing else may have applied it yet).
    GetOptionsHolder()->NormalBars[2] = c.Bars;
    GetOptionsHolder()->CurrentBars[2] = c.Bars ^ 3;
    TDoc& doc = Open(Pages(2), c.Width, 300);
    DocView(doc).FitMode = c.Fit;
    Form->ArrangeControls(Form->ClientRect());
    EXPECT_EQ(GetOptionsHolder()->CurrentBars[2], c.Bars) << c.Name;
    EXPECT_EQ(Form->VertScrollBar->Visible(), c.Vertical) << c.Name;
    EXPECT_EQ(Form->HorzScrollBar->Visible(), c.Horizontal) << c.Name;
    EXPECT_EQ(Form->Areas.DocWidth, c.Width - (c.Vertical ? UiMetrics.VScrollWidth : 0)) << c.Name;
    EXPECT_EQ(Form->Areas.DocHeight, 300 - (c.Horizontal ? UiMetrics.HScrollHeight : 0)) << c.Name;
    Close(Form, Doc);
  }
}

TEST_F(DocFormTest, DraftViewsScrollSidewaysWhenTheTextIsWiderAndPreviewTakesItsOwnBars) {
  GetOptionsHolder()->NormalBars[2] = 3;
  TDoc& doc = Open(Pages(2), 150, 300);
  DocView(doc).ViewMode = vmDraft;
  DocView(doc).FitMode = zfPageWidth;
  Form->ArrangeControls(Form->ClientRect());
  EXPECT_TRUE(Form->HorzScrollBar->Visible());
  // Print preview has its own set: only the vertical bar.
  GetOptionsHolder()->PreviewBars[2] = 2;
  DocView(doc).PrintPreview = 1;
  Form->ArrangeControls(Form->ClientRect());
  EXPECT_FALSE(Form->HorzScrollBar->Visible());
  EXPECT_TRUE(Form->VertScrollBar->Visible());
  DocView(doc).PrintPreview = 0;
}

TEST_F(DocFormTest, ARightPressOnAScrollBarOpensItsMenu) {
  std::vector<bool> opened;
  SetScrollBarMenuShower([&](bool vertical, TPoint) { opened.push_back(vertical); });
  Open(Pages(3));
  Form->VertScrollBar->MouseDown(TMouseButton::mbLeft, 0, 5, 40);
  Form->VertScrollBar->MouseUp(TMouseButton::mbLeft, 0, 5, 40);
  Form->VertScrollBar->MouseDown(TMouseButton::mbRight, 0, 5, 40);
  Form->HorzScrollBar->MouseDown(TMouseButton::mbRight, 0, 40, 5);
  SetScrollBarMenuShower(nullptr);
  EXPECT_EQ(opened, (std::vector<bool>{true, false}));
}

TEST_F(DocFormTest, AWindowCannotBeMadeSmallerThanItsMinimum) {
  Open(Pages(1));
  Form->SetBounds(0, 0, 40, 30);
  EXPECT_GE(Form->Width(), ScaleByDpi(100));
  EXPECT_GE(Form->Height(), ScaleByDpi(100));
}

TEST_F(DocFormTest, TheWheelScrollsByLinesOrPagesAndZoomsWithCtrl) {
  struct TCase {
    const char* Name;
    uint32_t Modifiers;
    int32_t Distance, LinesPerNotch, Direction;
    int32_t ExpectedY;  // from 200; -1: the page step
    int32_t Command;
  };
  std::vector<int32_t> commands;
  SetDocWindowCommandRunner([&](int32_t id) { commands.push_back(id); });
  const TCase cases[] = {
      {"three lines down", 0, 120, 3, 1, 200 + 3 * ScrollLineStep, 0},
      {"two notches up", 0, 240, 3, -1, 200 - 6 * ScrollLineStep, 0},
      {"less than a notch", 0, 119, 3, 1, 200, 0},
      {"Shift scrolls a page", ssShift, 120, 3, 1, -1, 0},
      {"page scrolling setting", 0, 120, -1, 1, -1, 0},
      {"Ctrl zooms in", ssCtrl, 120, 3, -1, 200, 6196},
      {"Ctrl zooms out", ssCtrl, 120, 3, 1, 200, 6195},
      {"Ctrl and Shift do nothing", ssCtrl | ssShift, 120, 3, 1, 200, 0},
  };
  TDoc& doc = Open(Pages(6));
  const int32_t page = DocView(doc).GetGeometry().VScrollPage;
  for (const TCase& c : cases) {
    commands.clear();
    DocView(doc).ScrollToY(200);
    ASSERT_EQ(DocView(doc).ViewOrigin.Y, 200);
    Form->DoMouseWheel(c.Modifiers, c.Distance, c.LinesPerNotch, c.Direction);
    EXPECT_EQ(DocView(doc).ViewOrigin.Y, c.ExpectedY < 0 ? 200 + page : c.ExpectedY) << c.Name;
    EXPECT_EQ(commands, c.Command ? std::vector<int32_t>{c.Command} : std::vector<int32_t>{}) << c.Name;
  }
}

TEST_F(DocFormTest, WheelStepsBelowANotchGatherUntilTheyMakeOne) {
  std::vector<int32_t> commands;
  SetDocWindowCommandRunner([&](int32_t id) { commands.push_back(id); });
  TDoc& doc = Open(Pages(6));
  DocView(doc).ScrollToY(200);
  // Three touchpad steps of 40 make one notch: three lines down, once.
  for (int i = 0; i < 2; ++i) Form->MouseWheel(0, -40, TPoint{});
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 200);
  Form->MouseWheel(0, -40, TPoint{});
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 200 + 3 * ScrollLineStep);
  // What is left over waits: 100 then 100 is one notch with 80 kept.
  Form->MouseWheel(0, -100, TPoint{});
  Form->MouseWheel(0, -100, TPoint{});
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 200 + 6 * ScrollLineStep);
  EXPECT_EQ(Form->Wheel().Gathered(), -80);
  // Turning the other way starts afresh.
  Form->MouseWheel(0, 60, TPoint{});
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 200 + 6 * ScrollLineStep);
  Form->MouseWheel(0, 60, TPoint{});
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 200 + 3 * ScrollLineStep);
  // Ctrl zooms once per notch gathered.
  for (int i = 0; i < 6; ++i) Form->MouseWheel(ssCtrl, 40, TPoint{});
  EXPECT_EQ(commands, (std::vector<int32_t>{6196, 6196}));
}

TEST_F(DocFormTest, ClosingTheWindowOfAModifiedDocumentAsksFirst) {
  struct TCase {
    const char* Name;
    bool Modified, Restored;
    int32_t Answer;  // 0: no question expected
    bool Closes;
  };
  const TCase cases[] = {
      {"unchanged", false, false, 0, true},
      {"changed, Don't Save", true, false, idNo, true},
      {"changed, Cancel", true, false, idCancel, false},
      // Its only undo step is the opening, yet it is not on disk.
      {"a restored safe copy asks too", true, true, idCancel, false},
      {"Save that fails keeps the window", true, false, idYes, false},
  };
  TTempFolders folders;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open(Pages(1));
    // Saving fails: the folder does not exist.
    DocFiles(doc).FilePath = folders.Path("missing/letter.rtf");
    DocState(doc).SetModified(c.Modified);
    DocCore(doc).SetMode(mfRestoredFromSafeCopy, c.Restored);
    TMessageBoxScript& script = TMessageBoxScript::Instance();
    script.Begin();
    if (c.Answer) script.Push(c.Answer);
    // The save's own error message.
    if (c.Answer == idYes) script.Push(idOK);
    EXPECT_EQ(Form->CloseQuery(), c.Closes);
    const size_t shown = script.Shown().size();
    script.End();
    EXPECT_EQ(shown, c.Answer == 0 ? 0u : c.Answer == idYes ? 2u : 1u);
    Close(Form, Doc);
  }
}

TEST_F(DocFormTest, TheCaretLandsWhereTheHitTestSays) {
  TDoc& doc = Open("abcdef\nsecond line");
  Form->DoEnter();
  // Six pixels into the "c" of the second paragraph (characters are 8
  // pixels wide) goes to the boundary on its right.
  const TLine& line = *DocCore(doc).GetLine(1, 0);
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
  const int32_t x = origin.X + LineXToPixels(line.XBefore(2), DocZoom(doc).Zoom) + 6;
  const TPoint client = Form->DocToClient(TPoint{x, origin.Y + DocView(doc).TwipsToPixelsY(line.Y) + 5});
  TDocHitInfo hit;
  Form->HitTest(client.X, client.Y, hit);
  ASSERT_EQ(hit.Caret.Pos, MakePos(1, 3));
  DocSelection(doc).SetCaret(hit.Caret, 4);
  Form->RecreateCaret();
  const TPoint caret = Form->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
  EXPECT_EQ(Form->CaretPos(), caret);
  EXPECT_EQ(caret.X + DocSelection(doc).CaretGeometry[2],
            Form->DocToClient(TPoint{origin.X + LineXToPixels(line.XBefore(3), DocZoom(doc).Zoom), 0}).X);
  // The caret is wanted and shows once the queue empties; a selection
  // takes the wish away.
  EXPECT_TRUE(Form->Flags & dfCaretWanted);
  Form->ShowCaretNow();
  EXPECT_TRUE(Form->Flags & dfCaretShown);
  DocSelection(doc).SetSelection(0, 1, 0, 3, 1);
  EXPECT_FALSE(Form->RequestShowCaret());
  EXPECT_FALSE(Form->Flags & dfCaretWanted);
  // Losing the focus hides the caret and ends pointer operations.
  Form->Flags |= dfSelecting | dfShapeMove;
  Form->DoExit();
  EXPECT_FALSE(Form->Flags & (dfCaretShown | dfSelecting | dfShapeMove));
}

// The document paints straight into the window after an edit or a jump,
// while the caret may be drawn there; once the caret moves, nothing of it
// stays where it stood and it is drawn where it went.
TEST_F(DocFormTest, APaintOutsideTheWindowsOwnLeavesNoCaretImageBehind) {
  TDoc& doc = Open("abcdef\nsecond line");
  Form->DoEnter();
  Form->ShowCaretNow();
  ASSERT_TRUE(Form->CaretVisible());
  const TPoint from = Form->CaretPos();
  const TRect fromRect{from.X, from.Y, from.X + DocSelection(doc).CaretGeometry[0],
                       from.Y + DocSelection(doc).CaretGeometry[1]};
  // Pixels of a rectangle that differ between two pictures.
  auto changed = [](const TBitmap& a, const TBitmap& b, const TRect& r) {
    int32_t n = 0;
    for (int32_t y = std::max(r.Top, 0); y < std::min({r.Bottom, a.Height(), b.Height()}); ++y)
      for (int32_t x = std::max(r.Left, 0); x < std::min({r.Right, a.Width(), b.Width()}); ++x)
        n += ((a.ScanLine(y)[x] ^ b.ScanLine(y)[x]) & 0xFFFFFFu) != 0;
    return n;
  };
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "caret drawn during the paint" : "caret hidden during the paint");
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    Form->RecreateCaret();
    Form->ShowCaretNow();
    if (!shown) Form->HideDocCaret();
    DocView(doc).Repaint();
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 3), 0, 0}, 4);
    Form->RecreateCaret();
    Form->ShowCaretNow();
    EXPECT_TRUE(Form->CaretVisible());
    const TPoint to = Form->CaretPos();
    EXPECT_EQ(to, Form->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY}));
    const TRect toRect{to.X, to.Y, to.X + DocSelection(doc).CaretGeometry[0],
                       to.Y + DocSelection(doc).CaretGeometry[1]};
    const TBitmap withCaret = Form->BackImage();
    // The picture without the caret, painted afresh.
    Form->HideDocCaret();
    DocView(doc).Repaint();
    const TBitmap clean = Form->BackImage();
    EXPECT_EQ(changed(withCaret, clean, fromRect), 0) << "a caret image stayed behind";
    EXPECT_GT(changed(withCaret, clean, toRect), 0) << "the caret is not drawn where it went";
  }
}

TEST_F(DocFormTest, AutomaticScrollingAcceleratesAndWaitsForTextDrags) {
  TScopedManualClock clock(10000);
  TDoc& doc = Open(Pages(6));
  const int32_t bottom = Form->Areas.Doc.Bottom - ScaleByDpi(16);
  // Inside the area nothing scrolls.
  Form->StartAutoScroll(TPoint{100, 100}, ssLeft);
  EXPECT_FALSE(Form->AutoScroll().Running);
  // A selection drag 18 pixels below the inner edge scrolls at once by 5/9
  // of the distance, and the distance grows by as much each tick.
  Form->Flags |= dfSelecting;
  Form->StartAutoScroll(TPoint{100, bottom + 18}, ssLeft);
  EXPECT_TRUE(Form->AutoScroll().Running);
  Form->AutoScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 10);
  EXPECT_EQ(Form->AutoScroll().Point.Y, bottom + 28);
  Form->AutoScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 10 + 16);
  // A text drag waits until the pointer has stayed outside for 200 ms.
  Form->Flags = dfTextDrag;
  Form->StartAutoScroll(TPoint{100, bottom + 18}, ssLeft);
  clock.Clock.Advance(199);
  Form->AutoScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 26);
  clock.Clock.Advance(1);
  Form->AutoScrollStep();
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 36);
  // At the top-left the view cannot move: the remembered pointer stays.
  Form->Flags = dfSelecting;
  DocView(doc).ScrollTo(TPoint{0, 0});
  Form->StartAutoScroll(TPoint{2, 3}, ssLeft);
  Form->AutoScrollStep();
  EXPECT_EQ(Form->AutoScroll().Point, (TPoint{2, 3}));
  EXPECT_EQ(DocView(doc).ViewOrigin, (TPoint{0, 0}));
  Form->StopAutoScroll();
  Form->Flags = 0;
}

TEST_F(DocFormTest, TheThumbHintNamesThePageAndTheHeadingPath) {
  // Eight lines fill a page: page 2 begins with "Part" (level 1) and holds
  // "Deep" (level 2); "Intro" (level 0) begins page 1.
  std::string text = "[p16=0]Intro";
  for (int i = 1; i < 8; ++i) text += "\nbody" + std::to_string(i);
  text += "\n[p16=1]Part\nbody\n[p16=2]Deep";
  for (int i = 0; i < 10; ++i) text += "\nmore" + std::to_string(i);
  TDoc& doc = Open(text);
  ASSERT_EQ(GetPage(doc, 1)->GetFirstLine(asMainAndNotes)->Par->GetIndex(), 8);
  const TRect& second = GetPage(doc, 1)->Pixels;
  // The middle of the view below "Part": the heading, its ancestor, and the
  // deeper heading that follows on the page.
  EXPECT_EQ(ThumbHintText(doc, 1, second.Top + 100), "Page 2\rIntro\r       Part\r              Deep");
  // Above the page's first heading: the nearest heading before the page.
  EXPECT_EQ(ThumbHintText(doc, 1, second.Top + 5), "Page 2\rIntro");
  // The draft views show no page number.
  DocView(doc).SetViewMode(vmDraft);
  PaginateAll(doc);
  DocView(doc).ArrangePages();
  EXPECT_EQ(ThumbHintText(doc, 1, 0).rfind("Page", 0), std::string::npos);
}

TEST_F(DocFormTest, TheThumbHintShowsEveryLineOfThePathWholeAndCutsALongHeading) {
  // A heading wider than 2/5 of a 600-pixel screen is cut with an ellipsis.
  const TRect monitor = ScreenMetrics().MonitorRect;
  ScreenMetrics().MonitorRect = Rect(0, 0, 600, 800);
  const std::string longHeading(60, 'W');
  std::string text = "[p16=0]Intro";
  for (int i = 1; i < 8; ++i) text += "\nbody" + std::to_string(i);
  text += "\n[p16=1]" + longHeading + "\nbody\n[p16=2]Deep";
  for (int i = 0; i < 10; ++i) text += "\nmore" + std::to_string(i);
  TDoc& doc = Open(text);
  Form->ThumbTrack(GetPage(doc, 1)->Pixels.Top + 100 - Form->Areas.DocHeight / 2);
  ScreenMetrics().MonitorRect = monitor;
  ASSERT_NE(Form->ThumbHint().Window, nullptr);
  THintWindow& hint = *Form->ThumbHint().Window;
  const std::string shown = hint.Caption();
  std::vector<std::string> lines;
  for (size_t from = 0; from <= shown.size();) {
    const size_t end = std::min(shown.find('\n', from), shown.size());
    lines.push_back(shown.substr(from, end - from));
    from = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << shown;
  EXPECT_EQ(lines[0], "Page 2");
  EXPECT_EQ(lines[3], "              Deep");
  EXPECT_EQ(lines[2].find(longHeading), std::string::npos) << "the long heading is cut";
  EXPECT_EQ(lines[2].substr(lines[2].size() - 3), "\u2026");
  // Measured in the hint's font: every line fits its width, and its height
  // holds the four lines inside the border.
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.Canvas();
  c.Font = hint.Font();
  int32_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, c.TextWidth(line));
  EXPECT_LE(widest, 600 * 2 / 5 - 6);
  EXPECT_GE(hint.Width(), widest + 2 * hint.Border);
  EXPECT_GE(hint.Height(), 4 * c.TextMetrics().Height + 2 * hint.Border);
  // The last line is drawn: ink in the lowest quarter of the window.
  TBitmap picture;
  GrabWindowImage(hint, picture);
  const uint32_t back = ColorToPixel(GetSysColor(TSysColor::InfoBk)) & 0xFFFFFF;
  int ink = 0;
  for (int32_t y = picture.Height() * 3 / 4; y < picture.Height() - hint.Border; ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      if ((picture.ScanLine(y)[x] & 0xFFFFFF) != back) ++ink;
  EXPECT_GT(ink, 0) << "the last line of the path is drawn";
  Form->ThumbTrackEnd();
}

TEST_F(DocFormTest, TheThumbHintShowsOnlyForSeveralPages) {
  Open(Pages(1));
  Form->ThumbTrack(0);
  EXPECT_FALSE(Form->Flags & dfThumbHint);
  Close(Form, Doc);
  TDoc& doc = Open("plain\n" + Pages(2));
  Form->ThumbTrack(GetPage(doc, 1)->Pixels.Top);
  EXPECT_TRUE(Form->Flags & dfThumbHint);
  EXPECT_EQ(Form->ThumbHint().Page, 1);
  EXPECT_EQ(Form->ThumbHint().Shown, "Page 2");
  Form->ThumbTrackEnd();
  EXPECT_FALSE(Form->Flags & dfThumbHint);
  EXPECT_EQ(Form->ThumbHint().Window, nullptr);
}

TEST_F(DocFormTest, TheFactoryGivesEveryWindowedDocumentAForm) {
  RegisterDocWindowFactory();
  TDocPtr doc(NewWindowedDoc());
  TDocForm* form = DocFormOf(doc.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(DocState(*doc).Window, &form->View());
  EXPECT_EQ(FindDocumentBySerial(DocState(*doc).Serial), doc.get());
  SetActiveDoc(doc.get());
  EXPECT_EQ(GetActiveDocForm(), form);
  SetActiveDoc(nullptr);
  // The document takes its window with it.
  DocCore(*doc).SetMode(mfDestroyWindow, true);
  const int32_t serial = DocState(*doc).Serial;
  doc.reset();
  EXPECT_EQ(FindDocumentBySerial(serial), nullptr);
  SetDocWindowFactory(nullptr);
}

}  // namespace
