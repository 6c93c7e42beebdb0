/*
 * Draws and runs the side boards that hold the panes: a title with buttons, rows of pane
 * selectors, the shown pane and a strip of its commands. Arrange takes the current width into
 * ViewOptions, lays out the selectors and calls ShowPane, which records the active pane, sizes the
 * host panels and calls RefreshActivePane; that has the registry supply the pane. Which pane lives
 * on which board is read from ViewOptions through the BoardState functions, and gBoards lets the
 * free functions reach the boards by side. TPaneCommandStrip draws the command buttons and runs
 * the one clicked.
 */
#include "ui/commands/board/ControlBoard.h"

#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/PersonalizeHighlight.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The commands of each pane's bottom bar (0 ends a list).
constexpr int32_t kPaneCommands[ControlBoardPaneCount][7] = {
    {cmdPromoteHeadings, cmdDemoteHeadings, cmdDeleteHeadings, cmdDeleteHeadingsAndBody, cmdHeadingsToBodyText,
     cmdSelectHeadings, cmdSelectHeadingsAndBody},
    {cmdNewBookmark2, cmdRenameBookmark, cmdDeleteBookmark, cmdLinkToBookmark, cmdSortBookmarksByName,
     cmdSortBookmarksByLocation, cmdGoToBookmark},
    {cmdNewIndexEntry2, cmdEditIndexEntry, cmdDeleteIndexEntry, cmdIndexAutoMark, cmdSortIndexEntriesAlphabetically,
     cmdSortIndexEntriesByLocation, cmdGoToIndexEntry},
    {cmdInsertSectionBreak, cmdDeleteSection, cmdMergeWithPrevious, cmdMergeWithNext, cmdSelectSectionInDocument, 0, 0},
    {cmdNewStyle, cmdModifyStyle, cmdDeleteStyle, cmdUpdateHighlightedStyle, cmdImportStyles, cmdApplyHighlightedStyle,
     cmdSelectStyleParagraphs},
    {cmdNewList, cmdUseAsTemplate, cmdEditList, cmdRemoveList, cmdIncludeSelection, cmdSelectListInDocument, 0},
    {cmdFindSimilarFontFormatting, cmdFindSimilarParagraphFormatting, cmdFindSimilarFormatting, cmdCompareFormatting, 0,
     0, 0},
    {cmdLockSelection, cmdIncludeInLockedSelection, cmdExcludeLocked, cmdDeleteLockedFragment, cmdCopyLockedFragment,
     cmdReselectLocked, 0},
    {0, 0, 0, 0, 0, 0, 0},
    {cmdAddNewFormat, cmdLastTool, cmdChangeFormat, cmdDeleteFormat, cmdApplyPaletteItem, cmdLoadIntoBrush,
     cmdRestoreFormatPalette},
    {cmdInsertClip, cmdEditClip, cmdRenameClip, cmdDeleteClip, cmdCopyToClipboard, cmdAddToClipLibrary,
     cmdClipLibraryOptions}};

// The width of the grip at the inner edge, pixels at 96 dpi.
constexpr int32_t kGrip = 4;
// The board's help page, and the command whose caption is the help
// button's hint.
constexpr uint32_t kBoardHelpContext = 222100;

// Two letters of the pane's caption stand for its glyph.
std::string SelectorLabel(int32_t pane) {
  // The shortcut mark goes before the cut, so "&Styles" gives "St" and not "&S".
  std::string caption = GetCommandManager().GetCommandCaption(cmdPaneSelector + pane);
  std::erase(caption, '&');
  return caption.substr(0, 2);
}

// Indexed by side; each board enters itself on construction and leaves on destruction.
TControlBoard* gBoards[2] = {};

