/*
 * Shows the open documents as tabs on a bar that sits at an edge of the main window or inside the
 * tool band, where a second bar, linked through FPartner, takes the overflow. Update compares the
 * tabs with the open documents, calls Rebuild when they differ and goes through SetActiveDocument
 * to Arrange, which places everything. Tabs pass their mouse events to the bar, which runs
 * commands on the documents or requests a rebuild through PendingWork. A tab may outlive its
 * document, so IsOpenDocument is asked before the pointer is followed. Removed tabs wait in
 * FRemoved until no tab handler runs.
 */
#include "ui/commands/docbar/DocBar.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/UserActivity.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/input/App.h"
#include "platform/controls/DragDrop.h"
#include "platform/system/Desktop.h"
#include "platform/system/FileIcons.h"
#include "foundation/controls/ScreenMetrics.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "foundation/seams/PersonalizeHighlight.h"

namespace {

// The Vedovo Ruda tab's picture; the next one is the collecting state.
constexpr int32_t kVedovoRudaGlyph = 1000000022;
// The bar's own timer: the hot tab is checked while the pointer rests.
constexpr uint32_t kHotTabTimer = 1, kHotTabTimerMs = 100;
// Posted after a drop that carried no files: the user is told at once the
// drag is over.
constexpr uint32_t kNoDropMessage = WM_USER + 0x219;
// Whether a tab's document is the Vedovo Ruda's (compared by address: the
// tab may outlive its document).
bool IsVedovoRudaTab(const TDoc* doc) {
  // The order of the tests matters: GetVedovoRuda is reached only once VedovoRudaLoaded has said
  // yes, and doc is compared without being followed.
  TClipboardManager& clipboard = GetClipboardManager();
  return doc && clipboard.VedovoRudaLoaded() && &clipboard.GetVedovoRuda().ClipDoc() == doc;
}

// Frees the tabs taken off the bar.
constexpr uint32_t kFreeTabsMessage = WM_USER + 0x21A;
// Edit flag bit 0: dropped files are accepted.
constexpr uint32_t efDroppedFilesAccepted = 0x1;
const char* const kNoDropText = "Only files can be dropped on the document bar; open them from there.";

TDocBar* gBar = nullptr;

// The width of the first screen in the list, not of the whole desktop. It limits a side bar with
// horizontal buttons to a third of that screen.
int32_t DesktopScreenWidth() { return DesktopScreens().front().Width(); }

// The tick count has 31 bits, so the difference is masked to 31 bits and stays right across the
// wrap: from 0x7FFFFFF0 to 0x10 gives 0x80000020, masked to 0x20, which is 32 ms.
uint32_t Elapsed(uint32_t since) { return (GetTickCount31() - since) & 0x7FFFFFFF; }

// The order of this list is the order of the tabs, and drop targets and the overflow split are
// positions in it.
std::vector<TDoc*> OpenDocs() { return GetOpenDocumentsService().OpenDocuments(); }

bool SortedTabs() { return (ViewOptions.Flags & vfDocBarSorted) != 0; }

// True when the tabs themselves are turned, which takes a side position without the
// horizontal-buttons flag. Code that cares just about the side, such as the scroll arrows, tests
// the position instead.
bool IsVertical(uint8_t position) {
  return (position == dpLeft || position == dpRight) && !(ViewOptions.Flags & vfDocBarHorizontalButtons);
}

// An embedded bar falls to alNone because it is placed by hand inside the band's bar. Update
// compares this value with Align to notice that the position has changed.
TAlign AlignOf(uint8_t position) {
  switch (position) {
    case dpTop: return TAlign::alTop;
    case dpLeft: return TAlign::alLeft;
    case dpRight: return TAlign::alRight;
    case dpBottom: return TAlign::alBottom;
    default: return TAlign::alNone;
  }
}

// Bidirectional controls and other format characters that would reorder or
// hide the rest of a name.
bool IsHiddenFormatChar(char32_t c) {
  // Besides the control characters this covers the direction marks and the embedding, override and
  // isolate ranges, for example U+202E, which would show the text after it reversed.
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// UTF-8 decoding for the filter; a broken sequence is kept byte by byte.
std::string WithoutFormatChars(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence. For E2 80 AE the top four bits are 14, so it
    // is 3; the mask 0x7F >> 3 leaves 2, and the two following bytes make it 0x80 and then 0x202E,
    // which is dropped.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string is taken as a single byte, so the loop below
    // doesn't read past the end.
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : (b & (0x7F >> len));
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (!IsHiddenFormatChar(c)) out.append(s, i, len);
    i += len;
  }
  return out;
}

// A clean end for cutting UTF-8 text: never inside a character.
size_t CutBefore(const std::string& s, size_t end) {
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return end;
}

TRect ClientRectOf(const TControl& c) { return TRect{0, 0, c.Width(), c.Height()}; }

}  // namespace

// While a tab's handler runs, removed tabs wait; the last handler to end
// has them freed.
class TTabHandlerScope {
 public:
  explicit TTabHandlerScope(TDocBar& bar) : FBar(bar) { ++FBar.FTabHandlers; }
  ~TTabHandlerScope() {
    // Posted rather than deleted here, since the tab whose handler is just ending is still on the
    // call stack. The count allows for nested handlers, of which the outermost one posts.
    if (--FBar.FTabHandlers == 0 && !FBar.FRemoved.empty()) PostMessage(FBar.Handle(), kFreeTabsMessage);
  }

 private:
  TDocBar& FBar;
};

// ---------------------------------------------------------------- helpers

std::string DocBarDisplayName(const std::string& path, bool withExtension) {
  // The extension is cut at the last dot, so "a.tar.gz" becomes "a.tar". A name whose only dot is
  // its first character, such as ".profile", stays whole. The format characters are filtered last,
  // from what is left.
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!withExtension) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  return WithoutFormatChars(name);
}

