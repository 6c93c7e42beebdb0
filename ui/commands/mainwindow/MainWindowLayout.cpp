// The main window's bars during the interface refresh: the tool band's
// visibility, place and borders, the document bar and the Control Boards,
// the area left to the document windows, full screen and the captions.
#include "ui/commands/mainwindow/MainWindowLayout.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace {

// gPanels is never null: it starts at this default object, and SetMainWindowPanels(nullptr)
// returns to it, so callers of MainWindowPanels() need no check. The document bar panel and the
// floating toolbar have no such default, and their getters may return null. All these pointers are
// only borrowed; nothing here deletes what they point to.
TMainWindowPanels gNullPanels;
TMainWindowPanels* gPanels = &gNullPanels;
TDocBarPanel* gDocBarPanel = nullptr;
std::vector<TControl*> gToolWindows;
TFloatingToolbar* gFloatingToolbar = nullptr;

bool Has(uint32_t set, int bit) { return (set & (1u << bit)) != 0; }

// The file name without folder and extension.
std::string BareName(const std::string& path) {
  // A path without a slash is taken whole. "/a/notes.v2.txt" gives "notes.v2.txt" and then
  // "notes.v2", as only the last extension goes. A leading dot is no extension, so ".profile"
  // stays as it is.
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

KST_SEAM("MainWindowPanels", [] { return gPanels == &gNullPanels; });

KST_SEAM("DocBarPanel", [] { return gDocBarPanel == nullptr; });
void SetDocBarPanel(TDocBarPanel* panel) { gDocBarPanel = panel; }
TDocBarPanel* DocBarPanel() { return gDocBarPanel; }

void SetMainWindowPanels(TMainWindowPanels* panels) { gPanels = panels ? panels : &gNullPanels; }
TMainWindowPanels& MainWindowPanels() { return *gPanels; }

void SetFloatingToolbarWindow(TFloatingToolbar* window) { gFloatingToolbar = window; }
TFloatingToolbar* FloatingToolbarWindow() { return gFloatingToolbar; }

// Null and windows already in the list are ignored, so one RemoveToolWindow is enough to take a
// window out. That must happen before the window is destroyed, because HideToolWindows calls
// through these raw pointers.
void AddToolWindow(TControl* window) {
  if (window && std::find(gToolWindows.begin(), gToolWindows.end(), window) == gToolWindows.end())
    gToolWindows.push_back(window);
}

void RemoveToolWindow(TControl* window) { std::erase(gToolWindows, window); }

// A stored mode above bmAutoHide counts as bmAutoHide, so callers can compare the result with the
// known modes alone.
uint8_t BandMode() { return std::min<uint8_t>(ViewOptions.Toolbars[0], bmAutoHide); }

// The classic style ignores the stored side and keeps the band at the top. In other styles a
// stored side above bpRight counts as bpRight.
uint8_t GetToolbarPosition() {
  if (ViewOptions.Toolbars[1] == tsClassic) return bpTop;
  return std::min<uint8_t>(ViewOptions.Toolbars[2], bpRight);
}

bool DocBarSwitchedOn() { return ViewOptions.DocBar[0] != 0; }
uint8_t GetDocBarPosition() { return std::min<uint8_t>(ViewOptions.DocBar[1], dbRight); }
// A stored 0 gives 1 row and a stored 9 gives 5.
int32_t DocBarRows() { return std::clamp<int32_t>(ViewOptions.DocBar[2], 1, 5); }

// ---------------------------------------------------------------- captions

std::string DocWindowCaption(const TDoc& doc) {
  std::string text = DocFiles(doc).FilePath;
  // Measuring needs the main window's canvas, so outside that window's life the path is used as it
  // is. The width passed is the largest there is, so it sets no practical limit on the text.
  if (TMainForm* main = GetMainForm())
    text = ShortenPathToWidth(DocFiles(doc).FilePath, main->MeasuringCanvas(), INT32_MAX, false);
  // The first matching mode wins: a document that is both restored and read-only gets the restored
  // caption alone. A pattern of 0 leaves the bare path.
  uint16_t pattern = 0;
  if (DocCore(doc).Mode(mfRestoredFromSafeCopy))
    pattern = txtCaptionRestored;
  else if (DocCore(doc).Mode(mfOpenedAsCopy))
    pattern = txtCaptionCopy;
  else if (DocCore(doc).Mode(mfReadOnly))
    pattern = txtCaptionReadOnly;
  return pattern ? Format(Txt(pattern), {text}) : text;
}

// True only when the caption really changed. A document without a window, or one whose caption is
// already right, gives false and is not touched, so repeated refreshes cost no repaint of the
// caption.
bool RefreshDocWindowCaption(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form) return false;
  const std::string caption = DocWindowCaption(doc);
  if (form->Caption() == caption) return false;
  form->SetCaption(caption);
  return true;
}

