// The document window: creation, the layout of its controls, focus, the
// close query and the document's view of the window.
#include "ui/docwindow/form/DocForm.h"

#include <algorithm>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "platform/controls/HintWindow.h"
#include "platform/input/App.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/form/DocumentArea.h"
#include "ui/docwindow/form/ScrollBarMenus.h"
#include "ui/docwindow/objects/ObjectDrags.h"
#include "ui/docwindow/rulers/Ruler.h"
#include "ui/docwindow/split/SplitView.h"
#include "ui/docwindow/typing/WordCompletionService.h"

namespace {

// Every document window alive, in the order of creation.
std::vector<TDocForm*>& Forms() {
  static std::vector<TDocForm*> forms;
  return forms;
}

// The smallest window, pixels at 100 % interface scale.
constexpr int32_t MinWindowSize = 100;

// General "FlagsDOn": the vertical bar shows the browse buttons.
constexpr uint32_t gdoBrowseButtons = 1u << 9;

// The browse buttons: previous object, choose the object, next object.
int32_t BrowseButtonCommand(uint8_t part) {
  return part == sbpExtra1 ? cmdBrowsePrevious : part == sbpExtra2 ? cmdSelectBrowseObject : cmdBrowseNext;
}

TSyncScrollPartnerSource g_partnerSource = nullptr;
KST_SEAM("SyncScrollPartnerSource", [] { return g_partnerSource == nullptr; });

}  // namespace

// The document's view of its window.
class TDocFormView : public TDocWindow {
 public:
  explicit TDocFormView(TDocForm& form) : Form(form) {}
  int32_t ClientWidth() override { return Form.Areas.DocWidth; }
  int32_t ClientHeight() override { return Form.Areas.DocHeight; }
  bool IsSplit() override { return Form.IsSplit(); }
  void CloseSplitView() override {
    if (Form.IsSplit() && Form.Doc()) ToggleSplitView(*Form.Doc());
  }
  void ZoomChanged() override {}
  void Relayout() override { Form.Relayout(); }
  void UpdateRulers() override { Form.UpdateRulers(); }
  void UpdateScrollBars() override { Form.UpdateScrollBars(); }
  void InvalidateAll() override { Form.Invalidate(); }
  void ScrollContents(int32_t dx, int32_t dy) override { Form.ScrollContents(dx, dy); }
  TDoc* SyncScrollPartner(int32_t& offset) override {
    offset = 0;
    return g_partnerSource && Form.Doc() ? g_partnerSource(*Form.Doc(), offset) : nullptr;
  }
  TCanvas* PaintCanvas() override { return Form.PaintTarget(); }
  TPoint ClientOffset() override { return TPoint{Form.Areas.Doc.Left, Form.Areas.Doc.Top}; }
  void ViewMovedUnderCaret() override { Form.ViewMovedUnderCaret(); }
  uint32_t StateFlags() override { return Form.Flags; }
  bool RulerDragging() override { return Form.RulerDragging(); }
  void CaretMoved() override { Form.RecreateCaret(); }
  void Release(bool destroy) override {
    TDocForm* form = &Form;
    DetachDocWindow(*form);
    form->Detach();
    if (destroy) {
      delete form;
    } else {
      form->Hide();
      form->TForm::Release();
    }
  }

  TDocForm& Form;
};

