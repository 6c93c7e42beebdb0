/*
 * Picks the toolbars to show as a set of bits, one per bar index, and places them end to end along
 * the window's edge. Fill is the driver: it builds the bars once, compares the new set with
 * FShown, and on a change sizes the band, runs Layout and closes the overflow windows. Layout and
 * ScrollBy share FFirstShown, the bar the visible run begins with, and FBarToShow, a one-time
 * request to bring a bar into view. Toolbar metrics must be set before the band is constructed,
 * and Resize lays nothing out until Fill has built the bars.
 */
#include "ui/commands/toolbars/CommandBarBand.h"

#include <algorithm>
#include <bit>

#include "foundation/CommandIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/PersonalizeHighlight.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/HintWindow.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// Empty until SetToolBandContextSource is called; CurrentToolBandContext then starts from a
// default context.
std::function<TToolBandContext()> gContextSource;
KST_SEAM("ToolBandContextSource", [] { return !gContextSource; });
TCommandBarBand* gBand = nullptr;

// The bar index must lie in 0 to 31. The literal is unsigned because the document bar is bar 31
// and uses the top bit.
constexpr uint32_t Bit(int bar) { return 1u << bar; }
bool Has(uint32_t set, int bar) { return (set & Bit(bar)) != 0; }

// The counted names are parts of one localized text, so the indexes passed by ToolbarLabelText (0
// to 8) must match the order of its parts.
std::string CountedName(int index) { return TextPart(Txt(txtToolbarCountedNames), static_cast<size_t>(index)); }

// Bars whose overflow window holds drop-down boxes keep their focus logic;
// the commands whose press opens the button's menu when run from the band.
bool RunOpensMenu(int32_t id) {
  static const int32_t kIds[] = {cmdChangeCase,      cmdSplitSettings,   cmdSpacingBeforeAfter, cmdSectionBreakType,
                                 cmdTableInsertItem, cmdTableSelectItem, cmdCellAlignment};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

}  // namespace

void SetToolBandContextSource(std::function<TToolBandContext()> source) { gContextSource = std::move(source); }

// An enabled command can only switch a flag on here: a flag the source has already set stays set
// even when its command is disabled.
TToolBandContext CurrentToolBandContext() {
  TToolBandContext c;
  if (gContextSource) c = gContextSource();
  c.SectionBreakTypeEnabled = c.SectionBreakTypeEnabled || IsCommandEnabled(cmdSectionBreakType);
  c.HyperlinkHistoryEnabled =
      c.HyperlinkHistoryEnabled || IsCommandEnabled(cmdLinkBack) || IsCommandEnabled(cmdLinkForward);
  return c;
}

// The order of the steps decides the result: the base set of the style, then the context bars
// cleared, then those the context calls for, and the hidden bars taken out last. With pictures
// selected, bit 20 is set by the context step, but a 20 in HiddenBars still removes it.
uint32_t ComputeShownBars(const TToolbarSettings& layout, const TToolbarState& st, const TToolBandContext& c) {
  uint32_t s = 0;
  if (layout.Style == tsClassic) {
    for (int i = tbFirstContext; i <= tbLastContext; ++i) s |= Bit(i);
    s |= Bit(tbClassicMain);
  } else {
    for (int i = 0; i <= tbHelp; ++i) s |= Bit(i);
  }
  // Context bars survive from the base set only while customising with CustomiseContextBars on.
  // Otherwise they start cleared and return one by one below, as the selection requires.
  if (!(st.Customising && layout.CustomiseContextBars))
    for (int i = tbFirstContext; i <= tbLastContext; ++i) s &= ~Bit(i);
  if (!st.Customising && c.DocumentProjectOpen) s |= Bit(tbDocumentProject);
  // Unlike the project bar above, an embedded document bar stays while customising, and the hidden
  // list below cannot remove it.
  if (c.DocumentBarEmbedded) s |= Bit(tbDocumentBar);
  if (!st.Customising) {
    if (c.EditingHeaderFooter) s |= Bit(15);
    if (c.ListKind == 1) s |= Bit(16);
    if (c.ListKind == 2) s |= Bit(17);
    if (c.SideBySide) s |= Bit(18);
    if (c.InOneTable) s |= Bit(19);
    if (c.PicturesSelected) s |= Bit(20);
    if (c.LinesSelected) s |= Bit(21);
    if (c.TocInSelection) s |= Bit(12);
    if (c.IndexInSelection) s |= Bit(13);
    if (c.HyperlinkInSelection) s |= Bit(11);
    // Notes of both kinds give the single bar 24 in place of 22 and 23, so at most one of the
    // three is added.
    if (c.FootnotesInSelection && c.EndnotesInSelection)
      s |= Bit(24);
    else if (c.FootnotesInSelection)
      s |= Bit(22);
    else if (c.EndnotesInSelection)
      s |= Bit(23);
    if (c.SectionBreakTypeEnabled) s |= Bit(25);
    if (c.Spotlight) s |= Bit(26);
    if (c.SplitView) s |= Bit(27);
    if (c.PrintPreview) s |= Bit(29);
    if (c.HyperlinkHistoryEnabled) s |= Bit(10);
    if (c.DropCapsInSelection) s |= Bit(28);
  }
  for (int bar : layout.HiddenBars)
    if (bar != tbDocumentBar) s &= ~Bit(bar);
  return s;
}

