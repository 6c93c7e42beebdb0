// Split view: pane geometry, switching on and off, swapping and switching
// panes, rendering the inactive pane, and the two controls of the split.
#include "ui/docwindow/split/SplitView.h"

#include <algorithm>

#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/rulers/Ruler.h"

// Each view holds a fragment of its own, acquired here and given back by the destructor. Code that
// copies a view must therefore use Assign on the selection and not take over the pointer.
TSplitPaneView::TSplitPaneView() : Selection(AcquireFragment()) {}
TSplitPaneView::~TSplitPaneView() { ReleaseFragment(Selection); }

// At least one pixel, so that the bar does not vanish at a low scale.
int32_t SplitterPixels() { return std::max(ScaleByDpi(SplitterThickness), 1); }

// ---------------------------------------------------------------------------
// Pane geometry

TSplitViewState& TDocForm::Split() {
  // Made on first use, so callers can rely on a state being there; IsSplit asks without creating
  // one.
  if (!FSplit) FSplit = std::make_unique<TSplitViewState>();
  return *FSplit;
}

bool TDocForm::IsSplit() const { return FSplit && FSplit->On; }

namespace {

// The product is formed in 64 bits and the quotient cut toward zero; a zero divisor gives 0.
int32_t MulDivTrunc(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : static_cast<int32_t>(a * b / c); }

}  // namespace

// Divides the client area between the active pane (the result), the inactive pane and the bar.
// Without a split the whole area is active and the other two rectangles come back empty.
TRect TDocForm::SplitClientRect(const TRect& client, TRect* inactive, TRect* splitter) const {
  if (inactive) *inactive = TRect{};
  if (splitter) *splitter = TRect{};
  if (!IsSplit() || !FDoc) return client;
  const TSplitViewState& s = *FSplit;
  const bool vertical = s.Orientation == 1;
  const int32_t t = SplitterPixels();
  const int32_t a = vertical ? client.Right - client.Left : client.Bottom - client.Top;
  // SplitPosition is the share of the left or top pane in ten-thousandths, whichever pane is
  // active. With 1006 pixels, a bar of 6 and position 3000, the first pane gets 300; on side 1 the
  // active pane is the second and gets the other 700.
  int32_t c = MulDivTrunc(std::max(a - t, 0), DocView(*FDoc).SplitPosition, 10000);
  if (s.Side == 1) c = a - t - c;
  TRect active = client, other = client, bar = client;
  if (vertical) {
    if (s.Side == 1) {
      active.Left = client.Right - c;
      other.Right = active.Left - t;
      bar.Left = active.Left - t;
      bar.Right = active.Left;
    } else {
      active.Right = client.Left + c;
      other.Left = active.Right + t;
      bar.Left = active.Right;
      bar.Right = active.Right + t;
    }
  } else {
    if (s.Side == 1) {
      active.Top = client.Bottom - c;
      other.Bottom = active.Top - t;
      bar.Top = active.Top - t;
      bar.Bottom = active.Top;
    } else {
      active.Bottom = client.Top + c;
      other.Top = active.Bottom + t;
      bar.Top = active.Bottom;
      bar.Bottom = active.Bottom + t;
    }
  }
  if (inactive) *inactive = other;
  if (splitter) *splitter = bar;
  return active;
}

void LayOutSplitControls(TDocForm& form) {
  TDoc* doc = form.Doc();
  if (!doc) return;
  if (!form.IsSplit()) {
    if (form.InactivePane) form.InactivePane->Hide();
    if (form.Resizer) form.Resizer->Hide();
    return;
  }
  // Both controls are made at the first split and afterwards just hidden and shown again.
  if (!form.InactivePane) {
    form.InactivePane = new TSVInactivePane(form);
    form.InactivePane->SetParent(&form);
    form.Resizer = new TSVResizer(form);
    form.Resizer->SetParent(&form);
  }
  // The bounds come from form.Areas, so the form has to have computed its areas before this runs.
  const TRect& p = form.Areas.InactivePane;
  const TRect& s = form.Areas.Splitter;
  form.InactivePane->SetBounds(p.Left, p.Top, p.Right - p.Left, p.Bottom - p.Top);
  form.InactivePane->Show();
  form.Resizer->SetBounds(s.Left, s.Top, s.Right - s.Left, s.Bottom - s.Top);
  form.Resizer->SetCursor(form.Split().Orientation == 1 ? TCursor::crSizeWE : TCursor::crSizeNS);
  form.Resizer->Show();
  // The pane's size may have changed, so its picture is marked for a new rendering, which the
  // pane's next paint or RenderStaleInactivePane carries out.
  DocCore(*doc).SetMode(mfInactivePaneStale, true);
}

