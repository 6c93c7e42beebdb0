/*
 * Shows the active document's headings as an indented, foldable list and turns clicks, drags and
 * outline commands on it into caret moves, level changes, block moves and deletions. Refresh
 * builds a fresh list from the document, and SelectItem then computes the visible rows, the scroll
 * bars and the scroll position, in that order, because each step reads what the one before it
 * stored. The visible rows are indices into the list's items, so they must be recomputed whenever
 * the list or its folding changes. Editing methods first get the document through MapDoc, which
 * drops a list built for another document, and call Refresh after the change. A mouse press is
 * only recorded; the moves and the release after it decide whether it was a click, a block move or
 * a level change.
 */
#include "ui/commands/board/DocMap.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Menus.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/input/App.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/DocMapHint.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The map constructed last. The destructor clears it only while it still points to the dying map,
// so a newer map stays reachable.
TDocMap* gMap = nullptr;

// Margins and sizes, pixels at 96 dpi.
constexpr int32_t kTop = 3, kBox = 9;
// Operation name of a paragraph format change.
constexpr uint8_t opnFormatParagraph = 5;
// General options: larger fonts (on by default), level 1 in bold.
constexpr uint32_t gfMapLargerFonts = 0x200000, gfMapLevel1Bold = 0x100000;
// A move drag with the pointer above or below the map scrolls a row a tick.
constexpr uint32_t kAutoScrollTimer = 7, kAutoScrollInterval = 200;
// The map must stand this far from the screen's left edge for a heading
// that starts left of it to get a hint.
constexpr int32_t kHintLeftRoom = 10;
// Forgets the list of a document that is no longer active, after a paint
// that found it so.
constexpr uint32_t kForgetListMessage = WM_USER + 0x2B1;

bool LargerFonts() { return (GeneralOptions.FlagsDOn & gfMapLargerFonts) != 0; }

}  // namespace

TDocMap* GetDocMap() { return gMap; }

TDocMap::TDocMap(TComponent* owner) : TCustomControl(owner) {
  gMap = this;
  SetFocusable(false);
  // Loops over the addresses of the two members, so the assignment fills the member itself and
  // comparing the address tells which bar is the vertical one. Both start hidden and are shown by
  // UpdateScrollBars when the content needs them.
  for (TScrollBarEx** bar : {&FVert, &FHorz}) {
    *bar = new TScrollBarEx(this);
    (*bar)->Vertical = bar == &FVert;
    (*bar)->SetParent(this);
    (*bar)->SetVisible(false);
    (*bar)->OnChange = [this](TScrollBarEx* changed) { ScrollBarChanged(changed); };
  }
}

TDocMap::~TDocMap() {
  KillTimer(Handle(), kAutoScrollTimer);
  if (gMap == this) gMap = nullptr;
}

// Matches the list to the document by serial number and does not look at the list's own Doc
// pointer, which may belong to a document that has closed.
bool TDocMap::ListIsCurrent() const {
  const TDoc* doc = GetActiveDoc();
  return FList && doc && DocState(*doc).Serial == FSerial;
}

// A non-null result guarantees that FList exists and belongs to the active document, which is why
// callers dereference FList right after this check. It has side effects: a list that no longer
// fits is dropped, with a repaint and a scroll bar update, so Paint does its own check instead of
// calling this.
TDoc* TDocMap::MapDoc() {
  if (!FList) return nullptr;
  // The list of a document that closed or is no longer active is never
  // read again.
  if (!ListIsCurrent()) {
    ForgetList();
    return nullptr;
  }
  TDoc* doc = GetActiveDoc();
  FList->Doc = doc;
  return doc;
}

int32_t TDocMap::IndentStep() const { return ScaleByDpi(LargerFonts() ? 32 : 22); }

// Client x where the text cell of a level begins, after horizontal scrolling. At 96 dpi with a
// step of 22, level 0 gives 3 + 22 - 11 = 14 and level 1 gives 36. The half step left free before
// the text holds the fold box: for level 0 it runs from 14 - 9 - 2 = 3 to 12.
int32_t TDocMap::TextLeft(int32_t level) const {
  const int32_t step = IndentStep();
  return ScaleByDpi(kTop) + (level + 1) * step - step / 2 - (FList ? FList->HorzPos : 0);
}

// The extra size is in points and is turned into pixels at 96 dpi before scaling: 4 points give 4
// * 96 / 72 = 5 in whole numbers, 3 give 4 and 1 gives 1. The base height is added as it stands.
// The result is negated because a negative font height means the character height without the
// internal leading.
TFontSpec TDocMap::LevelFont(int32_t level) const {
  TFontSpec font = Font();
  const int32_t base = UiMetrics.UiFontHeight;
  int32_t extra = 0;
  if (LargerFonts()) extra = level == 0 ? 4 : level == 1 ? 3 : 1;
  font.Height = -(base + ScaleByDpi(extra * 96 / 72));
  font.Style = (level == 0 && (GeneralOptions.FlagsDOff & gfMapLevel1Bold)) ? fsBold : 0;
  return font;
}

// Returns early when there is nothing to drop, so repeated calls cause no repaints. The rows go
// together with the list they index, and before UpdateScrollBars, which then measures the text for
// a document without headings.
void TDocMap::ForgetList() {
  if (!FList && FRows.empty()) return;
  FList.reset();
  FSerial = 0;
  FRows.clear();
  HideHints();
  UpdateScrollBars(ClientWidth(), ClientHeight());
  Invalidate();
}

