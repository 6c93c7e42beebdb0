/*
 * Draws the horizontal and vertical rulers of a document window and turns mouse work on them into
 * formatting of the document. TakeSnapshot copies what a ruler shows from the document, Render
 * stores that copy, derives the pixel areas in ComputeGeometry and draws them, and HitTest reads
 * the same areas, so a press meets what was last drawn. Press starts a drag, DragTo changes only
 * the stored snapshot or the drag values, and Release applies the result to the document as one
 * operation. CancelDrag drops the state and takes a fresh snapshot. The current tab kind and the
 * list of live rulers are shared by all document windows.
 */
#include "ui/docwindow/rulers/Ruler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/HintWindow.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/KeyState.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/rulers/RulerServices.h"
#include "foundation/seams/PersonalizeHighlight.h"

namespace {

// The numbers handed to FireSoundEvent. Drags fire one for each changed value, not for each mouse
// move.
constexpr uint32_t sndTabSwitch = 11000, sndMargin = 11020, sndIndent = 11040, sndPlaceTab = 11060, sndDragTab = 11080;
// Which margin a margin drag changes: the four margins, then the header and
// footer distances.
constexpr uint8_t rmHeader = 4, rmFooter = 5;
// The code also tests these as a truth value, so hfNone has to stay 0.
constexpr uint8_t hfNone = 0, hfHeaderEdited = 1, hfFooterEdited = 2;

// Fixed sizes, pixels at 96 dpi.
int32_t GrabZone() { return std::max(ScaleByDpi(3), 1); }
// The lower bound keeps the zone at least a pixel wide when scaling rounds it down.
int32_t GapEdgeZone() { return std::max(ScaleByDpi(2), 1); }
int32_t MarkerWidth() { return std::max(ScaleByDpi(9), 5); }
int32_t MarkerHeight() { return std::max(ScaleByDpi(6), 3); }
int32_t SwitchSize() { return ScaleByUiFont(24); }
// Tab glyphs: width and hot spot of left, centre, right, decimal and bar.
int32_t TabGlyphWidth(uint8_t kind) {
  // An unknown kind takes the width of the left tab instead of reading past the table. The result
  // is rounded up to an even number: 9 becomes 10, 8 stays.
  static constexpr int32_t widths[5] = {6, 8, 6, 8, 2};
  const int32_t w = ScaleByDpi(widths[kind < 5 ? kind : 0]);
  return (w + 1) & ~1;
}
// Distance from the glyph's left edge to the pixel that marks the stop; drawing and hit testing
// both subtract it from the stop's x.
int32_t TabHotSpot(uint8_t kind) {
  static constexpr int32_t spots[5] = {0, 3, 4, 3, 0};
  return ScaleByDpi(spots[kind < 5 ? kind : 0]);
}

// The mask keeps the 24 colour bits and drops the top byte. The fallback serves while there is no
// colour manager.
TColor RulerColor(int32_t slot, TColor fallback) {
  if (TColorManager* m = ColorManager()) return m->ActivePalette().Color(slot) & 0xFFFFFF;
  return fallback;
}

// Right and bottom edges are outside, so two areas that share an edge never both claim a point.
bool InRect(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Filled by the constructor and emptied by the destructor. As a local static it exists from the
// first call, whatever the order of global initialisation.
std::vector<TRuler*>& AllRulers() {
  static std::vector<TRuler*> rulers;
  return rulers;
}

// 0 none, 1 a header, 2 a footer is being edited.
uint8_t EditedHeaderFooterKind(TDoc& doc) {
  // The edited story is found by comparing pointers through the header and footer slots of each
  // section. When no section holds it, it is treated as a header.
  if (!DocSections(doc).EditedHeaderFooter) return hfNone;
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i) {
    const TSection* s = DocSections(doc).GetSection(i);
    for (int slot = 0; slot < HeaderFooterCount; ++slot)
      if (s->HeadersFooters[slot] == DocSections(doc).EditedHeaderFooter)
        return IsHeaderSlot(slot) ? hfHeaderEdited : hfFooterEdited;
  }
  return hfHeaderEdited;
}

std::string Measure(int32_t twips) { return FormatMeasurement(twips); }

// The boundaries of the caret's table row, from the content end of the cell
// before each to the content start of the cell after it, and the caret
// cell's content offsets in the column.
void TakeCellBoundaries(TDoc& doc, TRulerSnapshot& s) {
  // Without a row the snapshot keeps its zero cell count, and no boundaries are drawn.
  const TTableRow* row = DocTables(doc).GetTableRow(s.Caret.Pos.Par);
  if (!row) return;
  const TRowDefinition& d = row->Def;
  // The cell's own padding wins, then the row's, then 0. A cell index out of range goes straight
  // to the row's value.
  auto pad = [&](int32_t cell, int side) {  // side 1 left, 2 right
    int32_t v = cell >= 0 && cell < d.CellCount() ? d.Cells[cell].Padding[side] : UndefinedProp;
    if (v == UndefinedProp) v = d.Padding[side == 1 ? 0 : 2];
    return v == UndefinedProp ? 0 : v;
  };
  // A row of n cells has n + 1 boundaries, hence one cell fewer than the array has places.
  const int32_t cells = std::min(d.CellCount(), MaxCellBoundaries - 1);
  // Two cells with right edges 2000 and 4000, left edge 0 and padding 100 give the pairs (0, 100),
  // (1900, 2100) and (3900, 4000): the outer boundaries have padding on one side only.
  int32_t edge = d.Left == UndefinedProp ? 0 : d.Left;
  for (int32_t k = 0; k <= cells; ++k) {
    if (k > 0) {
      // An edge that is not known ends the list; the boundaries before it stay usable.
      if (d.Cells[k - 1].RightEdge == UndefinedProp) break;
      edge = d.Cells[k - 1].RightEdge;
    }
    s.Cells[k][0] = k > 0 ? edge - pad(k - 1, 2) : edge;
    s.Cells[k][1] = k < cells ? edge + pad(k, 1) : edge;
    s.CellCount = k + 1;
  }
  // The test against CellCount makes sure that the boundaries on both sides of the cell were
  // recorded. Otherwise both offsets stay 0 and the whole column is used.
  const int32_t cell = DocTables(doc).GetCellIndex(s.Caret.Pos.Par);
  if (!s.AtRowEnd && cell >= 0 && cell + 1 < s.CellCount) {
    s.CellLeft = s.Cells[cell][1];
    // From the cell content's right end to the column's right edge.
    const int32_t width =
        s.CaretColumn >= 0 ? GetColumnBounds(s.Section, s.Page, s.CaretColumn).Width : s.Page.TextWidth;
    // Kept as a distance from the column's right edge: in a column 9000 wide, content that ends at
    // 3900 gives 5100. The right indent is then measured leftwards from there.
    s.CellRight = width - s.Cells[cell + 1][0];
  }
}

}  // namespace

// ---------------------------------------------------------------------------

TRuler::TRuler(TDocForm& form, bool vertical) : TCustomControl(&form), Vertical(vertical), FForm(form) {
  // The ruler takes no focus, so typing goes on in the document after a click here.
  SetFocusable(false);
  SetTabStop(false);
  ShowHint = true;
  SetParent(&form);
  // RepaintAllRulers reaches the ruler through this list until the destructor takes it out.
  AllRulers().push_back(this);
}

TRuler::~TRuler() {
  // Removes a guide line still inverted on the form. It draws on the form's canvas, so the form
  // must still be usable at this point.
  HideFeedback();
  AllRulers().erase(std::remove(AllRulers().begin(), AllRulers().end(), this), AllRulers().end());
}

// The horizontal ruler is the thicker one because it needs room below its band for the left-indent
// box and the default tab marks.
int32_t TRuler::Thickness(bool vertical) { return vertical ? ScaleByDpi(22) : ScaleByDpi(27); }

// One value for all rulers, which is why a change of it repaints every horizontal ruler and not
// just the one clicked.
uint8_t& TRuler::CurrentTabKind() {
  static uint8_t kind = taLeft;
  return kind;
}

// Null while the form cannot edit, and the event handlers then do nothing. The conversions below
// ask the form directly, so they keep working in that state.
TDoc* TRuler::Doc() const { return FForm.CanEdit() ? FForm.Doc() : nullptr; }

// Without a document 15 twips make a pixel, which is 1440 per inch at 96 dpi.
int32_t TRuler::Px(int32_t twips) const {
  TDoc* doc = FForm.Doc();
  return doc ? DocView(*doc).TwipsToPixelsX(twips) : twips / 15;
}

int32_t TRuler::Twips(int32_t px) const {
  TDoc* doc = FForm.Doc();
  return doc ? DocView(*doc).PixelsToTwips(px) : px * 15;
}

// ---------------------------------------------------------------------------
// The snapshot