namespace {

// The folders of a path, the innermost first.
std::vector<std::string> FoldersInward(const std::string& path) {
  // For "/a/b/c.txt" the loop gives "b" and then "a". Empty parts from doubled slashes are
  // skipped, and the slash at position 0 ends the walk.
  std::vector<std::string> folders;
  size_t end = path.rfind('/');
  while (end != std::string::npos && end > 0) {
    const size_t start = path.rfind('/', end - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    if (end > from) folders.push_back(path.substr(from, end - from));
    if (start == std::string::npos) break;
    end = start;
  }
  return folders;
}

}  // namespace

// Adds as many folders as it takes to tell the tab from open documents with the same display name.
// With "/a/x/f.txt" against "/b/x/f.txt" the inner folder x is equal, so two folders are needed
// and the tab reads "f.txt (a/x)".
std::string DocBarTabName(const std::string& path, bool withExtension, const std::vector<std::string>& others) {
  const std::string name = DocBarDisplayName(path, withExtension);
  const std::vector<std::string> own = FoldersInward(path);
  // The folders needed: enough that every namesake's differ.
  size_t needed = 0;
  for (const std::string& other : others) {
    // The path itself is skipped, and names are compared as displayed, so the extension counts
    // only when it is shown.
    if (other == path || DocBarDisplayName(other, withExtension) != name) continue;
    const std::vector<std::string> theirs = FoldersInward(other);
    size_t k = 0;
    while (k < own.size() && k < theirs.size() && own[k] == theirs[k]) ++k;
    // The first differing folder is at k, so k + 1 folders are needed. The limit applies when all
    // of this path's folders match the inner ones of the other path; then all of them are shown.
    // The largest need among the namesakes wins.
    needed = std::max(needed, std::min(k + 1, own.size()));
  }
  if (needed == 0) return name;
  std::string folders;
  // The folders are stored innermost first, so counting down writes them in reading order,
  // outermost first.
  for (size_t k = needed; k-- > 0;) folders += (folders.empty() ? "" : "/") + WithoutFormatChars(own[k]);
  return name + " (" + folders + ")";
}

// Drops one character at a time from the end until the rest and its dots fit. With one unit per
// character and a width of 5, "report" is shortened through "repo..." and "rep..." to "re...".
std::string FitDocBarCaption(const std::string& name, int32_t width,
                             const std::function<int32_t(const std::string&)>& measure) {
  if (measure(name) <= width) return name;
  size_t end = name.size();
  while (end > 0) {
    // Stepping through CutBefore keeps a multi-byte character whole, since half of one would be
    // invalid UTF-8.
    end = CutBefore(name, end - 1);
    if (measure(name.substr(0, end) + "...") <= width) break;
  }
  // When nothing fits, end has come down to 0 and the dots stand alone, even if they are wider
  // than the room given.
  return name.substr(0, end) + "...";
}

// Changes the multiple selection for a click with Shift or Ctrl, Shift having precedence. Shift
// adds the documents from the active to the clicked one; Ctrl switches the clicked one on or off.
// Without either key the selection stays as it is.
void UpdateDocBarSelection(std::vector<TDoc*>& selected, const std::vector<TDoc*>& open, TDoc* active, TDoc* clicked,
                           TShiftState shift) {
  if (!clicked) return;
  if (shift & ssShift) {
    const auto from = std::find(open.begin(), open.end(), active);
    const auto to = std::find(open.begin(), open.end(), clicked);
    // A range needs both ends in the open list. This also keeps the loop below from stepping onto
    // open.end().
    if (from == open.end() || to == open.end()) return;
    // The clicked tab may lie on either side of the active one, so the ends are put in order
    // first.
    const auto first = std::min(from, to), last = std::max(from, to);
    for (auto it = first; it <= last; ++it)
      if (std::find(selected.begin(), selected.end(), *it) == selected.end()) selected.push_back(*it);
  } else if (shift & ssCtrl) {
    // The first Ctrl click brings the active document in as well: with A active, clicking B gives
    // A and B. Clicking A itself adds it and takes it out again, leaving nothing selected.
    if (selected.empty() && active) selected.push_back(active);
    const auto it = std::find(selected.begin(), selected.end(), clicked);
    if (it != selected.end())
      selected.erase(it);
    else
      selected.push_back(clicked);
  } else {
    return;
  }
  // One document alone is not a multiple selection, so taking B out of A and B leaves the list
  // empty.
  if (selected.size() == 1) selected.clear();
}

// ---------------------------------------------------------------- tab

TDocBarButton::TDocBarButton(TDocBar* bar, TDoc* doc, const std::string& path)
    : TCommandBarButton(bar), FBar(bar), FDoc(doc), FPath(path) {
  // The document's address and path are kept as they were when the tab was made.
  // TabsMatchOpenDocuments compares both later, so a document that gets another path receives a
  // new tab.
  Tag = reinterpret_cast<intptr_t>(doc);
  Hint = path;
  ShowHint = true;
  // The name depends on the other open documents at this moment. It is not worked out again for an
  // existing tab; a rebuild makes new tabs with fresh names.
  std::vector<std::string> others;
  for (TDoc* open : OpenDocs())
    if (open != doc) others.push_back(DocFiles(*open).FilePath);
  FDisplayName = DocBarTabName(path, (ViewOptions.Flags & vfDocBarFileExtensions) != 0, others);
  LoadIcon();
  CustomGlyphPainter = [this](TCommandBarButton*, TCanvas& canvas, const TRect& area) { PaintGlyph(canvas, area); };
}

// FIcon borrows its bitmap, either from this tab's FGlyph or from the bar's icon cache. Resetting
// FGlyph may leave FIcon pointing at a freed bitmap, so each path through here must set it again.
void TDocBarButton::LoadIcon() {
  FGlyph.reset();
  if (IsVedovoRudaTab(FDoc)) {
    // The toolbar's Vedovo Ruda picture, the collecting one while it
    // collects the clipboard.
    const int32_t id = kVedovoRudaGlyph + (GetClipboardManager().CollectsClipboard ? 1 : 0);
    if (std::unique_ptr<TBitmap> glyph = MakeCommandGlyph(id)) {
      const int32_t size = FBar->Metrics().Icon;
      FGlyph = std::make_unique<TBitmap>(size, size);
      FGlyph->Fill(clWhite);
      FGlyph->Canvas().StretchDraw(TRect{0, 0, size, size}, *glyph);
      FIcon = FGlyph.get();
      return;
    }
  }
  // Also reached when MakeCommandGlyph returned nothing, so that the Vedovo Ruda's tab then gets
  // the icon for its path.
  FIcon = FBar->IconFor(FPath);
}

void TDocBarButton::ReloadIcon() {
  LoadIcon();
  Invalidate();
}

void TDocBarButton::FitCaption(int32_t width) {
  // A one-pixel bitmap is enough, as its canvas only measures text. The font must be the one
  // PaintGlyph draws with, or the cut would be made at the wrong width.
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.Canvas();
  c.Font = FBar->Font();
  SetCaption(FitDocBarCaption(FDisplayName, width - FBar->Metrics().CaptionReserve,
                              [&c](const std::string& s) { return c.TextWidth(s); }));
}

void TDocBarButton::PaintGlyph(TCanvas& canvas, const TRect& area) {
  const TDocBarMetrics& m = FBar->Metrics();
  const bool vertical = IsVertical(GetDocBarPosition());
  // A vertical tab is drawn lying down and turned into place.
  const int32_t length = vertical ? area.Height() : area.Width();
  const int32_t thick = vertical ? area.Width() : area.Height();
  TBitmap strip(std::max(1, length), std::max(1, thick));
  strip.Fill(clWhite);
  TCanvas& c = strip.Canvas();
  // Painting can happen after the document has closed and before its tab is removed. DocState and
  // DocCore are read only when this is true.
  const bool open = IsOpenDocument(FDoc);
  c.Font = FBar->Font();
  c.Font.Color = open && DocState(*FDoc).Modified ? RGBColor(255, 0, 0) : clBlack;
  c.Brush.Style = TBrushStyle::bsClear;
  // The margin centres the icon across the tab and also separates it from the text: with a
  // thickness of 20 and an icon of 16 it is 2, and the text starts at 20.
  const int32_t g = m.Icon, margin = std::max(0, (thick - g) / 2);
  const int32_t textHeight = c.TextHeight("Ag");
  c.TextOut(margin + g + margin, (thick - textHeight) / 2, Caption());
  // The text lies down in a vertical tab, turned clockwise so that the
  // strip's left end comes to the tab's top.
  if (!vertical) {
    canvas.Draw(area.Left, area.Top, strip);
  } else {
    // Width and height change places, and the strip's pixel (sx, sy) goes to (thick - 1 - sy, sx).
    // The strip's top left corner so lands at the top right, and the text reads downwards.
    TBitmap turned(std::max(1, thick), std::max(1, length));
    for (int32_t sy = 0; sy < strip.Height(); ++sy)
      for (int32_t sx = 0; sx < strip.Width(); ++sx) turned.SetPixel(thick - 1 - sy, sx, strip.Pixel(sx, sy));
    canvas.Draw(area.Left, area.Top, turned);
  }
  // The icon stands upright at the tab's start, on the green checkerboard
  // when the document is read-only.
  TBitmap icon(g + margin, g + margin);
  icon.Fill(clWhite);
  const bool readOnly = open && DocCore(*FDoc).Mode(mfReadOnly);
  if (readOnly)
    for (int32_t y = 0; y < g + margin; ++y)
      for (int32_t x = 0; x < g + margin; ++x)
        icon.SetPixel(x, y, (x + y) % 2 == 0 ? RGBColor(152, 251, 152) : RGBColor(59, 94, 53));
  if (FIcon)
    for (int32_t y = 0; y < g && y < FIcon->Height(); ++y)
      for (int32_t x = 0; x < g && x < FIcon->Width(); ++x) {
        const TColor px = FIcon->Pixel(x, y);
        // The icon's own white lets the checkerboard through.
        if (px != clWhite || !readOnly) icon.SetPixel(margin / 2 + x, margin / 2 + y, px);
      }
  canvas.CopyRect(Bounds(area.Left + margin / 2, area.Top + margin / 2, g + margin, g + margin), icon,
                  Rect(0, 0, g + margin, g + margin));
}

void TDocBarButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The menu or a cancelled drag can lead to this tab being removed while its handler runs. The
  // scope keeps the object until the handler has returned.
  TTabHandlerScope scope(*FBar);
  if (ToolbarState().Customising) return;
  if (button == TMouseButton::mbRight) {
    // A right press during a left drag calls the drag off and opens no menu.
    if (FDragging) {
      FBar->CancelTabDrag();
      return;
    }
    FBar->TabContextMenu(*this);
    return;
  }
  // The second press of a double click does not set FLeftDown, so a small movement during it can't
  // start a drag.
  if (button == TMouseButton::mbLeft && !(shift & ssDouble)) {
    FDownPoint = TPoint{x, y};
    FLeftDown = true;
    FSkipClick = false;
    // The close button would otherwise stay above the tab while it is pressed or dragged.
    FBar->SetHotTab(nullptr);
  }
  TCommandBarButton::MouseDown(button, shift, x, y);
}

void TDocBarButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TTabHandlerScope scope(*FBar);
  FBar->NotePointerOver();
  if (ToolbarState().Customising) return;
  // Mouse positions are relative to the tab, whereas the drop slots are worked out in the bar's
  // coordinates.
  const TPoint onBar{Left() + x, Top() + y};
  if (FLeftDown && (shift & ssLeft)) {
    // The drag starts with the first pixel moved from the press point. No threshold is applied
    // here.
    if (!FDragging && (x != FDownPoint.X || y != FDownPoint.Y)) FBar->BeginTabDrag(*this);
    if (FDragging) {
      FBar->TabDragMove(*this, onBar);
      return;
    }
  }
  TCommandBarButton::MouseMove(shift, x, y);
  // While the left button is down no tab becomes hot, so the close button doesn't come back during
  // a press.
  if (!FLeftDown) FBar->SetHotTab(this);
}

void TDocBarButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TTabHandlerScope scope(*FBar);
  if (button == TMouseButton::mbMiddle) {
    FBar->TabMiddleClicked(*this);
    return;
  }
  if (button != TMouseButton::mbLeft) return;
  // Cleared before either way out, so that the next move isn't taken for part of this press.
  FLeftDown = false;
  if (FDragging) {
    // A Click that still arrives for this press must not activate the document after the drag. The
    // next left press or the Click itself clears the flag.
    FSkipClick = true;
    Pressed = false;
    FBar->EndTabDrag(*this, TPoint{Left() + x, Top() + y});
    return;
  }
  // The selection is changed before the base class sees the release, so the active document is
  // still the one the Shift range starts from.
  if (shift & (ssShift | ssCtrl)) FBar->TabClicked(*this, shift);
  TCommandBarButton::MouseUp(button, shift, x, y);
}

void TDocBarButton::MouseLeave() {
  TCommandBarButton::MouseLeave();
  // Moving onto the close button leaves the tab too, although the pointer is still within its
  // rectangle. The tab stays hot in that case, or the button would vanish as the pointer reached
  // it.
  const TPoint p = ScreenToClient(GetCursorPos());
  if (p.X < 0 || p.Y < 0 || p.X >= Width() || p.Y >= Height())
    if (FBar->HotTab() == this) FBar->SetHotTab(nullptr);
}

void TDocBarButton::Click() {
  TTabHandlerScope scope(*FBar);
  if (FSkipClick || ToolbarState().Customising) {
    FSkipClick = false;
    return;
  }
  if (IsOpenDocument(FDoc)) GetOpenDocumentsService().ActivateDocument(*FDoc);
}

void TDocBarButton::DblClick() {
  TTabHandlerScope scope(*FBar);
  if (ToolbarState().Customising) return;
  FBar->TabDoubleClicked(*this);
}

// ---------------------------------------------------------------- bar

TDocBar::TDocBar(TComponent* owner, TDocBar* mainBar) : TCustomControl(owner) {
  if (mainBar) {
    FIsOverflow = true;
    FPartner = mainBar;
    mainBar->FPartner = this;
    FPosition = dpEmbedded;
  }
  SetTabStop(false);
  SetFocusable(false);
  const TToolbarMetrics& tm = ToolbarMetrics();
  FMetrics = ScaleDocBarMetrics(tm.Dpi, tm.S, tm.P);
  TFontSpec font;
  font.Name = "Arial";
  // The height follows the screen's resolution: -12 at 96 dpi and -18 at 144 dpi, with 8 as the
  // smallest size.
  font.Height = -std::max(8, 12 * tm.Dpi / 96);
  SetFont(font);
  // These buttons are children of the bar but are not put in FTabs, so ClearTabs leaves them in
  // place.
  auto makeButton = [this](int32_t tag) {
    auto* b = new TCommandBarButton(this);
    b->Framed = false;
    b->Tag = tag;
    b->SetParent(this);
    b->Hide();
    return b;
  };
  FBack = makeButton(-1);
  FForward = makeButton(1);
  FBack->OnClick = [this](TControl*) { ScrollClick(-1); };
  FForward->OnClick = [this](TControl*) { ScrollClick(1); };
  auto arrow = [this](TCommandBarButton* b, TCanvas& c, const TRect& r) {
    const bool back = b == FBack;
    // Tested by side and not with IsVertical, so a side bar with horizontal buttons also gets
    // arrows pointing up and down.
    const bool across = GetDocBarPosition() == dpLeft || GetDocBarPosition() == dpRight;
    const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2, s = FMetrics.S * 2;
    c.Brush = TBrushSpec{b->Enabled() ? clBlack : RGBColor(160, 160, 160)};
    c.Pen.Color = c.Brush.Color;
    if (across)
      c.Polygon(back ? std::vector<TPoint>{{cx - s, cy + s / 2}, {cx + s, cy + s / 2}, {cx, cy - s / 2}}
                     : std::vector<TPoint>{{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}});
    else
      c.Polygon(back ? std::vector<TPoint>{{cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2, cy}}
                     : std::vector<TPoint>{{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2, cy}});
  };
  FBack->CustomGlyphPainter = arrow;
  FForward->CustomGlyphPainter = arrow;
  FClose = makeButton(cmdCloseActive);
  FClose->Hint = "Close";
  FClose->ShowHint = true;
  FClose->SetBounds(0, 0, FMetrics.Close, FMetrics.Close);
  FClose->CustomGlyphPainter = [this](TCommandBarButton* b, TCanvas& c, const TRect& r) {
    c.Brush = TBrushSpec{b->Hover ? RGBColor(232, 17, 35) : RGBColor(200, 200, 200)};
    c.FillRect(r);
    c.Pen = TPenSpec{clWhite, std::max(1, FMetrics.L / 2 + 1)};
    const int32_t in = std::max(2, r.Width() / 4);
    c.MoveTo(r.Left + in, r.Top + in);
    c.LineTo(r.Right - in, r.Bottom - in);
    c.MoveTo(r.Right - in - 1, r.Top + in);
    c.LineTo(r.Left + in - 1, r.Bottom - in);
  };
  // Doesn't go through the toolbar manager like "More..." does, because the document meant is that
  // of the hot tab, which may not be the active one.
  FClose->OnClick = [this](TControl*) { CloseButtonClick(); };
  // The button covers part of the tab, which hears nothing of moves over it. The band is therefore
  // told from here that the pointer is still over the bar.
  FClose->OnMouseMove = [this](TControl*, TShiftState, int32_t, int32_t) {
    NotePointerOver();
    if (!FClose->Hover) FClose->SetHover(true);
  };
  FMore = makeButton(cmdActivateDocument);
  FMore->Hint = "Activate document";
  FMore->ShowHint = true;
  FMore->CustomGlyphPainter = [this](TCommandBarButton*, TCanvas& c, const TRect& r) {
    c.Font = Font();
    c.Brush.Style = TBrushStyle::bsClear;
    const std::string text = "More...";
    c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2, r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
  };
  // Runs its tag as any toolbar button runs its command.
  FMore->OnClick = [](TControl* c) { GetToolbarManager().CommandClick(c); };
  FMore->OnMouseMove = [this](TControl*, TShiftState, int32_t, int32_t) { NotePointerOver(); };
  FMarker = new TCustomControl(this);
  FMarker->SetParent(this);
  FMarker->SetColor(clBlack);
  FMarker->OnPaint = [](TControl* c) {
    auto* marker = static_cast<TCustomControl*>(c);
    marker->Canvas().Brush = TBrushSpec{clBlack};
    marker->Canvas().FillRect(TRect{0, 0, c->Width(), c->Height()});
  };
  FMarker->Hide();
  Align = FIsOverflow ? TAlign::alNone : TAlign::alBottom;
  SetBounds(0, 0, FMetrics.TW, FMetrics.RH);
  // A new bar stays hidden until Update or RebuildOverflow has given it its tabs and shows it.
  Hide();
  SetDropTarget(true);
}