// Null means every open document. The refresh is requested even when no caption changed; the main
// window's own caption, which can contain a document window's, is put together in
// UpdateMainCaption.
void UpdateDocWindowCaptions(TDoc* doc) {
  std::vector<TDoc*> docs = doc ? std::vector<TDoc*>{doc} : GetOpenDocumentsService().OpenDocuments();
  for (TDoc* d : docs) RefreshDocWindowCaption(*d);
  MarkUiDirty();
}

void TMainForm::UpdateProjectCaption() {
  // The bare title is set first and stays when there is no dispatcher or no open project. With a
  // project at "/w/book.prj" the pattern receives the title and "book".
  FProjectCaption = ApplicationTitle;
  if (DocDispatcherExists() && GetDocDispatcher().Project)
    FProjectCaption =
        Format(Txt(txtCaptionProject), {std::string(ApplicationTitle), BareName(GetDocDispatcher().Project->Path)});
  UpdateMainCaption();
}

// A maximised active window has no caption strip of its own: the main
// window's caption names it.
void TMainForm::UpdateMainCaption() {
  // Covers a refresh that comes before the first UpdateProjectCaption. The name of a maximised
  // window is then added to a local copy, so FProjectCaption itself never collects document names.
  if (FProjectCaption.empty()) FProjectCaption = ApplicationTitle;
  std::string caption = FProjectCaption;
  if (TDocForm* form = GetActiveDocForm(); form && !form->Caption().empty() && DocWindowState(*form) == dwsMaximized)
    caption += " - [" + form->Caption() + "]";
  // Windows with a caption strip show their own names.
  for (TDoc* doc : GetOpenDocumentsService().OpenDocuments())
    if (TDocForm* form = DocFormOf(doc); form && DocWindowState(*form) != dwsMaximized) RefreshDocWindowCaption(*doc);
  RefreshCaptionStrips();
  if (Caption() != caption) SetCaption(caption);
}

// ---------------------------------------------------------------- geometry

bool TMainForm::IsToolbarAutoHide() const {
  // Customising keeps the band in place whatever the mode. Full screen turns a shown band into an
  // auto-hiding one unless fsKeepToolBand is set; a hidden band stays hidden there.
  if (ToolbarState().Customising) return false;
  const uint8_t mode = BandMode();
  return mode == bmAutoHide || (FFullScreen && mode == bmShown && !(ViewOptions.FS_GUI & fsKeepToolBand));
}

TRect TMainForm::FullScreenBounds() {
  TRect r = (ViewOptions.FS_GUI & fsWorkArea) ? GetMonitorWorkArea(this) : GetMonitorRect(this);
  // The menu bar lies above the screen's top edge unless it is kept.
  if (!(ViewOptions.FS_GUI & fsKeepMenu)) r.Top -= MenuBarHeight();
  return r;
}

bool TMainForm::HidesRulers() {
  return ToolbarState().Customising || (FFullScreen && !(ViewOptions.FS_GUI & fsKeepRulers));
}

void TMainForm::SetFullScreen(bool on) {
  // Without this return a second call with true would save the full-screen rectangle as the normal
  // place, and the window could not go back.
  if (on == FFullScreen) return;
  if (on) {
    // The client area's place: a framed window's Left and Top are its
    // frame's.
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    // Saved before the window moves. The flag is then set ahead of SetBounds, so that a Resize
    // during the move already works out the band for full screen.
    FNormalBounds = Bounds(origin.X, origin.Y, Width(), Height());
    FFullScreen = true;
    const TRect r = FullScreenBounds();
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
  } else {
    FFullScreen = false;
    // An empty saved rectangle is not applied: the window then leaves full screen where it stands.
    if (FNormalBounds.Width() > 0)
      SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(), FNormalBounds.Height());
  }
  // The rulers come and go with full screen (by its options).
  RelayoutDocumentWindows();
  ::MarkUiDirty();
}

void TMainForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // A moving window leaves no overflow window of the band behind.
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  if (TCommandBarBand* band = CommandBarBand(); band && (origin.X != left || origin.Y != top))
    band->CloseAllOverflows();
  // Only the size is corrected, not the place, so a window that would be too small grows to the
  // right and downwards.
  TCommandForm::SetBounds(left, top, std::max(width, MainWindowMinSize), std::max(height, MainWindowMinSize));
}

// A size change while no refresh runs: the band follows at once (a hidden
// one when it shows again).
void TMainForm::Resize() {
  TCommandForm::Resize();
  // During a refresh UpdateToolBand and PlaceToolBand size and place the band themselves; laying
  // it out here as well would work on a half-updated state.
  if (PendingWork(pwUiRunning)) return;
  TCommandBarBand* band = CommandBarBand();
  if (!band) return;
  // Alignment does not stretch a floating band, so its long side is set by hand: the height of a
  // side band, the width of a top one.
  if (band->Align == TAlign::alNone) {
    if (ToolbarState().Vertical())
      band->SetHeight(GetAvailableHeight());
    else
      band->SetWidth(ClientWidth());
  }
  // Rows that are not built cannot be laid out; the next UpdateToolBand fills them. For a hidden
  // band only pwBandRelayout is set, and UpdateToolBand does the layout after showing it.
  if (PendingWork(pwToolRowsBuilt)) {
    if (band->Visible())
      band->Layout();
    else
      PendingWork(pwBandRelayout) = 1;
  }
}

namespace {

// The height of a top band of the layout (its width when vertical).
int32_t PlannedBandExtent(bool vertical, bool autoHide) {
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const TToolbarMetrics& m = ToolbarMetrics();
  if (vertical) return layout.VerticalBandWidth();
  // With S 24, P 2, B 3 and two command rows this is 2 * 26 + 2 = 54, or 57 when the band hides by
  // itself. For a vertical band autoHide makes no difference.
  return layout.CommandRows * (m.S + m.P) + m.P + (autoHide ? m.B : 0);
}

// An auto-hiding band floats; a shown one is docked at its side.
TAlign BandAlign(uint8_t side, bool autoHide) {
  if (autoHide) return TAlign::alNone;
  return side == bpTop ? TAlign::alTop : (side == bpLeft ? TAlign::alLeft : TAlign::alRight);
}

}  // namespace

TSize TMainForm::GetClientAreaSize() {
  const uint32_t fs = ViewOptions.FS_GUI;
  // The client area below the menu bar (in full screen: the rectangle the
  // window takes, whose menu bar lies above the screen unless kept).
  TSize s{ClientWidth(), ClientHeight() - MenuBarHeight()};
  if (FFullScreen) {
    // Taken from the target rectangle and not from the window's present size, so the result also
    // holds while the window has not reached its full-screen size yet.
    const TRect r = FullScreenBounds();
    s = TSize{r.Width(), r.Height() - MenuBarHeight()};
  }
  // A shown (not auto-hiding) band takes its room.
  if (BandMode() == bmShown && (!FFullScreen || (fs & fsKeepToolBand))) {
    const uint8_t pos = GetToolbarPosition();
    TCommandBarBand* band = CommandBarBand();
    // The band's own size counts only once it is docked and its rows are built. Until then the
    // extent planned from the layout is used, so that the document windows get their room before
    // the band is ready.
    const bool placed = band && band->Align != TAlign::alNone && PendingWork(pwToolRowsBuilt);
    if (pos == bpTop)
      s.cy -= placed ? band->Height() : PlannedBandExtent(false, false);
    else
      s.cx -= placed ? band->Width() : PlannedBandExtent(true, false);
  }
  TMainWindowPanels& panels = MainWindowPanels();
  const uint8_t docBar = GetDocBarPosition();
  // An embedded document bar lies inside the tool band, whose size already includes it, so it
  // takes nothing more here.
  if (DocBarSwitchedOn() && (!FFullScreen || (fs & fsKeepDocBar)) && docBar != dbEmbedded)
    if (TControl* bar = panels.DocBar()) {
      if (docBar == dbTop || docBar == dbBottom)
        s.cy -= bar->Height();
      else
        s.cx -= bar->Width();
    }
  if (IsStatusBarVisible()) s.cy -= FStatusBar->Height();
  if (ViewOptions.ControlBoard[0] && (!FFullScreen || (fs & fsKeepControlBoard)))
    for (int board = 0; board < (panels.BoardPosition() == 2 ? 2 : 1); ++board) {
      TControl* c = panels.ControlBoard(board);
      if (c && c->Visible())
        s.cx -= c->Width();
      else if (!c || StartingUp())
        s.cx -= panels.PlannedBoardWidth(board);
    }
  // Bars larger than a small window would give a negative size; the result stops at 0.
  s.cx = std::max(s.cx, 0);
  s.cy = std::max(s.cy, 0);
  return s;
}