TDocForm::TDocForm(TDoc& doc) : TCommandForm(nullptr), FDoc(&doc), FView(std::make_unique<TDocFormView>(*this)) {
  Forms().push_back(this);
  SetFocusable(true);
  SetDropTarget(true);
  VertScrollBar = new TScrollBarEx(this);
  VertScrollBar->Vertical = true;
  VertScrollBar->SmallChange = ScrollLineStep;
  VertScrollBar->SetFocusable(false);
  VertScrollBar->SetTabStop(false);
  VertScrollBar->SetParent(this);
  VertScrollBar->OnChange = [this](TScrollBarEx* bar) { ScrollBarScroll(bar); };
  VertScrollBar->OnThumb = [this](TScrollBarEx* bar) { ThumbTrack(bar->Position); };
  VertScrollBar->OnRelease = [this](TScrollBarEx*) { ThumbTrackEnd(); };
  VertScrollBar->OnPartClick = [](TScrollBarEx*, uint8_t part) { RunDocWindowCommand(BrowseButtonCommand(part)); };
  // Each button's hint is its command's caption with the hot key; the
  // previous and next captions name the current browse object.
  VertScrollBar->OnPartHint = [](uint8_t part) { return DocWindowCommandCaption(BrowseButtonCommand(part)); };
  HorzScrollBar = new TScrollBarEx(this);
  HorzScrollBar->SmallChange = ScrollLineStep;
  HorzScrollBar->SetFocusable(false);
  HorzScrollBar->SetTabStop(false);
  HorzScrollBar->SetParent(this);
  HorzScrollBar->OnChange = [this](TScrollBarEx* bar) { ScrollBarScroll(bar); };
  // A right press opens the bar's menu.
  for (TScrollBarEx* bar : {VertScrollBar, HorzScrollBar})
    bar->OnMouseDown = [bar](TControl*, TMouseButton button, TShiftState, int32_t x, int32_t y) {
      if (button == TMouseButton::mbRight) ShowScrollBarMenu(bar->Vertical, bar->ClientToScreen(TPoint{x, y}));
    };
  Rulers.Horz = new TRuler(*this, false);
  Rulers.Vert = new TRuler(*this, true);
  Rulers.Horz->SetVisible(false);
  Rulers.Vert->SetVisible(false);
  if (TForm* main = GetMainWindowService().GetMainForm()) {
    SetParent(DocumentAreaOf(main));
    Align = TAlign::alClient;
    AttachDocWindow(*this);
  }
  ArrangeControls(ClientRect());
}

TDocForm::~TDocForm() {
  FDestroying = true;
  DetachDocWindow(*this);
  StopAutoScroll();
  RemoveOverlays();
  GetWordCompletionService().WindowGone(*this);
  Forms().erase(std::remove(Forms().begin(), Forms().end(), this), Forms().end());
  if (FDoc) {
    // The document outlives its window only when the window goes first.
    if (DocState(*FDoc).Window == FView.get()) DocState(*FDoc).Window = nullptr;
    FDoc = nullptr;
  }
}

void TDocForm::Detach() {
  RemoveOverlays();
  FDoc = nullptr;
}

bool TDocForm::CanEdit() const {
  return !FDestroying && FDoc && DocState(*FDoc).Window && !GetMainWindowService().Closing();
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// Applies the bar set of the document's view (the preview's set in print
// preview) and gives its scroll-bar switches: bit 0 horizontal, bit 1
// vertical (both without an options holder).  The view mode in the set is
// the document's own and stays as it is.
uint8_t ApplyViewModeBars(const TDoc& doc) {
  TOptionsHolder* holder = GetOptionsHolder();
  if (!holder) return 3;
  const TBarSet& set = DocView(doc).PrintPreview ? holder->PreviewBars : holder->NormalBars;
  for (size_t i = 0; i < 4; ++i) holder->CurrentBars[i] = set[i];
  return holder->CurrentBars[2];
}

}  // namespace