TRulerSnapshot TRuler::TakeSnapshot() {
  // Starts from the stored snapshot, which is also the answer when there is no document to read.
  TRulerSnapshot s = Snapshot;
  TDoc* doc = Doc();
  if (!doc) return s;
  if (DragState != rdNone) {
    // The dragged values stay; only the view moves.
    s.Scroll = DocView(*doc).ViewOrigin;
    return s;
  }
  // Fields not set below stay zero. Outside tables this leaves the cell count and both cell
  // offsets at 0, so indents count from the column itself. The type has to remain plain data for
  // this to be allowed.
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.SelectionFormat = DocFormats(*doc).SelectionParFormat;
  // The bounds also hold for a document without paragraphs: the index becomes 0 and the next line
  // does not read a format.
  const int32_t first = std::clamp(DocSelection(*doc).GetSelStartPar(), 0, std::max(DocCore(*doc).ParCount() - 1, 0));
  if (DocCore(*doc).ParCount() > 0) s.ParagraphFormat = DocCore(*doc).GetPar(first)->Format;
  s.Caret = DocSelection(*doc).Caret;
  s.Page = DocSections(*doc).GetCaretPageParams();
  // Mirrored margins are swapped for odd page numbers, so the rest of the code can take left and
  // right as seen on screen. Release swaps them back before it writes.
  if (s.Page.MirrorMargins == 1 && s.Caret.Page % 2 == 1) std::swap(s.Page.LeftMargin, s.Page.RightMargin);
  // Computed from the margins here, after the swap, and again in DragTo whenever a margin moves.
  s.Page.TextWidth = s.Page.PageWidth - s.Page.LeftMargin - s.Page.RightMargin;
  // A page without a screen rectangle leaves the zero rectangle from the clearing above.
  if (const TRect* r = DocView(*doc).GetPageScreenRect(std::max(s.Caret.Page, 0))) s.PageRect = *r;
  s.Zoom = DocZoom(*doc).Zoom;
  s.Scroll = DocView(*doc).ViewOrigin;
  s.DocArea = FForm.Areas.Doc;
  s.DefaultTab = DocFormats(*doc).DefaultTabInterval;
  s.Unit = CurrentMeasurementUnit();
  s.PrintPreview = DocView(*doc).PrintPreview;
  s.WhiteSpaceHidden = (ViewOptions.Flags & vfHideWhiteSpace) ? 1 : 0;
  s.Draft = DocView(*doc).ViewMode != vmPrintLayout;
  s.HeaderFooter = EditedHeaderFooterKind(*doc);
  // Without a section the properties stay zero; places that use the column count clamp it to at
  // least 1.
  if (TSection* section = DocSections(*doc).GetSectionOfPar(s.Caret.Pos.Par)) s.Section = section->Props;
  // Headers and footers run across the whole text width, whatever the columns of the section are.
  if (s.HeaderFooter) s.Section.ColumnCount = 1;
  s.CaretColumn = -1;
  const int32_t count = std::clamp(s.Section.ColumnCount, 1, MaxColumns);
  if (s.HeaderFooter) {
    s.CaretColumn = -1;
  } else if (count > 1 && !s.Draft) {
    // The column that holds the caret's x.
    const int32_t x = DocView(*doc).PixelsToTwips(DocSelection(*doc).CaretX - s.PageRect.Left) - s.Page.LeftMargin;
    // The last column that starts at or before the caret wins. With columns starting at 0 and
    // 5000, a caret at 4900 belongs to the first even if it stands in the gap.
    s.CaretColumn = 0;
    for (int32_t n = 0; n < count; ++n)
      if (x >= GetColumnBounds(s.Section, s.Page, n).X) s.CaretColumn = n;
  }
  s.AtRowEnd = DocSelection(*doc).IsAtRowEnd() ? 1 : 0;
  // Comes after the caret column, the row-end flag, the section and the page are set, because the
  // cell offsets are computed from them.
  if (DocTables(*doc).IsTablePar(s.Caret.Pos.Par)) TakeCellBoundaries(*doc, s);
  if (s.Draft) {
    const TDocWidth& w = DocView(*doc).ComputeDocWidth();
    s.DraftMargin = w.SideMargin;
    s.DraftTextWidth = s.Page.TextWidth;
  }
  return s;
}

// Draws only when something this ruler shows has changed. While Release commits, nothing is read,
// because the document does not yet hold the dragged value.
void TRuler::UpdateFromDocument() {
  if (Committing || !Visible()) return;
  TDoc* doc = Doc();
  if (!doc || DocCore(*doc).Mode(mfNoWindowUpdate)) return;
  const TRulerSnapshot s = TakeSnapshot();
  if (HasSnapshot && RulerSnapshotsEqual(s, Snapshot, Vertical)) return;
  Render(s);
}

// Draws even if the document shows the same values as before, unlike UpdateFromDocument.
void TRuler::RenderFromDocument() {
  if (Doc()) Render(TakeSnapshot());
}

// ---------------------------------------------------------------------------
// Geometry and picture

void TRuler::ColumnMetrics(int32_t& leftPx, int32_t& widthTwips) const {
  const TRulerSnapshot& s = Snapshot;
  // No caret column, or draft view, means the whole text width. The two results differ in unit:
  // the left offset is in pixels, the width in twips.
  if (s.CaretColumn < 0 || s.Draft) {
    leftPx = 0;
    widthTwips = s.Draft ? s.DraftTextWidth : s.Page.TextWidth;
    return;
  }
  const TColumnBounds b = GetColumnBounds(s.Section, s.Page, s.CaretColumn);
  leftPx = Px(b.X);
  widthTwips = b.Width;
}

// From twips inside the caret's column to an x in the ruler. Callers with a position inside a
// table cell add CellLeft first.
int32_t TRuler::ColumnX(int32_t twips) const {
  int32_t left, width;
  ColumnMetrics(left, width);
  return TextArea.Left + left + Px(twips);
}

// Derives the areas from the snapshot and the control's present size, and must run before drawing
// or hit testing uses them. Unused areas are emptied so that they cannot be hit.
void TRuler::ComputeGeometry() {
  const TRulerSnapshot& s = Snapshot;
  const int32_t w = Width(), h = Height();
  const int32_t grab = GrabZone();
  std::fill(std::begin(CellMarkers), std::end(CellMarkers), TRect{});
  CellMarkerCount = 0;
  if (!Vertical) {
    // Changes a document-area x into a ruler x: 0 in the page coordinates lies at the area's left
    // edge, less the ruler's own position and the scroll offset.
    const int32_t origin = s.DocArea.Left - Left() - s.Scroll.X;
    const int32_t top = ScaleByDpi(4), bottom = h - ScaleByDpi(10);
    int32_t pageLeft = origin + s.PageRect.Left, pageRight = origin + s.PageRect.Right;
    int32_t leftPx, rightPx;
    // Draft view has no real page, so one is made up from the text width with the side margin on
    // both sides: 600 pixels of text with margins of 20 give a page of 640.
    if (s.Draft) {
      leftPx = Px(s.DraftMargin);
      rightPx = leftPx;
      pageRight = pageLeft + Px(s.DraftTextWidth) + 2 * leftPx;
    } else {
      leftPx = Px(std::max(s.Page.LeftMargin, 0));
      rightPx = Px(std::max(s.Page.RightMargin, 0));
    }
    PageArea = TRect{pageLeft, top, std::max(pageRight, pageLeft), bottom};
    // Margins wider than the page leave an empty text area, never a
    // reversed one.
    const int32_t textLeft = std::min(pageLeft + leftPx, PageArea.Right);
    const int32_t textRight = std::max(PageArea.Right - rightPx, textLeft);
    TextArea = TRect{textLeft, top, textRight, bottom};
    // The margin areas end one grab zone short of the text. The strip left between them is where
    // HitTest finds the margin's edge.
    LeftMarginArea = TRect{pageLeft, top, std::max(textLeft - grab, pageLeft), bottom};
    RightMarginArea = TRect{std::min(textRight + grab, PageArea.Right), top, PageArea.Right, bottom};
    TabArea = TRect{textLeft, 0, textRight, h};
    // Reaches past the text to the right page edge, so a stop dragged over the right margin still
    // counts as on the ruler.
    TabDragRegion = TRect{textLeft, 0, std::max(PageArea.Right, textLeft), h};
    // The table cell boundaries.
    int32_t colLeft, colWidth;
    ColumnMetrics(colLeft, colWidth);
    // A marker covers the space between two cells' contents but is never narrower than 4 pixels at
    // 96 dpi. Edges at 100 and 110 give 100 to 110; both at 100 give 98 to 102.
    for (int32_t i = 0; i < std::min(s.CellCount, MaxCellBoundaries); ++i) {
      const int32_t a = TextArea.Left + colLeft + Px(s.Cells[i][0]);
      const int32_t b = TextArea.Left + colLeft + Px(s.Cells[i][1]);
      const int32_t half = std::max((b - a) / 2, ScaleByDpi(2));
      const int32_t mid = (a + b) / 2;
      CellMarkers[CellMarkerCount++] = TRect{mid - half, top, mid + half, bottom};
    }
    (void)w;
  } else {
    // The vertical ruler follows the same steps along y and fills the band across its width less 3
    // scaled pixels on each side.
    const int32_t origin = s.DocArea.Top - Top() - s.Scroll.Y;
    const int32_t left = ScaleByDpi(3), right = w - ScaleByDpi(3);
    const int32_t pageTop = origin + s.PageRect.Top, pageBottom = origin + s.PageRect.Bottom;
    PageArea = TRect{left, pageTop, right, std::max(pageBottom, pageTop)};
    TopMarginArea = BottomMarginArea = TRect{};
    if (s.WhiteSpaceHidden && !s.PrintPreview) {
      // With hidden white space there are no margins to show, so the page, less 100 twips at both
      // ends, is all text area.
      const int32_t trim = Px(100);
      PageArea.Top += trim;
      PageArea.Bottom = std::max(PageArea.Bottom - trim, PageArea.Top);
      TextArea = PageArea;
    } else {
      const TPageParams& p = s.Page;
      int32_t a, b;  // the text area, twips from the page top
      // While a header is edited the text area is the header's own zone, from its distance to the
      // top margin. The larger of the two is taken so that the zone cannot turn over.
      if (s.HeaderFooter == hfHeaderEdited) {
        a = p.HeaderDistance;
        b = std::max(p.TopMargin, p.HeaderDistance);
      } else if (s.HeaderFooter == hfFooterEdited) {
        // The footer's zone is measured from the page bottom: it starts at the bottom margin, or
        // at the footer distance if that is larger, and ends at the footer distance.
        a = p.PageHeight - std::max(p.BottomMargin, p.FooterDistance);
        b = p.PageHeight - p.FooterDistance;
      } else {
        a = p.TopMargin;
        b = p.PageHeight - p.BottomMargin;
      }
      // Both edges are held within the page, and the lower one also below the upper, so margins
      // too large for the page give an empty area.
      const int32_t ta = std::clamp(PageArea.Top + Px(std::max(a, 0)), PageArea.Top, PageArea.Bottom);
      const int32_t tb = std::clamp(PageArea.Top + Px(std::max(b, 0)), ta, PageArea.Bottom);
      TextArea = TRect{left, ta, right, tb};
      TopMarginArea = TRect{left, PageArea.Top, right, std::max(ta - grab, PageArea.Top)};
      BottomMarginArea = TRect{left, std::min(tb + grab, PageArea.Bottom), right, PageArea.Bottom};
    }
    LeftMarginArea = RightMarginArea = TabArea = TabDragRegion = TRect{};
  }
  // Asks the form and not Doc(), so the scale is also right while the document cannot be edited.
  TDoc* doc = FForm.Doc();
  Scale = ComputeRulerScale(s.Unit, [doc](int32_t t) { return doc ? DocView(*doc).TwipsToPixelsX(t) : t / 15; });
}