// ---------------------------------------------------------------------------
// Views

namespace {

// Takes down what ApplyView needs to bring the same view back later. The two must handle the same
// fields, or a pane loses part of its view on a switch.
void SaveView(TDoc& doc, TSplitPaneView& view) {
  view.Selection->Assign(*DocSelection(doc).Selection);
  view.Caret = DocSelection(doc).Caret;
  view.Origin = DocView(doc).ViewOrigin;
  view.Zoom = DocZoom(doc).Zoom;
  view.FitMode = DocView(doc).FitMode;
  view.ViewMode = DocView(doc).ViewMode;
}

// Lays the pages out again for the current view (the lines of the wrapped
// draft view broken again for the width).
void Repaginate(TDoc& doc) {
  DocCore(doc).PushModeOff(mfInterfaceRefresh);
  TDocViewService& view = GetDocViewService();
  if (DocView(doc).ViewMode == vmDraftWrapped) {
    // Line breaks in this view depend on the pane's width, so the old lines and pages are dropped
    // before paginating; otherwise they would keep the breaks of the other pane.
    DocCore(doc).SetMode(mfDocWidthComputed, false);
    view.DropLinesAndPages(doc);
  }
  view.PaginateToEnd(doc);
  DocView(doc).ArrangePages();
  DocCore(doc).PopMode();
}

// Applies a saved view: view mode, fit mode and zoom, selection and caret,
// origin.  With keep the current selection and caret stay.
void ApplyView(TDoc& doc, const TSplitPaneView& view, bool keep) {
  // The order matters: view mode and zoom decide the layout, the caret's line can be found only in
  // the finished layout, and the origin is scrolled to last.
  if (view.ViewMode != DocView(doc).ViewMode) DocView(doc).SetViewMode(view.ViewMode);
  if (view.Zoom != DocZoom(doc).Zoom || view.FitMode != DocView(doc).FitMode) {
    DocView(doc).FitMode = view.FitMode;
    DocView(doc).SetZoom(view.Zoom);
  }
  // Done even when mode and zoom are unchanged, because the pane being laid out may have another
  // size.
  Repaginate(doc);
  if (!keep) {
    DocSelection(doc).Selection->Assign(*view.Selection);
    // A saved place beyond the end (the document shrank meanwhile) gives
    // way to the current caret.
    bool valid = true;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      if (r.Start.Pos.Par >= DocCore(doc).ParCount() || r.End.Pos.Par >= DocCore(doc).ParCount()) valid = false;
    }
    if (!valid) {
      DocSelection(doc).Selection->Reset();
      // Collapses the selection to an empty range at the document's current caret.
      DocSelection(doc).Selection->GetItem(0)->Start = DocSelection(doc).Selection->GetItem(0)->End =
          DocSelection(doc).Caret;
    }
    DocSelection(doc).SelectionChanged();
    // The paragraph may still exist but have become shorter, so the offset is cut to its length
    // before the line is looked up. If the paragraph is gone, the current caret stays.
    if (view.Caret.Pos.Par < DocCore(doc).ParCount()) {
      TCaretPos caret = view.Caret;
      caret.Pos.Offset = std::min(caret.Pos.Offset, DocCore(doc).GetParLength(caret.Pos.Par));
      DocSelection(doc).LocateLine(caret, false);
      DocSelection(doc).Caret = caret;
    }
  }
  DocView(doc).ScrollTo(view.Origin);
}