// The main bar deletes its overflow bar, while an overflow bar that goes first clears the main
// bar's pointer to it. gBar is cleared as well, so that the panel can make a new bar later.
TDocBar::~TDocBar() {
  KillTimer(Handle(), kHotTabTimer);
  KillTimer(Handle(), kDropHoverTimer);
  if (gBar == this) gBar = nullptr;
  if (FIsOverflow) {
    if (FPartner) FPartner->FPartner = nullptr;
  } else {
    delete FPartner;  // its destructor forgets this bar
  }
}

// Icons are kept by extension, so documents of one type share a bitmap: "/x/notes.txt" is looked
// up as ".txt" and asked for as "file.txt". The bitmap is held through a unique_ptr, so the
// returned pointer stays valid as the map grows.
const TBitmap* TDocBar::IconFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // With its dot, as the name has it; "" for a name without one.
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  auto it = FIcons.find(ext);
  if (it == FIcons.end())
    it = FIcons
             .emplace(ext, std::make_unique<TBitmap>(
                               FileTypeIcon(ext.empty() ? std::string() : "file" + ext, FMetrics.Icon, clWhite)))
             .first;
  return it->second.get();
}

// Compares addresses without following them, so a closed document may be asked for too. The result
// is -1 when this bar has no tab for it.
int32_t TDocBar::IndexOfDocument(const TDoc* doc) const {
  for (size_t i = FTabs.size(); i-- > 0;)
    if (FTabs[i]->Doc() == doc) return static_cast<int32_t>(i);
  return -1;
}

// Looks on this bar first and then, when embedded, on the overflow bar. The tab found may
// therefore belong to either one, and its coordinates are relative to its own bar.
TDocBarButton* TDocBar::FindDocButton(const TDoc* doc) const {
  const int32_t i = IndexOfDocument(doc);
  if (i >= 0) return FTabs[static_cast<size_t>(i)];
  if (TDocBar* ob = OverflowDocBar(); ob && FPosition == dpEmbedded) {
    const int32_t j = ob->IndexOfDocument(doc);
    if (j >= 0) return ob->FTabs[static_cast<size_t>(j)];
  }
  return nullptr;
}

void TDocBar::AddDocButton(const std::string& path, TDoc* doc) {
  // The tab starts hidden, and the bounds are provisional. Arrange gives it its place and caption
  // and decides whether it is shown.
  auto* tab = new TDocBarButton(this, doc, path);
  tab->SetParent(this);
  tab->Hide();
  tab->SetBounds(0, 0, FMetrics.TW, FMetrics.RH);
  FTabs.push_back(tab);
}

// Takes the tab off the bar but doesn't delete it, as its own handler may be what led here.
// FArranged.Tabs goes by the same index as FTabs, so a bar that stays in use has to be arranged
// again.
void TDocBar::DeleteDocButton(size_t index) {
  if (index >= FTabs.size()) return;
  TDocBarButton* tab = FTabs[index];
  // The close button acts on FHotTab, so both have to go before the tab does.
  if (FHotTab == tab) {
    FHotTab = nullptr;
    FClose->Hide();
  }
  FTabs.erase(FTabs.begin() + static_cast<std::ptrdiff_t>(index));
  tab->Hide();
  tab->SetParent(nullptr);
  // One message frees the whole list, so it is posted just for the first tab. While a handler
  // runs, TTabHandlerScope posts it at the end.
  if (FRemoved.empty() && FTabHandlers == 0) PostMessage(Handle(), kFreeTabsMessage);
  FRemoved.push_back(tab);
}

void TDocBar::ClearTabs() {
  FClose->Hide();
  FHotTab = nullptr;
  while (!FTabs.empty()) DeleteDocButton(FTabs.size() - 1);
}

TCommandBar* TDocBar::BandBar() const {
  TCommandBarBand* band = CommandBarBand();
  // Gives null when there is no band or when the document bar's bit is not set among the bars it
  // shows. Callers take null as having no place to embed.
  if (!band || !(band->ShownBars() & (1u << tbDocumentBar))) return nullptr;
  return band->Bar(tbDocumentBar);
}

void TDocBar::NotePointerOver() {
  // The tabs cover the band's bar: it learns from them that the pointer is
  // over it (or over its open overflow window).
  if (FPosition != dpEmbedded) return;
  if (TCommandBar* bar = BandBar()) bar->SetPointerOver(true);
}

// Works out how many documents the main and the overflow bar take, from the band's width, its rows
// and the monitor. Without a band bar the split is a default one.
TDocBarSplit TDocBar::ComputeSplit(size_t documents) const {
  const TCommandBar* bar = BandBar();
  if (!bar) return TDocBarSplit{};
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  TDocBarSplitInput in;
  // The count is limited to 2^20 before it is narrowed to 32 bits.
  in.Open = static_cast<int32_t>(std::min<size_t>(documents, 1u << 20));
  in.BandBarWidth = bar->Width();
  in.VerticalBand = ToolbarState().Vertical();
  in.Rows = in.VerticalBand ? layout.BarRowCount(tbDocumentBar) : static_cast<int32_t>(layout.CommandRows);
  const TRect& monitor = ScreenMetrics().MonitorRect;
  in.MonitorWidth = monitor.Width();
  in.MonitorHeight = monitor.Height();
  return SplitEmbeddedDocBar(in, FMetrics);
}

std::vector<TDoc*> TDocBar::TabDocuments() const {
  std::vector<TDoc*> docs = OpenDocs();
  // The main bar shows the first Main documents. With 12 open and a split of 5 and 4, they are
  // numbers 0 to 4 in the list.
  if (GetDocBarPosition() == dpEmbedded)
    docs.resize(std::min(docs.size(), static_cast<size_t>(ComputeSplit(docs.size()).Main)));
  return docs;
}

// The documents that follow the main bar's share. In a split of 5 and 4 with 12 open these are 5
// to 8, and the remaining three are reached through "More...". Both ends are limited to the list's
// size.
std::vector<TDoc*> TDocBar::OverflowDocuments() const {
  if (GetDocBarPosition() != dpEmbedded) return {};
  const std::vector<TDoc*> open = OpenDocs();
  const TDocBarSplit split = ComputeSplit(open.size());
  const size_t from = std::min(open.size(), static_cast<size_t>(split.Main));
  const size_t to = std::min(open.size(), from + static_cast<size_t>(split.Overflow));
  return std::vector<TDoc*>(open.begin() + static_cast<std::ptrdiff_t>(from),
                            open.begin() + static_cast<std::ptrdiff_t>(to));
}

// Checks number, order, address and path on both bars. The path also catches a new document that
// was created at the address of a closed one.
bool TDocBar::TabsMatchOpenDocuments() const {
  if (FIsOverflow) return FPartner ? FPartner->TabsMatchOpenDocuments() : true;
  auto same = [](const std::vector<TDoc*>& docs, const std::vector<TDocBarButton*>& tabs) {
    if (docs.size() != tabs.size()) return false;
    for (size_t i = 0; i < docs.size(); ++i)
      if (tabs[i]->Doc() != docs[i] || tabs[i]->Path() != DocFiles(*docs[i]).FilePath) return false;
    return true;
  };
  static const std::vector<TDocBarButton*> kNone;
  return same(TabDocuments(), FTabs) && same(OverflowDocuments(), FPartner ? FPartner->FTabs : kNone);
}

// Makes all tabs anew, on the overflow bar too. The steps build on each other: sorting fixes the
// order, the parent and split decide which documents belong here, and the active index is looked
// up once the tabs exist.
void TDocBar::Rebuild() {
  if (FIsOverflow) {
    if (FPartner) FPartner->Rebuild();
    return;
  }
  if (SortedTabs() && DocDispatcherExists()) GetDocDispatcher().SortOpenDocumentsByName();
  ClearTabs();
  FPosition = GetDocBarPosition();
  Align = AlignOf(FPosition);
  // At an edge the bar belongs to the main window; embedded, to the tool
  // band's bar for it.
  if (FPosition == dpEmbedded) {
    if (TCommandBar* band = BandBar(); band && Parent() != band) {
      SetParent(band);
      // The band sizes its bar as it lays itself out: the tabs follow.
      band->OnResize = [this, band](TControl*) {
        // The handler stays on the band's bar after this bar has moved to a window edge, and must
        // then do nothing.
        if (Parent() != band) return;
        const int32_t b = FMetrics.B;
        // The inset is twice FMetrics.B on each side, so four times is taken from the width and
        // height. With B at 1 and a band bar 300 wide, this bar is 296 wide.
        SetBounds(2 * b, 2 * b, std::max(1, band->Width() - 4 * b), std::max(1, band->Height() - 4 * b));
        // Another width may give room to another number of tabs.
        if (!TabsMatchOpenDocuments()) {
          // Rebuilding is left to the next Update rather than done within the band's own layout.
          PendingWork(pwDocBarRebuild) = 1;
          MarkUiDirty();
        }
        Arrange(false);
      };
    }
  } else if (TMainForm* main = GetMainForm(); main && Parent() != main) {
    SetParent(main);
  }
  // Stored because RebuildOverflow takes the overflow bar's width and tabs per row from it.
  FSplit = FPosition == dpEmbedded ? ComputeSplit(OpenDocs().size()) : TDocBarSplit{};
  for (TDoc* doc : TabDocuments()) AddDocButton(DocFiles(*doc).FilePath, doc);
  FActive = IndexOfDocument(GetActiveDoc());
  Arrange(false);
  if (FPosition == dpEmbedded)
    RebuildOverflow();
  else
    DropOverflow();
  Invalidate();
}