// A counted label is used only for more than one object: 3 pictures give part 3 formatted with 3,
// while 1 picture leaves the text empty and falls through to the plain toolbar name. Bar 24 has no
// such threshold and formats both counts. Customising, or having no active document, gives the
// plain name.
std::string ToolbarLabelText(int bar, const TToolBandContext& c) {
  const TToolbarState& st = ToolbarState();
  if (!st.Customising && c.HasActiveDocument) {
    auto counted = [&](int index, int32_t count) -> std::string {
      return count > 1 ? Format(CountedName(index), {count}) : std::string();
    };
    std::string s;
    switch (bar) {
      case 11: s = counted(0, c.Hyperlinks); break;
      case 16: s = c.OutlineList ? CountedName(1) : ""; break;
      case 17: s = c.OutlineList ? CountedName(2) : ""; break;
      case 20: s = counted(3, c.Pictures); break;
      case 21: s = counted(4, c.Lines); break;
      case 22: s = counted(5, c.Footnotes); break;
      case 23: s = counted(6, c.Endnotes); break;
      case 28: s = counted(7, c.DropCaps); break;
      case 24: s = Format(CountedName(8), {c.Footnotes, c.Endnotes}); break;
      default: break;
    }
    if (!s.empty()) return s;
  }
  return ToolbarName(bar);
}

// ---------------------------------------------------------------- band

TCommandBarBand::TCommandBarBand(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  // Typing goes to the document: the band never takes the keyboard focus.
  SetFocusable(false);
  const TToolbarMetrics& m = ToolbarMetrics();
  // The scroll buttons start hidden; Layout shows them only when the bars do not fit.
  for (TCommandBarButton** b : {&FBack, &FForward}) {
    *b = new TCommandBarButton(this);
    (*b)->SetParent(this);
    (*b)->Framed = false;
    (*b)->GlyphWidth = m.NG;
    (*b)->Hide();
  }
  // Tag keeps this first id, while Layout switches GlyphId to the up and down arrows for a
  // vertical band.
  FBack->Tag = FBack->GlyphId = glyphScrollLeft;
  FForward->Tag = FForward->GlyphId = glyphScrollRight;
  FBack->OnClick = [this](TControl*) { ScrollBy(-1); };
  FForward->OnClick = [this](TControl*) { ScrollBy(1); };
  // The callback captures this band, so the destructor has to clear it or the manager would call
  // into a deleted object.
  GetToolbarManager().OnCloseAllOverflows = [this] { CloseAllOverflows(); };
}

TCommandBarBand::~TCommandBarBand() {
  // The main window owns the band: the entry point forgets it with it.
  if (gBand == this) gBand = nullptr;
  if (GetToolbarManager().OnCloseAllOverflows) GetToolbarManager().OnCloseAllOverflows = nullptr;
  // Each entry is nulled as soon as its bar is deleted, so Bar() cannot return a deleted bar while
  // the rest are being taken down.
  for (TCommandBar*& bar : FBars) {
    delete bar;
    bar = nullptr;
  }
  delete FNameWindow;
}