int32_t TMainForm::GetAvailableHeight() {
  if (ToolbarState().Customising) return ClientHeight() - MenuBarHeight();
  int32_t h = GetClientAreaSize().cy;
  // In full screen the menu bar comes down into the screen together with the auto-hiding band, so
  // the band must be shorter by that height. On a 1080 pixel screen with a menu bar of 30 and no
  // other bars it gets 1050.
  if (FFullScreen && !(ViewOptions.FS_GUI & fsKeepMenu) && IsToolbarAutoHide()) h -= MenuBarHeight();
  return h;
}

bool TMainForm::ShouldHideToolbars() {
  const TToolbarState& st = ToolbarState();
  // The order of these tests matters. Customising and pwKeepBandShown hold the band open before
  // anything else is looked at; then start-up, an inactive program, a disabled window or a busy
  // document window hides it wherever the pointer is.
  if (st.Customising || PendingWork(pwKeepBandShown)) return false;
  if (StartingUp() || !st.ApplicationActive || !Enabled()) return true;
  if (TDoc* doc = GetActiveDoc(); doc && DocState(*doc).Window && DocState(*doc).IsWindowBusy()) return true;
  TCommandBarBand* band = CommandBarBand();
  const int32_t zone = ScaleToolbarPixels(BandZoneSize);
  // The pointer in client coordinates below the menu bar.
  const int32_t menu = MenuBarHeight();
  TPoint p = ScreenToClient(GetCursorPos());
  // From here y is 0 just below the menu bar, and the menu bar itself has negative values.
  p.Y -= menu;
  const uint8_t pos = GetToolbarPosition();
  const int32_t cw = ClientWidth(), ch = ClientHeight() - menu;
  // The band's extent counts even while it is hidden; without a band only the outer zone is left.
  // For a top band 54 high and a zone of 8, y from -8 to 53 keeps or brings the band.
  const int32_t across = band ? (pos == bpTop ? band->Height() : band->Width()) : 0;
  bool inZone = false;
  if (pos == bpTop)
    inZone = p.X >= 0 && p.X < cw && p.Y >= -zone && p.Y < across;
  else if (pos == bpLeft)
    inZone = p.Y >= 0 && p.Y < ch && p.X >= -zone && p.X < across;
  else
    inZone = p.Y >= 0 && p.Y < ch && p.X >= cw - across && p.X < cw + zone;
  if (inZone) return false;
  // With a side band the pointer can also call the hidden menu bar from the top of the screen: a
  // strip as high as the menu bar, across the whole width, counts as near.
  if (FFullScreen && pos != bpTop && !(ViewOptions.FS_GUI & fsKeepMenu) && p.Y >= 0 && p.Y < menu) return false;
  if (!band || !band->Visible()) return true;
  TRect r = band->BoundsRect();
  // BoundsRect includes the menu bar's height, the pointer no longer does, so the rectangle is
  // brought to the same origin before the two are compared.
  r.Top -= menu;
  r.Bottom -= menu;
  if (p.X >= r.Left - zone && p.X < r.Right + zone && p.Y >= r.Top - zone && p.Y < r.Bottom + zone) return false;
  // A menu opened from one of the bars may reach far beyond the zone; hiding the band then would
  // take away the bar that owns the open menu.
  if (st.MenuActive && st.MenuOwnerBar >= 0) return false;
  return true;
}

void TMainForm::HideToolWindows() {
  // The loop runs over a copy, so a window that takes itself out of the list while hiding does not
  // upset the iteration.
  for (TControl* window : std::vector<TControl*>(gToolWindows)) window->Hide();
}

// ---------------------------------------------------------------- refresh steps

void TMainForm::ApplyDocViewModeBars(TDoc* doc) {
  TOptionsHolder* holder = GetOptionsHolder();
  // Without a document the normal set applies. The status bar's switch is read from CurrentBars
  // only after ApplyBarSet, so the order of these steps must stay.
  TBarSet bars = doc && DocView(*doc).PrintPreview ? holder->PreviewBars : holder->NormalBars;
  // The view mode is the document's own: only the bar switches are taken.
  bars[4] = holder->CurrentBars[4];
  holder->ApplyBarSet(bars);
  if (FStatusBar)
    FStatusBar->SetVisible(holder->CurrentBars[3] && (!FFullScreen || (ViewOptions.FS_GUI & fsKeepStatusBar)));
}

