// The work a document window is asked to do at the next idle pass: the
// relayout and the scroll bars once, the caret scrolled one request a pass
// and only when allowed, a caret placement clamped to the text it finds.
#include "ui/docwindow/form/DeferredWork.h"

#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/controls/ScrollBarEx.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace deferredworktest {

namespace {

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? "\n" : "") + std::string("line") + std::to_string(i);
  return text;
}

using DeferredWork = TDocWindowTest;

TEST_F(DeferredWork, RelayoutAndScrollBarsAreDoneOnceWhenAsked) {
  Open(Lines(40), 400, 200);
  TDoc& doc = *Form->Doc();
  const int32_t width = Form->Areas.DocWidth;
  ASSERT_GT(width, 0);
  Form->Areas.DocWidth = 0;  // what a relayout puts right
  ServeWindowRelayoutAndScrolling(doc, true);
  EXPECT_EQ(Form->Areas.DocWidth, 0) << "nothing asked, nothing done";
  RequestWindowRelayout(doc);
  ServeWindowRelayoutAndScrolling(doc, false);
  EXPECT_EQ(Form->Areas.DocWidth, width) << "a relayout waits for nothing";
  EXPECT_FALSE(Form->Deferred.Relayout);

  TScrollBarEx* bar = Form->VertScrollBar;
  const TRect thumb = bar->PartRect(sbpThumb);
  bar->Page = bar->Page / 2;  // a smaller thumb once laid out
  RequestScrollBarRefresh(doc);
  EXPECT_EQ(bar->PartRect(sbpThumb), thumb);
  ServeWindowRelayoutAndScrolling(doc, false);
  EXPECT_LT(bar->PartRect(sbpThumb).Height(), thumb.Height());
  EXPECT_FALSE(Form->Deferred.ScrollBars);
}

TEST_F(DeferredWork, CaretScrollsOneRequestAPassAndOnlyWhenAllowed) {
  TDoc& doc = Open(Lines(60), 400, 200);
  DocSelection(doc).PlaceCaret(55, 0, 0, 0);
  DocView(doc).ScrollToY(0);
  ASSERT_FALSE(DocSelection(doc).IsCaretRectInView());
  RequestCaretScroll(doc);
  RequestCaretScroll(doc);
  ServeWindowRelayoutAndScrolling(doc, false);
  EXPECT_FALSE(DocSelection(doc).IsCaretRectInView()) << "behind a maximised active window it waits";
  EXPECT_EQ(Form->Deferred.CaretScrolls, 2);
  ServeWindowRelayoutAndScrolling(doc, true);
  EXPECT_TRUE(DocSelection(doc).IsCaretRectInView());
  EXPECT_EQ(Form->Deferred.CaretScrolls, 1);
  ServeWindowRelayoutAndScrolling(doc, true);
  ServeWindowRelayoutAndScrolling(doc, true);
  EXPECT_EQ(Form->Deferred.CaretScrolls, 0) << "never below none";
}

TEST_F(DeferredWork, ACaretPlacementIsTakenOnceAndKeptInsideTheText) {
  TDoc& doc = Open(Lines(5), 400, 200);  // "line0" .. "line4"
  struct TCase {
    int32_t Par, Offset, WantPar, WantOffset;
  };
  for (const TCase& c : {TCase{2, 3, 2, 3}, TCase{1, 999, 1, 5}, TCase{99, 2, 4, 2}, TCase{3, -4, 3, 0}}) {
    DocSelection(doc).PlaceCaret(0, 0, 0, 0);
    RequestCaretPlacement(doc, c.Par, c.Offset);
    ServeDeferredCaretPlacement(doc);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, c.WantPar) << c.Par << "," << c.Offset;
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, c.WantOffset) << c.Par << "," << c.Offset;
    EXPECT_EQ(Form->Deferred.CaretPar, -1);
  }
  // The later request wins; once taken nothing is placed again.
  RequestCaretPlacement(doc, 1, 1);
  RequestCaretPlacement(doc, 3, 2);
  ServeDeferredCaretPlacement(doc);
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 3);
  DocSelection(doc).PlaceCaret(0, 0, 0, 0);
  ServeDeferredCaretPlacement(doc);
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
}

}  // namespace

}  // namespace deferredworktest