// Left and top count as inside, right and bottom do not, so rectangles that touch never both claim
// a point.
bool Inside(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

// Draws the command's picture of the tool band in the middle of the
// rectangle, faded for a command that cannot run; false when it has none.
bool DrawCommandGlyph(TCanvas& c, int32_t id, const TRect& bounds, bool enabled) {
  const int32_t cell = GetGlyphIndex(id);
  if (cell <= 0) return false;
  // Leaves at least one pixel on each side and never enlarges the picture beyond its cell.
  const int32_t size = std::min({GlyphCellSize(cell), bounds.Width() - 2, bounds.Height() - 2});
  if (size <= 0) return false;
  TBitmap glyph(size, size);
  glyph.Fill(clWhite);
  DrawGlyphCell(glyph.Canvas(), cell, 0, 0, size, size);
  if (!enabled)
    for (int32_t y = 0; y < size; ++y) {
      uint32_t* row = glyph.ScanLine(y);
      for (int32_t x = 0; x < size; ++x) {
        const TColor px = PixelToColor(row[x]);
        // Moves each channel two thirds of the way to white: 0 becomes 170 and 100 becomes 203.
        // White stays 255, so the background still matches the transparent colour set below.
        const auto fade = [](int32_t v) { return v + (255 - v) * 2 / 3; };
        row[x] = ColorToPixel(RGBColor(static_cast<uint8_t>(fade(GetRValue(px))),
                                       static_cast<uint8_t>(fade(GetGValue(px))),
                                       static_cast<uint8_t>(fade(GetBValue(px)))));
      }
    }
  glyph.Transparent = true;
  glyph.TransparentColor = clWhite;
  c.Draw(bounds.Left + (bounds.Width() - size) / 2, bounds.Top + (bounds.Height() - size) / 2, glyph);
  return true;
}

}  // namespace

std::vector<int32_t> ControlBoardPaneCommands(int32_t pane) {
  std::vector<int32_t> ids;
  // A pane number out of range gives an empty list, which hides the command bar.
  if (pane < 0 || pane >= ControlBoardPaneCount) return ids;
  for (int32_t id : kPaneCommands[pane]) {
    // Zeros only fill up the end of a row, so the first one ends the list.
    if (id == 0) break;
    ids.push_back(id);
  }
  return ids;
}

int32_t ControlBoardMinWidth() {
  const TToolbarMetrics& m = ToolbarMetrics();
  // Room for seven buttons, the longest row of the command table, with spacing on both sides. With
  // S = 24 and P = 2 this is 7 * 26 + 2 = 184.
  return 7 * (m.S + m.P) + m.P;
}

int32_t ControlBoardMaxWidth() {
  const TRect monitor = GetMonitorRect(nullptr);
  // The maximum never falls below the minimum, even on a narrow monitor; the clamp in MouseMove
  // needs its bounds in that order.
  return std::max(ControlBoardMinWidth(), monitor.Width() / 2);
}

int32_t ControlBoardWidth(int side) {
  return std::min(ControlBoardMaxWidth(), ControlBoardMinWidth() + BoardExtraWidth(ViewOptions, side));
}

TControlBoard* GetControlBoard() { return gBoards[0]; }
// The second board may exist while the setting asks for one board only; callers then get null and
// treat it as absent.
TControlBoard* GetSecondControlBoard() { return ViewOptions.ControlBoard[1] == cbBoth ? gBoards[1] : nullptr; }

TControlBoard* GetBoardOfPane(int32_t pane) {
  // A pane marked for the second board falls back to the first when there is no second one.
  return BoardOfPane(ViewOptions, pane) == 1 && GetSecondControlBoard() ? GetSecondControlBoard() : GetControlBoard();
}

void ShowControlBoardPane(int32_t pane) {
  const int side = BoardOfPane(ViewOptions, pane) == 1 ? 1 : 0;
  if (!IsBoardPaneRegistered(pane) || BoardOfPane(ViewOptions, pane) < 0) return;
  TControlBoard* board = side == 1 ? GetSecondControlBoard() : GetControlBoard();
  if (board)
    board->ShowPane(pane);
  else
    SetBoardActivePane(ViewOptions, side, pane);
}