// Null for an index out of range and for a bar not built yet, so callers test the result.
TCommandBar* TCommandBarBand::Bar(int index) const {
  return (index >= 0 && index < ToolbarCount) ? FBars[static_cast<size_t>(index)] : nullptr;
}

// Bar objects are created on the first call and reused later; only their controls are rebuilt.
// Bars that are not shown are built as well, so a change of the shown set needs only a new layout.
void TCommandBarBand::BuildBars() {
  TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const TToolbarState& st = ToolbarState();
  for (int i = 0; i < ToolbarCount; ++i) {
    TCommandBar*& bar = FBars[static_cast<size_t>(i)];
    if (!bar) {
      bar = new TCommandBar(this);
      bar->SetParent(this);
      bar->CanOverflow = i != tbHelp;
      bar->ContextMarker = IsContextToolbar(i);
      bar->BandBar = true;
      // ShowNameWindow and HideNameWindow read the bar's index back from Tag.
      bar->Tag = i;
      bar->Hide();
    }
    bar->HintMode = i == tbHelp ? hmBrief : layout.TooltipMode;
    // The document bar itself lives in bar 31: it has no commands, only its
    // size and the overflow window that takes the documents without room.
    if (i == tbDocumentBar) {
      if (st.Vertical())
        bar->BuildControls({}, 0, 0, i, layout.BarRowCount(i), layout.VerticalBandWidth());
      else
        bar->BuildControls({}, 0, 0, i, layout.CommandRows, layout.BarWidth(i));
      continue;
    }
    // A vertical band gives every bar the same width and each its own row limit; a horizontal one
    // gives every bar the same row limit and each its own width.
    if (st.Vertical())
      bar->BuildControls(layout.Contents(i), 0, 0, i, layout.BarRowCount(i), layout.VerticalBandWidth());
    else
      bar->BuildControls(layout.Contents(i), 0, 0, i, layout.CommandRows, layout.BarWidth(i));
  }
}

// Cheap to call repeatedly: bounds and layout are touched only on the first call or when the shown
// set changes. A negative availableHeight means the parent's client height, and the value matters
// only for a vertical band.
void TCommandBarBand::Fill(int32_t availableHeight) {
  TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const TToolbarState& st = ToolbarState();
  bool changed = false;
  if (!FBuilt) {
    FBuilt = true;
    BuildBars();
    changed = true;
  }
  const TToolBandContext context = CurrentToolBandContext();
  const uint32_t shown = ComputeShownBars(layout, st, context);
  if (shown != FShown) {
    if (!st.Customising) {
      // Only bars that were not shown before count as added. The scan runs downward, so if bars 16
      // and 20 appear together, Layout is asked to bring 20 into view.
      const uint32_t added = shown & ~FShown;
      for (int i = tbLastContext; i >= tbFirstContext; --i)
        if (Has(added, i)) {
          FBarToShow = i;
          break;
        }
    }
    FShown = shown;
    changed = true;
  }
  if (changed) {
    const TToolbarMetrics& m = ToolbarMetrics();
    const TWinControl* parent = Parent();
    const int32_t clientWidth = parent ? parent->ClientWidth() : Width();
    if (st.Vertical()) {
      const int32_t w = layout.VerticalBandWidth();
      const int32_t h = availableHeight >= 0 ? availableHeight : (parent ? parent->ClientHeight() : Height());
      SetBounds(st.BandPosition == bpLeft ? 0 : clientWidth - w, 0, w, h);
    } else {
      // Every row takes S plus the gap P, with one more P to close the last row. Two rows with S
      // 24 and P 2 need 2 * 26 + 2 = 54, plus the border line B that Paint draws when the band
      // hides itself.
      SetBounds(0, 0, clientWidth, layout.CommandRows * (m.S + m.P) + m.P + (st.AutoHide ? m.B : 0));
    }
    // Called even if SetBounds has already led to a layout through Resize, because the shown set
    // can change while the band's size stays the same.
    Layout();
    CloseAllOverflows();
  }
  // Runs even when nothing changed above: the counts in a label can change while the same bars
  // stay shown.
  RefreshNames();
}