TRect TDocForm::ComputeDocArea(const TRect& client) {
  TRect r = SplitClientRect(client);
  if (Rulers.Vert && Rulers.Vert->Visible()) r.Left += TRuler::Thickness(true);
  if (Rulers.Horz && Rulers.Horz->Visible()) r.Top += TRuler::Thickness(false);
  if (VertScrollBar && VertScrollBar->Visible()) r.Right -= UiMetrics.VScrollWidth;
  if (HorzScrollBar && HorzScrollBar->Visible()) r.Bottom -= UiMetrics.HScrollHeight;
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

void TDocForm::ArrangeControls(const TRect& client) {
  if (!FDoc) return;
  TDoc& doc = *FDoc;
  const uint8_t bars = ApplyViewModeBars(doc);
  const bool wantVert = (bars & 2) != 0;
  // The rulers by the view's bar set: the horizontal one except in the
  // draft view that wraps to the window, the vertical one in print layout;
  // neither while the main window hides them (toolbar customisation, full
  // screen without its rulers).
  const TOptionsHolder* holder = GetOptionsHolder();
  const bool rulers = holder && !GetMainWindowService().HidesRulers();
  const bool horzRuler = rulers && holder->CurrentBars[0] && DocView(doc).ViewMode != vmDraftWrapped;
  const bool vertRuler = rulers && holder->CurrentBars[1] && DocView(doc).ViewMode == vmPrintLayout;
  Rulers.Horz->SetVisible(horzRuler);
  Rulers.Vert->SetVisible(vertRuler);
  const bool draft = DocView(doc).ViewMode != vmPrintLayout;
  bool horz = (bars & 1) && (draft || DocView(doc).FitMode < zfPageWidth || DocView(doc).FitMode > zfTwoPages);
  if (DocFields(doc).FieldIndex && DocCore(doc).Mode(mfFieldIndexDirty)) DocFields(doc).RebuildFieldIndex();
  // The horizontal bar only when the document is wider than the space.
  if (horz) {
    int32_t needed;
    if (draft) {
      const TDocWidth& w = DocView(doc).ComputeDocWidth();
      needed = DocView(doc).TwipsToPixelsY(w.ContentWidth * 18 / 10 + w.SideMargin);
    } else {
      needed = DocSections(doc).GetMaxPageExtents().WidestPagePx + 2 * PageGap();
    }
    VertScrollBar->SetVisible(wantVert);
    horz = needed > ComputeDocArea(client).Right - ComputeDocArea(client).Left;
  }
  TRect inactive{}, splitter{};
  Areas.ActivePane = SplitClientRect(client, &inactive, &splitter);
  Areas.InactivePane = inactive;
  Areas.Splitter = splitter;
  const TRect& pane = Areas.ActivePane;
  const int32_t vw = UiMetrics.VScrollWidth, hh = UiMetrics.HScrollHeight;
  HorzScrollBar->SetVisible(horz);
  if (horz) {
    const int32_t length = std::max(pane.Right - pane.Left - (wantVert ? vw : 0), 0);
    HorzScrollBar->SetBounds(pane.Left, pane.Bottom - hh, length, hh);
    HorzScrollBar->UpdateLayout(length);
  }
  VertScrollBar->SetVisible(wantVert);
  if (wantVert) {
    VertScrollBar->WantedParts =
        sbBasicParts | (horz ? 0x80 : 0) | ((GeneralOptions.FlagsDOn & gdoBrowseButtons) ? sbExtraButtons : 0);
    const int32_t length = std::max(pane.Bottom - pane.Top, 0);
    VertScrollBar->SetBounds(pane.Right - vw, pane.Top, vw, length);
    VertScrollBar->UpdateLayout(horz ? length - hh : length);
  }
  // The rulers at the pane's top and left, clear of the scroll bars.
  {
    const int32_t h = TRuler::Thickness(false), w = TRuler::Thickness(true);
    const int32_t paneWidth = pane.Right - pane.Left - (wantVert ? vw : 0);
    if (horzRuler) Rulers.Horz->SetBounds(pane.Left, pane.Top, std::max(paneWidth, 0), h);
    const int32_t top = pane.Top + (horzRuler ? h : 0);
    if (vertRuler) Rulers.Vert->SetBounds(pane.Left, top, w, std::max(pane.Bottom - top - (horz ? hh : 0), 0));
  }
  LayOutSplitControls(*this);
  // The bars of the active document's view stay the current ones.
  if (TDoc* active = GetActiveDoc(); active && active != &doc) ApplyViewModeBars(*active);
  Areas.SetDoc(ComputeDocArea(client));
  UpdateScrollPages();
}

void TDocForm::Relayout() {
  if (!FDoc) return;
  // The caret goes before the pages move (a ruler shown or hidden moves
  // the document area), so that its image does not stay behind.
  HideDocCaret();
  ArrangeControls(ClientRect());
  DocCore(*FDoc).PushModeOff(mfInterfaceRefresh);
  DocView(*FDoc).SetZoom(DocZoom(*FDoc).Zoom);
  DocCore(*FDoc).PopMode();
  RecreateCaret();
}

void TDocAreas::SetDoc(const TRect& area) {
  Doc = area;
  DocWidth = area.Right - area.Left;
  DocHeight = area.Bottom - area.Top;
}

void TFormRulers::Update() {
  for (TRuler* ruler : {Horz, Vert})
    if (ruler && ruler->Visible()) ruler->UpdateFromDocument();
}

bool TFormRulers::Dragging() const { return (Horz && Horz->Dragging()) || (Vert && Vert->Dragging()); }

void TFormRulers::Invalidate() {
  for (TRuler* ruler : {Horz, Vert})
    if (ruler) ruler->Invalidate();
}

void TFormRulers::CancelDrag() {
  for (TRuler* ruler : {Horz, Vert})
    if (ruler) ruler->CancelDrag();
}

void TDocForm::UpdateRulers() {
  if (CanEdit()) Rulers.Update();
}

bool TDocForm::RulerDragging() const { return Rulers.Dragging(); }

void TDocForm::SetViewSize(int32_t width, int32_t height) { Areas.SetDoc(TRect{0, 0, width, height}); }

bool TDocForm::ClipToDocArea(TRect& r) const {
  r = TRect{std::max(r.Left, Areas.Doc.Left), std::max(r.Top, Areas.Doc.Top), std::min(r.Right, Areas.Doc.Right),
            std::min(r.Bottom, Areas.Doc.Bottom)};
  return r.Left < r.Right && r.Top < r.Bottom;
}

void TDocForm::UpdateScrollPages() {
  if (VertScrollBar->Page != Areas.DocHeight) {
    VertScrollBar->Page = Areas.DocHeight;
    VertScrollBar->ApplyRange();
  }
  if (HorzScrollBar->Page != Areas.DocWidth) {
    HorzScrollBar->Page = Areas.DocWidth;
    HorzScrollBar->ApplyRange();
  }
}

void TDocForm::UpdateScrollBars() {
  if (!FDoc) return;
  const TViewGeometry& g = DocView(*FDoc).GetGeometry();
  const uint32_t saved = Flags & dfSettingScrollBars;
  Flags |= dfSettingScrollBars;
  VertScrollBar->Min = 0;
  VertScrollBar->Max = std::max(g.VScrollMax - 1, 0);
  VertScrollBar->Page = Areas.DocHeight;
  VertScrollBar->LargeChange = std::max(g.VScrollPage, 1);
  VertScrollBar->ApplyRange();
  VertScrollBar->SetPosition(DocView(*FDoc).ViewOrigin.Y);
  HorzScrollBar->Min = 0;
  HorzScrollBar->Max = std::max(g.HScrollMax - 1, 0);
  HorzScrollBar->Page = Areas.DocWidth;
  HorzScrollBar->LargeChange = std::max(g.HScrollPage, 1);
  HorzScrollBar->ApplyRange();
  HorzScrollBar->SetPosition(DocView(*FDoc).ViewOrigin.X);
  Flags = (Flags & ~dfSettingScrollBars) | saved;
}

void TDocForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // The smallest window (scaled with the interface).
  const int32_t least = ScaleByDpi(MinWindowSize);
  TCommandForm::SetBounds(left, top, std::max(width, least), std::max(height, least));
}