// Fills the second bar with the documents beyond the main bar's share and creates it when first
// needed. The caller must have set FSplit.
void TDocBar::RebuildOverflow() {
  TCommandBar* band = BandBar();
  TCommandBar* container = band ? band->OverflowBar() : nullptr;
  const std::vector<TDoc*> docs = OverflowDocuments();
  if (docs.empty() || !container) {
    DropOverflow();
    return;
  }
  if (!FPartner) FPartner = new TDocBar(this, this);
  TDocBar* ob = FPartner;
  ob->ClearTabs();
  ob->FPosition = dpEmbedded;
  // Has to be set before Arrange, which uses it as the number of tabs in a row on the overflow
  // bar.
  ob->FPerRow = FSplit.OverflowPerRow;
  if (ob->Parent() != container) ob->SetParent(container);
  for (TDoc* doc : docs) ob->AddDocButton(DocFiles(*doc).FilePath, doc);
  ob->FActive = ob->IndexOfDocument(GetActiveDoc());
  const int32_t b = FMetrics.B;
  const bool vertical = ToolbarState().Vertical();
  const int32_t top = vertical ? 2 * b : 0;
  // Only the width is final here. Arrange works out the height from the rows needed, and the
  // overflow window is then sized from the result.
  ob->SetBounds(2 * b, top, std::max(1, FSplit.OverflowWidth), std::max(1, ob->Height()));
  ob->Arrange(false);
  ob->Show();
  ob->Invalidate();
  // The window holds the bar and its borders; an open one takes the size.
  band->ResizeOverflow(ob->Left() + ob->Width() + 2 * b, ob->Top() + ob->Height() + 2 * b);
}

// Empties and hides the second bar but keeps the object for the next time it is needed.
void TDocBar::DropOverflow() {
  if (!FPartner || FIsOverflow) return;
  // The drag is cancelled first because CancelTabDrag walks the tabs that ClearTabs is about to
  // take away.
  FPartner->CancelTabDrag();
  FPartner->ClearTabs();
  FPartner->FMore->Hide();
  FPartner->Hide();
  FPartner->SetBounds(FPartner->Left(), FPartner->Top(), FPartner->Width(), 0);
  // An overflow window with nothing to show has no height.
  if (auto* container = dynamic_cast<TCommandBar*>(FPartner->Parent()))
    if (container->OwnerBar) container->OwnerBar->ResizeOverflow(container->Width(), 0);
}

// Drops the tabs of closed documents from both bars without a rebuild, so the other tabs keep
// their objects. It doesn't move documents between the bars; Update sees the mismatch and
// rebuilds.
void TDocBar::ForgetClosedDocuments() {
  if (!FIsOverflow && FPartner) FPartner->ForgetClosedDocuments();
  const std::vector<TDoc*> open = OpenDocs();
  bool changed = false;
  // Goes backwards, since deleting a tab shifts the ones after it.
  for (size_t i = FTabs.size(); i-- > 0;)
    if (std::find(open.begin(), open.end(), FTabs[i]->Doc()) == open.end()) {
      DeleteDocButton(i);
      changed = true;
    }
  if (changed) {
    FActive = IndexOfDocument(GetActiveDoc());
    Arrange(false);
  }
}

// Brings the bar in line with the options and the open documents. It rebuilds only when something
// no longer matches, and otherwise just arranges again for the active document.
void TDocBar::Update(bool show) {
  if (FIsOverflow) return;  // the main bar updates both
  const bool embedded = GetDocBarPosition() == dpEmbedded;
  TCommandBar* band = embedded ? BandBar() : nullptr;
  // An embedded bar needs the band's bar as its parent, so without one it is hidden even when it
  // should show.
  if (!show || (embedded && !band)) {
    if (Visible()) Hide();
    CancelTabDrag();
    // The second bar keeps no tabs while the bar is off.
    DropOverflow();
    return;
  }
  if (PendingWork(pwDocBarRebuild) || Align != AlignOf(GetDocBarPosition()) || !TabsMatchOpenDocuments() ||
      (embedded && Parent() != band) || (!embedded && Parent() == BandBar() && BandBar())) {
    // Cleared before the rebuild, so that a request raised while it runs is kept for the next
    // update.
    PendingWork(pwDocBarRebuild) = 0;
    Rebuild();
  }
  if (band) {
    const int32_t b = FMetrics.B;
    const TRect want = Bounds(2 * b, 2 * b, std::max(1, band->Width() - 4 * b), std::max(1, band->Height() - 4 * b));
    if (BoundsRect() != want) SetBounds(want.Left, want.Top, want.Width(), want.Height());
  }
  if (!Visible()) Show();
  // The request to scroll holds for one update. Otherwise each later update would pull the user
  // back from a page they had scrolled to.
  const bool scroll = PendingWork(pwDocBarActiveTab) != 0;
  PendingWork(pwDocBarActiveTab) = 0;
  SetActiveDocument(GetActiveDoc(), scroll);
  // Tabs may have moved under a resting pointer, so the hot tab is checked against their new
  // places.
  CheckHotTab();
}

void TDocBar::SetActiveDocument(TDoc* doc, bool scrollToActive) {
  FActive = IndexOfDocument(doc);
  Arrange(scrollToActive);
  if (!FIsOverflow && FPartner && FPosition == dpEmbedded) FPartner->SetActiveDocument(doc, scrollToActive);
}