// The modes every pane switch and render holds.
constexpr int SwitchModes[] = {mfNoRepaint, mfNoWindowUpdate, mfKeepScrollState,    mfNoZoomRepaint,     mfRelayoutAll,
                               mfKeepView,  mfPaneSwitch,     mfCanvasWidthChanged, mfPaneSwitchRelayout};

// PopSwitchModes takes off as many modes as the array holds, so modes pushed after this call have
// to be popped before it.
void PushSwitchModes(TDoc& doc) {
  for (int mode : SwitchModes) DocCore(doc).PushModeOn(mode);
}

void PopSwitchModes(TDoc& doc) { DocCore(doc).PopModes(static_cast<int>(std::size(SwitchModes))); }

// The interface refresh waits while the views change places; the flag is
// cleared on every way out, or the refresh would stay off for good.
class TUiSuspended {
 public:
  TUiSuspended() { GetMainWindowService().SetPendingWork(PendingWorkUiSuspended); }
  ~TUiSuspended() { End(); }
  TUiSuspended(const TUiSuspended&) = delete;
  TUiSuspended& operator=(const TUiSuspended&) = delete;
  void End() {
    // FHeld lets End run twice: SwitchPane ends the suspension early and the destructor then does
    // nothing.
    if (FHeld) GetMainWindowService().EndPendingWork(PendingWorkUiSuspended);
    FHeld = false;
  }

 private:
  bool FHeld = true;
};

}  // namespace

void ToggleSplitView(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form) return;
  if (DocView(doc).PrintPreview) DocView(doc).SetPrintPreview(false);
  TSplitViewState& s = form->Split();
  s.On = !s.On;
  // Read from the options at each toggle, so a changed orientation option takes effect the next
  // time the split is toggled.
  s.Orientation = (ViewOptions.Flags & vfVerticalSplit) ? 1 : 0;
  // While this mode is on the inactive pane's Paint returns at once, so it cannot show or render a
  // picture in the middle of the relayout.
  DocCore(doc).PushModeOn(mfPaneSwitch);
  form->Relayout();
  DocCore(doc).PopMode();
  if (s.On) {
    // The new pane starts as a copy of the current view, scrolled to the left edge. This has to
    // come before the rendering, which applies s.Inactive.
    SaveView(doc, s.Inactive);
    s.Inactive.Origin.X = 0;
    RenderInactivePane(doc);
  } else if (DocView(doc).ViewMode == vmDraftWrapped) {
    // The text is as wide as the whole window again, so the wrapped lines are broken anew and the
    // caret's line is looked up in them.
    Repaginate(doc);
    DocSelection(doc).LocateLine(DocSelection(doc).Caret, false);
  }
  form->Invalidate();
}

// Exchanges the places of the panes while the active one keeps its view and its size: at position
// 3000 on side 0 it has 30 % at the left, and after the swap, at position 7000 on side 1, 30 % at
// the right.
void SwapPanes(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form || !form->IsSplit()) return;
  DocView(doc).SplitPosition = 10000 - DocView(doc).SplitPosition;
  form->Split().Side ^= 1;
  form->Relayout();
}