void RefreshControlBoards() {
  for (TControlBoard* board : {GetControlBoard(), GetSecondControlBoard()})
    if (board && board->Visible()) board->RefreshActivePane();
}

void RepaintPanePreviews() {
  // The Clip Library renews its clip's preview first, shown or not.
  constexpr int32_t kClipLibraryPane = 10;
  // Looks up an existing pane without creating one, so a pane that was never shown costs nothing
  // here.
  if (TBoardPane* clips = ExistingBoardPane(kClipLibraryPane)) clips->UpdateColors();
  if (!ViewOptions.ControlBoard[0]) return;
  for (TControlBoard* board : {GetControlBoard(), GetSecondControlBoard()}) {
    if (!board || !board->Visible()) continue;
    // Styles, Lists and the Format Palette show previews.
    const int32_t active = BoardActivePane(ViewOptions, board->Side());
    if (active == 4 || active == 5 || active == 9)
      if (TBoardPane* pane = ExistingBoardPane(active)) pane->UpdateColors();
  }
}

void ApplyColorsToControlBoards() {
  // Arrange also updates the colours of every pane made so far, whichever board it runs for.
  for (TControlBoard* board : {GetControlBoard(), GetSecondControlBoard()})
    if (board) {
      board->Arrange();
      board->Invalidate();
    }
  RepaintPanePreviews();
}

TControlBoard::TControlBoard(TComponent* owner, int side) : TCustomControl(owner), FSide(side) {
  if (side >= 0 && side < 2) gBoards[side] = this;
  SetFocusable(false);
  // Each board has one hidden host panel per pane, including panes that live on the other board.
  // The pane itself is asked for only when it is first shown.
  for (int i = 0; i < ControlBoardPaneCount; ++i) {
    FHosts[i] = new TPanel(this);
    FHosts[i]->SetParent(this);
    FHosts[i]->SetVisible(false);
  }
  FBar = new TPaneCommandStrip(this);
  FBar->ShowHint = true;
  FBar->SetParent(this);
  ShowHint = true;
}

TControlBoard::~TControlBoard() {
  // The panes go with the host panels they live in.
  for (int i = 0; i < ControlBoardPaneCount; ++i)
    if (TBoardPane* pane = ExistingBoardPane(i); pane && pane->Control() && pane->Control()->Parent() == FHosts[i])
      ReleaseBoardPane(i);
  if (FSide >= 0 && FSide < 2 && gBoards[FSide] == this) gBoards[FSide] = nullptr;
}

TPopupMenu* TControlBoard::Menu() {
  if (!FMenu) {
    // Loaded on first use and kept, so the renumbering below runs only once on the menu.
    FMenu = GetPopupMenu(FMenu, "CBOARD", this);
    if (FMenu && FSide == 1) {
      // The second board's panel items are 6450-6460.
      std::vector<TMenuItem*> stack{FMenu->Items()};
      while (!stack.empty()) {
        TMenuItem* item = stack.back();
        stack.pop_back();
        // Item 6423 becomes 6453, for example. The upper limit leaves items that already carry a
        // second-board id alone.
        if (item->Tag >= cmdFirstBoardPane && item->Tag <= 6449) item->Tag += 30;
        for (int i = 0; i < item->Count(); ++i) stack.push_back(item->Items(i));
      }
    }
  }
  return FMenu;
}

// The button height plus a gap of 4 above and below, the same gap that CloseButtonRect uses.
int32_t TControlBoard::TitleHeight() const { return ToolbarMetrics().G + 2 * ScaleByDpi(4); }

