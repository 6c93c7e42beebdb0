// What searching paints in the document window: the other occurrences of a
// word selected with the mouse, and the hits the Find pane lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/WindowImage.h"
#include "proofing/search/SearchEngine.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/form/DocForm.h"
#include "foundation/controls/HyperBox.h"
#include "ui/commands/board/BoardState.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

// Where a text position is drawn in the window (the caret is put there).
TPoint PointOf(TKdrSession& kdr, TDoc& doc, int32_t par, int32_t offset) {
  // Moves the real caret as a side effect, so a caller that needs it elsewhere must set it again
  // afterwards. Idle runs before CaretX and CaretY are read, so that they belong to the new
  // position.
  DocSelection(doc).SetCaret(TCaretPos{MakePos(par, offset), 0, 0}, 4);
  kdr.Idle();
  return kdr.ActiveWindow()->DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
}

// Measures by placing the caret at both ends, which leaves it at the second one; the line height
// comes from there and is taken as at least 10. Both ends must lie on one line, since only the
// first point's Y is used. The sides are drawn in by one pixel to keep neighbouring characters
// out.
TRect TextArea(TKdrSession& kdr, TDoc& doc, int32_t par, int32_t from, int32_t to) {
  const TPoint a = PointOf(kdr, doc, par, from);
  const TPoint b = PointOf(kdr, doc, par, to);
  const int32_t line = std::max(DocSelection(doc).CaretGeometry[1], 10);
  return TRect{a.X + 1, a.Y, b.X - 1, a.Y + line};
}

TEST(FindHighlights, AWordSelectedWithTheMouseHighlightsItsOtherOccurrences) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/cats.rtf");
  WriteFileBytes(path, MakeRtf({"The cat sat on the mat", "and another cat came"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    // The flag switches the highlight off, so it is cleared here.
    EditOptions.Flags &= ~efNoOccurrenceHighlight;
    // In "and another cat came" offsets 12 to 15 are "cat", and 0 to 3 are "and", the control area
    // that must not change.
    const TRect other = TextArea(kdr, doc, 1, 12, 15);
    const TRect between = TextArea(kdr, doc, 1, 0, 3);
    const TPoint first = PointOf(kdr, doc, 0, 5);
    // Measuring left the caret inside the first "cat". It goes to the end of the second paragraph,
    // outside both compared areas, before the reference picture is taken.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 20), 0, 0}, 4);
    kdr.Idle();
    TBitmap before(1, 1);
    GrabWindowImage(*window, before);

    // A double click on the first "cat" selects it; the scan then finds the
    // other one, which is painted highlighted.
    kdr.DoubleClickDocument(first.X + 2, first.Y + 4);
    kdr.Idle();
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    ASSERT_TRUE(kdr.WaitFor([&] { return ShownOccurrences(doc) != nullptr; }));
    // The count includes the selected word itself: one "cat" in each paragraph.
    EXPECT_EQ(ShownOccurrences(doc)->Count(), 2);
    kdr.Wait(150);
    kdr.Idle();
    TBitmap after(1, 1);
    GrabWindowImage(*window, after);
    // A minimum number of changed pixels avoids depending on the exact highlight colour.
    EXPECT_GT(ChangedPixels(before, after, other), 20);
    EXPECT_EQ(ChangedPixels(before, after, between), 0);

    // A click elsewhere ends the highlight.
    kdr.ClickDocument(first.X - 10, first.Y + 4);
    kdr.Wait(150);
    kdr.Idle();
    EXPECT_EQ(ShownOccurrences(doc), nullptr);
    TBitmap cleared(1, 1);
    GrabWindowImage(*window, cleared);
    EXPECT_EQ(ChangedPixels(before, cleared, other), 0);
  }));
}

TEST(FindHighlights, TheFindPanesHitsArePaintedInTheDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/colours.rtf");
  WriteFileBytes(path, MakeRtf({"The colour of the sky", "and the colour of the sea"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    // Offsets 8 to 14 of the second paragraph are "colour"; 15 to 25 are "of the sea", which must
    // stay unpainted.
    const TRect hit = TextArea(kdr, doc, 1, 8, 14);
    const TRect plain = TextArea(kdr, doc, 1, 15, 25);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 0), 0, 0}, 4);
    kdr.Idle();
    ASSERT_TRUE(ShowFindPane());
    TFindPanel* panel = GetFindPanel();
    ASSERT_NE(panel, nullptr);
    kdr.Wait(150);
    kdr.Idle();
    // Taken with the pane already open and its search not yet typed, so that a difference comes
    // from the hits and not from opening the pane.
    TBitmap before(1, 1);
    GrabWindowImage(*window, before);
    kdr.Type("colour");
    ASSERT_TRUE(kdr.WaitFor([&] { return panel->ResultsLabel()->Caption() == "Results (2):"; }));
    ASSERT_TRUE(ShowsFindPaneHits(doc));
    kdr.Wait(150);
    kdr.Idle();
    TBitmap shown(1, 1);
    GrabWindowImage(*window, shown);
    EXPECT_GT(ChangedPixels(before, shown, hit), 20);
    EXPECT_EQ(ChangedPixels(before, shown, plain), 0);

    // The pointer on a hit of the list shows it in the document; off the
    // list, the place before comes back.
    ViewOptions.Flags |= vfHoverPreviews;
    const TCaretPos caret = DocSelection(doc).Caret;
    // Both numbers count from zero: the first document's second hit, which starts at paragraph 1,
    // offset 8.
    const THyperBoxHLink* link = panel->HitLink(0, 1);
    ASSERT_NE(link, nullptr);
    panel->LinkHover(link);
    // The preview shows up as a real selection, so its state is awaited before the selection is
    // checked.
    ASSERT_TRUE(kdr.WaitFor([&] { return FormatRunState(doc).PreviewState >= 2; }));
    ASSERT_TRUE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(1, 8));
    // Null stands for the pointer having left the links.
    panel->LinkHover(nullptr);
    kdr.Idle();
    EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
    EXPECT_FALSE(DocSelection(doc).HasSelection());
    EXPECT_EQ(DocSelection(doc).Caret.Pos, caret.Pos);

    // Emptied, the pane paints nothing any more.
    panel->CancelClick();
    kdr.Wait(150);
    kdr.Idle();
    EXPECT_FALSE(ShowsFindPaneHits(doc));
    TBitmap cleared(1, 1);
    GrabWindowImage(*window, cleared);
    EXPECT_EQ(ChangedPixels(before, cleared, hit), 0);
  }));
}

}  // namespace