// Makes the other pane the active one. The bar stays where it is, since Side flips but
// SplitPosition does not. With keep the selection and caret go along, while zoom, modes and origin
// come from the other pane.
void SwitchPane(TDoc& doc, bool keep) {
  TDocForm* form = DocFormOf(&doc);
  if (!form || !form->IsSplit()) return;
  TSplitViewState& s = form->Split();
  TUiSuspended suspended;
  PushSwitchModes(doc);
  // The current view becomes the inactive one; the old inactive view is
  // applied.
  TSplitPaneView old;
  // Copied out first because SaveView below overwrites s.Inactive with the current view.
  old.Selection->Assign(*s.Inactive.Selection);
  old.Caret = s.Inactive.Caret;
  old.Origin = s.Inactive.Origin;
  old.Zoom = s.Inactive.Zoom;
  old.FitMode = s.Inactive.FitMode;
  old.ViewMode = s.Inactive.ViewMode;
  SaveView(doc, s.Inactive);
  s.Side ^= 1;
  // Arranged before the view is applied, so that the pages are laid out for the new active pane,
  // and once more afterwards for the view mode and zoom then in force.
  form->ArrangeControls(form->ClientRect());
  ApplyView(doc, old, keep);
  form->ArrangeControls(form->ClientRect());
  form->Invalidate();
  PopSwitchModes(doc);
  // RenderInactivePane suspends the interface itself and clears the flag when it ends, so this
  // suspension is closed before the call.
  suspended.End();
  RenderInactivePane(doc);
  form->RecreateCaret();
  GetMainWindowService().MarkUiDirty();
}

// Passes keep as true, so the caret and selection carry on in the next pane instead of giving way
// to the ones saved there.
void FollowIntoNextPane(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (form && form->IsSplit() && (ViewOptions.Flags & vfFollowIntoNextPane)) SwitchPane(doc, true);
}

// Makes the inactive pane active for a moment, paints the document and rulers into the bitmap,
// then puts the active view back. Side is flipped twice and each flip needs its own
// ArrangeControls and ApplyView, or the form would be left showing the wrong pane.
void RenderInactivePane(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form || !form->IsSplit()) return;
  TSplitViewState& s = form->Split();
  const TRect client = form->ClientRect();
  if (!s.Bitmap) s.Bitmap = std::make_unique<TBitmap>();
  // The picture covers the whole client area and not just the pane, so form coordinates serve in
  // it unchanged. An empty window still gets a bitmap of one pixel.
  if (s.Bitmap->Width() != client.Right || s.Bitmap->Height() != client.Bottom)
    s.Bitmap->SetSize(std::max<int32_t>(client.Right, 1), std::max<int32_t>(client.Bottom, 1));
  TUiSuspended suspended;
  // The pushes here are undone in reverse order at the end: the find mode, the switch modes, then
  // this one.
  DocCore(doc).PushModeOff(mfPaneSwitchAux);
  PushSwitchModes(doc);
  DocCore(doc).PushModeOn(mfKeepFindState);

  TSplitPaneView active;
  SaveView(doc, active);
  s.Side ^= 1;
  form->ArrangeControls(client);
  ApplyView(doc, s.Inactive, false);
  // Saved again because ApplyView may have replaced a selection or caret that lay beyond the end
  // of a shortened document.
  SaveView(doc, s.Inactive);
  form->ArrangeControls(client);
  // The picture without the Spotlight effects.
  const uint32_t spotlight = ViewOptions.Spotlight;
  ViewOptions.Spotlight &= ~0x1Fu;
  const uint8_t wasSpotlight = DocView(doc).Spotlight;
  DocView(doc).Spotlight = 0;
  // Sends the painting into the bitmap; it must be reset before the active view returns, or the
  // window's own painting would go there too.
  form->RenderTarget = s.Bitmap.get();
  DocView(doc).PaintDocument(nullptr, nullptr);
  // The pane's rulers paint into the picture too; the active pane's paint
  // completely at their next update.
  for (TRuler* ruler : {form->Rulers.Horz, form->Rulers.Vert})
    if (ruler && ruler->Visible()) {
      ruler->RenderFromDocument();
      ruler->HasSnapshot = false;
    }
  form->RenderTarget = nullptr;
  DocView(doc).Spotlight = wasSpotlight;
  ViewOptions.Spotlight = spotlight;
  // Side is still flipped here, so ActivePane is the rectangle of the pane just painted. After the
  // flip below it would name the other one.
  const TRect pane = form->Areas.ActivePane;

  s.Side ^= 1;
  form->ArrangeControls(client);
  ApplyView(doc, active, false);
  form->ArrangeControls(client);

  if (ViewOptions.Flags & vfDimInactivePane) {
    TBitmap& b = *s.Bitmap;
    // Limited to the bitmap, since the pane's rectangle may reach beyond it.
    for (int32_t y = std::max(pane.Top, 0); y < std::min(pane.Bottom, b.Height()); ++y) {
      uint32_t* row = b.ScanLine(y);
      for (int32_t x = std::max(pane.Left, 0); x < std::min(pane.Right, b.Width()); ++x) {
        const uint32_t p = row[x];
        // Each colour channel drops to ten twelfths, 240 becoming 200, and the top byte is kept.
        const uint32_t c0 = (p & 0xFF) * 10 / 12, c1 = ((p >> 8) & 0xFF) * 10 / 12, c2 = ((p >> 16) & 0xFF) * 10 / 12;
        row[x] = (p & 0xFF000000u) | (c2 << 16) | (c1 << 8) | c0;
      }
    }
  }
  DocCore(doc).PopMode();
  PopSwitchModes(doc);
  DocCore(doc).PopMode();
  // A pane that is painting copies the new picture itself when this returns, so no further paint
  // is asked for.
  if (form->InactivePane && !form->InactivePane->Painting()) form->InactivePane->Invalidate();
  if (DocCore(doc).Mode(mfInterfaceRefresh) && form->HasFocus()) form->RequestShowCaret();
  // Cleared last, since LayOutSplitControls sets the flag and a layout during the rendering must
  // not leave the fresh picture marked stale.
  DocCore(doc).SetMode(mfInactivePaneStale, false);
}