// A bar's length along the band, cut to the band's own length: a bar of 900 in a band of 600
// counts as 600. The outer max keeps a negative band size from giving a negative length.
int32_t TCommandBarBand::Extent(int bar) const {
  const TToolbarState& st = ToolbarState();
  const TCommandBar* b = Bar(bar);
  const int32_t available = st.Vertical() ? Height() : Width();
  int32_t e;
  if (st.Vertical())
    e = b ? b->Height() : 0;
  else
    e = GetToolbarManager().GetActiveSettings().BarWidth(bar);
  return std::min(e, std::max(0, available));
}

void TCommandBarBand::Layout() {
  // Moving and sizing controls below may lead back here; the flag turns such a nested call into a
  // no-op.
  if (FInLayout) return;
  FInLayout = true;
  const TToolbarMetrics& m = ToolbarMetrics();
  const TToolbarState& st = ToolbarState();
  const bool vertical = st.Vertical();
  for (TCommandBar* b : FBars)
    if (b) b->CancelHover();
  int firstIndex = -1, count = 0;
  // Neighbouring bars overlap by one border, so each adds its length less B, and one B is counted
  // up front. With B 1, three bars of 100 take 1 + 3 * 99 = 298.
  int32_t total = m.B;
  for (int j = 0; j < ToolbarCount; ++j)
    if (Has(FShown, j) && Bar(j)) {
      if (firstIndex < 0) firstIndex = j;
      ++count;
      total += Extent(j) - m.B;
    }
  if (firstIndex < 0) firstIndex = 0;
  if (FFirstShown < firstIndex) FFirstShown = firstIndex;
  int32_t available = vertical ? Height() : Width();
  // A single bar never brings up the scroll buttons, since there would be nothing to scroll to.
  FScrolling = count > 1 && available < total;
  int32_t c = 0;
  const int32_t buttonSize = m.N;
  if (FScrolling) {
    // From here c is the room kept for a scroll button at each end, and available is what remains
    // between the two.
    c = (vertical ? m.B : 0) + buttonSize;
    available -= 2 * c;
    while (FFirstShown > firstIndex && !Has(FShown, FFirstShown)) --FFirstShown;
    // If the first bar has since been hidden, the loop above steps back to the nearest shown bar
    // before it; this line is the fallback to the first shown bar of all.
    if (!Has(FShown, FFirstShown)) FFirstShown = firstIndex;
    // Tells whether target ends within the available room when the row begins at start. A target
    // lying before start is never reached and gives false.
    auto fitsFrom = [&](int start, int target) {
      int32_t pos = 0;
      for (int j = start; j < ToolbarCount; ++j) {
        if (!Has(FShown, j)) continue;
        pos += Extent(j) - m.B;
        if (j == target) return pos + m.B <= available;
      }
      return false;
    };
    // Tries the current start first, then later ones, then earlier ones, so the row scrolls no
    // further than needed. With B 1, bars of 101, room for 301, start 2 and target 5: from 2 the
    // end is 401, from 3 it is 301, so 3 becomes the first bar.
    if (FBarToShow >= 0 && Has(FShown, FBarToShow)) {
      int found = -1;
      for (int s = FFirstShown; s <= FBarToShow && found < 0; ++s)
        if (Has(FShown, s) && fitsFrom(s, FBarToShow)) found = s;
      for (int s = FFirstShown - 1; s >= firstIndex && found < 0; --s)
        if (Has(FShown, s) && fitsFrom(s, FBarToShow)) found = s;
      if (found >= 0) FFirstShown = found;
    }
    // Length from the first bar to the last shown one. Earlier bars are pulled in while they still
    // fit, so no room stays empty at the end after the band grows or bars vanish. What remains in
    // e then decides whether the forward button is enabled.
    int32_t e = m.B;
    for (int j = FFirstShown; j < ToolbarCount; ++j)
      if (Has(FShown, j)) e += Extent(j) - m.B;
    while (FFirstShown > firstIndex) {
      int prev = FFirstShown - 1;
      while (prev >= firstIndex && !Has(FShown, prev)) --prev;
      if (prev < firstIndex || e + Extent(prev) - m.B > available) break;
      e += Extent(prev) - m.B;
      FFirstShown = prev;
    }
    const int32_t across = vertical ? Width() : Height();
    if (vertical) {
      FBack->SetBounds((across - m.S) / 2, m.B, m.S, buttonSize);
      FForward->SetBounds((across - m.S) / 2, Height() - c, m.S, buttonSize);
    } else {
      FBack->SetBounds(0, (across - m.S) / 2, buttonSize, m.S);
      FForward->SetBounds(Width() - buttonSize, (across - m.S) / 2, buttonSize, m.S);
    }
    FBack->GlyphId = vertical ? glyphScrollUp : glyphScrollLeft;
    FForward->GlyphId = vertical ? glyphScrollDown : glyphScrollRight;
    FBack->SetEnabled(FFirstShown > firstIndex);
    FForward->SetEnabled(e > available);
    FBack->Show();
    FForward->Show();
  } else {
    // Back to 0, so that without scrolling no bar is skipped below for lying before the first one.
    FFirstShown = 0;
    FBack->Hide();
    FForward->Hide();
  }
  int32_t pos = c;
  bool stopped = false;
  int helpBar = -1;
  int32_t used = c;
  for (int j = 0; j < ToolbarCount; ++j) {
    TCommandBar* b = Bar(j);
    if (!b) continue;
    b->StartEdge =
        st.BandPosition == bpRight || (!vertical && j == tbDocumentBar && !FScrolling && Has(FShown, tbHelp));
    if (!Has(FShown, j) || j < FFirstShown || stopped) {
      b->HideOverflow();
      b->Hide();
      continue;
    }
    const int32_t ext = Extent(j);
    // The first bar that does not fit ends the row: later ones are hidden even if narrower, which
    // keeps the visible bars an unbroken run. The limit adds c because pos started at c.
    if (pos + ext > available + c) {
      b->HideOverflow();
      b->Hide();
      stopped = true;
      continue;
    }
    if (vertical)
      b->SetBounds(0, pos, Width(), b->Height());
    else
      b->SetBounds(pos, 0, ext, b->Height());
    b->Show();
    if (j == tbHelp) helpBar = j;
    // The next bar begins on this one's last border, while used keeps the true outer end.
    pos += ext - m.B;
    used = pos + m.B;
  }
  // The Help bar takes the room left over, its buttons at the band's end.
  if (helpBar >= 0 && !vertical) {
    TCommandBar* help = Bar(helpBar);
    // In a band of 1000 whose bars end at 700, the surplus is 300: a Help bar of 80 grows to 380
    // and the visible bars after it move right by 300. While scrolling the surplus is 0.
    const int32_t surplus = FScrolling ? 0 : std::max(0, available + c - used);
    help->SetWidth(Extent(helpBar) + surplus);
    for (TControl* ctl : help->CommandControls()) {
      const auto* button = dynamic_cast<TCommandBarButton*>(ctl);
      const int32_t design = button ? button->DesignLeft : ctl->Left();
      ctl->SetLeft(design + surplus);
    }
    for (int j = helpBar + 1; j < ToolbarCount; ++j)
      if (TCommandBar* b = Bar(j); b && b->Visible()) b->SetLeft(b->Left() + surplus);
  }
  Invalidate();
  // The request is dropped whether or not it could be met; otherwise later layouts would keep
  // undoing the user's scrolling.
  FBarToShow = -1;
  FInLayout = false;
}

