// The collapse buttons of headings: the heading under the pointer and every
// collapsed heading show a small triangle left of their first line (and of
// its list label), pointing down while the heading is expanded and right
// while it is collapsed; a click on it collapses or expands the heading.
#include <algorithm>
#include <vector>

#include "document/layout/units/LayoutUnits.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/Line.h"
#include "foundation/core/List.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// The three colour bytes are equal, so their order does not matter.
constexpr TColor kButtonColor = 0x606060;

}  // namespace

// Gives the button's square in client pixels. It fails, leaving r untouched, for a paragraph that
// is hidden, out of range or not yet placed on a page, so callers need no checks of their own.
bool TDocForm::CollapseButtonRect(int32_t par, TRect& r) {
  if (!FDoc || par < 0 || par >= DocCore(*FDoc).ParCount()) return false;
  TDoc& doc = *FDoc;
  if (DocText(doc).IsParHidden(par)) return false;
  TPar& p = *DocCore(doc).GetPar(par);
  if (!p.Lines || p.Lines->Count() == 0) return false;
  const TLine& line = *static_cast<TLine*>(p.Lines->Items(0));
  if (!line.Box) return false;
  const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
  const int32_t label = line.HasListLabel() ? ListLabelWidth(doc, line) : 0;
  const int32_t size = ScaleByDpi(CollapseButtonSize);
  // Half a button's width is left free beside the text or its label. With size 12, text at 100 and
  // a label of 20, the right edge is 100 - 20 - 6 = 74 and the left edge 62.
  const int32_t right = origin.X + LineXToPixels(line.XBefore(0), DocZoom(doc).Zoom) - label - size / 2;
  const int32_t top = origin.Y + DocView(doc).TwipsToPixelsY(line.Y);
  const int32_t middle = top + std::max(DocView(doc).TwipsToPixelsY(line.Height), 1) / 2;
  const TPoint topLeft = DocToClient(TPoint{right - size, middle - size / 2});
  r = TRect{topLeft.X, topLeft.Y, topLeft.X + size, topLeft.Y + size};
  return true;
}

// Repaints just the two squares concerned, the one losing the pointer and the one gaining it. A
// negative paragraph means no heading and invalidates nothing.
void TDocForm::SetHoverHeading(int32_t par) {
  if (par == FHoverHeading) return;
  TRect r;
  if (CollapseButtonRect(FHoverHeading, r)) Invalidate(r);
  FHoverHeading = par;
  if (CollapseButtonRect(FHoverHeading, r)) Invalidate(r);
}

// A document without a form gets no buttons.
void TDocWindowViewService::PaintWindowMarks(TDoc& doc, TCanvas& canvas) {
  if (TDocForm* form = DocFormOf(&doc)) form->PaintCollapseButtons(canvas);
}

void TDocForm::PaintCollapseButtons(TCanvas& canvas) {
  if (!FDoc || DocView(*FDoc).PrintPreview) return;
  TDoc& doc = *FDoc;
  std::vector<int32_t> headings;
  if (ShowsCollapseButton(doc, FHoverHeading)) headings.push_back(FHoverHeading);
  // A hidden range starts right after its heading, hence first - 1. The heading under the pointer
  // is already listed and is passed over, so it is not drawn twice.
  for (const auto& range : CollapsedRangesOf(doc))
    if (range.first - 1 != FHoverHeading && ShowsCollapseButton(doc, range.first - 1))
      headings.push_back(range.first - 1);
  if (headings.empty()) return;
  canvas.Brush.Color = kButtonColor;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Pen.Color = kButtonColor;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Pen.Mode = TPenMode::pmCopy;
  for (int32_t par : headings) {
    TRect r;
    // Skips buttons wholly above, below or left of the document area; a heading with no rectangle
    // at present is skipped too.
    if (!CollapseButtonRect(par, r) || r.Bottom <= Areas.Doc.Top || r.Top >= Areas.Doc.Bottom ||
        r.Right <= Areas.Doc.Left)
      continue;
    const bool collapsed = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppCollapsed) > 0;
    const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The triangle is inset by a quarter of the square on its flat side. At size 12 the collapsed
    // one runs from x 3 to 11 over the full height, and the expanded one from y 3 to 11 over the
    // full width.
    if (collapsed)
      canvas.Polygon({{r.Left + w / 4, r.Top}, {r.Left + w / 4, r.Bottom - 1}, {r.Right - 1, r.Top + h / 2}});
    else
      canvas.Polygon({{r.Left, r.Top + h / 4}, {r.Right - 1, r.Top + h / 4}, {r.Left + w / 2, r.Bottom - 1}});
  }
}