// The three title buttons are laid out from the right, each from its neighbour. With a client
// width of 200, G = 16 and a gap of 4, close spans 180 to 196, help 160 to 176 and settings 140 to
// 156.
TRect TControlBoard::CloseButtonRect() const {
  const int32_t g = ToolbarMetrics().G, gap = ScaleByDpi(4);
  const int32_t right = ClientWidth() - gap;
  return TRect{right - g, gap, right, gap + g};
}

TRect TControlBoard::HelpButtonRect() const {
  const TRect close = CloseButtonRect();
  const int32_t g = close.Width(), gap = ScaleByDpi(4);
  return TRect{close.Left - gap - g, close.Top, close.Left - gap, close.Bottom};
}

TRect TControlBoard::SettingsButtonRect() const {
  const TRect help = HelpButtonRect();
  const int32_t g = help.Width(), gap = ScaleByDpi(4);
  return TRect{help.Left - gap - g, help.Top, help.Left - gap, help.Bottom};
}

void TControlBoard::Arrange() {
  // A collapsed board must not go on: its width would be stored as an extra width of 0 and the
  // user's width lost.
  if (Width() < 1 || Height() < 1) return;
  const int32_t minimum = ControlBoardMinWidth();
  // The width on screen is the source and the setting follows it. ControlBoardWidth then reads it
  // back, limited to the maximum.
  SetBoardExtraWidth(ViewOptions, FSide, std::max(0, Width() - minimum));
  const int32_t w = ControlBoardWidth(FSide);
  const TToolbarMetrics& m = ToolbarMetrics();
  // The selectors of the panes that live on this board and can be shown.
  std::vector<int32_t> panes;
  for (int32_t i = 0; i < ControlBoardPaneCount; ++i)
    if (BoardOfPane(ViewOptions, i) == FSide) panes.push_back(i);
  const TSelectorRows rows = BalanceSelectorRows(static_cast<int32_t>(panes.size()), w, m.S, m.P);
  FSelectors.clear();
  const int32_t top = TitleHeight() + ScaleByDpi(5);
  const int32_t barWidth = w - m.P;
  for (int32_t r = 0; r < rows.Rows; ++r) {
    const int32_t first = r * rows.PerRow;
    // The last row takes what is left: 11 panes at 6 per row give rows of 6 and 5.
    const int32_t count = std::min(rows.PerRow, static_cast<int32_t>(panes.size()) - first);
    // Each row centred.
    const int32_t used = count * (m.S + m.P) - m.P;
    int32_t x = (BoardAtRight(ViewOptions, FSide) ? m.P : 0) + (barWidth - used) / 2;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t y = top + r * (m.S + m.P);
      FSelectors.push_back({panes[static_cast<size_t>(first + k)], TRect{x, y, x + m.S, y + m.S}});
      x += m.S + m.P;
    }
  }
  FSelectorBottom = top + rows.Rows * (m.S + m.P) + ScaleByDpi(2);
  // Forgetting the shown pane gets ShowPane past its early return, so the hosts take the new size
  // even when the pane stays the same. It also shows below whether ShowPane accepted the pane.
  FShown = -1;
  ShowPane(BoardActivePane(ViewOptions, FSide));
  if (FShown < 0)
    // The active pane is not available here: the board shows the highest
    // one that is.
    for (auto it = FSelectors.rbegin(); it != FSelectors.rend() && FShown < 0; ++it) ShowPane(it->Pane);
  // Every pane made so far takes the colours of the colour mode.
  for (int32_t i = 0; i < ControlBoardPaneCount; ++i)
    if (TBoardPane* pane = ExistingBoardPane(i)) pane->UpdateColors();
  Invalidate();
}

void TControlBoard::UpdatePaneCommandBar() {
  const std::vector<int32_t> ids = FShown >= 0 ? ControlBoardPaneCommands(FShown) : std::vector<int32_t>{};
  const TToolbarMetrics& m = ToolbarMetrics();
  if (ids.empty()) {
    FBar->SetVisible(false);
    return;
  }
  // The strip stands at the bottom and keeps the minimum width, since its buttons do not spread
  // when the board grows.
  const int32_t height = m.S + 2 * m.P;
  FBar->SetBounds(0, ClientHeight() - height, ControlBoardMinWidth() - m.P, height);
  FBar->SetCommands(ids);
  FBar->SetVisible(true);
}