// Gathers position, size, options and scroll state, has ArrangeDocBar work out the rectangles, and
// applies them to the bar, its buttons and the tabs. Except for an embedded main bar, the bar may
// also change its own size to fit.
void TDocBar::Arrange(bool scrollToActive) {
  // Setting the bounds below can lead back here through Resize, and FArranging stops that. A
  // return added further down would have to clear the flag, or the bar would never be arranged
  // again.
  if (FArranging || Width() < 1) return;
  FArranging = true;
  FPosition = FIsOverflow ? dpEmbedded : GetDocBarPosition();
  TDocBarArrangeInput in;
  in.Position = FPosition;
  in.Vertical = IsVertical(FPosition);
  in.Rows = DocBarRows();
  in.Centred = (ViewOptions.Flags & vfDocBarCentred) && in.Rows == 1 &&
               (FPosition == dpTop || FPosition == dpBottom || in.Vertical);
  in.Width = Width();
  in.Height = Height();
  if ((FPosition == dpLeft || FPosition == dpRight) && !in.Vertical) {
    // The width the user dragged, or a scaled 120 when none is stored. It is held between MinSize
    // and a third of the first screen, which is 640 on a screen 1920 wide.
    const int32_t stored = ViewOptions.DocBarWidth > 0 ? ViewOptions.DocBarWidth : ScaleToolbarPixels(120);
    const int32_t most = std::max(FMetrics.MinSize, DesktopScreenWidth() / 3);
    in.Width = std::clamp(stored, FMetrics.MinSize, most);
  }
  in.Count = static_cast<int32_t>(FTabs.size());
  // "More..." stands on the overflow bar when neither bar has room for
  // every document.
  const bool more = FIsOverflow && FPartner && FTabs.size() + FPartner->FTabs.size() < OpenDocs().size();
  if (FPosition == dpEmbedded) {
    // The main bar works out its tabs per row from its current width, with at least one. The
    // overflow bar uses the number from the split instead.
    in.EmbeddedPerRow = FIsOverflow ? FPerRow : std::max(1, Width() / FMetrics.EmbeddedRoom);
    in.VerticalBand = ToolbarState().Vertical();
    in.OverflowBar = FIsOverflow;
    in.More = more;
  }
  in.First = FFirst;
  in.Active = FActive;
  in.ScrollToActive = scrollToActive;
  FArranged = ArrangeDocBar(in, FMetrics);
  FMore->SetVisible(more);
  if (more) {
    const TRect& r = FArranged.More;
    FMore->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
  // The first tab shown is taken back from the result, so that the next scroll starts from the
  // value actually used.
  FFirst = FArranged.First;
  if (FIsOverflow) {
    if (FArranged.Height != Height()) SetBounds(Left(), Top(), Width(), FArranged.Height);
  } else if (FPosition != dpEmbedded && (FArranged.Width != Width() || FArranged.Height != Height())) {
    // A bar at the bottom keeps its lower edge and grows upwards: with top 700 and height 30, a
    // new height of 60 puts the top at 670.
    const int32_t bottom = Top() + Height();
    if (FPosition == dpBottom)
      SetBounds(Left(), bottom - FArranged.Height, FArranged.Width, FArranged.Height);
    else
      SetBounds(Left(), Top(), FArranged.Width, FArranged.Height);
    // The bar takes its room from the window's other aligned controls, so they are laid out again.
    if (Parent()) Parent()->AlignControls();
  }
  FBack->SetVisible(FArranged.Scroll);
  FForward->SetVisible(FArranged.Scroll);
  if (FArranged.Scroll) {
    const TRect& b = FArranged.Back;
    const TRect& f = FArranged.Forward;
    FBack->SetBounds(b.Left, b.Top, b.Width(), b.Height());
    FForward->SetBounds(f.Left, f.Top, f.Width(), f.Height());
    FBack->SetEnabled(FArranged.BackEnabled);
    FForward->SetEnabled(FArranged.ForwardEnabled);
  }
  for (size_t i = 0; i < FTabs.size(); ++i) {
    TDocBarButton* tab = FTabs[i];
    const TRect& r = FArranged.Tabs[i];
    // An empty rectangle marks a tab that is not on the page shown. FindDropSlot relies on these
    // tabs being hidden.
    if (r.Width() <= 0 || r.Height() <= 0) {
      tab->Hide();
      continue;
    }
    tab->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // The text of a turned tab runs along its height, so that is the length its caption has to
    // fit.
    tab->FitCaption(in.Vertical ? r.Height() : r.Width());
    tab->State = static_cast<int32_t>(i) == FActive ? btDown : btNormal;
    // The grey frame marks the tabs in the dispatcher's multiple selection, which TabClicked
    // changes.
    tab->GreyFrame = DocDispatcherExists() &&
                     std::find(GetDocDispatcher().SelectedDocuments.begin(), GetDocDispatcher().SelectedDocuments.end(),
                               tab->Doc()) != GetDocDispatcher().SelectedDocuments.end();
    tab->Show();
    tab->Invalidate();
  }
  if (FHotTab) FClose->BringToFront();
  FArranging = false;
}

void TDocBar::Resize() {
  TCustomControl::Resize();
  // Skipped while Arrange itself sets the size, and while the bar is hidden.
  if (Visible() && !FArranging) Arrange(false);
}

void TDocBar::Paint() {
  TCanvas& c = Canvas();
  const TToolbarColors& colours = ToolbarColors();
  c.Brush = TBrushSpec{colours.Background};
  c.FillRect(ClientRectOf(*this));
  // Inside the tool band the band's bar draws the borders.
  if (FPosition != dpEmbedded) {
    c.Brush = TBrushSpec{colours.BorderColor};
    const int32_t b = FMetrics.B, w = Width(), h = Height();
    c.FillRect(TRect{0, 0, w, b});
    if (Left() > 0) c.FillRect(TRect{0, 0, b, h});
    if (FPosition == dpLeft) c.FillRect(TRect{w - b, 0, w, h});
  }
  DrawPersonalizeHighlight(phDocBar, *this, *this, c);
}

// ---------------------------------------------------------------- scrolling

void TDocBar::ScrollClick(int32_t direction) {
  // Moves by the rows that the bar really has: the option's number at the top, the bottom or with
  // turned tabs, otherwise one. ScrollDocBar gives the new first tab and Arrange applies it.
  const bool rows = FPosition == dpTop || FPosition == dpBottom || IsVertical(FPosition);
  FFirst = ScrollDocBar(FFirst, static_cast<int32_t>(FTabs.size()), FArranged.PerRow, rows ? DocBarRows() : 1,
                        direction < 0 ? -1 : 1);
  Arrange(false);
}

// ---------------------------------------------------------------- hover and close

void TDocBar::SetHotTab(TDocBarButton* tab) {
  if (tab == FHotTab) return;
  if (FHotTab) FHotTab->Invalidate();
  FHotTab = tab;
  if (!tab || !tab->Visible()) {
    FHotTab = nullptr;
    FClose->Hide();
    return;
  }
  const int32_t s = FMetrics.S, size = FMetrics.Close;
  const bool vertical = IsVertical(FPosition);
  const int32_t x = tab->Left() + tab->Width() - s - size;
  // The button goes to the tab's end away from the icon: the top right corner of a horizontal tab,
  // the lower right corner of a turned one.
  const int32_t y = vertical ? tab->Top() + tab->Height() - s - size : tab->Top() + s;
  FClose->SetBounds(x, y, size, size);
  FClose->SetHover(false);
  FClose->Show();
  FClose->BringToFront();
  // The pointer may leave the tab without the tab hearing of it: the bar
  // looks while a tab is hot.
  if (!FHotTabTicking) FHotTabTicking = SetTimer(Handle(), kHotTabTimer, kHotTabTimerMs);
}

void TDocBar::CheckHotTab() {
  // The overflow bar has a hot tab of its own and is checked along with the main bar.
  if (TDocBar* ob = OverflowDocBar()) ob->CheckHotTab();
  if (!FHotTab) return;
  const TPoint p = FHotTab->ScreenToClient(GetCursorPos());
  // The close button lies within the tab's rectangle, so resting on it keeps the tab hot.
  if (p.X >= 0 && p.Y >= 0 && p.X < FHotTab->Width() && p.Y < FHotTab->Height()) return;
  SetHotTab(nullptr);
}

void TDocBar::CloseButtonClick() {
  FClose->Hide();
  TDocBarButton* tab = FHotTab;
  // Forgotten before the command runs, because closing the document can remove the tab. The
  // document is taken from the tab beforehand.
  FHotTab = nullptr;
  if (!tab) return;
  TDoc* doc = tab->Doc();
  if (!IsOpenDocument(doc)) return;
  if (doc != GetActiveDoc()) {
    tab->Hide();
    GetOpenDocumentsService().ActivateDocument(*doc);
  }
  // ExecuteCommand is given no document, so the target is pushed for the length of the command.
  // Each push needs its pop, or later commands would still find this document as their target.
  PushCommandTargetDoc(doc);
  ExecuteCommand(cmdCloseActive);
  PopCommandTargetDoc();
  // A refused close shows the tab again.
  ForgetClosedDocuments();
  Arrange(false);
}

// ---------------------------------------------------------------- clicks

void TDocBar::TabClicked(TDocBarButton& tab, TShiftState shift) {
  if (!DocDispatcherExists()) return;
  // The selection belongs to the dispatcher, not to the bar. The rebuild requested here brings the
  // changed frames to the tabs on both bars.
  UpdateDocBarSelection(GetDocDispatcher().SelectedDocuments, OpenDocs(), GetActiveDoc(), tab.Doc(), shift);
  PendingWork(pwDocBarRebuild) = 1;
  MarkUiDirty();
}

void TDocBar::TabDoubleClicked(TDocBarButton& tab) {
  // Saving by double click is an option; without it the double click does nothing more here.
  if (!(GeneralOptions.FlagsDOn & goDocBarDoubleClickSaves) || !IsOpenDocument(tab.Doc())) return;
  TDoc* doc = tab.Doc();
  GetOpenDocumentsService().ActivateDocument(*doc);
  PushCommandTargetDoc(doc);
  ExecuteCommand(cmdSave);
  PopCommandTargetDoc();
  MarkUiDirty();
}

void TDocBar::TabMiddleClicked(TDocBarButton& tab) {
  TDoc* doc = tab.Doc();
  if (!IsOpenDocument(doc)) return;
  // The close button is hidden before the document closes, as its tab may be the one that goes. If
  // the close is refused, the tab is still there because it was not hidden.
  SetHotTab(nullptr);
  GetOpenDocumentsService().ActivateDocument(*doc);
  PushCommandTargetDoc(doc);
  ExecuteCommand(cmdCloseActive);
  PopCommandTargetDoc();
  ForgetClosedDocuments();
}

void TDocBar::TabContextMenu(TDocBarButton& tab) {
  // The document is activated before the menu opens, so that the menu comes up with the clicked
  // tab's document active.
  if (IsOpenDocument(tab.Doc())) GetOpenDocumentsService().ActivateDocument(*tab.Doc());
  if (TPopupMenu* menu = MainWindowMenus().DocumentBar) {
    const TPoint p = GetCursorPos();
    menu->Popup(p.X, p.Y);
  }
}

// ---------------------------------------------------------------- dragging tabs

TDocBarDropSlot TDocBar::FindDropSlot(TPoint point, bool searchPartner) const {
  TDocBarSlotInput in;
  in.Point = point;
  in.Client = ClientRectOf(*this);
  in.Position = FPosition;
  in.Vertical = IsVertical(FPosition);
  in.OverflowBar = FIsOverflow;
  in.Rows = DocBarRows();
  in.Arranged = FArranged;
  const std::vector<TDoc*> open = OpenDocs();
  for (TDocBarButton* tab : FTabs) {
    const auto it = std::find(open.begin(), open.end(), tab->Doc());
    // Gives the place of each tab's document among the open ones, so that the slot's target can be
    // an index in that list. A closed document gets -1.
    in.OpenIndex.push_back(it == open.end() ? -1 : static_cast<int32_t>(it - open.begin()));
  }
  in.DragDistance = DragThreshold();
  // Hidden tabs take no part: they are beyond the page shown.
  for (size_t i = 0; i < FTabs.size(); ++i)
    if (!FTabs[i]->Visible()) in.Arranged.Tabs[i] = TRect{};
  TDocBarDropSlot slot = FindDocBarDropSlot(in, FMetrics);
  if (slot.Slot >= 0 || FPosition != dpEmbedded || !FPartner || !FPartner->Showing()) return slot;
  // Inside the tool band the other bar's tabs are slots as well, and a
  // point near it is not off the bar.
  const TPoint there = FPartner->ScreenToClient(ClientToScreen(point));
  if (searchPartner) {
    // Passing false keeps the bars from asking each other without end.
    TDocBarDropSlot other = FPartner->FindDropSlot(there, false);
    if (other.Slot >= 0) {
      other.InPartner = true;
      return other;
    }
  }
  // A border of twice the drag distance around the other bar still counts as being on it. This
  // matters because dropping outside closes the document.
  const int32_t d = 2 * in.DragDistance;
  if (there.X >= -d && there.Y >= -d && there.X < FPartner->Width() + d && there.Y < FPartner->Height() + d)
    slot.Outside = false;
  return slot;
}

void TDocBar::BeginTabDrag(TDocBarButton& tab) {
  tab.FDragging = true;
  SetHotTab(nullptr);
}

TRect TDocBar::DropMarker() const {
  if (!FMarker->Visible()) return {};
  return FMarker->BoundsRect();
}

void TDocBar::TabDragMove(TDocBarButton& tab, TPoint point) {
  const TDocBarDropSlot slot = FindDropSlot(point);
  const int32_t own = IndexOfDocument(tab.Doc());
  const std::vector<TDoc*> open = OpenDocs();
  const auto it = std::find(open.begin(), open.end(), tab.Doc());
  const int32_t openIndex = it == open.end() ? -1 : static_cast<int32_t>(it - open.begin());
  (void)own;
  // Both markers are hidden first, as the slot may have moved to the other bar since the last
  // call.
  FMarker->Hide();
  if (FPartner) FPartner->FMarker->Hide();
  if (slot.Slot < 0) {
    // Outside the bars a drop closes the document, which is shown as a possible drop. A point on
    // the bar without a slot does nothing and gets the refusing cursor.
    tab.SetCursor(slot.Outside ? TCursor::crDrag : TCursor::crNoDrop);
    return;
  }
  // Targets are places between documents, so for document 3 both 3 and 4 mean where it already is.
  // Sorted tabs can't be moved by hand at all.
  if (!SortedTabs() && slot.Target != openIndex && slot.Target != openIndex + 1) {
    (slot.InPartner && FPartner ? FPartner : this)->ShowDropMarker(slot, tab);
    tab.SetCursor(TCursor::crDrag);
  } else {
    tab.SetCursor(TCursor::crNoDrop);
  }
}

void TDocBar::ShowDropMarker(const TDocBarDropSlot& slot, const TDocBarButton& tab) {
  // Runs on the bar that owns the slot, in whose coordinates the marker is given. The line is
  // FMetrics.L thick and centred on the boundary.
  const int32_t l = FMetrics.L;
  const bool column = FPosition == dpLeft || FPosition == dpRight;
  // A line along the slot's boundary, as long as the dragged tab.
  if (column)
    FMarker->SetBounds(slot.Marker.X, slot.Marker.Y - l / 2, tab.Width(), l);
  else
    FMarker->SetBounds(slot.Marker.X - l / 2, slot.Marker.Y, l, tab.Height());
  FMarker->Show();
  FMarker->BringToFront();
}

// Ends a drag without moving anything. FLeftDown is cleared along with FDragging, or the next move
// with the button still held would start the drag again.
void TDocBar::CancelTabDrag() {
  FMarker->Hide();
  if (FPartner) FPartner->FMarker->Hide();
  for (TDocBarButton* tab : FTabs)
    if (tab->FDragging) {
      tab->FDragging = false;
      tab->FLeftDown = false;
      tab->Pressed = false;
      tab->SetCursor(TCursor::crDefault);
      tab->Invalidate();
    }
}

void TDocBar::EndTabDrag(TDocBarButton& tab, TPoint point) {
  // Taken before anything else, because the steps below can take the tab off the bar. The caller's
  // TTabHandlerScope keeps the tab object itself until the handler ends.
  TDoc* doc = tab.Doc();
  CancelTabDrag();
  if (!IsOpenDocument(doc)) return;
  const TDocBarDropSlot slot = FindDropSlot(point);
  if (slot.Slot < 0) {
    if (!slot.Outside) return;
    // Dragged off the bar: the document closes, asking about its changes.
    GetOpenDocumentsService().ActivateDocument(*doc);
    PushCommandTargetDoc(doc);
    ExecuteCommand(cmdCloseActive);
    PopCommandTargetDoc();
    ForgetClosedDocuments();
    Arrange(false);
    return;
  }
  const std::vector<TDoc*> open = OpenDocs();
  const auto it = std::find(open.begin(), open.end(), doc);
  if (it == open.end() || SortedTabs() || !DocDispatcherExists()) return;
  const int32_t own = static_cast<int32_t>(it - open.begin());
  int32_t target = slot.Target, index = slot.Slot;
  if (target == own || target == own + 1) return;
  // The target was counted with the document still in its old place, and taking it out moves later
  // places down by one. In A B C D E, dropping B before E has target 4, which becomes 3 and gives
  // A C D B E.
  if (target > own) {
    --target;
    --index;
  }
  GetDocDispatcher().MoveOpenDocument(*doc, static_cast<size_t>(std::max(0, target)));
  if (FPosition == dpEmbedded) {
    // The documents may change bars: both are made again.
    PendingWork(pwDocBarRebuild) = 1;
    // The rebuild replaces this tab while its handler is still running, which is possible because
    // removed tabs are freed later.
    UpdateUiNow();
    return;
  }
  const int32_t from = IndexOfDocument(doc);
  if (from >= 0) {
    // At an edge the same tab object is moved to its new place, so no rebuild is needed. The index
    // is limited to the list as it is after the removal.
    FTabs.erase(FTabs.begin() + from);
    FTabs.insert(FTabs.begin() + std::clamp<int32_t>(index, 0, static_cast<int32_t>(FTabs.size())), &tab);
  }
  FActive = IndexOfDocument(GetActiveDoc());
  Arrange(false);
  UpdateUiNow();
}

// ---------------------------------------------------------------- sizing by the user

bool TDocBar::RowSizingZone(int32_t x, int32_t y) const {
  // The zone is a strip of FMetrics.S along the edge that faces the window's middle. An embedded
  // bar has none, because the band decides its size.
  const int32_t s = FMetrics.S;
  switch (FPosition) {
    case dpTop: return y >= Height() - s;
    case dpBottom: return y < s;
    case dpLeft: return x >= Width() - s;
    case dpRight: return x < s;
    default: return false;
  }
}

void TDocBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // A right press stops the sizing, but the rows or width already applied during the drag remain.
  if (FSizing && button == TMouseButton::mbRight) {
    FSizing = false;
    SetMouseCapture(false);
    return;
  }
  if (button == TMouseButton::mbLeft && RowSizingZone(x, y)) {
    FSizing = true;
    // With the mouse captured, the moves keep coming after the pointer has left the narrow bar.
    SetMouseCapture(true);
    return;
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDocBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  NotePointerOver();
  const bool across = FPosition == dpLeft || FPosition == dpRight;
  SetCursor(FSizing || RowSizingZone(x, y) ? (across ? TCursor::crSizeWE : TCursor::crSizeNS) : TCursor::crDefault);
  if (!FSizing) {
    TCustomControl::MouseMove(shift, x, y);
    return;
  }
  if (!across) {
    // The distance is measured from the window edge that the bar lies on. For a bar 30 high at the
    // bottom, a pointer 20 above it has y = -20 and so a distance of 50.
    const int32_t d = FPosition == dpTop ? y : Height() - y;
    const int32_t rows = DocBarRowsForDistance(d, FMetrics);
    // The option is written and the interface updated only when the number of rows changes, not
    // for each pixel moved.
    if (rows != DocBarRows()) {
      ViewOptions.DocBar[2] = static_cast<uint8_t>(rows);
      UpdateUiNow();
    }
    return;
  }
  const int32_t width = FPosition == dpLeft ? x : Width() - x;
  if (IsVertical(FPosition)) {
    const int32_t columns = DocBarColumnsForWidth(width, FMetrics);
    if (columns != DocBarRows()) {
      ViewOptions.DocBar[2] = static_cast<uint8_t>(columns);
      UpdateUiNow();
    }
  } else {
    // Uses the same limits as Arrange, so the stored width is one that Arrange takes unchanged.
    ViewOptions.DocBarWidth = std::clamp(width, FMetrics.MinSize, std::max(FMetrics.MinSize, DesktopScreenWidth() / 3));
    Arrange(false);
    UpdateUiNow();
  }
}

void TDocBar::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (FSizing && button == TMouseButton::mbLeft) {
    FSizing = false;
    SetMouseCapture(false);
    return;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------- outside drags

void TDocBar::StopDropHover() {
  // Stops the clock but leaves FDropHover alone. DragOver therefore doesn't start it again while
  // the pointer rests on the same tab.
  KillTimer(Handle(), kDropHoverTimer);
  FDropHoverStart = 0;
}

void TDocBar::DragOver(const TDataObject&, TShiftState shift, TPoint pos, uint32_t& effect) {
  if (!(EditOptions.Flags & efDroppedFilesAccepted)) {
    effect = deNone;
    return;
  }
  TDoc* doc = nullptr;
  for (TDocBarButton* tab : FTabs)
    if (tab->Visible() && pos.X >= tab->Left() && pos.X < tab->Left() + tab->Width() && pos.Y >= tab->Top() &&
        pos.Y < tab->Top() + tab->Height())
      doc = tab->Doc();
  // The clock starts afresh when the pointer reaches another tab. The active document's tab starts
  // none, as there is nothing to switch to.
  if (doc != FDropHover) {
    StopDropHover();
    FDropHover = doc;
    if (doc && doc != GetActiveDoc()) {
      // Zero means that no hover is being timed, so a tick count of 0 is stored as 1.
      FDropHoverStart = std::max<uint32_t>(1, GetTickCount31());
      SetTimer(Handle(), kDropHoverTimer, kDropHoverDelayMs);
    }
  }
  // When the source offers both, no key gives a move, Ctrl a copy, and Ctrl with Shift a move
  // again. Where no move is offered the effect is a copy, and away from the tabs there is none.
  const uint32_t allowed = effect | ((shift & ssCtrl) ? deCopy : 0);
  if (!doc || !(allowed & (deCopy | deMove)))
    effect = deNone;
  else if (((shift & ssCtrl) && !(shift & ssShift)) || !(effect & deMove))
    effect = deCopy;
  else
    effect = deMove;
}

void TDocBar::DragLeave() {
  StopDropHover();
  FDropHover = nullptr;
}

void TDocBar::DragDrop(const TDataObject& data, TShiftState, TPoint, uint32_t& effect) {
  StopDropHover();
  FDropHover = nullptr;
  // Nothing is ever taken: the source keeps what it dragged.
  effect = deNone;
  if (!data.HasFormat(CF_HDROP)) {
    // The message box is shown from the posted message, after this call has returned to the drag's
    // source. WndProc clears the flag first, so one drop leads to one box.
    PendingWork(pwNoDropOnTab) = 1;
    PostMessage(Handle(), kNoDropMessage);
  }
}

void TDocBar::CheckDropHover() {
  // The timer alone doesn't decide: the tab must still be hovered and the full delay have passed
  // since the hover began.
  if (!FDropHover || FDropHoverStart == 0 || Elapsed(FDropHoverStart) < kDropHoverDelayMs) return;
  StopDropHover();
  TDoc* doc = FDropHover;
  // The document may have closed or become active while the delay ran.
  if (!IsOpenDocument(doc) || doc == GetActiveDoc()) return;
  TSoundService& sounds = GetSoundService();
  // The switch happens on its own in the middle of a drag, so it is kept silent. The suspend and
  // resume calls have to stay paired.
  sounds.SuspendSounds();
  GetOpenDocumentsService().ActivateDocument(*doc);
  sounds.ResumeSounds();
  UpdateUiNow();
}

void TDocBar::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kDropHoverTimer) {
    CheckDropHover();
    return;
  }
  if (msg.Msg == WM_TIMER && msg.WParam == kHotTabTimer) {
    CheckHotTab();
    if (!FHotTab) {
      // The timer runs only while some tab is hot. SetHotTab starts it again when FHotTabTicking
      // is false.
      KillTimer(Handle(), kHotTabTimer);
      FHotTabTicking = false;
    }
    return;
  }
  if (msg.Msg == kFreeTabsMessage) {
    // A handler may have opened a dialog whose message loop delivers this message too early.
    // Nothing is lost by ignoring it, since the last handler to end posts another.
    if (FTabHandlers > 0) return;
    std::vector<TDocBarButton*> removed;
    // The list is emptied before the tabs are deleted, so a tab removed meanwhile goes onto a
    // fresh list and posts its own message.
    removed.swap(FRemoved);
    for (TDocBarButton* tab : removed) delete tab;
    return;
  }
  if (msg.Msg == kNoDropMessage) {
    if (PendingWork(pwNoDropOnTab)) {
      PendingWork(pwNoDropOnTab) = 0;
      InfoMsg(kNoDropText);
    }
    return;
  }
  TCustomControl::WndProc(msg);
}