TIndents TRuler::ShownIndents(const TRulerSnapshot& s) const {
  // The selection's common value, else the first paragraph's, else 0.
  auto prop = [&](int n) {
    int32_t v = ParFormatGetProp(s.SelectionFormat, n);
    if (v == UndefinedProp) v = ParFormatGetProp(s.ParagraphFormat, n);
    return v == UndefinedProp ? 0 : v;
  };
  TIndents v;
  // A mixed first-line or left indent shows the first paragraph's pair.
  if (ParFormatGetProp(s.SelectionFormat, ppFirstIndent) == UndefinedProp ||
      ParFormatGetProp(s.SelectionFormat, ppLeftIndent) == UndefinedProp) {
    // Both values come from one paragraph. First from one source and left from another could place
    // the first-line marker where no paragraph has it.
    v.First = ParFormatGetProp(s.ParagraphFormat, ppFirstIndent);
    v.Left = ParFormatGetProp(s.ParagraphFormat, ppLeftIndent);
    if (v.First == UndefinedProp) v.First = 0;
    if (v.Left == UndefinedProp) v.Left = 0;
  } else {
    v.First = prop(ppFirstIndent);
    v.Left = prop(ppLeftIndent);
  }
  v.Right = prop(ppRightIndent);
  return v;
}

// Stops that differ across the selection show the first paragraph's table; index 0 is the last
// resort. The reference leads into the tab manager's shared table, so callers that want a change
// build a new table.
const TTabTable& TRuler::ShownTabs() const {
  int32_t index = ParFormatGetProp(Snapshot.SelectionFormat, ppTabTable);
  if (index == UndefinedProp) index = ParFormatGetProp(Snapshot.ParagraphFormat, ppTabTable);
  return GetTabManager().Get(index == UndefinedProp ? 0 : index);
}

// Stores the snapshot before anything else, as the geometry and the drawing read the member. A
// ruler without size still gets its snapshot and geometry but no picture.
void TRuler::Render(const TRulerSnapshot& snapshot) {
  Snapshot = snapshot;
  HasSnapshot = true;
  ++RenderCount;
  ComputeGeometry();
  const int32_t w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // Drawn off screen and copied in one go, so that a drag does not flicker.
  TBitmap picture(w, h);
  Draw(picture.Canvas());
  // When the form is being drawn into a target of its own, the ruler paints there at its place
  // within the form; otherwise it paints on its own canvas from 0, 0.
  TCanvas& target = FForm.RenderTarget ? FForm.RenderTarget->Canvas() : Canvas();
  if (FForm.RenderTarget) {
    target.Draw(Left(), Top(), picture);
  } else {
    target.Draw(0, 0, picture);
  }
}