// Brings the list in line with the document. While a preview is running nothing is touched. If the
// headings are unchanged the old list object stays, with its folding and selection, and just the
// current heading is moved to the one the caret is in.
void TDocMap::Refresh() {
  TDoc* doc = GetActiveDoc();
  if (!doc) {
    ForgetList();
    return;
  }
  if (FormatRunState(*doc).PreviewState != 0) return;
  // Tells SelectItem that the change comes from the document and not from a click on the map, so a
  // single selected heading gives way to the current one.
  FRefreshing = true;
  FRowHeight = ScaledItemHeight18() + (LargerFonts() ? ScaleByDpi(4) : 0);
  const int32_t par = MainTextParOfCaret(*doc);
  TDocMapItems fresh = BuildHeadingItems(*doc);
  const bool otherDoc = !FList || FSerial != DocState(*doc).Serial;
  const int32_t levels = DocMapLevels();
  const int32_t current = FindCurrentHeading(fresh, par, levels);
  if (otherDoc || !SameHeadings(*FList, fresh)) {
    // An edit in the same document must not make the map jump, so the scroll offsets are carried
    // over. They may no longer fit a shorter list; SelectItem brings them back into range.
    if (!otherDoc) {
      fresh.HorzPos = FList->HorzPos;
      fresh.TopRow = FList->TopRow;
    }
    FList = std::make_unique<TDocMapItems>(std::move(fresh));
    FSerial = DocState(*doc).Serial;
    SelectItem(current);
  } else if (current != FList->Current) {
    SelectItem(current);
  }
  FRefreshing = false;
}

// Recomputes the visible rows and measures their texts. The rectangles are stored free of
// scrolling: TextLeft has subtracted the horizontal offset, so it is added back, and the tops
// count from row 0. Scrolling therefore needs no new layout, and RowTextRect derives the position
// on screen. The 4 extra pixels leave 2 on each side of the text.
void TDocMap::Layout() {
  FRows = FList ? ComputeVisibleRows(*FList, DocMapLevels()) : std::vector<int32_t>{};
  if (!FList) return;
  for (size_t j = 0; j < FRows.size(); ++j) {
    TDocMapItem& item = FList->Items[static_cast<size_t>(FRows[j])];
    Canvas().Font = LevelFont(item.Level);
    const int32_t width = Canvas().TextExtentW(item.Text).cx + 4;
    const int32_t left = TextLeft(item.Level) + FList->HorzPos;
    const int32_t top = ScaleByDpi(kTop) + static_cast<int32_t>(j) * FRowHeight;
    item.TextRect = TRect{left, top, left + width, top + FRowHeight};
  }
}

// Counts whole rows. The result can be zero in a very low panel, so KeepCurrentInView and the
// bar's page size raise it to at least 1.
int32_t TDocMap::PageRows() const { return FVisibleHeight / std::max(1, FRowHeight); }

// Decides which bars are needed and sets their ranges, the horizontal one in pixels and the
// vertical one in rows. It reads the rectangles made by Layout and sets FVisibleHeight, on which
// PageRows depends, so it has to run between Layout and any code that scrolls by rows.
void TDocMap::UpdateScrollBars(int32_t width, int32_t height) {
  const int32_t top = ScaleByDpi(kTop);
  const int32_t count = static_cast<int32_t>(FRows.size());
  // The widest row's right end, plus margins.
  int32_t content = 0;
  if (FList && count > 0) {
    for (int32_t index : FRows) content = std::max(content, FList->Items[static_cast<size_t>(index)].TextRect.Right);
  } else {
    Canvas().Font = LevelFont(8);
    content = top + Canvas().TextExtentW(Utf8ToUtf16(Txt(txtNoHeadingInDocument))).cx + 4;
  }
  FContentWidth = content + 2;
  const int32_t vb = FVert->Thickness(), hb = FHorz->Thickness();
  bool horz = width < FContentWidth;
  FVisibleHeight = height - (horz ? hb : 0) - 2 * top;
  const bool vert = FVisibleHeight < count * FRowHeight;
  // The vertical bar takes width and can make the horizontal one necessary after all. With a width
  // of 200, content of 195 and a bar of 17 the text fits at first, but 200 - 17 = 183 is too
  // narrow once the vertical bar appears. No further pass is needed, since the vertical bar is
  // already on.
  if (vert && !horz && width - vb < FContentWidth) {
    horz = true;
    FVisibleHeight -= hb;
  }
  // From here the bars are moved by code. The flag makes ScrollBarChanged ignore the
  // notifications, which would otherwise write half-updated positions back into the list.
  FUpdatingBars = true;
  if (horz) {
    FHorz->Min = 0;
    FHorz->Max = FContentWidth;
    FHorz->Page = std::max(1, width - (vert ? vb : 0));
    FHorz->SmallChange = IndentStep();
    FHorz->LargeChange = std::max(1, FHorz->Page * 9 / 10);
    FHorz->SetBounds(2, height - hb - 2, std::max(0, width - (vert ? vb : 0) - 4), hb);
    FHorz->ApplyRange();
    if (FList) FHorz->SetPosition(FList->HorzPos);
  } else {
    // With everything in view the offset must return to 0, or the texts would stay shifted with no
    // bar to bring them back.
    FHorz->SetPosition(0);
    if (FList) FList->HorzPos = 0;
  }
  if (vert) {
    FVert->Min = 0;
    FVert->Max = std::max(0, count - 1);
    FVert->Page = std::max(1, PageRows());
    FVert->LargeChange = std::max(1, FVert->Page * 9 / 10);
    FVert->SetBounds(width - vb - 2, 2, vb, std::max(0, height - (horz ? hb : 0) - 4));
    FVert->ApplyRange();
    if (FList) FVert->SetPosition(FList->TopRow);
  }
  if (FHorz->Visible() != horz) FHorz->SetVisible(horz);
  if (FVert->Visible() != vert) FVert->SetVisible(vert);
  FHorzShown = horz;
  FVertShown = vert;
  FUpdatingBars = false;
}