// Only the sign of step matters: the start moves to the next shown bar on that side, or stays at
// the end of the list. Layout may then pull it back if earlier bars still fit.
void TCommandBarBand::ScrollBy(int step) {
  if (step < 0) {
    int prev = FFirstShown - 1;
    while (prev >= 0 && !Has(FShown, prev)) --prev;
    if (prev >= 0) FFirstShown = prev;
  } else {
    int next = FFirstShown + 1;
    while (next < ToolbarCount && !Has(FShown, next)) ++next;
    if (next < ToolbarCount) FFirstShown = next;
  }
  Layout();
}

// Goes by the shown set and not by visibility, so bars scrolled out of view are up to date when
// they come back.
void TCommandBarBand::UpdateState() {
  for (int j = 0; j < ToolbarCount; ++j)
    if (TCommandBar* b = Bar(j); b && Has(FShown, j)) b->UpdateState();
}

void TCommandBarBand::CloseAllOverflows() {
  for (TCommandBar* b : FBars)
    if (b) b->HideOverflow();
  if (FNameWindow) FNameWindow->Hide();
  GetToolbarManager().OpenDropDownButton = nullptr;
}

// Does work only while the overflow window of the named bar is open, and repaints only when the
// text differs.
void TCommandBarBand::RefreshNames() {
  if (!GetToolbarManager().GetActiveSettings().ToolbarNames || FNameBar < 0) return;
  TCommandBar* b = Bar(FNameBar);
  if (!b || !b->OverflowShown()) return;
  const std::string text = ToolbarLabelText(FNameBar, CurrentToolBandContext());
  if (text != FNameText) {
    FNameText = text;
    if (FNameWindow) {
      FNameWindow->SetCaption(text);
      FNameWindow->Invalidate();
    }
  }
}