void TControlBoard::ShowPane(int32_t pane) {
  // A refused pane leaves FShown and the settings unchanged; Arrange depends on that to try
  // another one.
  if (pane < 0 || pane >= ControlBoardPaneCount || BoardOfPane(ViewOptions, pane) != FSide ||
      !IsBoardPaneRegistered(pane))
    return;
  if (FShown == pane && FHosts[pane]->Visible()) return;
  SetBoardActivePane(ViewOptions, FSide, pane);
  // Has to be set before UpdatePaneCommandBar, which picks the commands by it. The bar in turn has
  // to be settled before the hosts are sized, because their lower edge depends on whether it is
  // visible.
  FShown = pane;
  UpdatePaneCommandBar();
  const TToolbarMetrics& m = ToolbarMetrics();
  const int32_t bottom = FBar->Visible() ? ClientHeight() - (2 + m.S + 2 * m.P) : ClientHeight();
  const int32_t inset = ScaleByDpi(5);
  for (int i = 0; i < ControlBoardPaneCount; ++i) {
    // Hidden hosts are sized as well. The lower limit of 1 keeps the size positive on a very small
    // board.
    FHosts[i]->SetBounds(inset, FSelectorBottom + inset, std::max(1, ClientWidth() - 2 * inset),
                         std::max(1, bottom - FSelectorBottom - inset));
    FHosts[i]->SetVisible(i == pane);
  }
  // Comes after the hosts are placed, so a pane made now is created in a host of its final size.
  RefreshActivePane();
  // A preview started from the pane that was left would otherwise stay in the document.
  if (TDoc* doc = GetActiveDoc()) DocFormats(*doc).CancelRangePreview();
}

void TControlBoard::RefreshActivePane() {
  if (Height() < 1 || FShown < 0) return;
  // A resize during the refresh must not start Arrange, which would call ShowPane and come back
  // here.
  FLayoutEnabled = false;
  if (TBoardPane* pane = EnsureBoardPane(FShown, FHosts[FShown])) pane->Refresh();
  if (FBar->Visible()) FBar->UpdateState();
  FLayoutEnabled = true;
  Invalidate();
}

// The inner edge is the one facing the document: the left edge of a board at the right, the right
// edge of a board at the left.
bool TControlBoard::OnInnerEdge(int32_t x) const {
  const int32_t grip = ScaleByDpi(kGrip);
  return BoardAtRight(ViewOptions, FSide) ? x < grip : x >= ClientWidth() - grip;
}