// Limits the row to 0 up to count minus page: 40 rows with 12 on a page allow 28 at most. The
// lower bound is applied last, so a list shorter than a page gives 0 and not a negative row. The
// bar is set even when the row did not change, which pulls it back from a position out of range.
void TDocMap::SetTopRow(int32_t row) {
  if (!FList) return;
  const int32_t count = static_cast<int32_t>(FRows.size());
  row = std::max(0, std::min(count - PageRows(), row));
  if (row != FList->TopRow) {
    FList->TopRow = row;
    HideHints();
    Invalidate();
  }
  FUpdatingBars = true;
  FVert->SetPosition(row);
  FUpdatingBars = false;
}

void TDocMap::ScrollBarChanged(TScrollBarEx* bar) {
  if (FUpdatingBars || !FList) return;
  if (bar == FVert) {
    SetTopRow(bar->Position);
    return;
  }
  // The last offset is the one that brings the right end of the widest row to the edge: content of
  // 300 with a page of 200 allows 0 to 100.
  FList->HorzPos = std::clamp(bar->Position, 0, std::max(0, FContentWidth - bar->Page));
  HideHints();
  Invalidate();
}

// Moves TopRow just far enough to show the current heading. With a page of 10 and the top at 0,
// row 14 gives 14 - 10 + 1 = 5, so rows 5 to 14 show. It does nothing when the heading is not
// among the visible rows. It changes the stored value alone; SelectItem then hands that to
// SetTopRow for the bar.
void TDocMap::KeepCurrentInView() {
  if (!FList || FList->Current < 0) return;
  const int32_t count = static_cast<int32_t>(FRows.size());
  const int32_t page = std::max(1, PageRows());
  const auto it = std::find(FRows.begin(), FRows.end(), FList->Current);
  if (it == FRows.end()) return;
  const int32_t row = static_cast<int32_t>(it - FRows.begin());
  int32_t& top = FList->TopRow;
  top = std::clamp(top, 0, std::max(0, count - 1));
  if (row < top) top = row;
  if (row >= top + page) top = std::min(row - page + 1, std::max(0, count - page));
}

// Makes a heading current and brings rows, bars, scrolling and selection into line with it; -1
// means no current heading. A heading hidden inside a folded one is replaced by its outermost
// folded ancestor, so that the current mark lands on a row that can be seen. Callers also use it
// with the unchanged index after folding or resizing, for the layout it does.
void TDocMap::SelectItem(int32_t index) {
  if (!FList) return;
  index = std::min(index, FList->Count() - 1);
  if (index >= 0) index = OutermostFoldedAncestor(*FList, index);
  FList->Current = index;
  Layout();
  UpdateScrollBars(ClientWidth(), ClientHeight());
  if (index != -1) {
    KeepCurrentInView();
    // Outside a refresh even a single selected heading is kept, so a caller that wants the clicked
    // heading selected alone clears the selection first, as Click does. With nothing selected, the
    // current heading is selected in both cases.
    const int32_t selected = FList->SelectedCount();
    // A single selection follows the caret; a multi-selection stays.
    if (!(selected > 0 && (!FRefreshing || selected > 1))) {
      FList->ClearSelection();
      FList->SetSelected(index, true);
    }
  }
  if (FHorzShown) {
    FUpdatingBars = true;
    FHorz->SetPosition(FList->HorzPos);
    FUpdatingBars = false;
  }
  SetTopRow(FList->TopRow);
  HideHints();
  Invalidate();
}

// Converts a client y into an index in FRows, or -1 above the first row and below the last. With a
// margin of 3, rows 20 high and the top row 10, y = 45 gives 42 / 20 + 10 = 12.
int32_t TDocMap::RowAt(int32_t y) const {
  if (!FList || y < ScaleByDpi(kTop)) return -1;
  const int32_t row = (y - ScaleByDpi(kTop)) / std::max(1, FRowHeight) + FList->TopRow;
  return row >= 0 && row < static_cast<int32_t>(FRows.size()) ? row : -1;
}

// The text cell as it stands on screen, with both scroll offsets applied. A row out of range gives
// an empty rectangle, so the result of RowAt can be passed on unchecked.
TRect TDocMap::RowTextRect(int32_t row) const {
  if (!FList || row < 0 || row >= static_cast<int32_t>(FRows.size())) return {};
  const TDocMapItem& item = FList->Items[static_cast<size_t>(FRows[static_cast<size_t>(row)])];
  const int32_t left = TextLeft(item.Level);
  const int32_t top = ScaleByDpi(kTop) + (row - FList->TopRow) * FRowHeight;
  return TRect{left, top, left + item.TextRect.Width(), top + FRowHeight};
}

void TDocMap::Paint() {
  // A list the paint finds stale is drawn as none and forgotten after the
  // paint: forgetting it asks for another paint and changes the scroll bars.
  const bool stale = FList && !ListIsCurrent();
  // Posted rather than sent, so it is handled after this paint has finished.
  if (stale) {
    PostMessage(Handle(), kForgetListMessage);
  } else if (FList) {
    FList->Doc = GetActiveDoc();
  }
  TCanvas& c = Canvas();
  const TRect all = ClientRect();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(all);
  // The rows are drawn inside the content area: the client area less the
  // scroll bars, 2 pixels in.
  const TRect content{2, 2, all.Right - (FVertShown ? FVert->Thickness() : 0) - 2,
                      all.Bottom - (FHorzShown ? FHorz->Thickness() : 0) - 2};
  c.SetClipRect(content);
  PaintRows(c, content, stale);
  c.ClearClip();
}