// Places the bar's name directly below its overflow window. The name window is created on first
// use and kept for reuse until the band is destroyed.
void TCommandBarBand::ShowNameWindow(TCommandBar* bar, const TRect& overflowRect) {
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  if (!layout.ToolbarNames || !bar) return;
  const int index = static_cast<int>(bar->Tag);
  if (!FNameWindow) {
    FNameWindow = new THintWindow(this);
    // The painter reads FNameText when it runs, so RefreshNames only has to store the new text and
    // invalidate.
    FNameWindow->OnPaint = [this](TControl*) {
      const TToolbarMetrics& m = ToolbarMetrics();
      TCanvas& c = FNameWindow->Canvas();
      const TRect r = FNameWindow->ClientRect();
      c.Brush = TBrushSpec{RGBColor(240, 240, 240)};
      c.FillRect(r);
      c.Brush = TBrushSpec{RGBColor(128, 128, 128)};
      c.FillRect(TRect{r.Left, r.Top, r.Left + m.B, r.Bottom});
      c.FillRect(TRect{r.Right - m.B, r.Top, r.Right, r.Bottom});
      // Left, right and bottom get a border line but the top does not, because the window joins
      // the overflow window there.
      c.FillRect(TRect{r.Left, r.Bottom - m.B, r.Right, r.Bottom});
      c.Font = FNameWindow->Font();
      c.Brush.Style = TBrushStyle::bsClear;
      int32_t y = m.H;
      size_t start = 0;
      // Lines are separated by a carriage return. The <= lets an empty text still count as one
      // line, and start passes the size after the last one: for "A\rBC" it goes 0, 2, 5 and stops.
      while (start <= FNameText.size()) {
        size_t end = FNameText.find('\r', start);
        if (end == std::string::npos) end = FNameText.size();
        const std::string line = FNameText.substr(start, end - start);
        c.TextOut((r.Width() - c.TextWidth(line)) / 2, y, line);
        y += c.TextHeight("Ag");
        start = end + 1;
      }
      c.Brush.Style = TBrushStyle::bsSolid;
    };
  }
  FNameBar = index;
  FNameText = ToolbarLabelText(index, CurrentToolBandContext());
  const TToolbarMetrics& m = ToolbarMetrics();
  TCanvas& c = FNameWindow->Canvas();
  c.Font = FNameWindow->Font();
  int32_t textWidth = 0, lines = 0;
  size_t start = 0;
  // Must split the text exactly as the painter does, or the measured height would not match the
  // lines drawn.
  while (start <= FNameText.size()) {
    size_t end = FNameText.find('\r', start);
    if (end == std::string::npos) end = FNameText.size();
    textWidth = std::max(textWidth, c.TextWidth(FNameText.substr(start, end - start)));
    ++lines;
    start = end + 1;
  }
  const int32_t w = std::max(textWidth + 4 * m.H, overflowRect.Width());
  const int32_t h = lines * c.TextHeight("Ag") + 2 * m.H;
  const TRect& monitor = ScreenMetrics().MonitorRect;
  // Shifts the window left to stay on the monitor: on one from 0 to 1920, a width of 300 wanted at
  // 1700 lands at 1620. If it is wider than the monitor, the left edge wins.
  const int32_t left = std::max(monitor.Left, std::min(overflowRect.Left, monitor.Right - w));
  const bool classicMain = layout.Style == tsClassic && index == tbClassicMain;
  FNameWindow->SetBounds(left, overflowRect.Bottom, w, h);
  // For the classic main bar the text and bounds are set, but the window is not brought up.
  if (!classicMain) FNameWindow->ActivateHint(TRect{left, overflowRect.Bottom, left + w, overflowRect.Bottom + h});
}