// ---------------------------------------------------------------- registration

namespace {

// Connects the bar to code that knows just the TDocBarPanel interface. The bar is made at the
// first Update that wants it shown and finds a main window; until then Control returns null.
class TDocBarPanelImpl : public TDocBarPanel {
 public:
  TControl* Control() override { return gBar; }
  void Update(bool show) override {
    if (!gBar) {
      TMainForm* main = GetMainForm();
      if (!main || !show) return;
      gBar = new TDocBar(main);
      gBar->SetParent(main);
    }
    gBar->Update(show);
  }
};

TDocBarPanelImpl gPanel;

}  // namespace

TDocBar* GetDocBar() { return gBar; }

// Loads the picture again on both bars, for when the clipboard collection is switched on or off
// and the tab has to show the other glyph.
void ReloadVedovoRudaTabIcon() {
  for (TDocBar* bar : {gBar, gBar ? gBar->OverflowDocBar() : nullptr})
    if (bar)
      for (TDocBarButton* tab : bar->Tabs())
        if (IsVedovoRudaTab(tab->Doc())) tab->ReloadIcon();
}

void RegisterDocBar() { SetDocBarPanel(&gPanel); }

void UnregisterDocBar() {
  // Takes the panel away only if it is still this one, so a panel registered by someone else
  // afterwards stays in place.
  if (DocBarPanel() == &gPanel) SetDocBarPanel(nullptr);
}