void TDocForm::Resize() {
  TCommandForm::Resize();
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  ArrangeControls(ClientRect());
  DocSelection(doc).UpdateCaretPixelPos();
  DocCore(doc).PushModeOn(mfKeepScrollState);
  if (DocView(doc).ViewMode == vmDraftWrapped) {
    // The lines break again for the new width.
    DocCore(doc).SetMode(mfDocWidthComputed, false);
    DocCore(doc).PushModeOn(mfNoWindowUpdate);
    GetDocViewService().DropLinesAndPages(doc);
    GetDocViewService().RelocateCaret(doc);
    DocCore(doc).PopMode();
    DocCore(doc).PopMode();
    DocView(doc).ArrangePages();
    Invalidate();
  } else {
    DocView(doc).SetZoom(DocZoom(doc).Zoom);
    DocCore(doc).PopMode();
    Invalidate();
  }
  GetMainWindowService().MarkUiDirty();
}

// ---------------------------------------------------------------------------
// Focus, messages and closing

void TDocForm::DoEnter() {
  TCommandForm::DoEnter();
  FFocusTold = true;
  if (!CanEdit()) return;
  if (WantsCaret()) RecreateCaret();
  GetMainWindowService().MarkUiDirty();
}

bool TDocForm::HasFocus() const { return Showing() ? Focused() : FFocusTold; }