void TDocMap::PaintRows(TCanvas& c, const TRect& all, bool stale) {
  if (!FList || FRows.empty() || stale) {
    c.Font = LevelFont(8);
    c.Font.Color = InterfaceColors.Dimmed;
    c.Brush.Style = TBrushStyle::bsClear;
    c.TextOut(ScaleByDpi(kTop) - (FList && !stale ? FList->HorzPos : 0), ScaleByDpi(kTop), Txt(txtNoHeadingInDocument));
    c.Brush.Style = TBrushStyle::bsSolid;
    return;
  }
  const int32_t levels = DocMapLevels();
  const bool anySelected = FList->SelectedCount() > 0;
  const int32_t box = ScaleByDpi(kBox);
  for (int32_t row = FList->TopRow; row < static_cast<int32_t>(FRows.size()); ++row) {
    const int32_t index = FRows[static_cast<size_t>(row)];
    const TDocMapItem& item = FList->Items[static_cast<size_t>(index)];
    // During a level drag the rows are drawn at their trial level, which moves the dragged
    // headings sideways and changes their font while the document stays as it is. The cell keeps
    // the width measured for the real level.
    const int32_t level = FDrag == TDrag::Level ? item.DragLevel : item.Level;
    const int32_t x = TextLeft(level);
    const int32_t y = ScaleByDpi(kTop) + (row - FList->TopRow) * FRowHeight;
    if (y > all.Bottom) break;
    if (HasShownChildren(*FList, index, levels)) {
      const TRect b{x - box - 2, y + (FRowHeight - box) / 2, x - 2, y + (FRowHeight - box) / 2 + box};
      c.Brush.Color = InterfaceColors.Panel;
      c.FillRect(b);
      c.Brush.Color = InterfaceColors.Text;
      c.FrameRect(b);
      c.Pen.Color = InterfaceColors.Text;
      const int32_t mx = (b.Left + b.Right) / 2, my = (b.Top + b.Bottom) / 2;
      c.MoveTo(b.Left + 2, my);
      c.LineTo(b.Right - 2, my);
      // The horizontal stroke is already drawn; a folded heading gets the vertical one too, making
      // a plus, and an open one keeps the minus.
      if (FList->Collapsed(index)) {
        c.MoveTo(mx, b.Top + 2);
        c.LineTo(mx, b.Bottom - 2);
      }
    }
    // With no selection at all, the current heading takes the highlight. The frame further down
    // marks the current heading in either case, which tells it apart within a multi-selection.
    const bool lit = FList->Selected(index) || (!anySelected && index == FList->Current);
    c.Font = LevelFont(level);
    c.Font.Color = lit ? InterfaceColors.HighlightText : InterfaceColors.Text;
    c.Brush.Color = lit ? InterfaceColors.Highlight : InterfaceColors.Panel;
    const TRect cell{x, y, x + item.TextRect.Width(), y + FRowHeight};
    c.FillRect(cell);
    const int32_t th = c.TextExtentW(item.Text).cy;
    c.TextOutW(x + 2, y + (FRowHeight - th) / 2, item.Text);
    if (index == FList->Current) {
      c.Brush.Color = InterfaceColors.Frame;
      c.FrameRect(cell);
    }
  }
  // The drop mark is a 2 pixel bar inverted across the boundary above the target row. With target
  // 4, top row 1, rows 20 high and a margin of 3, y is 60 + 3 - 1 = 62, so the bar straddles the
  // edge at 63. A target equal to the row count puts it below the last row.
  if (FDrag == TDrag::Move && FTarget != INT32_MIN) {
    const int32_t y = (FTarget - FList->TopRow) * FRowHeight + ScaleByDpi(kTop) - 1;
    c.InvertRect(TRect{all.Left, y, all.Right, y + 2});
  }
}

void TDocMap::Resize() {
  TCustomControl::Resize();
  if (MapDoc())
    SelectItem(FList->Current);
  else
    UpdateScrollBars(ClientWidth(), ClientHeight());
}

// Carries out a finished click, single or double, on a heading's text or its fold box. The hover
// preview is ended first, because while one runs the user's own caret is held in the preview
// state, and this method is about to place the caret.
void TDocMap::Click(int32_t x, int32_t y, bool twice, TShiftState shift) {
  TDoc* doc = MapDoc();
  if (!doc) return;
  DocFormats(*doc).EndRangePreview(false);
  const int32_t row = RowAt(y);
  if (row < 0) return;
  const int32_t index = FRows[static_cast<size_t>(row)];
  const TRect text = RowTextRect(row);
  const int32_t box = ScaleByDpi(kBox);
  if (x >= text.Left && x <= text.Right + 4) {
    if (twice) {
      FList->SetCollapsed(index, !FList->Collapsed(index));
      SelectItem(index);
      return;
    }
    // Ctrl toggles the one heading, Shift adds the visible rows from the current one to the
    // clicked one without clearing the rest, and a plain click clears. With row 2 current, a Shift
    // click on row 5 selects rows 2 to 5. SelectItem below then selects the clicked heading if
    // nothing is left selected, so Ctrl cannot empty the selection.
    if (shift & ssCtrl) {
      FList->SetSelected(index, !FList->Selected(index));
    } else if (shift & ssShift) {
      const auto cur = std::find(FRows.begin(), FRows.end(), FList->Current);
      const int32_t from = cur == FRows.end() ? row : static_cast<int32_t>(cur - FRows.begin());
      for (int32_t r = std::min(from, row); r <= std::max(from, row); ++r)
        FList->SetSelected(FRows[static_cast<size_t>(r)], true);
    } else {
      FList->ClearSelection();
    }
    SelectItem(index);
    if (DocSections(*doc).EditedHeaderFooter) ExecuteCommand(cmdHeaderFooter);
    const int32_t par = FList->Items[static_cast<size_t>(index)].Par;
    // The list is as old as the last refresh, so its paragraph index may lie past the end of a
    // document that has since become shorter.
    if (par >= DocCore(*doc).ParCount()) return;
    {
      // Placed without the usual scroll, then scrolled into view.
      TPushedMode keepView(DocCore(*doc), mfKeepView);
      DocSelection(*doc).ClearSelection(0);
      DocSelection(*doc).PlaceCaretAt(MakePos(par, 0), 4 | 0x10);
    }
    DocSelection(*doc).ScrollCaretIntoView(0);
    DocSelection(*doc).UpdateCaretPixelPos();
    GetDocViewService().Repaint(*doc);
    if (TDocForm* form = DocFormOf(doc)) (void)form->RequestShowCaret();
  } else if (!twice && x >= text.Left - box - 2 && x <= text.Left - 2 && index + 1 < FList->Count() &&
             FList->Items[static_cast<size_t>(index + 1)].Level > FList->Items[static_cast<size_t>(index)].Level) {
    // A click on the fold box, with 2 pixels allowed to its left. A heading counts as foldable
    // here when the next item lies deeper. The double click is excluded above, so two quick clicks
    // do not toggle a second time through that path.
    FList->SetCollapsed(index, !FList->Collapsed(index));
    SelectItem(index);
    // A lone selected heading folded away: the folded one takes over.
    if (FList->Collapsed(index) && FList->SelectedCount() == 1) {
      // SelectItem has kept the single selection because no refresh is running, so the selected
      // heading may now sit inside the fold where no row shows it.
      bool visible = false;
      for (int32_t r : FRows) visible = visible || FList->Selected(r);
      if (!visible) {
        FList->ClearSelection();
        SelectItem(index);
      }
    }
  }
  GetMainWindowService().MarkUiDirty();
}