// Paints from back to front: page, text area, scale, cell boundaries, column gaps, indent markers,
// tab stops and the switch. Later parts cover earlier ones, so the order matters.
void TRuler::Draw(TCanvas& c) {
  const TRulerSnapshot& s = Snapshot;
  const int32_t w = Width(), h = Height();
  const TColor background = RulerColor(csRulerBackground, 0xE0E0E0);
  const TColor margin = RulerColor(csRulerMargin, 0xB0B0B0);
  const TColor core = RulerColor(csRulerCore, clWhite);
  const TColor text = RulerColor(csRulerText, clBlack);
  const TColor tabColor = RulerColor(csRulerTab, clBlack);
  const TColor newTab = RulerColor(csRulerNewTab, 0x808080);
  c.Brush = TBrushSpec{background, TBrushStyle::bsSolid};
  c.FillRect(TRect{0, 0, w, h});
  // Empty and reversed rectangles are left out here, so callers may pass areas that do not apply.
  auto fill = [&](const TRect& r, TColor color) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    c.Brush = TBrushSpec{color, TBrushStyle::bsSolid};
    c.FillRect(r);
  };
  fill(PageArea, margin);
  fill(TextArea, core);
  const bool noElements = Vertical && s.WhiteSpaceHidden && !s.PrintPreview;
  // The scale: labels every major interval from the text's start edge in
  // both directions up to the page edges, subdivision ticks between.
  c.Font = TFontSpec{};
  // Seven points at the current resolution, 7 * 96 / 72 = 9 pixels at 96 dpi, and never under 6.
  c.Font.Height = -std::max(7 * UiMetrics.Dpi / 72, 6);
  c.Font.Color = text;
  // In tenths of a degree: the labels of the vertical ruler are turned by 90 and read upwards.
  c.Font.Orientation = Vertical ? 900 : 0;
  c.Pen = TPenSpec{text, 1, TPenStyle::psSolid, TPenMode::pmCopy};
  c.Brush.Style = TBrushStyle::bsClear;
  if (Scale.MajorPx > 0 && !noElements) {
    const int32_t start = Vertical ? TextArea.Top : TextArea.Left;
    const int32_t lo = Vertical ? PageArea.Top : PageArea.Left;
    const int32_t hi = Vertical ? PageArea.Bottom : PageArea.Right;
    const int32_t mid = Vertical ? (PageArea.Left + PageArea.Right) / 2 : (PageArea.Top + PageArea.Bottom) / 2;
    const int32_t subs = std::max(Scale.Subdivisions, 1);
    const TDoc* doc = FForm.Doc();
    // Each mark is converted from its distance to the start edge and not by adding MajorPx, so
    // rounding errors do not pile up along the ruler. With a major step of 100 hundredths and 4
    // subdivisions, k = 1 and sub = 2 give 150.
    auto at = [&](int64_t k, int32_t sub) {
      // Pixel of k majors and sub subdivisions from the start edge.
      const int64_t hundredths = k * Scale.Major + int64_t(sub) * Scale.Major / subs;
      // The clamp keeps the 64-bit product within the range of the 32-bit conversion.
      const int32_t twips =
          UnitHundredthsToTwips(s.Unit, static_cast<int32_t>(std::clamp<int64_t>(hundredths, -2000000, 2000000)));
      return start + (doc ? DocView(*doc).TwipsToPixelsX(twips) : twips / 15);
    };
    // One major more than fits completely, so the part interval at the page edge gets its ticks:
    // 96 pixels with majors of 40 give 3.
    const int64_t before = (start - lo) / std::max(Scale.MajorPx, 1) + 1;
    const int64_t after = (hi - start) / std::max(Scale.MajorPx, 1) + 1;
    // Stops after 4000 majors, so odd page sizes cannot make the drawing endless.
    for (int64_t k = -before; k <= after && k - -before < 4000; ++k) {
      const int32_t p = at(k, 0);
      // The start edge itself carries no label, and marks beyond the page are dropped.
      if (k != 0 && p >= lo && p <= hi) {
        // The absolute value makes the numbers grow in both directions from the text edge: k = -3
        // with a major step of 200 reads 6.
        const std::string label = std::to_string(std::llabs(k) * Scale.Major / 100);
        const int32_t tw = c.TextWidth(label), th = c.TextHeight(label);
        // Turned text runs upwards from its origin, so the start lies half the text's length below
        // the mark.
        if (Vertical)
          c.TextOut(mid - th / 2, p + tw / 2, label);
        else
          c.TextOut(p - tw / 2, mid - th / 2, label);
      }
      // The sub steps are always added, for negative k too: k = -1 fills the interval between -1
      // and 0.
      for (int32_t sub = 1; sub < subs; ++sub) {
        const int32_t q = at(k, sub);
        if (q < lo || q > hi) continue;
        // An even division gets a longer tick in the middle, except in points and picas.
        const bool longer = subs % 2 == 0 && sub == subs / 2 && s.Unit != muPoints && s.Unit != muPicas;
        const int32_t len = longer ? ScaleByDpi(3) : ScaleByDpi(1) + 1;
        if (Vertical) {
          c.MoveTo(mid - len / 2, q);
          c.LineTo(mid - len / 2 + len, q);
        } else {
          c.MoveTo(q, mid - len / 2);
          c.LineTo(q, mid - len / 2 + len);
        }
      }
    }
  }
  // What follows concerns columns, indents and tabs, which the vertical ruler does not have.
  if (Vertical) return;
  // Table cell boundaries.
  for (int32_t i = 0; i < CellMarkerCount; ++i) fill(CellMarkers[i], margin);
  // Column gaps in print layout.
  const int32_t count = std::clamp(s.Section.ColumnCount, 1, MaxColumns);
  if (!s.Draft && count > 1 && s.CaretColumn >= 0) {
    for (int32_t i = 0; i + 1 < count; ++i) {
      const TColumnBounds b = GetColumnBounds(s.Section, s.Page, i);
      // A gap with no spacing is still drawn one pixel wide.
      const int32_t a = TextArea.Left + Px(b.X + b.Width), e = TextArea.Left + Px(b.X + b.Width + b.Spacing);
      fill(TRect{a, PageArea.Top, std::max(e, a + 1), PageArea.Bottom}, margin);
      // The grip appears only with unequal columns, since with equal ones a drag from the centre
      // has no effect. HitTest uses the same condition.
      if (!s.Section.EqualWidth) {
        // The grip in the gap's centre.
        c.Brush = TBrushSpec{text, TBrushStyle::bsSolid};
        const int32_t m = (a + e) / 2;
        for (int32_t y = PageArea.Top + 2; y < PageArea.Bottom - 2; y += 3) c.FillRect(TRect{m, y, m + 1, y + 1});
      }
    }
  }
  // Indent markers, tab stops and default stops, unless at a row end.
  if (!s.AtRowEnd) {
    int32_t colLeft, colWidth;
    ColumnMetrics(colLeft, colWidth);
    // During an indent drag the markers follow IndentValue, because the drag does not touch the
    // formats in the snapshot.
    const TIndents v = DragState == rdIndent ? IndentValue : ShownIndents(s);
    const int32_t mw = MarkerWidth(), mh = MarkerHeight();
    auto marker = [&](int32_t x, int32_t top, bool down, TColor color) {
      c.Brush = TBrushSpec{color, TBrushStyle::bsSolid};
      c.Pen = TPenSpec{text, 1, TPenStyle::psSolid, TPenMode::pmCopy};
      // With the 9 pixel marker of 96 dpi this spans x - 4 to x + 4, so the tip stands exactly on
      // the position.
      const int32_t l = x - mw / 2, r = l + mw - 1;
      if (down)
        c.Polygon({TPoint{l, top}, TPoint{r, top}, TPoint{x, top + mh - 1}});
      else
        c.Polygon({TPoint{x, top}, TPoint{r, top + mh - 1}, TPoint{l, top + mh - 1}});
    };
    const TColor markerColor = DragState == rdIndent ? tabColor : background;
    // The first-line indent is relative to the left one: left 720 and first -360 put this marker
    // at 360.
    marker(ColumnX(s.CellLeft + v.Left + v.First), PageArea.Top - 2, true, markerColor);
    marker(ColumnX(s.CellLeft + v.Left), PageArea.Bottom - MarkerHeight(), false, markerColor);
    fill(TRect{ColumnX(s.CellLeft + v.Left) - mw / 2, PageArea.Bottom, ColumnX(s.CellLeft + v.Left) + mw / 2 + 1,
               PageArea.Bottom + mh},
         background);
    c.Brush.Style = TBrushStyle::bsClear;
    c.Pen.Color = text;
    c.Rectangle(TRect{ColumnX(s.CellLeft + v.Left) - mw / 2, PageArea.Bottom, ColumnX(s.CellLeft + v.Left) + mw / 2 + 1,
                      PageArea.Bottom + mh});
    // The right indent counts leftwards from the end of the cell's content, or from the column's
    // edge outside tables.
    marker(ColumnX(colWidth - s.CellRight - v.Right), PageArea.Bottom - MarkerHeight(), false, markerColor);
    // Tab stops.
    const TTabTable& tabs = ShownTabs();
    // The upright stroke stands at the stop's position, and the foot shows to which side the text
    // runs. The hot spot only sets where the foot begins.
    auto glyph = [&](int32_t pos, uint8_t kind, TColor color) {
      const int32_t x = ColumnX(s.CellLeft + pos);
      const int32_t y = PageArea.Top + (PageArea.Bottom - PageArea.Top) / 2 - 1;
      const int32_t gw = TabGlyphWidth(kind), gh = MarkerHeight();
      const int32_t l = x - TabHotSpot(kind);
      c.Brush = TBrushSpec{color, TBrushStyle::bsSolid};
      const int32_t t = std::max(ScaleByDpi(2), 2) - 1 + 1;
      switch (kind) {
        case taLeft:
          c.FillRect(TRect{x, y, x + t, y + gh});
          c.FillRect(TRect{x, y + gh - t, l + gw, y + gh});
          break;
        case taRight:
          c.FillRect(TRect{x - t + 1, y, x + 1, y + gh});
          c.FillRect(TRect{l, y + gh - t, x + 1, y + gh});
          break;
        case taCenter:
        case taDecimal:
          c.FillRect(TRect{x, y, x + t, y + gh});
          c.FillRect(TRect{l, y + gh - t, l + gw, y + gh});
          if (kind == taDecimal) c.FillRect(TRect{x + t + 1, y + 1, x + t + 3, y + 3});
          break;
        default: c.FillRect(TRect{x, y, x + std::max(gw / 2, 1), y + gh}); break;
      }
    };
    int32_t last = 0;
    for (int i = 0; i < tabs.Count(); ++i) {
      const TTabStop stop = tabs.Stop(i);
      int32_t pos = TabStopPos(stop);
      // The table itself is not changed until Release, so a dragged stop is drawn at its temporary
      // position, or left out while it is pulled off the ruler.
      if (DragState == rdTab && i == TabIndex) {
        if (TabRemoved) continue;
        pos = TabPosition;
      }
      // Kinds after the bar have no glyph; HitTest passes over them in the same way.
      if (TabStopAlign(stop) > taBar) continue;
      glyph(pos, TabStopAlign(stop), tabColor);
      // The largest position is kept because a dragged stop may be out of order. Default stops
      // start at the next multiple after it: with 720 and a last stop at 1000 the first one is at
      // 1440.
      last = std::max(last, pos);
    }
    // Default stops after the last stop.
    if (s.DefaultTab > 0)
      for (int32_t p = (last / s.DefaultTab + 1) * s.DefaultTab; p <= colWidth && p < 100 * 1440; p += s.DefaultTab) {
        const int32_t x = ColumnX(s.CellLeft + p);
        fill(TRect{x, PageArea.Bottom, x + 1, PageArea.Bottom + 2}, text);
      }
    // The preview glyph is hidden during a drag so that it is not mistaken for the stop being
    // moved.
    if (PreviewTab > 0 && DragState == rdNone) glyph(PreviewTab, CurrentTabKind(), newTab);
  }
  // The tab-kind switch.
  const int32_t sw = std::min(SwitchSize(), h);
  // Drawn last, so the switch stays visible when the page is scrolled beneath it.
  fill(TRect{0, 0, sw, sw}, core);
  c.Brush.Style = TBrushStyle::bsClear;
  c.Pen = TPenSpec{margin, 1, TPenStyle::psSolid, TPenMode::pmCopy};
  c.Rectangle(TRect{0, 0, sw, sw});
  {
    const uint8_t kind = CurrentTabKind();
    const int32_t x = sw / 2, y = sw / 2 - MarkerHeight() / 2, gh = MarkerHeight();
    const int32_t l = x - TabHotSpot(kind), gw = TabGlyphWidth(kind);
    c.Brush = TBrushSpec{tabColor, TBrushStyle::bsSolid};
    switch (kind) {
      case taLeft:
        c.FillRect(TRect{x, y, x + 2, y + gh});
        c.FillRect(TRect{x, y + gh - 2, l + gw, y + gh});
        break;
      case taRight:
        c.FillRect(TRect{x - 1, y, x + 1, y + gh});
        c.FillRect(TRect{l, y + gh - 2, x + 1, y + gh});
        break;
      case taCenter:
      case taDecimal:
        c.FillRect(TRect{x, y, x + 2, y + gh});
        c.FillRect(TRect{l, y + gh - 2, l + gw, y + gh});
        if (kind == taDecimal) c.FillRect(TRect{x + 3, y + 1, x + 5, y + 3});
        break;
      default: c.FillRect(TRect{x, y, x + std::max(gw / 2, 1), y + gh}); break;
    }
  }
}

void TRuler::Paint() {
  TDoc* doc = Doc();
  if (!doc) return;
  if (DocCore(*doc).Mode(mfNoRepaint)) {
    // Inside an edit the edit's post actions paint.
    DocCore(*doc).SetMode(mfPaintSkipped, true);
    return;
  }
  // The first paint reads the document; later ones redraw the stored snapshot, which also keeps a
  // running drag on the screen.
  if (!HasSnapshot)
    UpdateFromDocument();
  else
    Render(Snapshot);
  // Goes over the finished picture, so it has to follow the rendering.
  DrawPersonalizeHighlight(phRulers, *this, *this, Canvas());
}

// ---------------------------------------------------------------------------
// Hit testing

