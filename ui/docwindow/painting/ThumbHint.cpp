// The page hint while the vertical thumb is dragged: the page nearest the
// thumb ("Page %d" in print layout) and the path of headings above the
// middle of the view.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/HintWindow.h"
#include "platform/graphics/TextFit.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// This bounds both the levels HeadingLevel accepts and the slots array in ThumbHintText, so a
// level that is not -1 can index the array directly.
constexpr int HeadingLevels = 9;

// The outline level of a heading paragraph of the main text outside tables;
// -1 for any other paragraph.
int HeadingLevel(TDoc& doc, int32_t par) {
  // Tested first, so that no paragraph is looked up with an index outside the document.
  if (par < 0 || par >= DocCore(doc).ParCount()) return -1;
  if (DocCore(doc).GetStoryOfPar(par) != stMain || DocTables(doc).IsTablePar(par)) return -1;
  const int32_t level = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppOutlineLevel);
  return level >= 0 && level < HeadingLevels ? level : -1;
}

std::string HeadingText(TDoc& doc, int32_t par) {
  std::u16string text;
  DocText(doc).GetParTextWithListLabel(par, text);
  return Utf16ToUtf8(text);
}

}  // namespace

// Fills one slot per outline level and joins the filled ones into lines separated by '\r'. It
// starts from one heading, walks back for its ancestors, then forward through the page for deeper
// headings. middleY matters in print layout only; a page that does not exist gives an empty
// string.
std::string ThumbHintText(TDoc& doc, int32_t page, int32_t middleY) {
  TPage* p = GetPage(doc, page);
  if (!p) return {};
  const bool print = DocView(doc).ViewMode == vmPrintLayout;
  TPooledList lines(p->GetLines(asMainAndNotes));
  TList& list = *lines.Get();
  // The heading at the thumb and the index of its line on the page.
  int32_t heading = -1, headingLine = -1;
  // Outside print layout the first heading line from the top of the page is taken, wherever the
  // thumb's middle is.
  if (!print) {
    for (int i = 0; i < list.Count() && heading < 0; ++i) {
      const TLine& line = *static_cast<TLine*>(list.Items(i));
      if (HeadingLevel(doc, line.Par->GetIndex()) >= 0) {
        heading = line.Par->GetIndex();
        headingLine = i;
      }
    }
  } else {
    // Searching from the bottom up makes the first hit the lowest heading line that starts above
    // the middle of the view.
    for (int i = list.Count() - 1; i >= 0 && heading < 0; --i) {
      const TLine& line = *static_cast<TLine*>(list.Items(i));
      const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
      if (origin.Y + DocView(doc).TwipsToPixelsY(line.Y) < middleY && HeadingLevel(doc, line.Par->GetIndex()) >= 0) {
        heading = line.Par->GetIndex();
        headingLine = i;
      }
    }
  }
  // A heading found here lies before the page, so headingLine stays -1 and the forward pass below
  // is skipped.
  if (heading < 0 && list.Count() > 0) {
    // The nearest heading before the page.
    for (int32_t par = static_cast<TLine*>(list.Items(0))->Par->GetIndex() - 1; par >= 0 && heading < 0; --par)
      if (HeadingLevel(doc, par) >= 0) heading = par;
  }
  // Page indexes start at 0 while the number shown starts at 1.
  std::string text = print ? Format(Txt(txtThumbHintPage), {page + 1}) : std::string();
  if (heading < 0) return text;
  // The path: the heading, its ancestors before it, then the deeper
  // headings that follow it on the page.
  std::string slots[HeadingLevels];
  int last = HeadingLevel(doc, heading);
  slots[last] = HeadingText(doc, heading);
  // Each ancestor must have a smaller level than the one stored last. From a heading of level 2,
  // an earlier level 2 is passed over, the nearest level 1 fills slot 1, and a level 0 fills slot
  // 0 and ends the walk.
  for (int32_t par = heading - 1; par >= 0 && last > 0; --par) {
    const int level = HeadingLevel(doc, par);
    if (level >= 0 && level < last) {
      slots[level] = HeadingText(doc, par);
      last = level;
    }
  }
  int deepest = HeadingLevel(doc, heading);
  // The mirror of the walk back: levels must keep growing, and the first heading that is not
  // deeper than the last one stored starts another branch and ends the pass.
  for (int i = std::max(headingLine, 0) + 1; headingLine >= 0 && i < list.Count(); ++i) {
    const int32_t par = static_cast<TLine*>(list.Items(i))->Par->GetIndex();
    // A heading broken over several lines appears once per line. Without this test its second line
    // would have the same level as deepest and end the pass at once.
    if (par == heading) continue;
    const int level = HeadingLevel(doc, par);
    if (level < 0) continue;
    if (level <= deepest) break;
    slots[level] = HeadingText(doc, par);
    deepest = level;
  }
  int written = 0;
  std::string path;
  for (const std::string& slot : slots) {
    // The indent counts the lines written, not the level: with just slots 0 and 2 filled, the
    // second line gets 7 spaces, not 14.
    if (slot.empty()) continue;
    path += "\r" + std::string(static_cast<size_t>(7 * written), ' ') + slot;
    ++written;
  }
  text += path;
  // Without a page number the path comes first and brings a separator that would show as an empty
  // line.
  if (!text.empty() && text[0] == '\r') text.erase(0, 1);
  return text;
}