void TMainForm::UpdateToolBand() {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return;
  TToolbarState& st = ToolbarState();
  const bool autoHide = IsToolbarAutoHide();
  const uint8_t side = GetToolbarPosition();
  // Bars are built for their side and the band is sized for it: a new
  // side or hiding mode builds them again.
  if (st.BandPosition != side || st.AutoHide != autoHide) PendingWork(pwToolRowsBuilt) = 0;
  st.BandPosition = side;
  st.AutoHide = autoHide;
  // Docked at its side before it shows (showing aligns it at once).
  band->Align = BandAlign(side, autoHide);
  st.StartupFinished = !StartingUp();
  st.MainWindowEnabled = Enabled();
  const uint32_t fs = ViewOptions.FS_GUI;
  const bool wanted = (BandMode() == bmShown && (!FFullScreen || (fs & fsKeepToolBand))) || autoHide || st.Customising;
  if (FFullScreen && autoHide && !(fs & fsKeepMenu)) {
    // The menu bar comes down into the screen while the band shows.
    const int32_t top = FullScreenBounds().Top + (ShouldHideToolbars() ? 0 : MenuBarHeight());
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    if (origin.Y != top) SetBounds(origin.X, top, Width(), Height());
  }
  if (!PendingWork(pwToolRowsBuilt)) band->RequestRebuild();
  // For bars being rebuilt the flag is still 0 here, so GetAvailableHeight works with the planned
  // extent and not with the old band's size. It is set only after Fill, when the band's own size
  // can be relied on.
  band->Fill(GetAvailableHeight());
  PendingWork(pwToolRowsBuilt) = 1;
  if (wanted && !(autoHide && ShouldHideToolbars())) {
    band->Show();
    if (PendingWork(pwBandRelayout)) {
      // Cleared before the layout, so that a request made while Layout runs is kept for the next
      // refresh.
      PendingWork(pwBandRelayout) = 0;
      band->Layout();
    }
  } else {
    band->Hide();
  }
}

void TMainForm::PlaceToolBand() {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return;
  const uint8_t pos = GetToolbarPosition();
  const bool autoHide = IsToolbarAutoHide();
  band->Align = BandAlign(pos, autoHide);
  if (autoHide) {
    // Over the document windows, which keep their room.
    const int32_t left = pos == bpRight ? ClientWidth() - band->Width() : 0;
    band->SetBounds(left, MenuBarHeight(), band->Width(), band->Height());
    band->BringToFront();
  }
  // A hidden band has its place set but keeps its borders as they are; they are brought up to date
  // by the first refresh that finds it visible.
  if (!band->Visible()) return;
  const bool docBarEmbedded = Has(band->ShownBars(), tbDocumentBar);
  for (int i = 0; i < ToolbarCount; ++i) {
    TCommandBar* bar = band->Bar(i);
    if (!bar) continue;
    uint8_t flags;
    // A side band gets no border on the window edge it lies against. A top band has a bottom
    // border only while it floats over the document windows.
    if (pos == bpTop)
      flags = bfLeft | bfRight | (autoHide ? bfBottom : 0);
    else if (pos == bpLeft)
      flags = bfRight | bfTop | bfBottom;
    else
      flags = bfLeft | bfTop | bfBottom;
    if (i == tbHelp && pos != bpTop && docBarEmbedded) flags &= static_cast<uint8_t>(~bfBottom);
    // Only a difference in the low three flag bits repaints the whole bar. Otherwise a shown bar
    // just updates its state, which keeps frequent refreshes cheap.
    const bool repaint = (bar->BorderFlags & 7) != (flags & 7);
    bar->BorderFlags = flags;
    if (repaint)
      bar->Invalidate();
    else if (Has(band->ShownBars(), i))
      bar->UpdateState();
  }
}

void TMainForm::UpdateControlBoards() {
  TDoc* doc = GetActiveDoc();
  // The test for a missing document must stand before DocView, which needs one. The panels receive
  // the number of boards to show: 0 when hidden, 2 for position 2, otherwise 1.
  const bool hidden = ToolbarState().Customising || !ViewOptions.ControlBoard[0] || !doc ||
                      DocView(*doc).PrintPreview || (FFullScreen && !(ViewOptions.FS_GUI & fsKeepControlBoard));
  MainWindowPanels().UpdateControlBoards(hidden ? 0 : (MainWindowPanels().BoardPosition() == 2 ? 2 : 1));
}