TRulerHit TRuler::HitTest(int32_t x, int32_t y) const {
  // Later tests overwrite earlier ones, so their order is the priority: areas, margin edges,
  // switch, cell boundaries, column gaps, indent markers, and tab stops above all. Moving a block
  // changes which element wins where two overlap.
  TRulerHit hit;
  const TRulerSnapshot& s = Snapshot;
  const int32_t grab = GrabZone();
  if (Vertical) {
    // With hidden white space the vertical ruler shows no margins, so there is nothing to take
    // hold of.
    if (s.WhiteSpaceHidden && !s.PrintPreview) return hit;
    if (InRect(TextArea, x, y)) hit.Code = reTextArea;
    if (InRect(TopMarginArea, x, y)) hit.Code = reTopMarginArea;
    if (InRect(BottomMarginArea, x, y)) hit.Code = reBottomMarginArea;
    // The strip just above the text area. Grab keeps the distance to the real edge, -2 for a press
    // two pixels above it, and MouseMove subtracts it so the edge does not jump to the pointer.
    if (x >= TextArea.Left && x < TextArea.Right && y >= TextArea.Top - grab && y < TextArea.Top) {
      hit.Code = reTopMargin;
      hit.Grab = y - TextArea.Top;
    }
    if (x >= TextArea.Left && x < TextArea.Right && y >= TextArea.Bottom && y < TextArea.Bottom + grab) {
      hit.Code = reBottomMargin;
      hit.Grab = y - TextArea.Bottom;
    }
    return hit;
  }
  if (InRect(TabArea, x, y)) hit.Code = reTabArea;
  if (InRect(TextArea, x, y)) hit.Code = reTextArea;
  if (InRect(LeftMarginArea, x, y)) hit.Code = reLeftMarginArea;
  if (InRect(RightMarginArea, x, y)) hit.Code = reRightMarginArea;
  // The edges are taken hold of from the margin's side only; the first pixel of the text area
  // already belongs to the text.
  if (y >= LeftMarginArea.Top && y < LeftMarginArea.Bottom && x >= TextArea.Left - grab && x < TextArea.Left) {
    hit.Code = reLeftMargin;
    hit.Grab = x - TextArea.Left;
  }
  if (y >= RightMarginArea.Top && y < RightMarginArea.Bottom && x >= TextArea.Right && x < TextArea.Right + grab) {
    hit.Code = reRightMargin;
    hit.Grab = x - TextArea.Right;
  }
  const int32_t sw = std::min(SwitchSize(), Height());
  if (x >= 0 && x < sw && y >= 0 && y < sw) hit.Code = reTabSwitch;
  // The margins of the draft view are made up, so they cannot be dragged and count as nothing.
  if (s.Draft && (hit.Code == reLeftMarginArea || hit.Code == reLeftMargin || hit.Code == reRightMargin ||
                  hit.Code == reRightMarginArea)) {
    hit.Code = reNone;
    hit.Grab = 0;
  }
  for (int32_t i = 0; i < CellMarkerCount; ++i)
    if (InRect(CellMarkers[i], x, y)) hit.Code = reCellBoundary;
  const int32_t count = std::clamp(s.Section.ColumnCount, 1, MaxColumns);
  if (!s.Draft && count > 1 && s.CaretColumn >= 0) {
    const int32_t edge = GapEdgeZone();
    for (int32_t i = 0; i + 1 < count; ++i) {
      const TColumnBounds b = GetColumnBounds(s.Section, s.Page, i);
      const int32_t a = TextArea.Left + Px(b.X + b.Width), e = TextArea.Left + Px(b.X + b.Width + b.Spacing);
      // The gap is widened by the edge zone on both sides, so narrow gaps can be hit too.
      if (!(x >= a - edge && x < e + edge && y >= 0 && y < Height())) continue;
      const int32_t m = (a + e) / 2;
      // In a gap so narrow that both edges are in reach, the left one wins.
      if (std::abs(x - a) <= edge) {
        hit = TRulerHit{reGapLeftEdge, x - a, i};
      } else if (std::abs(x - e) <= edge) {
        hit = TRulerHit{reGapRightEdge, x - e, i};
      } else if (!s.Section.EqualWidth && std::abs(x - m) <= ScaleByDpi(4) && y >= PageArea.Top + 2 &&
                 y < PageArea.Bottom - 2) {
        hit = TRulerHit{reGapCentre, x - m, i};
      } else {
        // Inside the gap but on no handle: it has a hint and a double click, but a press on it
        // starts no drag.
        hit = TRulerHit{reColumnGap, 0, i};
      }
    }
  }
  if (!s.AtRowEnd) {
    int32_t colLeft, colWidth;
    ColumnMetrics(colLeft, colWidth);
    const TIndents v = ShownIndents(s);
    const int32_t mw = MarkerWidth(), mh = MarkerHeight();
    // The box has the width and height of the drawn marker, centred on its position.
    auto box = [&](int32_t cx, int32_t top) { return TRect{cx - mw / 2, top, cx - mw / 2 + mw, top + mh}; };
    const int32_t first = ColumnX(s.CellLeft + v.Left + v.First), left = ColumnX(s.CellLeft + v.Left),
                  right = ColumnX(colWidth - s.CellRight - v.Right);
    // Where the markers lie on each other the first match counts, so the first-line marker goes
    // before the rest.
    if (InRect(box(first, PageArea.Top - 2), x, y))
      hit = TRulerHit{reFirstLine, x - first, 0};
    else if (InRect(box(left, PageArea.Bottom - mh), x, y))
      hit = TRulerHit{reHanging, x - left, 0};
    else if (InRect(box(left, PageArea.Bottom), x, y))
      hit = TRulerHit{reLeftBox, x - left, 0};
    else if (InRect(box(right, PageArea.Bottom - mh), x, y))
      hit = TRulerHit{reRightIndent, x - right, 0};
    const TTabTable& tabs = ShownTabs();
    const int32_t gy = PageArea.Top + (PageArea.Bottom - PageArea.Top) / 2 - 1;
    for (int i = 0; i < tabs.Count(); ++i) {
      const TTabStop stop = tabs.Stop(i);
      const uint8_t kind = TabStopAlign(stop);
      if (kind > taBar) continue;
      const int32_t sx = ColumnX(s.CellLeft + TabStopPos(stop));
      const int32_t l = sx - TabHotSpot(kind);
      // At least a few pixels to take hold of, however thin the glyph.
      const TRect r{std::min(l, sx - 2), gy, std::max(l + TabGlyphWidth(kind), sx + 3), gy + MarkerHeight()};
      // No break after a match: of overlapping stops the later one is taken.
      if (InRect(r, x, y)) hit = TRulerHit{reTabStop, x - sx, i};
    }
  }
  return hit;
}

// ---------------------------------------------------------------------------
// Mouse

void TRuler::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TDoc* doc = Doc();
  if (!doc || !HasSnapshot) return;
  if (button == TMouseButton::mbRight) {
    // A drag in progress is ended before the menu opens.
    FForm.CancelMode();
    GetRulerServices().ShowMenu(Vertical, ClientToScreen(TPoint{x, y}));
    return;
  }
  // Buttons other than left and right do nothing.
  if (button != TMouseButton::mbLeft) return;
  const TRulerHit hit = HitTest(x, y);
  if (shift & ssDouble) {
    // The press before it already acted; a double click on the switch
    // advances it once more.
    if (hit.Code == reTabSwitch) {
      Press(hit, shift, x, y);
      return;
    }
    DoubleClick(hit);
    return;
  }
  Press(hit, shift, x, y);
}

void TRuler::Press(const TRulerHit& hit, TShiftState, int32_t x, int32_t y) {
  TDoc& doc = *Doc();
  // The caret stays hidden for the whole press; Release puts it back.
  FForm.HideDocCaret();
  const bool hadPreview = PreviewTab > 0;
  PreviewTab = -1;
  Grab = hit.Grab;
  FeedbackText.clear();
  const TRulerSnapshot& s = Snapshot;
  switch (hit.Code) {
    case reTabSwitch:
      // Steps through kinds 0 to 4 and from 4 back to 0.
      CurrentTabKind() = static_cast<uint8_t>((CurrentTabKind() + 1) % 5);
      RepaintAllRulers();
      return;
    case reLeftMargin:
    case reRightMargin:
    case reTopMargin:
    case reBottomMargin: {
      const TPageParams& p = s.Page;
      switch (hit.Code) {
        case reLeftMargin:
          MarginWhich = rmLeft;
          MarginStart = p.LeftMargin;
          // Where the edge stood at the press, in pixels from the page edge. DragTo hands it on
          // together with the starting value, so the drag is related to the value and not to its
          // rounded pixel.
          MarginPixelOffset = TextArea.Left - PageArea.Left;
          break;
        case reRightMargin:
          MarginWhich = rmRight;
          MarginStart = p.RightMargin;
          MarginPixelOffset = PageArea.Right - TextArea.Right;
          break;
        case reTopMargin:
          // The text area then shows the header's or footer's zone, so its upper edge stands for
          // another value: the header distance while a header is edited, the bottom margin while a
          // footer is.
          MarginWhich = s.HeaderFooter == hfHeaderEdited   ? rmHeader
                        : s.HeaderFooter == hfFooterEdited ? rmBottom
                                                           : rmTop;
          MarginStart = MarginWhich == rmHeader   ? p.HeaderDistance
                        : MarginWhich == rmBottom ? p.BottomMargin
                                                  : p.TopMargin;
          // In these modes the drawn edge may be clamped away from the value, so the offset is
          // computed from the value itself.
          MarginPixelOffset = s.HeaderFooter ? Px(MarginStart) : TextArea.Top - PageArea.Top;
          break;
        default:
          // The lower edge likewise: the top margin under an edited header, the footer distance
          // under an edited footer.
          MarginWhich = s.HeaderFooter == hfHeaderEdited   ? rmTop
                        : s.HeaderFooter == hfFooterEdited ? rmFooter
                                                           : rmBottom;
          MarginStart = MarginWhich == rmTop      ? p.TopMargin
                        : MarginWhich == rmFooter ? p.FooterDistance
                                                  : p.BottomMargin;
          MarginPixelOffset = s.HeaderFooter ? Px(MarginStart) : PageArea.Bottom - TextArea.Bottom;
          break;
      }
      // Starting equal, the two show Release whether the drag changed anything.
      MarginValue = MarginStart;
      DragState = rdMargin;
      // With the capture the moves and the release arrive here even when the pointer leaves the
      // ruler.
      SetMouseCapture(true);
      ShowFeedback(Vertical ? (hit.Code == reTopMargin ? TextArea.Top : TextArea.Bottom)
                            : (hit.Code == reLeftMargin ? TextArea.Left : TextArea.Right),
                   Measure(MarginValue));
      return;
    }
    case reTextArea: {
      // A click on the text adds its stop at the press, without a drag. The vertical ruler, a row
      // end and a read-only document take none.
      if (Vertical || s.AtRowEnd || DocState(doc).CheckReadOnly()) return;
      AddTabAt(x);
      (void)hadPreview;
      return;
    }
    case reFirstLine:
    case reHanging:
    case reLeftBox:
    case reRightIndent: {
      // Relies on the four marker codes being consecutive and in the same order as the im values.
      IndentMarker = static_cast<uint8_t>(hit.Code - reFirstLine);
      // The indents as shown, so a mixed selection starts from its first paragraph's pair.
      IndentStart = ShownIndents(s);
      IndentValue = IndentStart;
      DragState = rdIndent;
      SetMouseCapture(true);
      // Taking off the grab offset gives the marker's own x, where the guide line belongs.
      const int32_t at = x - hit.Grab;
      ShowFeedback(at, Measure(IndentMarker == imFirstLine ? IndentValue.First
                               : IndentMarker == imRight   ? IndentValue.Right
                                                           : IndentValue.Left));
      return;
    }
    case reTabStop: {
      const TTabTable& tabs = ShownTabs();
      if (hit.Index < 0 || hit.Index >= tabs.Count()) return;
      TabIndex = hit.Index;
      // TabStart keeps the original position for the comparison in Release, while TabPosition
      // follows the pointer.
      TabStart = TabPosition = TabStopPos(tabs.Stop(hit.Index));
      TabRemoved = false;
      DragState = rdTab;
      SetMouseCapture(true);
      ShowFeedback(ColumnX(s.CellLeft + TabPosition), Measure(TabPosition));
      return;
    }
    case reGapLeftEdge:
    case reGapCentre:
    case reGapRightEdge: {
      const int32_t i = hit.Index;
      const TColumnBounds a = GetColumnBounds(s.Section, s.Page, i);
      const TColumnBounds b = GetColumnBounds(s.Section, s.Page, i + 1);
      // Holds the two columns beside the gap in twips, each with its starting and its current
      // value. DragTo compares the new values with the current ones, Release with the starting
      // ones.
      Column = TColumnDrag{};
      Column.Index = i;
      Column.RightEdge = hit.Code == reGapRightEdge;
      Column.Left = a.X;
      Column.Width = Column.NewWidth = a.Width;
      Column.Spacing = Column.NewSpacing = a.Spacing;
      Column.NextWidth = Column.NewNextWidth = b.Width;
      DragState = hit.Code == reGapCentre ? rdColumnGap : rdColumnEdge;
      SetMouseCapture(true);
      const int32_t start = TextArea.Left + Px(a.X + a.Width), end = TextArea.Left + Px(a.X + a.Width + a.Spacing);
      // The centre moves width from one column to the other, so both widths are shown; an edge
      // changes the spacing, so that is shown.
      if (DragState == rdColumnGap)
        ShowFeedback((start + end) / 2, Measure(a.Width) + "     " + Measure(b.Width));
      else
        ShowFeedback(Column.RightEdge ? end : start, Measure(a.Spacing));
      return;
    }
    default: (void)y; return;
  }
}