// Ignores a bar other than the one named now, so closing one overflow window cannot take away the
// name of another.
void TCommandBarBand::HideNameWindow(TCommandBar* bar) {
  if (FNameWindow && bar && FNameBar == static_cast<int>(bar->Tag)) {
    FNameWindow->Hide();
    FNameBar = -1;
  }
}

// Runs a command through its control, as if the user had used it there. The lowest shown bar
// holding the command wins, and its own controls come before its overflow bar's. False means the
// command is disabled or on no shown bar; true means only that a control was found and triggered.
bool TCommandBarBand::RunCommand(int32_t id) {
  if (!IsCommandEnabled(id)) return false;
  for (int j = 0; j < ToolbarCount; ++j) {
    TCommandBar* b = Bar(j);
    if (!b || !Has(FShown, j)) continue;
    TControl* control = b->FindCommandControl(id);
    bool inOverflow = false;
    if (!control && b->OverflowBar()) {
      control = b->OverflowBar()->FindCommandControl(id);
      inOverflow = control != nullptr;
    }
    if (!control) continue;
    // The bar belongs to the shown set but is scrolled out of view, so it is brought in before its
    // control is used.
    if (!b->Visible()) {
      FBarToShow = j;
      Layout();
    }
    // The overflow window has to be open before a box in it can take the focus and drop down.
    if (inOverflow) b->ShowOverflow();
    if (auto* box = dynamic_cast<TCommandBarComboBox*>(control)) {
      box->SetFocus();
      box->DropDown();
    } else if (auto* button = dynamic_cast<TCommandBarButton*>(control); button && RunOpensMenu(id)) {
      GetToolbarManager().DropDown(button);
    } else {
      control->Click();
    }
    return true;
  }
  return false;
}

// Busy while a menu is active, an overflow window is open or a control of a bar has the keyboard
// focus.
bool TCommandBarBand::IsIdle() const {
  if (ToolbarState().MenuActive) return false;
  for (const TCommandBar* b : FBars) {
    if (!b) continue;
    if (b->OverflowShown() || b->HasFocusedControl()) return false;
  }
  return true;
}

void TCommandBarBand::Paint() {
  const TToolbarMetrics& m = ToolbarMetrics();
  const TToolbarState& st = ToolbarState();
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{ToolbarColors().Background};
  c.FillRect(ClientRect());
  c.Brush = TBrushSpec{ToolbarColors().BorderColor};
  const TRect r = ClientRect();
  // One line along the side facing the document. The top band has it only with automatic hiding,
  // matching the extra B in the height Fill gives it.
  if (st.BandPosition == bpTop && st.AutoHide)
    c.FillRect(TRect{r.Left, r.Bottom - m.B, r.Right, r.Bottom});
  else if (st.BandPosition == bpLeft)
    c.FillRect(TRect{r.Right - m.B, r.Top, r.Right, r.Bottom});
  else if (st.BandPosition == bpRight)
    c.FillRect(TRect{r.Left, r.Top, r.Left + m.B, r.Bottom});
  DrawPersonalizeHighlight(phToolbar, *this, *this, c);
}

void TCommandBarBand::Resize() {
  TCustomControl::Resize();
  // Size changes before the first Fill are not laid out, as no bars exist yet. OnBandResized runs
  // either way, after any layout.
  if (FBuilt) Layout();
  if (OnBandResized) OnBandResized();
}

// ---------------------------------------------------------------- entry points

TCommandBarBand* CreateCommandBarBand(TWinControl& mainWindow) {
  // One band per program: a later call returns the existing band and ignores its argument.
  if (!gBand) {
    // The constructor reads the metrics for the scroll buttons' glyph width, so they have to be
    // set first.
    if (!ToolbarStripReady()) {
      const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
      SetToolbarMetrics(layout.CompactSpacing, layout.ButtonSize);
    }
    gBand = new TCommandBarBand(&mainWindow);
    gBand->SetParent(&mainWindow);
  }
  return gBand;
}

// Null before CreateCommandBarBand and again once the band is gone, whether DestroyCommandBarBand
// or the main window deleted it.
TCommandBarBand* CommandBarBand() { return gBand; }

void DestroyCommandBarBand() {
  delete gBand;
  gBand = nullptr;
}