void TMainForm::UpdateDocBar() {
  const bool customising = ToolbarState().Customising;
  const uint8_t pos = GetDocBarPosition();
  const size_t open = GetOpenDocumentsService().OpenDocuments().size();
  // With vfDocBarOnlyWithMany one open document hides the bar and two show it; customising lifts
  // that limit but shows only an embedded bar. An embedded bar depends on the band's mode, a
  // separate one on the full-screen option. Without an active document there is no bar.
  const bool show = DocBarSwitchedOn() && (!(ViewOptions.Flags & vfDocBarOnlyWithMany) || open > 1 || customising) &&
                    (!customising || pos == dbEmbedded) &&
                    ((pos == dbEmbedded && BandMode() != bmHidden) ||
                     (pos != dbEmbedded && (!FFullScreen || (ViewOptions.FS_GUI & fsKeepDocBar)))) &&
                    GetActiveDoc() != nullptr;
  MainWindowPanels().UpdateDocBar(show);
}

// The order in which the window aligns its docked bars follows their
// places: a bar that must come after another one is kept behind it.
void TMainForm::FixDocking() {
  TCommandBarBand* band = CommandBarBand();
  TMainWindowPanels& panels = MainWindowPanels();
  TControl* docBar = panels.DocBar();
  const uint8_t dbPos = GetDocBarPosition();
  // An auto-hiding band floats above the rest and takes no part in the docking order.
  const bool bandDocked = band && band->Visible() && !IsToolbarAutoHide();
  const uint8_t bandPos = GetToolbarPosition();
  if (docBar && docBar->Visible()) {
    // For a band at 24 with a height of 54, a document bar whose top is 20 moves to 78. The left
    // side works in the same way, and the right side is its mirror image.
    if (bandDocked && dbPos == dbTop && bandPos == bpTop && docBar->Top() < band->Top() + band->Height())
      docBar->SetTop(band->Top() + band->Height());
    if (bandDocked && dbPos == dbLeft && bandPos == bpLeft && docBar->Left() < band->Left() + band->Width())
      docBar->SetLeft(band->Left() + band->Width());
    if (bandDocked && dbPos == dbRight && bandPos == bpRight &&
        docBar->Left() + docBar->Width() > band->Left())
      docBar->SetLeft(band->Left() - docBar->Width());
    if (IsStatusBarVisible() && dbPos == dbBottom) {
      const int32_t limit = FStatusBar->Top() - 1;
      // With the status bar at 700 the limit is 699. A document bar at 720 with a height of 25
      // goes to the larger of 699 and 695, which is 699.
      if (docBar->Top() > limit) docBar->SetTop(std::max(limit, docBar->Top() - docBar->Height()));
    }
  }
  for (int board = 0; board < 2; ++board) {
    TControl* c = panels.ControlBoard(board);
    if (!c || !c->Visible()) continue;
    const uint8_t place = panels.BoardPosition();
    // Place 1 puts both boards on the right; place 2 puts board 0 on the left and board 1 on the
    // right; other values put both on the left.
    const bool right = place == 1 || (place == 2 && board == 1);
    c->Align = right ? TAlign::alRight : TAlign::alLeft;
    if (!right) {
      // The board must start behind whatever is docked before it: a band ending at 40 and a
      // document bar ending at 100 give 100. The document bar has been moved by the steps above,
      // so its edges are already final here.
      int32_t least = 0;
      if (bandDocked && bandPos == bpLeft) least = std::max(least, band->Left() + band->Width());
      if (docBar && docBar->Visible() && dbPos == dbLeft) least = std::max(least, docBar->Left() + docBar->Width());
      if (c->Left() < least) c->SetLeft(least);
    } else {
      // The mirror case: the smallest left edge of the docked bars is the limit, and the board is
      // moved so that its right edge meets it.
      int32_t most = ClientWidth();
      if (bandDocked && bandPos == bpRight) most = std::min(most, band->Left());
      if (docBar && docBar->Visible() && dbPos == dbRight) most = std::min(most, docBar->Left());
      if (c->Left() + c->Width() > most) c->SetLeft(most - c->Width());
    }
  }
}