// Paragraph indices of the headings a command applies to. It reads the list without checking that
// it is current, so the callers go through MapDoc first.
std::vector<int32_t> TDocMap::OperationPars() {
  std::vector<int32_t> pars;
  if (!FList) return pars;
  for (int32_t i : OperationItems(*FList, DocMapLevels())) pars.push_back(FList->Items[static_cast<size_t>(i)].Par);
  return pars;
}

bool TDocMap::CanChangeLevel(int32_t delta) {
  return MapDoc() && CanChangeHeadingLevels(*FList, OperationItems(*FList, DocMapLevels()), delta, DocMapLevels());
}

// The new levels are gathered in full before the document is changed, then applied in one call.
// Levels stop at 0 and 8, so raising a heading already at level 0 leaves it there while the others
// still move.
void TDocMap::ChangeLevel(int32_t delta) {
  TDoc* doc = MapDoc();
  if (!doc || DocState(*doc).CheckReadOnly()) return;
  std::vector<std::pair<int32_t, int32_t>> levels;
  for (int32_t i : OperationItems(*FList, DocMapLevels())) {
    const TDocMapItem& item = FList->Items[static_cast<size_t>(i)];
    levels.emplace_back(item.Par, std::clamp(item.Level + delta, 0, 8));
  }
  (void)SetHeadingLevels(*doc, levels, opnFormatParagraph);
  Refresh();
  GetMainWindowService().MarkUiDirty();
}

void TDocMap::ConvertToBodyText() {
  TDoc* doc = MapDoc();
  if (!doc || DocState(*doc).CheckReadOnly()) return;
  std::vector<std::pair<int32_t, int32_t>> levels;
  for (int32_t par : OperationPars()) levels.emplace_back(par, BodyTextLevel);
  (void)SetHeadingLevels(*doc, levels, opnFormatParagraph);
  Refresh();
  GetMainWindowService().MarkUiDirty();
}

void TDocMap::DeleteHeadings(bool withBody) {
  TDoc* doc = MapDoc();
  if (!doc || DocState(*doc).CheckReadOnly()) return;
  const std::vector<int32_t> pars = OperationPars();
  if (pars.empty()) return;
  // One fragment gathers the separate headings, with their text if withBody is set, so they are
  // deleted in a single operation. The fragment belongs to this method and is released once the
  // operation is done.
  TCompoundFragment* fragment = HeadingFragment(*doc, pars, withBody, DocMapLevels());
  uint32_t flags = 0x100;
  DocState(*doc).DoFullOperation(ocDeleteSelection, fragment, nullptr, nullptr, &flags);
  ReleaseFragment(fragment);
  Refresh();
  GetMainWindowService().MarkUiDirty();
}

// Turns the headings chosen in the map into a selection in the document. Collapsed headings that
// the fragment touches are expanded before anything is selected, and the selection change is
// reported once, after the last range has been set.
void TDocMap::SelectInDocument(bool withBody) {
  TDoc* doc = MapDoc();
  if (!doc) return;
  const std::vector<int32_t> pars = OperationPars();
  if (pars.empty()) return;
  TCompoundFragment* fragment = HeadingFragment(*doc, pars, withBody, DocMapLevels());
  (void)ExpandCollapsedFor(*doc, *fragment);
  DocSelection(*doc).ClearSelection(1);
  for (int32_t i = 0; i < fragment->Count(); ++i)
    DocSelection(*doc).SetSelectionRange(*fragment->GetItem(i), i == 0 ? 1 | 2 | 8 : 1 | 4 | 8);
  ReleaseFragment(fragment);
  DocSelection(*doc).SelectionChanged();
  DocSelection(*doc).CaretToSelectionStart();
  GetMainWindowService().MarkUiDirty();
  GetDocViewService().Repaint(*doc);
}

// MapDoc is called for its side effect: a list from another document is dropped, so its outline is
// not copied. Just the visible rows go to the clipboard, so folded headings are left out.
void TDocMap::CopyToClipboard() {
  (void)MapDoc();
  GetClipboardManager().SetText(OutlineAsText(FList ? *FList : TDocMapItems{}, FRows), true);
}

void TDocMap::ExpandAll() {
  if (!MapDoc()) return;
  for (int32_t i = 0; i < FList->Count(); ++i) FList->SetCollapsed(i, false);
  SelectItem(FList->Current);
}

// The selection is cleared as well, since selected headings may vanish into folds. SelectItem then
// selects the outermost folded ancestor of the current heading.
void TDocMap::CollapseAll() {
  if (!MapDoc()) return;
  for (int32_t i = 0; i < FList->Count(); ++i) {
    FList->SetCollapsed(i, true);
    FList->SetSelected(i, false);
  }
  SelectItem(FList->Current);
}