void TDocForm::TakeFocus() {
  if (HasFocus() || !CanFocus()) return;
  // The keys go to the active window's focus: a window that is not the
  // active one (another program's, or none after a message box closed)
  // gives it up first, or the form would only become its window's focus
  // for later.
  TForm* top = this;
  while (TForm* up = GetParentForm(top->Parent())) top = up;
  if (top != this && !top->Active()) top->BringToFront();
  SetFocus();
}

void TDocForm::DoExit() {
  TCommandForm::DoExit();
  FFocusTold = false;
  HideDocCaret();
  DestroyCaret();
  if (!(Flags & dfOleDragSource))
    Flags &= ~(dfTextDrag | dfDragCopies | dfOleDragIn | dfSelecting | dfPictureResize | dfBorderDrag |
               dfMiddleScrolling | dfLinkClickWaits | dfShapeMove | dfShapeResize | dfAnchorDrag | dfVertexDrag);
  if (MouseCapture()) SetMouseCapture(false);
  RemoveOverlays();
  // Focus gone elsewhere (a click in a pane, a dialog): the completion
  // list no longer belongs to the typing.
  GetWordCompletionService().Hide();
}

bool TDocForm::CloseQuery() {
  if (!TCommandForm::CloseQuery()) return false;
  if (!CanEdit()) return true;
  // The question the main window asks when it closes: a modified document
  // (a restored safe copy among them, whatever its undo list holds) never
  // closes unasked; Yes closes only when the save worked.
  return GetDocDispatcher().QueryCloseDocument(*FDoc);
}

void TDocForm::DoClose(TCloseAction& action) {
  TCommandForm::DoClose(action);
  if (action == TCloseAction::caNone || !CanEdit()) return;
  // The document goes, and its window with it (later, not inside this
  // call).
  action = TCloseAction::caNone;
  GetDocDispatcher().CloseDocument(FDoc, false);
}

// ---------------------------------------------------------------------------
// Lookups and the factory

TDocForm* DocFormOf(const TDoc* doc) {
  if (!doc) return nullptr;
  for (TDocForm* form : Forms())
    if (form->Doc() == doc) return form;
  return nullptr;
}

TDocForm* GetActiveDocForm() { return DocFormOf(GetActiveDoc()); }

TDoc* FindDocumentBySerial(int32_t serial) {
  auto& forms = Forms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if ((*it)->Doc() && DocState(*(*it)->Doc()).Serial == serial) return (*it)->Doc();
  return nullptr;
}

void ActivateDocWindow(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form) return;
  if (DocWindowState(*form) == dwsMinimized) SetDocWindowState(*form, dwsNormal);
  TDoc* previous = GetActiveDoc();
  if (previous && previous != &doc) {
    DocFormats(*previous).CancelRangePreview();
    // A window activated over a maximised one is maximised too.
    if (TDocForm* before = DocFormOf(previous); before && before->Visible() && DocWindowState(*before) == dwsMaximized)
      SetDocWindowState(*form, dwsMaximized);
  }
  form->Show();
  form->BringToFront();
  RaiseDocWindow(*form);
  // Typed keys go to the active document's window.
  if (form->CanFocus()) form->SetFocus();
  SetActiveDoc(&doc);
  RefreshCaptionStrips();
  if (form->IsSplit()) {
    // The next split starts the way this one is split.
    if (form->Split().Orientation == 1)
      ViewOptions.Flags |= vfVerticalSplit;
    else
      ViewOptions.Flags &= ~vfVerticalSplit;
  }
  GetMainWindowService().MarkUiDirty();
}

void FocusDocWindow(TDoc* doc) {
  if (TDocForm* form = doc ? DocFormOf(doc) : nullptr; form && form->CanFocus()) form->SetFocus();
}

void FocusActiveDocument() { FocusDocWindow(GetActiveDoc()); }

void TDocForm::SetVisible(bool v) {
  const bool before = Visible();
  TCommandForm::SetVisible(v);
  if (before != v) DocWindowShownChanged(*this, v);
}

void SetSyncScrollPartnerSource(TSyncScrollPartnerSource source) { g_partnerSource = source; }

void RegisterDocWindowFactory() {
  SetDocWindowFactory([](TDoc& doc) -> TDocWindow* { return &(new TDocForm(doc))->View(); });
}