void TRuler::AddTabAt(int32_t x) {
  TDoc& doc = *Doc();
  const TRulerSnapshot& s = Snapshot;
  int32_t colLeft, colWidth;
  ColumnMetrics(colLeft, colWidth);
  const TTabTable& tabs = ShownTabs();
  // A full table cannot take another stop. The preview is wiped off before the message opens, as
  // it would stay on screen behind it.
  if (tabs.Count() >= MaxTabStops) {
    PreviewTab = -1;
    Render(Snapshot);
    InfoMsg(Txt(txtRulerTooManyTabs));
    return;
  }
  // The click becomes twips from the start of the cell's content, then snaps in the same way as
  // the preview in MouseMove, so the stop lands where the preview stood.
  const int32_t pos = SnapRulerPosition(Twips(x - TextArea.Left - colLeft) - s.CellLeft, INT32_MIN, {}, false);
  // Positions at or before the start, beyond the column or already taken are ignored without a
  // message.
  if (pos <= 0 || pos > colWidth || TabListHasPos(tabs, pos)) return;
  // Tables in the manager are shared by their index, so the stops are copied into a new one and
  // that is interned.
  TTabTable table;
  for (int i = 0; i < tabs.Count(); ++i) AddPackedTabStop(table, tabs.Stop(i));
  AddTabStop(table, pos, CurrentTabKind(), tlNone);
  SortTabStops(table);
  // The default interval goes along unchanged, as the request carries both settings.
  TFormatTabsRequest request{DocFormats(doc).DefaultTabInterval, GetTabManager().Intern(table)};
  DocState(doc).DoDataOperation(ocFormatTabs, &request);
  FireSoundEvent(sndPlaceTab);
}

// Opens the dialog that belongs to the element. All of them change the document, so a read-only
// one opens none.
void TRuler::DoubleClick(const TRulerHit& hit) {
  TDoc& doc = *Doc();
  if (DocState(doc).CheckReadOnly()) return;
  TRulerServices& services = GetRulerServices();
  switch (hit.Code) {
    case reTextArea:
    case reTabArea:
      if (Vertical)
        services.RunCommand(cmdPageSettings);
      else
        services.RunValueCommand(cmdTabsValue, UndefinedProp);
      return;
    case reTabStop: {
      const TTabTable& tabs = ShownTabs();
      // The stop may be gone from the table, in which case the dialog opens without a chosen
      // position.
      const int32_t pos = hit.Index < tabs.Count() ? TabStopPos(tabs.Stop(hit.Index)) : UndefinedProp;
      services.RunValueCommand(cmdTabsValue, pos);
      return;
    }
    case reFirstLine:
    case reHanging:
    case reLeftBox:
    case reRightIndent: services.RunCommand(cmdParFormat); return;
    case reColumnGap:
    case reGapLeftEdge:
    case reGapCentre:
    case reGapRightEdge: services.RunCommand(cmdColumns); return;
    case reCellBoundary: services.RunCommand(cmdTableProperties); return;
    default: services.RunCommand(cmdPageSettings); return;
  }
}

void TRuler::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TDoc* doc = Doc();
  if (!doc || !HasSnapshot) return;
  if (DragState != rdNone) {
    // The grab offset is taken off along the ruler only; across it the raw coordinate is needed to
    // see whether a stop was pulled off.
    DragTo(Vertical ? y - Grab : x - Grab, Vertical ? x : y);
    // Past the ruler's ends the document scrolls along the ruler (the
    // pointer is taken to the middle of the document area across it).
    const TRect& area = FForm.Areas.Doc;
    if (Vertical ? (y < 0 || y >= Height()) : (x < 0 || x >= Width()))
      FForm.StartAutoScroll(
          Vertical ? TPoint{(area.Left + area.Right) / 2, Top() + y} : TPoint{Left() + x, (area.Top + area.Bottom) / 2},
          shift);
    else if (FForm.AutoScroll().Running)
      FForm.StopAutoScroll();
    return;
  }
  const TRulerHit hit = HitTest(x, y);
  switch (hit.Code) {
    case reLeftMargin:
    case reRightMargin:
    case reGapLeftEdge:
    case reGapCentre:
    case reGapRightEdge: SetCursor(TCursor::crSizeWE); break;
    case reTopMargin:
    case reBottomMargin: SetCursor(TCursor::crSizeNS); break;
    default: SetCursor(TCursor::crArrow); break;
  }
  if (Vertical) return;
  // The preview of the stop a click would add.
  int32_t preview = -1;
  // The conditions repeat those of a click that adds a stop, so a preview appears only where a
  // press would place one.
  if (hit.Code == reTextArea && !(shift & ssLeft) && !DocState(*doc).IsWindowBusy() && !Snapshot.AtRowEnd) {
    int32_t colLeft, colWidth;
    ColumnMetrics(colLeft, colWidth);
    const int32_t pos = SnapRulerPosition(Twips(x - TextArea.Left - colLeft) - Snapshot.CellLeft, INT32_MIN, {}, false);
    if (pos > 0 && pos <= colWidth && !TabListHasPos(ShownTabs(), pos)) preview = pos;
  }
  // Redraws only when the snapped position changes, not on every move.
  if (preview != PreviewTab) {
    PreviewTab = preview;
    Render(Snapshot);
  }
}

void TRuler::MouseLeave() {
  // During a drag the pointer may leave the ruler without any effect.
  if (PreviewTab > 0 && DragState == rdNone) {
    PreviewTab = -1;
    if (HasSnapshot) Render(Snapshot);
  }
}