// Boundary n lies before visible row n, and the row count stands for the end of the list. With 5
// rows, 2 moves the headings before the third row's paragraph and 5 moves them behind the main
// text. Returns whether anything was moved; the map is refreshed in both cases.
bool TDocMap::DropAtBoundary(int32_t boundary) {
  TDoc* doc = MapDoc();
  if (!doc || boundary < 0 || boundary > static_cast<int32_t>(FRows.size())) return false;
  if (DocState(*doc).CheckReadOnly()) return false;
  const int32_t target = boundary == static_cast<int32_t>(FRows.size())
                             ? DocCore(*doc).GetStoryEnd(stMain) + 1
                             : FList->Items[static_cast<size_t>(FRows[static_cast<size_t>(boundary)])].Par;
  const bool moved = MoveHeadingBlocks(*doc, OperationPars(), target, DocMapLevels());
  Refresh();
  Invalidate();
  GetMainWindowService().MarkUiDirty();
  return moved;
}

bool TDocMap::DropWithLevelOffset(int32_t offset) {
  TDoc* doc = MapDoc();
  if (!doc || offset == 0) return false;
  if (DocState(*doc).CheckReadOnly()) return false;
  const int32_t levels = DocMapLevels();
  std::vector<std::pair<int32_t, int32_t>> changes;
  for (int32_t i : OperationItems(*FList, levels)) {
    const TDocMapItem& item = FList->Items[static_cast<size_t>(i)];
    // A heading within the levels the map shows may not be pushed beyond them, or it would drop
    // out of the map; one already deeper may go down to 8. With 2 as the map's limit, a heading at
    // level 1 dragged by 3 ends at 2. MouseMove works out the room of the drag by the same rule.
    const int32_t limit = item.Level > levels ? 8 : levels;
    changes.emplace_back(item.Par, std::clamp(item.Level + offset, 0, limit));
  }
  const bool changed = SetHeadingLevels(*doc, changes, 21);
  Refresh();
  GetMainWindowService().MarkUiDirty();
  return changed;
}

// Returns the mouse handling to its idle state and repaints if a drop mark or trial levels were on
// screen. It wipes the target and offset, so MouseUp copies them before calling it.
void TDocMap::CancelDrag() {
  StopAutoScroll();
  HideHints();
  if (FDrag == TDrag::Move && FTarget != INT32_MIN) Invalidate();
  if (FDrag == TDrag::Level) Invalidate();
  FDrag = TDrag::None;
  FTarget = INT32_MIN;
  FLevelOffset = INT32_MIN;
  FPressed = false;
  SetMouseCapture(false);
  SetCursor(TCursor::crDefault);
}

void TDocMap::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (button == TMouseButton::mbRight) {
    CancelDrag();
    // If the left button is still held, its later release must not count as a click or a drop. The
    // next left press clears the flag.
    FIgnoreUp = true;
    if (PopupMenu) {
      const TPoint p = ClientToScreen(TPoint{x, y});
      PopupMenu->Popup(p.X, p.Y);
    }
    return;
  }
  if (button != TMouseButton::mbLeft) return;
  HideHints();
  FIgnoreUp = false;
  // Nothing is carried out yet, since the press may become a drag. The modifier keys are kept as
  // they were at the press, and the capture lets moves and the release arrive even outside the
  // map.
  FPressed = true;
  FPress = TPoint{x, y};
  FPressShift = shift;
  FPressRow = RowAt(y);
  SetMouseCapture(true);
}