// Renders a stale picture once the user has paused for half a second, as it lays the document out
// twice. It waits while a header or footer is being edited, and without a split just drops the
// flag.
void RenderStaleInactivePane(TDoc& doc) {
  constexpr uint32_t kRenderIdleMs = 500;
  if (!DocCore(doc).Mode(mfInactivePaneStale) || DocSections(doc).EditedHeaderFooter || !IsUserIdleFor(kRenderIdleMs))
    return;
  TDocForm* form = DocFormOf(&doc);
  if (form && form->IsSplit())
    RenderInactivePane(doc);
  else
    DocCore(doc).SetMode(mfInactivePaneStale, false);
}

// ---------------------------------------------------------------------------
// The inactive pane

TSVInactivePane::TSVInactivePane(TDocForm& form) : TCustomControl(&form), FForm(form) {
  SetFocusable(false);
  SetDropTarget(true);
}

void TSVInactivePane::DragOver(const TDataObject&, TShiftState, TPoint, uint32_t&) {
  // Switching as soon as the drag enters makes the pane under the pointer the live document, which
  // can then take the drop.
  if (FForm.Doc() && FForm.IsSplit()) SwitchPane(*FForm.Doc(), false);
}

void TSVInactivePane::DragDrop(const TDataObject&, TShiftState, TPoint, uint32_t& effect) {
  // Nothing was taken: a source that moves its data must not delete it.
  effect = deNone;
}

void TSVInactivePane::Paint() {
  TDoc* doc = FForm.Doc();
  TCanvas& c = Canvas();
  if (!doc || DocCore(*doc).Mode(mfPaneSwitch)) return;
  // A stale picture is made again and shown by this same paint: asking for
  // another paint from here would be lost (or paint for ever).
  if (DocCore(*doc).Mode(mfInactivePaneStale) && FForm.IsSplit()) {
    // Tells RenderInactivePane not to invalidate this control during its own paint.
    FPainting = true;
    RenderInactivePane(*doc);
    FPainting = false;
  }
  const TSplitViewState& s = FForm.Split();
  if (!s.Bitmap) return;
  const TRect& p = FForm.Areas.InactivePane;
  // The source is the pane's rectangle in form coordinates and the target starts at this control's
  // own corner.
  c.CopyRect(TRect{0, 0, p.Right - p.Left, p.Bottom - p.Top}, *s.Bitmap, p);
}