void TControlBoard::Paint() {
  TCanvas& c = Canvas();
  const TRect all = ClientRect();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(all);
  c.Pen.Color = InterfaceColors.Frame;
  c.MoveTo(0, 0);
  c.LineTo(all.Right, 0);
  // Title.
  c.Font = Font();
  c.Font.Style = fsBold;
  c.Font.Color = InterfaceColors.Text;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(ScaleByDpi(5), ScaleByDpi(4), Txt(txtCbTitle));
  c.Font.Style = 0;
  // Settings (a menu arrow) and close (a cross).
  const TRect s = SettingsButtonRect(), x = CloseButtonRect();
  // The drawing scales with the button: d is a fifth of its width and serves as half the arrow's
  // width and as the margin of the cross.
  const int32_t mx = (s.Left + s.Right) / 2, my = (s.Top + s.Bottom) / 2, d = s.Width() / 5;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = InterfaceColors.Text;
  c.Polygon({{mx - d, my - d / 2}, {mx + d, my - d / 2}, {mx, my + d / 2}});
  c.Pen.Color = InterfaceColors.Text;
  c.MoveTo(x.Left + d, x.Top + d);
  c.LineTo(x.Right - d, x.Bottom - d);
  c.MoveTo(x.Right - d - 1, x.Top + d);
  c.LineTo(x.Left + d - 1, x.Bottom - d);
  // Help (a question mark).
  const TRect h = HelpButtonRect();
  c.Font.Style = fsBold;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(h.Left + (h.Width() - c.TextWidth("?")) / 2, h.Top + (h.Height() - c.TextHeight("?")) / 2, "?");
  c.Font.Style = 0;
  c.Brush.Style = TBrushStyle::bsSolid;
  // Selectors.
  for (const TSelector& sel : FSelectors) {
    // An unregistered pane still has its selector, drawn dimmed; ShowPane refuses it when it is
    // clicked.
    const bool enabled = IsBoardPaneRegistered(sel.Pane);
    const bool down = sel.Pane == FShown;
    c.Brush.Color = down ? InterfaceColors.Highlight : InterfaceColors.Panel;
    c.FillRect(sel.Bounds);
    c.Brush.Color = InterfaceColors.Frame;
    c.FrameRect(sel.Bounds);
    c.Font.Color = down ? InterfaceColors.HighlightText : enabled ? InterfaceColors.Text : InterfaceColors.Dimmed;
    // The pane's picture of the tool band when it has one, else two letters
    // of its caption.
    if (DrawCommandGlyph(c, cmdPaneSelector + sel.Pane, sel.Bounds, enabled)) {
      continue;
    }
    c.Brush.Style = TBrushStyle::bsClear;
    const std::string label = SelectorLabel(sel.Pane);
    c.TextOut(sel.Bounds.Left + (sel.Bounds.Width() - c.TextWidth(label)) / 2,
              sel.Bounds.Top + (sel.Bounds.Height() - c.TextHeight(label)) / 2, label);
    c.Brush.Style = TBrushStyle::bsSolid;
  }
  c.Pen.Color = InterfaceColors.Frame;
  c.MoveTo(0, FSelectorBottom);
  c.LineTo(all.Right, FSelectorBottom);
  // The grip of the inner edge.
  const int32_t grip = ScaleByDpi(kGrip);
  const int32_t gx = BoardAtRight(ViewOptions, FSide) ? 0 : all.Right - 1;
  c.MoveTo(gx, 0);
  c.LineTo(gx, all.Bottom);
  (void)grip;
  DrawPersonalizeHighlight(phControlBoard, *this, *this, c);
}

void TControlBoard::Resize() {
  TCustomControl::Resize();
  // Ignored while RefreshActivePane is at work.
  if (FLayoutEnabled) Arrange();
}

void TControlBoard::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  (void)shift;
  if (button == TMouseButton::mbRight) {
    if (TPopupMenu* menu = Menu()) {
      const TPoint p = ClientToScreen(TPoint{x, y});
      menu->Popup(p.X, p.Y);
    }
    return;
  }
  if (button != TMouseButton::mbLeft) return;
  // Tested before the buttons and selectors, so the grip wins where they overlap.
  if (OnInnerEdge(x)) {
    FSizing = true;
    // Kept in screen coordinates, because a board at the right moves its own left edge while it is
    // being sized and client coordinates would shift with it.
    FSizeStartX = ClientToScreen(TPoint{x, y}).X;
    FSizeStartWidth = Width();
    SetMouseCapture(true);
    return;
  }
  const TPoint p{x, y};
  if (Inside(SettingsButtonRect(), p)) {
    if (TPopupMenu* menu = Menu()) {
      const TRect r = SettingsButtonRect();
      const TPoint at = ClientToScreen(TPoint{r.Left, r.Bottom});
      menu->Popup(at.X, at.Y);
    }
    return;
  }
  if (Inside(HelpButtonRect(), p)) {
    GetHelpService().ShowContextHelp(kBoardHelpContext);
    return;
  }
  if (Inside(CloseButtonRect(), p)) {
    // Relies on the id for closing the second board following the one for the first.
    ExecuteCommand(cmdCloseFirstBoard + FSide);
    return;
  }
  for (const TSelector& sel : FSelectors)
    if (Inside(sel.Bounds, p)) {
      ShowPane(sel.Pane);
      // Choosing a pane gives the keyboard back to the document, so typing goes on there.
      FocusActiveDocument();
      return;
    }
}