// With no button down this updates the cursor, the hint and the hover preview. After a press it
// first waits for enough movement to choose a drag kind, then tracks that kind until the release;
// the kind is not reconsidered on the way.
void TDocMap::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  (void)shift;
  TDoc* doc = MapDoc();
  if (!FPressed || !FList) {
    const int32_t row = RowAt(y);
    const TRect r = RowTextRect(row);
    SetCursor(row >= 0 && x >= r.Left && x <= r.Right ? TCursor::crHandPoint : TCursor::crDefault);
    UpdateCutOffHint(x, y);
    if (doc)
      PreviewAt(*doc, x, y);
    else if (TDoc* active = GetActiveDoc())
      DocFormats(*active).CancelRangePreview();
    return;
  }
  if (FPressRow < 0) return;
  if (FDrag == TDrag::None) {
    const TRect text = RowTextRect(FPressRow);
    if (FPress.X < text.Left || FPress.X > text.Right + 4) return;
    const int32_t index = FRows[static_cast<size_t>(FPressRow)];
    // The vertical test comes first, so a diagonal pull moves the block. With a single row there
    // is nowhere to move it, and then a horizontal pull is the one that starts a drag.
    const bool vertical = std::abs(y - FPress.Y) >= ScaleByDpi(4);
    const bool horizontal = std::abs(x - FPress.X) >= ScaleByDpi(4);
    if (!vertical && !horizontal) return;
    // A drag takes the pressed heading, or the selection it belongs to.
    if (!FList->Selected(index)) {
      FList->ClearSelection();
      FList->SetSelected(index, true);
    }
    if (vertical && FRows.size() > 1) {
      if (doc) DocFormats(*doc).EndRangePreview(false);
      FDrag = TDrag::Move;
      FTarget = INT32_MIN;
      SetCursor(TCursor::crDrag);
    } else if (horizontal && DocMapLevels() > 0) {
      if (doc) DocFormats(*doc).EndRangePreview(false);
      FDrag = TDrag::Level;
      const int32_t levels = DocMapLevels();
      // Both limits start at the widest value and shrink to the tightest heading. With 3 as the
      // map's limit and dragged headings at levels 1 and 2, the drag may go 1 up and min(2, 1) = 1
      // down. One offset for all keeps their relative depth.
      FLevelMin = 8;
      FLevelRoom = 8;
      // Set for every item and not just the dragged ones, because PaintRows reads the trial level
      // for each row it draws.
      for (TDocMapItem& item : FList->Items) item.DragLevel = item.Level;
      // The level hint is shown only when every dragged heading listed
      // shares one level.
      int32_t shared = -1;
      FOneLevel = true;
      for (int32_t i : OperationItems(*FList, levels)) {
        const int32_t level = FList->Items[static_cast<size_t>(i)].Level;
        FLevelMin = std::min(FLevelMin, level);
        FLevelRoom = std::min(FLevelRoom, (level > levels ? 8 : levels) - level);
        if (std::find(FRows.begin(), FRows.end(), i) == FRows.end()) continue;
        if (shared >= 0 && shared != level) FOneLevel = false;
        shared = level;
      }
      SetCursor(TCursor::crSizeWE);
    } else {
      return;
    }
  }
  if (FDrag == TDrag::Move) {
    const int32_t count = static_cast<int32_t>(FRows.size());
    // Above or below the map the rows scroll by the timer; inside, the
    // target is the nearest row boundary.
    if (y < 0 || y > ClientHeight() - (FHorzShown ? FHorz->Thickness() : 0)) {
      // The timer is needed because a pointer held still sends no moves. The last target inside
      // the map is kept, so a release out here drops there.
      if (FVertShown && !FAutoScroll) {
        FAutoScroll = true;
        SetTimer(Handle(), kAutoScrollTimer, kAutoScrollInterval);
      }
      return;
    }
    StopAutoScroll();
    // Adding half a row rounds to the nearer boundary: with rows 20 high and the top row 0, 31
    // pixels below the margin gives 41 / 20 = 2. Inside the top margin the target is one boundary
    // above the first shown row, limited to 0.
    const int32_t rel = y - ScaleByDpi(kTop);
    const int32_t target =
        std::clamp((rel + FRowHeight / 2) / std::max(1, FRowHeight) + FList->TopRow - (rel < 0 ? 1 : 0), 0, count);
    if (target != FTarget) {
      FTarget = target;
      Invalidate();
    }
  } else {
    // The pointer cannot be confined here: the offset is clamped to the
    // levels every dragged heading may take.
    const int32_t step = IndentStep();
    // Rounds to the nearest step alike in both directions; the negative side is computed on its
    // absolute value because integer division cuts towards zero. With a step of 22, 10 pixels give
    // 0, 11 give 1 and -11 give -1.
    const int32_t dx = x - FPress.X;
    int32_t offset = dx >= 0 ? (dx + step / 2) / step : -((-dx + step / 2) / step);
    offset = std::clamp(offset, -FLevelMin, FLevelRoom);
    if (offset != FLevelOffset) {
      FLevelOffset = offset;
      for (int32_t i : OperationItems(*FList, DocMapLevels())) {
        TDocMapItem& item = FList->Items[static_cast<size_t>(i)];
        item.DragLevel = item.Level + offset;
      }
      ShowLevelHint();
      Invalidate();
    }
  }
}

// The drag state is copied before CancelDrag resets it and releases the capture, and the document
// is changed after that. A press that never became a drag ends as a click, with the modifiers from
// the time of the press.
void TDocMap::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  (void)shift;
  if (button != TMouseButton::mbLeft) return;
  if (FIgnoreUp) {
    FIgnoreUp = false;
    CancelDrag();
    return;
  }
  const TDrag drag = FDrag;
  const int32_t target = FTarget, offset = FLevelOffset;
  const TShiftState pressShift = FPressShift;
  const bool pressed = FPressed;
  CancelDrag();
  if (!pressed) return;
  if (drag == TDrag::Move && target != INT32_MIN) {
    if (DropAtBoundary(target)) return;
    Invalidate();
    return;
  }
  if (drag == TDrag::Level && offset != INT32_MIN) {
    (void)DropWithLevelOffset(offset);
    Invalidate();
    return;
  }
  Click(x, y, false, pressShift);
}

void TDocMap::DblClick() {
  const TPoint p = ScreenToClient(GetCursorPos());
  // Clears the recorded press, so a release that follows without a new press is ignored by MouseUp
  // and does not click again.
  CancelDrag();
  Click(p.X, p.Y, true, 0);
}

// A wheel notch is 120, and 120 / 40 gives the three rows. Turning away from the user is positive
// and lowers the top row. The event counts as handled even when there is nothing to scroll.
bool TDocMap::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  (void)shift;
  (void)pos;
  // The wheel turns the vertical scroll bar: three rows a notch.
  if (FList && FVertShown) SetTopRow(FList->TopRow - delta / 40);
  return true;
}

void TDocMap::MouseLeave() {
  TCustomControl::MouseLeave();
  if (FCutOffHint) FCutOffHint->HideHint();
  if (TDoc* doc = GetActiveDoc()) DocFormats(*doc).CancelRangePreview();
}

void TDocMap::WndProc(TMessage& msg) {
  if (msg.Msg == kForgetListMessage) {
    // Checked again on arrival, since a refresh may have supplied a current list after the paint
    // posted the message.
    if (FList && !ListIsCurrent()) ForgetList();
    return;
  }
  if (msg.Msg == WM_TIMER && msg.WParam == kAutoScrollTimer) {
    // A tick can still arrive after the drag has ended; it then switches the timer off.
    if (FDrag != TDrag::Move || !FList) {
      StopAutoScroll();
      return;
    }
    // A row towards the pointer.
    const TPoint p = ScreenToClient(GetCursorPos());
    if (p.Y < 0)
      SetTopRow(FList->TopRow - 1);
    else if (p.Y > ClientHeight() - (FHorzShown ? FHorz->Thickness() : 0))
      SetTopRow(FList->TopRow + 1);
    return;
  }
  TCustomControl::WndProc(msg);
}

void TDocMap::StopAutoScroll() {
  if (!FAutoScroll) return;
  FAutoScroll = false;
  KillTimer(Handle(), kAutoScrollTimer);
}