// Works out a new value from the pointer, returns early if it is the same as before, and otherwise
// stores it, draws and moves the guide. The document is not touched, so a cancelled drag has
// nothing to undo there.
void TRuler::DragTo(int32_t along, int32_t across) {
  TRulerSnapshot& s = Snapshot;
  int32_t colLeft, colWidth;
  ColumnMetrics(colLeft, colWidth);
  switch (DragState) {
    case rdMargin: {
      const TPageParams& p = s.Page;
      int32_t distance;
      if (Vertical)
        distance = (MarginWhich == rmTop || MarginWhich == rmHeader) ? along - PageArea.Top : PageArea.Bottom - along;
      else
        distance = MarginWhich == rmLeft ? along - PageArea.Left : PageArea.Right - along;
      // While a header is edited, the bottom boundary gives the top margin
      // from the page top; while a footer is edited the top boundary gives
      // the bottom margin from the page bottom.
      if (Vertical && s.HeaderFooter == hfHeaderEdited && MarginWhich == rmTop) distance = along - PageArea.Top;
      if (Vertical && s.HeaderFooter == hfFooterEdited && MarginWhich == rmBottom) distance = PageArea.Bottom - along;
      const int32_t offset =
          s.HeaderFooter && (MarginWhich == rmTop || MarginWhich == rmBottom) ? Px(MarginStart) : MarginPixelOffset;
      int32_t v = MarginDragValue(distance, offset, MarginStart, [this](int32_t px) { return Twips(px); });
      // The header and footer distances are no margins of their own to ClampMargin, so they are
      // passed as the top margin with the flag set.
      v = ClampMargin(MarginWhich > rmBottom ? rmTop : MarginWhich, v, p, MarginWhich > rmBottom);
      // A bottom margin below the footer distance is refused: the last accepted value stays, and
      // the next line ends the step.
      if (MarginWhich == rmBottom && s.HeaderFooter == hfFooterEdited && v < p.FooterDistance) v = MarginValue;
      if (v == MarginValue) return;
      MarginValue = v;
      FireSoundEvent(sndMargin);
      // Written into the stored snapshot, so the rendering below shows the page as it would
      // become.
      TPageParams& q = s.Page;
      switch (MarginWhich) {
        case rmLeft: q.LeftMargin = v; break;
        case rmRight: q.RightMargin = v; break;
        case rmTop: q.TopMargin = v; break;
        case rmBottom: q.BottomMargin = v; break;
        case rmHeader: q.HeaderDistance = v; break;
        default: q.FooterDistance = v; break;
      }
      // The text width has to be renewed before the columns are fitted to it.
      q.TextWidth = q.PageWidth - q.LeftMargin - q.RightMargin;
      FitColumnsToTextWidth(s.Section, q);
      // Draws before the guide's position is computed, because the areas used there are renewed by
      // the rendering.
      Render(s);
      const int32_t at = Vertical ? ((MarginWhich == rmTop && !s.HeaderFooter) || MarginWhich == rmHeader
                                         ? (MarginWhich == rmHeader ? PageArea.Top + Px(v) : TextArea.Top)
                                         : (MarginWhich == rmFooter                     ? PageArea.Bottom - Px(v)
                                            : MarginWhich == rmTop                      ? PageArea.Top + Px(v)
                                            : MarginWhich == rmBottom && s.HeaderFooter ? PageArea.Bottom - Px(v)
                                                                                        : TextArea.Bottom))
                                  : (MarginWhich == rmLeft ? TextArea.Left : TextArea.Right);
      ShowFeedback(at, Measure(v));
      return;
    }
    case rdIndent: {
      // Indents count from the cell's content inside a table, and reach at
      // most across it (out of tables that is the column).
      const int32_t x = Twips(along - TextArea.Left - colLeft) - s.CellLeft;
      // Inside a table the room is the cell's content. It is held at 0 or more for cells whose
      // offsets exceed the column.
      const int32_t width = std::max(colWidth - s.CellLeft - s.CellRight, 0);
      // Always computed from the indents at the press and not from the last step, so rounding and
      // limits do not add up during the drag.
      const TIndents v = DragIndent(IndentMarker, IndentStart, x, x, width, s.Page.LeftMargin, s.Page.RightMargin);
      if (v == IndentValue) return;
      IndentValue = v;
      FireSoundEvent(sndIndent);
      Render(s);
      const int32_t at = IndentMarker == imFirstLine ? ColumnX(s.CellLeft + v.Left + v.First)
                         : IndentMarker == imRight   ? ColumnX(colWidth - s.CellRight - v.Right)
                                                     : ColumnX(s.CellLeft + v.Left);
      ShowFeedback(at, Measure(IndentMarker == imFirstLine ? v.First : IndentMarker == imRight ? v.Right : v.Left));
      return;
    }
    case rdTab: {
      // Adding Grab back gives the real pointer position, which decides whether the stop is still
      // over the ruler.
      const bool inRegion = along + Grab >= TabDragRegion.Left && along + Grab < TabDragRegion.Right &&
                            across >= TabDragRegion.Top && across < TabDragRegion.Bottom;
      int32_t position = TabPosition;
      const bool kept = DragTabStop(ShownTabs(), TabIndex, Twips(along - TextArea.Left - colLeft) - s.CellLeft,
                                    inRegion, TabStart, position);
      // Off the ruler the stop only disappears from the picture. It is redrawn once, and comes
      // back if the pointer returns before the release.
      if (!kept) {
        if (!TabRemoved) {
          TabRemoved = true;
          HideFeedback();
          Render(s);
        }
        return;
      }
      // After a return the position may be the same as before, but the stop still has to be drawn
      // again, hence the test of TabRemoved.
      if (!TabRemoved && position == TabPosition) return;
      TabRemoved = false;
      TabPosition = position;
      FireSoundEvent(sndDragTab);
      Render(s);
      ShowFeedback(ColumnX(s.CellLeft + position), Measure(position));
      return;
    }
    case rdColumnEdge:
    case rdColumnGap: {
      const int32_t x = Twips(along - TextArea.Left);
      // Works on a copy, so the old values remain for the comparison below.
      TColumnDrag d = Column;
      if (s.Section.EqualWidth) {
        // Moving width between two columns would make them unequal, so the centre does nothing
        // here.
        if (DragState == rdColumnGap) return;
        d.NewSpacing = EqualColumnSpacing(s.Section, s.Page.TextWidth, d, x, HalfSubdivisionTwips(s.Unit));
      } else if (DragState == rdColumnEdge) {
        DragColumnEdge(d, x);
      } else {
        DragColumnGap(d, x);
      }
      if (d.NewSpacing == Column.NewSpacing && d.NewWidth == Column.NewWidth && d.NewNextWidth == Column.NewNextWidth)
        return;
      Column = d;
      FireSoundEvent(sndMargin);
      if (s.Section.EqualWidth) {
        // Equal columns share one spacing. Otherwise the widths on both sides of the gap and the
        // spacing between them are written.
        s.Section.Spacing = d.NewSpacing;
      } else {
        s.Section.Columns[d.Index].Width = d.NewWidth;
        s.Section.Columns[d.Index].Spacing = d.NewSpacing;
        s.Section.Columns[d.Index + 1].Width = d.NewNextWidth;
      }
      Render(s);
      // Read again after the change, so the guide stands at the edge as it was just drawn.
      const TColumnBounds a = GetColumnBounds(s.Section, s.Page, d.Index);
      const int32_t start = TextArea.Left + Px(a.X + a.Width), end = TextArea.Left + Px(a.X + a.Width + a.Spacing);
      if (DragState == rdColumnGap)
        ShowFeedback((start + end) / 2, Measure(d.NewWidth) + "     " + Measure(d.NewNextWidth));
      else
        ShowFeedback(d.RightEdge ? end : start, Measure(a.Spacing));
      return;
    }
    default: return;
  }
}

void TRuler::MouseUp(TMouseButton button, TShiftState, int32_t, int32_t) {
  if (button != TMouseButton::mbLeft) return;
  Release();
}

// Ends the drag and applies it. A value that did not change is not applied, so a mere click on a
// handle leaves no undo step.
void TRuler::Release() {
  TDoc* doc = Doc();
  if (!doc) return;
  if (DragState == rdNone) {
    // A click may have changed the paragraph (a new tab stop): the caret
    // is placed again.
    FForm.RecreateCaret();
    return;
  }
  // The document may not be changed, so the drag is dropped instead of applied.
  if (DocState(*doc).CheckReadOnly()) {
    FForm.CancelMode();
    return;
  }
  // What the drag made, before the document window's cancel ends it.
  const uint8_t state = DragState;
  // A copy, since the cancel below ends the drag and the values are needed after it.
  const TRulerSnapshot s = Snapshot;
  // While this is set, CancelDrag clears the state without reading the document again, so the
  // dragged values survive until they are applied.
  Committing = true;
  FForm.CancelMode();
  Committing = false;
  switch (state) {
    case rdMargin: {
      if (MarginValue == MarginStart) break;
      int32_t value = MarginValue;
      const TPageParams& p = s.Page;
      // A margin under the edited header or footer keeps clear of its
      // distance.
      if (s.HeaderFooter == hfFooterEdited && MarginWhich == rmBottom &&
          (value < p.FooterDistance || (value == p.FooterDistance && value > MarginStart)))
        value = MarginStart;
      // The same rule for a header: a top margin that would cut into the header distance goes back
      // to its starting value, and then nothing is applied.
      if (s.HeaderFooter == hfHeaderEdited && MarginWhich == rmTop &&
          (value < p.HeaderDistance || (value == p.HeaderDistance && value > MarginStart)))
        value = MarginStart;
      if (value == MarginStart) break;
      TPageParams request;
      // A cleared record with one field set changes that field alone; the other page settings of
      // the sections stay.
      PageParamsClear(request);
      // The snapshot holds the margins as seen. On a mirrored odd page the left one on screen is
      // the document's right one, so the value goes to the opposite field.
      const bool swap = s.Page.MirrorMargins == 1 && s.Caret.Page % 2 == 1;
      switch (MarginWhich) {
        case rmLeft: (swap ? request.RightMargin : request.LeftMargin) = value; break;
        case rmRight: (swap ? request.LeftMargin : request.RightMargin) = value; break;
        case rmTop: request.TopMargin = value; break;
        case rmBottom: request.BottomMargin = value; break;
        case rmHeader: request.HeaderDistance = value; break;
        default: request.FooterDistance = value; break;
      }
      TTextRange range;
      // A single selected range that holds the caret is used whole; with several ranges, or with
      // the caret elsewhere, the caret's position decides.
      if (DocSelection(*doc).Selection->Count() == 1 &&
          DocSelection(*doc).IsPosInSelection(DocSelection(*doc).Caret.Pos))
        range = *DocSelection(*doc).Selection->GetItem(0);
      else
        range = TTextRange{DocSelection(*doc).Caret, DocSelection(*doc).Caret};
      range = ExtendRangeToPageGroups(*doc, range);
      (void)DocFormats(*doc).ApplySectionFormat(scSelectedSections, &range, &request, 0);
      break;
    }
    case rdIndent: {
      // An unmoved marker changes nothing and leaves no undo step.
      if (IndentValue == IndentStart) break;
      TParFormat format;
      // Properties left undefined are not applied, so other formatting of the selected paragraphs
      // is kept.
      ParFormatClear(format);
      if (IndentMarker == imRight) {
        ParFormatSetProp(format, ppRightIndent, IndentValue.Right);
      } else {
        // Both values are written even if one marker was moved, as the first-line indent is
        // relative to the left one.
        ParFormatSetProp(format, ppFirstIndent, IndentValue.First);
        ParFormatSetProp(format, ppLeftIndent, IndentValue.Left);
      }
      // The mode is saved and put back to what it was, since it may have been set already before
      // this operation.
      const bool keep = DocCore(*doc).Mode(mfKeepCurrentFormat);
      DocCore(*doc).SetMode(mfKeepCurrentFormat, true);
      TCompoundFragment* target = DocSelection(*doc).GetSelectionOrCaretPar();
      DocState(*doc).DoValueRangeOperation(ocFormatParagraphs, target, nullptr, &format);
      // The fragment is let go only after the operation that works on it.
      ReleaseFragment(target);
      DocCore(*doc).SetMode(mfKeepCurrentFormat, keep);
      break;
    }
    case rdTab: {
      if (!TabRemoved && TabPosition == TabStart) break;
      const TTabTable& tabs = ShownTabs();
      // The index was taken at the press and is checked again before it is used.
      if (TabIndex < 0 || TabIndex >= tabs.Count()) break;
      const TTabStop dragged = tabs.Stop(TabIndex);
      TTabTable table;
      for (int i = 0; i < tabs.Count(); ++i)
        if (i != TabIndex) AddPackedTabStop(table, tabs.Stop(i));
      // A stop pulled off the ruler is simply not added again. A moved one keeps its alignment and
      // leader.
      if (!TabRemoved) AddTabStop(table, TabPosition, TabStopAlign(dragged), TabStopLeader(dragged));
      SortTabStops(table);
      TFormatTabsRequest request{DocFormats(*doc).DefaultTabInterval, GetTabManager().Intern(table)};
      DocState(*doc).DoDataOperation(ocFormatTabs, &request);
      FireSoundEvent(sndPlaceTab);
      break;
    }
    case rdColumnEdge:
    case rdColumnGap: {
      if (Column.NewSpacing == Column.Spacing && Column.NewWidth == Column.Width) break;
      TSectionProps props = s.Section;
      props.BreakKind = 255;
      // The change goes to the caret's section unless a selection in the main text holds the caret
      // and its sections agree on the number of columns; then it goes to all selected sections.
      uint8_t scope = scThisSection;
      if (DocSelection(*doc).HasSelection() && DocSelection(*doc).IsPosInSelection(DocSelection(*doc).Caret.Pos) &&
          DocSelection(*doc).GetSelectionStory() == stMain &&
          DocSections(*doc).GetSelectionSectionProps().ColumnCount != UndefinedProp)
        scope = scSelectedSections;
      (void)DocFormats(*doc).ApplySectionFormat(scope, nullptr, &props, 1);
      break;
    }
    default: break;
  }
  // Without this the new state would be compared with the snapshot that the drag had changed,
  // could look equal, and would not be drawn from the document's real values.
  HasSnapshot = false;
  UpdateFromDocument();
  // The caret hidden at the press shows again where the edit left it.
  FForm.RecreateCaret();
}