void TControlBoard::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  (void)shift;
  if (!FSizing) {
    SetCursor(OnInnerEdge(x) ? TCursor::crSizeWE : TCursor::crDefault);
    return;
  }
  const int32_t dx = ClientToScreen(TPoint{x, y}).X - FSizeStartX;
  // A board at the right grows when the pointer moves left, hence the sign: from a width of 200,
  // dx = -30 gives 230 there and 170 at the left, before the limits apply.
  const int32_t width = std::clamp(FSizeStartWidth + (BoardAtRight(ViewOptions, FSide) ? -dx : dx),
                                   ControlBoardMinWidth(), ControlBoardMaxWidth());
  if (width == Width()) return;
  // At the right the outer edge has to stay put, so the left edge moves by the difference: Left
  // 800 and width 200 become 770 and 230.
  if (BoardAtRight(ViewOptions, FSide))
    SetBounds(Left() + Width() - width, Top(), width, Height());
  else
    SetWidth(width);
  // Lets the neighbouring controls take up or give the space while the drag goes on.
  if (TWinControl* parent = Parent()) parent->AlignControls();
}

void TControlBoard::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  (void)button;
  (void)shift;
  (void)x;
  (void)y;
  if (!FSizing) return;
  FSizing = false;
  SetMouseCapture(false);
  // Settles the layout for the final width and stores it in the settings.
  Arrange();
}

void TControlBoard::KeyUp(uint16_t& key, TShiftState shift) {
  constexpr uint16_t vkDelete = 0x2E;
  // Releasing Delete on the board hands the focus to the document and uses up the key. Without a
  // document the key takes the ordinary path.
  if (key == vkDelete && GetActiveDoc()) {
    FocusActiveDocument();
    key = 0;
    return;
  }
  TCustomControl::KeyUp(key, shift);
}

// Sets bound to the rectangle the hint belongs to. Where nothing is hit, the text is empty and
// bound is left as it was.
std::string TControlBoard::HintAt(int32_t x, int32_t y, TRect& bound) {
  const TPoint p{x, y};
  for (const TSelector& sel : FSelectors)
    if (Inside(sel.Bounds, p)) {
      bound = sel.Bounds;
      std::string caption = GetCommandManager().GetCommandCaption(cmdPaneSelector + sel.Pane);
      std::erase(caption, '&');
      return caption;
    }
  if (Inside(SettingsButtonRect(), p)) {
    bound = SettingsButtonRect();
    return Txt(txtCbSettingsHint);
  }
  if (Inside(HelpButtonRect(), p)) {
    bound = HelpButtonRect();
    std::string caption = GetCommandManager().GetCommandCaption(cmdHelpContents);
    std::erase(caption, '&');
    return caption;
  }
  if (Inside(CloseButtonRect(), p)) {
    bound = CloseButtonRect();
    return Txt(txtCbCloseHint);
  }
  return {};
}

namespace {
// The sign each bottom-bar command shows.
const char* CommandSign(int32_t id) {
  // Only the heading commands have signs of their own; the others share a bullet, seen only when a
  // command has no picture.
  switch (id) {
    case cmdPromoteHeadings: return "\u2190";
    case cmdDemoteHeadings: return "\u2192";
    case cmdDeleteHeadings: return "\u2715";
    case cmdDeleteHeadingsAndBody: return "\u2715\u00b6";
    case cmdHeadingsToBodyText: return "\u00b6";
    case cmdSelectHeadings: return "\u25ad";
    case cmdSelectHeadingsAndBody: return "\u25ad\u00b6";
    default: return "\u2022";
  }
}
}  // namespace