void TDocMap::HideHints() {
  if (FCutOffHint) FCutOffHint->HideHint();
  if (FLevelHint && FLevelHint->Visible()) FLevelHint->Hide();
}

// Works in three stages: whether the pointer is over the content area, which text lies under it,
// and whether that text is cut off. If any of them fails, the hint is hidden.
void TDocMap::UpdateCutOffHint(int32_t x, int32_t y) {
  const int32_t top = ScaleByDpi(kTop);
  const int32_t vb = FVertShown ? FVert->Thickness() : 0, hb = FHorzShown ? FHorz->Thickness() : 0;
  const int32_t visibleRight = ClientWidth() - vb - 2;
  bool wanted = !FPressed && x > 2 && x < visibleRight && y >= top && y < ClientHeight() - hb - 2;
  std::u16string text;
  TFontSpec font;
  TRect cell{};
  if (wanted && FList && !FRows.empty()) {
    const int32_t row = RowAt(y);
    if (row >= 0) {
      const TDocMapItem& item = FList->Items[static_cast<size_t>(FRows[static_cast<size_t>(row)])];
      text = item.Text;
      font = LevelFont(item.Level);
      cell = RowTextRect(row);
    }
  } else if (wanted && y - top < FRowHeight) {
    text = Utf8ToUtf16(Txt(txtNoHeadingInDocument));
    font = LevelFont(8);
    Canvas().Font = font;
    // This text is painted right at the margin, without the 2 pixel inset of a heading. Starting
    // the cell 2 pixels earlier gives it the same inset, so the hint handles both kinds alike.
    const int32_t left = top - (FList ? FList->HorzPos : 0) - 2;
    cell = TRect{left, top, left + Canvas().TextExtentW(text).cx + 4, top + FRowHeight};
  }
  wanted = wanted && !text.empty() && x >= cell.Left && x <= cell.Right;
  if (wanted) {
    // Shown only for a text the map cuts off: at the right, at the left
    // (unless the map stands at the screen's edge, where the hint could
    // not show more), or at the bottom by more than a third of the text.
    Canvas().Font = font;
    const int32_t textHeight = Canvas().TextExtentW(text).cy;
    wanted = cell.Right > visibleRight || (cell.Left < 2 && ClientToScreen(TPoint{0, 0}).X > kHintLeftRoom) ||
             cell.Bottom - (top + FVisibleHeight) > textHeight / 3;
  }
  if (!wanted) {
    if (FCutOffHint) FCutOffHint->HideHint();
    return;
  }
  if (!FCutOffHint) FCutOffHint = std::make_unique<TDocMapHintWindow>(nullptr);
  FCutOffHint->ShowOver(text, font, ClientToScreen(TPoint{cell.Left, cell.Top}), FRowHeight);
}

// Shows the level the dragged headings would get. It reads the trial levels, so MouseMove updates
// those before calling it. Levels count from 0 inside and from 1 in the hint.
void TDocMap::ShowLevelHint() {
  const std::vector<int32_t> items = FList ? OperationItems(*FList, DocMapLevels()) : std::vector<int32_t>{};
  if (!FOneLevel || items.empty() || FPressRow < 0) {
    if (FLevelHint && FLevelHint->Visible()) FLevelHint->Hide();
    return;
  }
  const int32_t level = FList->Items[static_cast<size_t>(items.front())].DragLevel;
  if (!FLevelHint) {
    FLevelHint = std::make_unique<THintWindow>(nullptr);
    // The hint appears close to the pointer and must not take the mouse messages that drive the
    // drag.
    FLevelHint->SetPointerPassesThrough(true);
  }
  TFontSpec font = Font();
  font.Color = GetSysColor(TSysColor::InfoText);
  FLevelHint->SetFont(font);
  FLevelHint->SetCaption(Format(Txt(txtDocMapLevelHint), {level + 1}));
  TCanvas& c = FLevelHint->Canvas();
  c.Font = font;
  const TSize size = c.TextExtentW(Utf8ToUtf16(FLevelHint->Caption()));
  // Just below the pressed row, where the text of that level begins.
  const int32_t below = ScaleByDpi(kTop) + (FPressRow - FList->TopRow + 1) * FRowHeight;
  const TPoint at = ClientToScreen(TPoint{TextLeft(level), below});
  FLevelHint->ActivateHint(TRect{at.X, at.Y, at.X + size.cx + 6, at.Y + size.cy + 4});
}

void TDocMap::PreviewAt(TDoc& doc, int32_t x, int32_t y) {
  // With hover previews on, the heading under the pointer is shown in the
  // document, unless the caret already stands in it.
  const int32_t row = RowAt(y);
  const TRect r = RowTextRect(row);
  const bool onText = row >= 0 && x >= r.Left && x <= r.Right && y < ScaleByDpi(kTop) + FVisibleHeight;
  const int32_t par = onText ? FList->Items[static_cast<size_t>(FRows[static_cast<size_t>(row)])].Par : -1;
  // The paragraph is checked against the document because the list may be older than the text, and
  // no preview starts while the mouse is captured.
  if (!onText || !(ViewOptions.Flags & vfHoverPreviews) || MouseCapture() || par >= DocCore(doc).ParCount()) {
    DocFormats(doc).CancelRangePreview();
    return;
  }
  const TFormatRunState& state = FormatRunState(doc);
  // While a preview runs, the user's own caret is the saved one, so that is the caret compared
  // with the heading.
  const int32_t caretPar = state.PreviewState != 0 ? state.SavedCaret.Pos.Par : DocSelection(doc).Caret.Pos.Par;
  if (caretPar == par) {
    DocFormats(doc).CancelRangePreview();
    return;
  }
  // The previewed range covers the heading's whole paragraph, from its first position to its
  // length.
  TTextRange range;
  MakeRange(range, par, 0, par, DocCore(doc).GetParLength(par));
  DocFormats(doc).BeginRangePreview(nullptr, range, false);
}