// Also runs with no drag in progress: it then removes the preview and the feedback, and redraws
// only if a preview was shown.
void TRuler::CancelDrag() {
  const bool preview = PreviewTab > 0;
  PreviewTab = -1;
  HideFeedback();
  if (DragState != rdNone) {
    DragState = rdNone;
    if (!Committing) {
      // A cancelled drag leaves no trace.
      HasSnapshot = false;
      // The snapshot carries the dragged values, so it is discarded and read again from the
      // document.
      UpdateFromDocument();
      FForm.RecreateCaret();
    }
  } else if (preview && HasSnapshot) {
    Render(Snapshot);
  }
  // The capture goes last, when DragState is already back at rdNone.
  if (MouseCapture()) SetMouseCapture(false);
}

// ---------------------------------------------------------------------------
// Feedback: a hint with the value and a dotted guide line across the
// document area, drawn by inverting pixels so that drawing it again
// removes it.

void TRuler::InvertGuide(int32_t pos) {
  // Drawn on the form and not on the ruler, so the position is shifted by the ruler's own place in
  // the form.
  TCanvas& c = FForm.Canvas();
  const TRect area = FForm.Areas.Doc;
  const int32_t thick = std::max(ScaleByDpi(1), 1);
  if (!Vertical) {
    const int32_t x = Left() + pos;
    // Outside the document area nothing is inverted. The second call for the same position takes
    // the same way out, so the pair stays balanced.
    if (x < area.Left || x >= area.Right) return;
    // Marks pixels 0, 2 and 4 of every 8, which gives groups of three dots.
    for (int32_t y = area.Top; y < area.Bottom; y += 8)
      for (int32_t d : {0, 2, 4})
        if (y + d < area.Bottom) c.InvertRect(TRect{x, y + d, x + thick, y + d + 1});
  } else {
    const int32_t y = Top() + pos;
    if (y < area.Top || y >= area.Bottom) return;
    for (int32_t x = area.Left; x < area.Right; x += 8)
      for (int32_t d : {0, 2, 4})
        if (x + d < area.Right) c.InvertRect(TRect{x + d, y, x + d + 1, y + thick});
  }
}

void TRuler::ShowFeedback(int32_t pos, const std::string& text) {
  if (pos == FeedbackPos && text == FeedbackText) return;
  // The old line is inverted back before the new position is stored. Leaving out either step would
  // leave dots on the document.
  if (FeedbackPos != pos) {
    if (FeedbackPos >= 0) InvertGuide(FeedbackPos);
    FeedbackPos = pos;
    InvertGuide(FeedbackPos);
  }
  FeedbackText = text;
  // Created at the first drag and used again afterwards; HideFeedback only hides it.
  if (!FHint) FHint = std::make_unique<THintWindow>(nullptr);
  FHint->SetCaption(text);
  const int32_t margin = ScaleByDpi(4);
  FHint->Border = margin;
  const TSize size = FHint->CalcHintSize(text, 0);
  const int32_t width = size.cx, height = size.cy;
  const int32_t past = ScaleByDpi(20);
  // The hint stands past the ruler, over the document. For the column centre it is centred on the
  // guide, because it shows one width for each side.
  const TPoint at = Vertical                   ? ClientToScreen(TPoint{Width() + past, pos + 1})
                    : DragState == rdColumnGap ? ClientToScreen(TPoint{pos - width / 2, Height() + past})
                                               : ClientToScreen(TPoint{pos + 1, Height() + past});
  FHint->ActivateHint(TRect{at.X, at.Y, at.X + width, at.Y + height});
}

// May be called repeatedly: the position -1 means that no line is drawn, so a second call does not
// invert anything.
void TRuler::HideFeedback() {
  if (FeedbackPos >= 0) InvertGuide(FeedbackPos);
  FeedbackPos = -1;
  FeedbackText.clear();
  if (FHint) FHint->Hide();
}

// ---------------------------------------------------------------------------
// Hints

std::string TRuler::HintOf(const TRulerHit& hit) const {
  const TRulerSnapshot& s = Snapshot;
  // With mirrored margins the wording is inside and outside. On an odd page number the left margin
  // is the outside one, on an even one the inside.
  const bool mirror = s.Page.MirrorMargins == 1, odd = s.Caret.Page % 2 == 1;
  auto fmt = [](uint16_t id, int32_t twips) { return Format(Txt(id), {FormatMeasurement(twips)}); };
  const TIndents v = ShownIndents(s);
  // Adds a remark when the selected paragraphs differ, since the number shown is then the first
  // paragraph's.
  auto mixed = [&](int prop, uint16_t id) {
    return ParFormatGetProp(s.SelectionFormat, prop) == UndefinedProp ? std::string(" ") + Txt(id) : std::string();
  };
  switch (hit.Code) {
    case reTabSwitch: return Txt(txtRulerTabSwitch);
    case reLeftMarginArea:
      return fmt(!mirror ? txtRulerLeftMargin : odd ? txtRulerOutsideMargin : txtRulerInsideMargin, s.Page.LeftMargin);
    case reRightMarginArea:
      return fmt(!mirror ? txtRulerRightMargin
                 : odd   ? txtRulerInsideMargin
                         : txtRulerOutsideMargin,
                 s.Page.RightMargin);
    case reLeftMargin: return Txt(!mirror ? txtRulerChangeLeft : odd ? txtRulerChangeOutside : txtRulerChangeInside);
    case reRightMargin: return Txt(!mirror ? txtRulerChangeRight : odd ? txtRulerChangeInside : txtRulerChangeOutside);
    case reTextArea:
      // The text area has a hint only while a preview stop is shown, so the hint names the
      // position that a click would give.
      return !Vertical && PreviewTab > 0 ? Format(Txt(txtRulerAddTab), {FormatMeasurement(PreviewTab)}) : std::string();
    case reFirstLine:
      // A negative first-line indent is worded as an outdent and shown without its sign.
      return fmt(v.First < 0 ? txtRulerFirstOutdent : txtRulerFirstIndent, std::abs(v.First)) +
             mixed(ppFirstIndent, txtRulerMixedFirst);
    case reHanging:
    case reLeftBox: return fmt(txtRulerLeftIndent, v.Left) + mixed(ppLeftIndent, txtRulerMixedLeft);
    case reRightIndent: return fmt(txtRulerRightIndent, v.Right) + mixed(ppRightIndent, txtRulerMixedRight);
    case reTabStop: {
      const TTabTable& tabs = ShownTabs();
      return hit.Index < tabs.Count() ? fmt(txtRulerTabPos, TabStopPos(tabs.Stop(hit.Index))) : std::string();
    }
    case reTopMarginArea:
      // While a footer is edited, the band above its zone is the page body and not a margin, so it
      // has no hint. The bottom band under an edited header is treated alike.
      if (s.HeaderFooter == hfFooterEdited) return {};
      return fmt(txtRulerTopMargin, s.HeaderFooter == hfHeaderEdited ? s.Page.HeaderDistance : s.Page.TopMargin);
    case reBottomMarginArea:
      if (s.HeaderFooter == hfHeaderEdited) return {};
      return fmt(txtRulerBottomMargin, s.HeaderFooter == hfFooterEdited ? s.Page.FooterDistance : s.Page.BottomMargin);
    case reTopMargin: return Txt(txtRulerChangeTop);
    case reBottomMargin: return Txt(txtRulerChangeBottom);
    case reColumnGap: return fmt(txtRulerColumnSpacing, GetColumnBounds(s.Section, s.Page, hit.Index).Spacing);
    case reGapLeftEdge:
    case reGapRightEdge: return Txt(txtRulerChangeSpacing);
    case reGapCentre: return Txt(txtRulerResizeColumns);
    default: return {};
  }
}

std::string TRuler::HintAt(int32_t x, int32_t y, TRect& bound) {
  // During a drag the feedback window already shows the value.
  if (!HasSnapshot || DragState != rdNone || MouseCapture()) return {};
  // Returns a square of 5 by 5 pixels around the pointer as the area this text belongs to.
  bound = TRect{x - 2, y - 2, x + 3, y + 3};
  return HintOf(HitTest(x, y));
}

// ---------------------------------------------------------------------------

void RepaintAllRulers() {
  // The vertical rulers have no tab switch, and a ruler without a snapshot has nothing to redraw
  // yet.
  for (TRuler* ruler : AllRulers())
    if (!ruler->Vertical && ruler->HasSnapshot) ruler->Render(ruler->Snapshot);
  // Sounded once after the loop, however many rulers were drawn.
  FireSoundEvent(sndTabSwitch);
}