TPaneCommandStrip::TPaneCommandStrip(TComponent* owner) : TCustomControl(owner) {
  // Its buttons run their commands and leave the keyboard where it was.
  SetFocusable(false);
}

void TPaneCommandStrip::SetCommands(std::vector<int32_t> ids) {
  FIds = std::move(ids);
  // Compares enabled flags only, and two sets of commands can have equal flags, so the strip is
  // also repainted explicitly for its new buttons.
  UpdateState();
  Invalidate();
}

TRect TPaneCommandStrip::ButtonRect(size_t i) const {
  const TToolbarMetrics& m = ToolbarMetrics();
  // With S = 24 and P = 2, button 3 starts at 2 + 3 * 26 = 80. Painting, clicks and hints share
  // this method and so agree on the places.
  const int32_t x = m.P + static_cast<int32_t>(i) * (m.S + m.P);
  return TRect{x, m.P, x + m.S, m.P + m.S};
}

void TPaneCommandStrip::UpdateState() {
  std::vector<bool> enabled;
  for (int32_t id : FIds) enabled.push_back(IsCommandEnabled(id));
  // Repaints only on a change, which keeps the frequent calls from RefreshActivePane from
  // redrawing the strip for nothing.
  if (enabled != FEnabled) {
    FEnabled = std::move(enabled);
    Invalidate();
  }
}

void TPaneCommandStrip::Paint() {
  TCanvas& c = Canvas();
  c.Brush.Color = InterfaceColors.Panel;
  c.FillRect(ClientRect());
  c.Pen.Color = InterfaceColors.Frame;
  c.MoveTo(0, 0);
  c.LineTo(ClientWidth(), 0);
  c.Font = Font();
  c.Font.Height = -(UiMetrics.UiFontHeight + 3);
  for (size_t i = 0; i < FIds.size(); ++i) {
    const TRect r = ButtonRect(i);
    // A button without a stored flag is drawn as disabled, so the lists may differ in length
    // without a read past the end.
    const bool on = i < FEnabled.size() && FEnabled[i];
    // The command's picture, else a short sign of it.
    if (DrawCommandGlyph(c, FIds[i], r, on)) continue;
    c.Font.Color = on ? InterfaceColors.Text : InterfaceColors.Dimmed;
    c.Brush.Style = TBrushStyle::bsClear;
    const std::string sign = CommandSign(FIds[i]);
    c.TextOut(r.Left + (r.Width() - c.TextWidth(sign)) / 2, r.Top + (r.Height() - c.TextHeight(sign)) / 2, sign);
    c.Brush.Style = TBrushStyle::bsSolid;
  }
  if (TWinControl* board = Parent()) DrawPersonalizeHighlight(phControlBoard, *board, *this, c);
}

void TPaneCommandStrip::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  (void)shift;
  if (button != TMouseButton::mbLeft) return;
  for (size_t i = 0; i < FIds.size(); ++i)
    if (Inside(ButtonRect(i), TPoint{x, y})) {
      ExecuteCommand(FIds[i]);
      // The command just run may have changed what is possible now. The method returns at once, so
      // the loop does not go on over a list the command may have replaced.
      UpdateState();
      return;
    }
}

std::string TPaneCommandStrip::HintAt(int32_t x, int32_t y, TRect& bound) {
  for (size_t i = 0; i < FIds.size(); ++i)
    if (Inside(ButtonRect(i), TPoint{x, y})) {
      bound = ButtonRect(i);
      std::string caption = GetCommandManager().GetCommandCaption(FIds[i]);
      // The shortcut mark has no meaning in a hint, so it is removed from the caption.
      std::erase(caption, '&');
      return caption;
    }
  return {};
}