// The press just switches panes, bringing back the selection and caret saved for this one; it is
// not passed on to the document.
void TSVInactivePane::MouseDown(TMouseButton button, TShiftState, int32_t, int32_t) {
  if (button == TMouseButton::mbMiddle || !FForm.Doc()) return;
  SwitchPane(*FForm.Doc(), false);
}

bool TSVInactivePane::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  TDoc* doc = FForm.Doc();
  if (!doc) return true;
  // Switched first, so that the wheel scrolls the pane under the pointer and not the one that was
  // active.
  if (FForm.IsSplit()) SwitchPane(*doc, false);
  FForm.MouseWheel(shift, delta, pos);
  return true;
}

// ---------------------------------------------------------------------------
// The splitter

namespace {

// The line that follows the pointer while the splitter is dragged: a dark
// halftone, seen on the pages and on the grey around them alike.
class TSVGuideLine : public TCustomControl {
 public:
  explicit TSVGuideLine(TDocForm& form) : TCustomControl(&form) { SetFocusable(false); }
  const char* ClassName() const override { return "TSVGuideLine"; }
  void Paint() override {
    TCanvas& c = Canvas();
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = RGBColor(64, 64, 64);
    c.FillRect(ClientRect());
  }
};

}  // namespace

TSVResizer::TSVResizer(TDocForm& form) : TCustomControl(&form), FForm(form) { SetFocusable(false); }

// Gives the left or top pane's share for a bar moved by offset pixels from its present place. With
// 1000 pixels of panes and the bar at 300, an offset of 33 gives 3330, rounded to 3350 in steps of
// 50, and the result stays between 20 and 80 %.
int32_t SplitRatioForOffset(const TDocForm& form, int32_t offset) {
  const bool vertical = const_cast<TDocForm&>(form).Split().Orientation == 1;
  const TRect& a = form.Areas.ActivePane;
  const TRect& b = form.Areas.InactivePane;
  const TRect& s = form.Areas.Splitter;
  const int32_t first = vertical ? std::min(a.Left, b.Left) : std::min(a.Top, b.Top);
  const int32_t span = vertical ? (a.Right - a.Left) + (b.Right - b.Left) : (a.Bottom - a.Top) + (b.Bottom - b.Top);
  // Without any room for panes there is nothing to divide by, so the answer is an even split.
  if (span <= 0) return 5000;
  const int32_t at = offset + (vertical ? s.Left : s.Top) - first;
  int32_t ratio = MulDivTrunc(at, 10000, span);
  ratio = (ratio + 25) / 50 * 50;
  return std::clamp(ratio, 2000, 8000);
}

void TSVResizer::Paint() {
  TCanvas& c = Canvas();
  const bool vertical = FForm.Split().Orientation == 1;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(ClientRect());
  c.Brush.Color = InterfaceColors.Frame;
  const int32_t w = Width(), h = Height();
  if (vertical) {
    c.FillRect(TRect{0, 0, 1, h});
    c.FillRect(TRect{w - 1, 0, w, h});
  } else {
    c.FillRect(TRect{0, 0, w, 1});
    c.FillRect(TRect{0, h - 1, w, h});
  }
}

// Turns 3350 into "33.5%" and 5000 into "50%". One decimal is enough because SplitRatioForOffset
// gives multiples of 50.
std::string SplitRatioText(int32_t ratio) {
  std::string text = std::to_string(ratio / 100);
  if (ratio % 100) text += "." + std::to_string(ratio % 100 / 10);
  return text + "%";
}