TThumbHint::TThumbHint() = default;
TThumbHint::~TThumbHint() = default;

void TThumbHint::Open() {
  // NoPage and the empty text make the first comparisons in ThumbTrack start afresh for each drag.
  Page = NoPage;
  Shown.clear();
  Window = std::make_unique<THintWindow>(nullptr);
}

void TThumbHint::Close() {
  Window.reset();
  // The width only grows during a drag, so it has to return to 0 before the next one.
  Width = 0;
}

void TDocForm::ThumbTrack(int32_t position) {
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  const int32_t count = GetPageCount(doc);
  if (count < 2) return;
  // The first tracking call of a drag creates the hint; the flag also tells ThumbTrackEnd that
  // there is one to close.
  if (!(Flags & dfThumbHint)) {
    Flags |= dfThumbHint;
    FThumbHint.Open();
  }
  // The page nearest the thumb.
  const int32_t step = std::max(DocView(doc).GetGeometry().PagesPerRow, 1);
  const int32_t centre = position + Areas.DocHeight / 2;
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  // Only the first page of each row is measured, for example 0, 2 and 4 with two pages per row.
  // Rows follow each other downwards, so the search can stop once the distance no longer shrinks.
  for (int32_t i = 0; i < count; i += step) {
    const TRect* r = DocView(doc).GetPageScreenRect(i);
    if (!r) break;
    const int64_t distance = std::llabs(int64_t(r->Top + r->Bottom) / 2 - centre);
    if (distance >= bestDistance) break;
    bestDistance = distance;
    best = i;
  }
  best = std::min(best, count - 1);
  while (best > 0 && GetPage(doc, best)->CountLines(asMainAndNotes) == 0) --best;
  if (DocView(doc).ViewMode == vmPrintLayout && best == FThumbHint.Page) return;
  FThumbHint.Page = best;
  const std::string text = ::ThumbHintText(doc, best, centre);
  // An unchanged text leaves the window alone and saves the measuring below.
  if (text == FThumbHint.Shown) return;
  FThumbHint.Shown = text;
  if (text.empty()) {
    FThumbHint.Window->Hide();
    return;
  }
  // Each line shortened to 2/5 of the screen in the hint's font.
  THintWindow& hint = *FThumbHint.Window;
  hint.Border = ScaleByDpi(4);
  TBitmap scratch(1, 1);
  TCanvas& canvas = scratch.Canvas();
  canvas.Font = hint.Font();
  // On a monitor 1920 pixels wide this is 768 - 6 = 762 pixels.
  const int32_t limit = ScreenMetrics().MonitorRect.Width() * 2 / 5 - 6;
  std::string shown;
  size_t start = 0;
  // In "Page 3\rIntro" the first part ends at 6 and the second at the text's size, 12; start then
  // becomes 13 and the loop ends.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\r', start), text.size());
    if (start > 0) shown += '\n';
    shown += FitWithEllipsis(canvas, text.substr(start, end - start), limit);
    start = end + 1;
  }
  hint.SetCaption(shown);
  const TSize size = hint.CalcHintSize(shown, 0);
  // Keeping the widest size so far stops the left edge from jumping as the texts change.
  FThumbHint.Width = std::max(FThumbHint.Width, size.cx + 2);
  const int32_t height = size.cy + 2;
  const TPoint barTop = VertScrollBar->ClientToScreen(TPoint{0, 0});
  const int32_t left = std::max(barTop.X - FThumbHint.Width, 0);
  const int32_t top = barTop.Y + ScaleByDpi(5);
  hint.ActivateHint(TRect{left, top, left + FThumbHint.Width, top + height});
}

void TDocForm::ThumbTrackEnd() {
  if (!(Flags & dfThumbHint)) return;
  FThumbHint.Close();
  Flags &= ~dfThumbHint;
}