// Switches the line and its percentage hint on or off. They are placed by Offset at the moment of
// showing, so a change of Offset needs one call to hide and another to show.
void TSVResizer::ToggleGuideLine() {
  const bool vertical = FForm.Split().Orientation == 1;
  TRect line = FForm.Areas.Splitter;
  if (vertical) {
    line.Left += Offset;
    line.Right += Offset;
  } else {
    line.Top += Offset;
    line.Bottom += Offset;
  }
  LineDrawn = !LineDrawn;
  if (!LineDrawn) {
    if (GuideLine) GuideLine->Hide();
    if (RatioHint) RatioHint->Hide();
    return;
  }
  if (!GuideLine) {
    GuideLine = new TSVGuideLine(FForm);
    GuideLine->SetParent(&FForm);
  }
  GuideLine->SetBounds(line.Left, line.Top, line.Right - line.Left, line.Bottom - line.Top);
  GuideLine->BringToFront();
  GuideLine->Show();
  if (!RatioHint) RatioHint = std::make_unique<THintWindow>(nullptr);
  const std::string text = SplitRatioText(SplitRatioForOffset(FForm, Offset));
  RatioHint->SetCaption(text);
  const int32_t margin = ScaleByDpi(4);
  RatioHint->Border = margin;
  const TSize size = RatioHint->CalcHintSize(text, 0);
  const int32_t width = size.cx, height = size.cy;
  // Right of the line's middle (below it for a split one above the other).
  const TPoint at = FForm.ClientToScreen(vertical ? TPoint{line.Right + margin, (line.Top + line.Bottom) / 2}
                                                  : TPoint{(line.Left + line.Right) / 2, line.Bottom + margin});
  RatioHint->ActivateHint(TRect{at.X, at.Y, at.X + width, at.Y + height});
}

void TSVResizer::MouseDown(TMouseButton button, TShiftState, int32_t x, int32_t y) {
  if (button != TMouseButton::mbLeft) return;
  // Remembers where inside the bar it was grabbed, so that the line does not jump to the pointer.
  // The bar itself stays in place during the drag, which keeps later coordinates comparable.
  Anchor = FForm.Split().Orientation == 1 ? x : y;
  Offset = 0;
  ToggleGuideLine();
  SetMouseCapture(true);
  Dragging = true;
}

void TSVResizer::MouseMove(TShiftState, int32_t x, int32_t y) {
  if (!Dragging) return;
  const bool vertical = FForm.Split().Orientation == 1;
  const TRect& a = FForm.Areas.ActivePane;
  const TRect& b = FForm.Areas.InactivePane;
  const int32_t ratio = SplitRatioForOffset(FForm, (vertical ? x : y) - Anchor);
  const int32_t first = vertical ? std::min(a.Left, b.Left) : std::min(a.Top, b.Top);
  const int32_t last = vertical ? std::max(a.Right, b.Right) : std::max(a.Bottom, b.Bottom);
  const int32_t own = vertical ? FForm.Areas.Splitter.Left : FForm.Areas.Splitter.Top;
  // The rounded ratio is turned back into pixels, so the line stands where the release will put
  // the bar. With 1006 pixels, a bar of 6 at 300 and ratio 3350 this is 335 - 300 = 35.
  const int32_t offset = MulDivTrunc(last - first - SplitterPixels(), ratio, 10000) + first - own;
  if (offset == Offset) return;
  if (LineDrawn) ToggleGuideLine();
  Offset = offset;
  ToggleGuideLine();
}

void TSVResizer::MouseUp(TMouseButton button, TShiftState, int32_t, int32_t) {
  if (button != TMouseButton::mbLeft || !Dragging) return;
  if (LineDrawn) ToggleGuideLine();
  Dragging = false;
  SetMouseCapture(false);
  TDoc* doc = FForm.Doc();
  if (!doc) return;
  // Computed before Relayout, because Offset counts from the bar's old place in Areas.
  DocView(*doc).SplitPosition = SplitRatioForOffset(FForm, Offset);
  FForm.Relayout();
  RenderInactivePane(*doc);
}

void TSVResizer::DblClick() {
  // The presses of a double click have started a drag, which must end before the split and its bar
  // go away.
  CancelDrag();
  if (TDoc* doc = FForm.Doc(); doc && FForm.IsSplit()) ToggleSplitView(*doc);
}

// Ends a drag without touching SplitPosition, so the bar stays where it was. With no drag running
// it does no more than hide a line still shown.
void TSVResizer::CancelDrag() {
  if (LineDrawn) ToggleGuideLine();
  if (!Dragging) return;
  Dragging = false;
  SetMouseCapture(false);
}
