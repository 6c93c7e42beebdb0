/*
 * Turns a string with inline control codes into word-wrapped lines, paints them, and reports
 * clicks, drags and hints on the links inside. FormatText drives the work: Layout fills FLines,
 * RebuildLinks fills FLinks, and both store indexes into Text, so a changed Text needs a new
 * FormatText before the next paint or mouse event. Mouse handlers map a point to a line, then to a
 * code unit, then to a link index, kept in FHot and FPressed. PaintLine reads the same codes again
 * from the style saved at the start of the line, so it and Layout must agree on how each code is
 * consumed. The top line lives either in the box or in a caller's variable, and scrolling goes
 * through SetTopLine or ScrollChanged.
 */
#include "foundation/controls/HyperBox.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/controls/DrawUtils.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/input/App.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr uint32_t kDragTimer = 1;
// Milliseconds between two scroll steps while a link is dragged above or below the box.
constexpr uint32_t kDragInterval = 200;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Reads a decimal number (an optional minus, then digits) from text[from,
// to); true when it had a digit.
bool ParseNumber(const std::u16string& text, int32_t from, int32_t to, int64_t& value) {
  bool negative = false, digits = false;
  int64_t v = 0;
  int32_t i = from;
  if (i < to && text[static_cast<size_t>(i)] == u'-') {
    negative = true;
    ++i;
  }
  for (; i < to; ++i) {
    const char16_t c = text[static_cast<size_t>(i)];
    if (c < u'0' || c > u'9') break;
    digits = true;
    // Further digits are still consumed but no longer added once v reaches 2^32, so v stays below
    // about 4.3e10 and cannot overflow 64 bits.
    if (v < 0x100000000LL) v = v * 10 + (c - u'0');
  }
  value = negative ? -v : v;
  return digits;
}

// The closing code of a group opened at open, or the last index of the text
// when it is missing (the group takes the rest).
int32_t GroupEnd(const std::u16string& text, int32_t open, char16_t closer) {
  // The search starts after the opener because in most groups opener and closer are the same code.
  const size_t j = text.find(closer, static_cast<size_t>(open) + 1);
  return j == std::u16string::npos ? static_cast<int32_t>(text.size()) - 1 : static_cast<int32_t>(j);
}

char16_t GroupCloser(char16_t opener) { return opener == hbIdStart ? hbIdEnd : opener; }

bool IsGroupOpener(char16_t c) {
  return c == hbIdStart || c == hbHint || c == hbTextColor || c == hbBackColor || c == hbGlyph || c == hbSwatch;
}

// Widens byte by byte, which is right only for ASCII; the callers pass digits, a minus and a
// colon.
std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::u16string EscapeHyperText(std::u16string_view text) {
  std::u16string out(text);
  // One unit replaces one unit, so length and indexes stay the same. A tab (9) becomes U+2409
  // instead of being read as a checked box.
  for (char16_t& c : out)
    if (c >= 1 && c < 32) c = static_cast<char16_t>(0x2400 + c);
  return out;
}

std::u16string MakeHyperLink(int32_t id, std::u16string_view text) {
  std::u16string s;
  s += hbLink;
  s += hbIdStart;
  s += Ascii16(std::to_string(id));
  s += hbIdEnd;
  // Escaping comes before the closing code is added; otherwise a code 1 inside the text would end
  // the link early.
  s += EscapeHyperText(text);
  s += hbLink;
  return s;
}

std::u16string MakeHyperLink2(int32_t id1, int32_t id2, std::u16string_view text) {
  std::u16string s;
  s += hbLink;
  s += hbIdStart;
  // RebuildLinks splits the pair at the colon, so 7 and 12 travel as "7:12".
  s += Ascii16(std::to_string(id1) + ":" + std::to_string(id2));
  s += hbIdEnd;
  s += EscapeHyperText(text);
  s += hbLink;
  return s;
}

// ---------------------------------------------------------------- THyperBox

THyperBox::THyperBox(TComponent* owner) : TCustomControl(owner) {
  // It has no keys of its own: a click on a link leaves the keyboard with
  // the control that had it (or gives it to a parent that takes it, a tree).
  SetFocusable(false);
  BackColor = InterfaceColors.Surface;
  TextColor = InterfaceColors.Text;
  FScrollBar = new TScrollBarEx(this);
  FScrollBar->Vertical = true;
  FScrollBar->SetParent(this);
  // The bar stays hidden until FormatText finds more lines than VisibleLines.
  FScrollBar->Hide();
  FScrollBar->OnChange = [this](TScrollBarEx*) { ScrollChanged(); };
}

THyperBox::~THyperBox() { KillTimer(Handle(), kDragTimer); }

// Lines already laid out keep the earlier colours in their State and Back, so the text has to be
// formatted again before the new ones show everywhere.
void THyperBox::ApplyColors() {
  BackColor = InterfaceColors.Surface;
  TextColor = InterfaceColors.Text;
  LinkColor = InterfaceColors.Link;
  HotLinkColor = InterfaceColors.HotLink;
  AltColor = InterfaceColors.Dimmed2;
}

int32_t THyperBox::TopMargin() const { return ScaleByDpi(4); }
int32_t THyperBox::HMargin() const { return ScaleByDpi(8); }

// The two indents add up: with both switches on, the line starts 12 + 22 = 34 units in, before
// scaling.
int32_t THyperBox::Indent(uint8_t switches) const {
  int32_t x = 0;
  if (switches & hbsIndent1) x += ScaleByDpi(12);
  if (switches & hbsIndent2) x += ScaleByDpi(22);
  return x;
}

// Measures once and caches; 0 means not measured yet. It also sets FTextHeight, so PaintLine must
// call it before centring text. Unscaled, a text height of 13 gives max(16, 18, FMinLineHeight),
// which is 18 without a larger request.
int32_t THyperBox::GetLineHeight() {
  if (FLineHeight == 0) {
    TCanvas& c = Canvas();
    c.Font = Font();
    FTextHeight = c.TextMetrics().Height;
    FLineHeight = std::max({FTextHeight + ScaleByDpi(3), ScaleByDpi(18), FMinLineHeight});
  }
  return FLineHeight;
}

void THyperBox::SetLineHeight(int32_t h) {
  FMinLineHeight = h;
  // Clearing the cache forces the next call to measure again with the new minimum.
  FLineHeight = 0;
  GetLineHeight();
}

int32_t THyperBox::CharWidth(char32_t ch, bool bold) {
  // Code points end at 0x10FFFF, so the top bit is free to keep bold and regular widths apart in
  // one map.
  const uint32_t key = static_cast<uint32_t>(ch) | (bold ? 0x80000000u : 0);
  if (const auto it = FWidthCache.find(key); it != FWidthCache.end()) return it->second;
  TCanvas& c = Canvas();
  c.Font = Font();
  c.Font.Style = bold ? (c.Font.Style | fsBold) : (c.Font.Style & ~fsBold);
  std::u16string s;
  // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper bits
  // give 0xD83D and lower ten bits 0xDE00.
  if (ch >= 0x10000) {
    s += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
    s += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
  } else {
    s += static_cast<char16_t>(ch);
  }
  const int32_t w = c.TextExtentW(s).cx;
  FWidthCache.emplace(key, w);
  return w;
}

// Greedy wrapping: items are added until one would pass W, then the line goes back to just after
// its last space, or breaks in mid-word if it had none. Each line's Widths has exactly one entry
// per code unit, which hit testing and painting index by position. An empty Text gives no lines,
// and a break at the very end adds no empty line after it.
void THyperBox::Layout(int32_t W) {
  FLines.clear();
  FWidest = 0;
  // Widths depend on the font, so they are measured afresh for each layout.
  FWidthCache.clear();
  // This style runs on from line to line; a line break resets none of it.
  THBStyle st{false, TextColor, BackColor, 0};
  const int32_t n = static_cast<int32_t>(Text.size());
  const auto at = [&](int32_t i) { return Text[static_cast<size_t>(i)]; };
  int32_t i = 0;
  while (i < n) {
    THBLine line;
    line.Start = i;
    line.State = st;
    line.Back = st.Back;
    int32_t x = Indent(st.Switches);
    bool visible = false;
    bool ended = false;
    // The state just after the last space of the line, so that a wrap can undo everything read
    // since then.
    struct {
      int32_t Index = -1;
      int32_t X = 0;
      size_t Count = 0;
      THBStyle State;
    } brk;
    const auto zeros = [&](int32_t count) { line.Widths.insert(line.Widths.end(), static_cast<size_t>(count), 0); };
    while (i < n && !ended) {
      const char16_t c = at(i);
      // Mark-up without width.
      if (IsGroupOpener(c) && c != hbGlyph && c != hbSwatch) {
        const int32_t j = GroupEnd(Text, i, GroupCloser(c));
        int64_t v = 0;
        const bool has = ParseNumber(Text, i + 1, j, v);
        if (c == hbTextColor) st.Color = has ? static_cast<TColor>(v) : TextColor;
        if (c == hbBackColor) {
          st.Back = has ? static_cast<TColor>(v) : BackColor;
          // A line has a single background over its full width. A code before the first visible
          // item sets it; a later one takes effect from the next line.
          if (!visible) line.Back = st.Back;
        }
        zeros(j - i + 1);
        i = j + 1;
        continue;
      }
      switch (c) {
        case hbLink:
        case hbInactiveLink:
        case hbIdEnd:
          zeros(1);
          ++i;
          continue;
        case hbBold:
          st.Bold = !st.Bold;
          zeros(1);
          ++i;
          continue;
        case hbAltColor:
          st.Color = st.Color != AltColor ? AltColor : TextColor;
          zeros(1);
          ++i;
          continue;
        case hbBreak:
          zeros(1);
          ++i;
          ended = true;
          continue;
        case hbIndent1:
        case hbIndent2:
        case hbCenter:
        case hbRight:
          // Maps codes 20 to 23 to the bits 1, 2, 4 and 8, so the codes must stay consecutive and
          // in the same order as the hbs constants.
          st.Switches ^= static_cast<uint8_t>(1 << (c - hbIndent1));
          // LineStartX reads the switches from the line's State, so a leading code has to be
          // written back there. Once something is visible, the switch waits for the next line.
          if (!visible) {
            line.State.Switches = st.Switches;
            x = Indent(st.Switches);
          }
          zeros(1);
          ++i;
          continue;
        case hbRule:
          // A rule gets a line of its own.
          if (!visible) {
            zeros(1);
            ++i;
          }
          ended = true;
          continue;
        default:
          break;
      }
      // Items with a width.
      int32_t w = 0, units = 1;
      switch (c) {
        case hbMinusBox:
        case hbPlusBox:
        case hbBlank: w = ScaleByDpi(13); break;
        case hbUnchecked:
        case hbChecked: w = ScaleByDpi(18); break;
        case hbGlyph:
        case hbSwatch:
          w = ScaleByDpi(16);
          // The whole group counts as one item: its opener carries the width and its other units
          // get 0.
          units = GroupEnd(Text, i, c) - i + 1;
          break;
        case u' ':
        case hbNoBreakSpace: w = CharWidth(u' ', st.Bold); break;
        default:
          if (IsHigh(c) && i + 1 < n && IsLow(at(i + 1))) {
            // Joins the pair into one code point for measuring: 0xD83D and 0xDE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            w = CharWidth(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (at(i + 1) - 0xDC00), st.Bold);
            units = 2;
          } else {
            w = CharWidth(c, st.Bold);
          }
      }
      // A space may hang over the edge, so it never starts a wrapped line. Requiring something
      // visible puts at least one item on every line, even when W is smaller than a character or
      // negative. With 10-pixel characters and W = 100, "hello world" overflows at the d, returns
      // to index 6, and "world" starts the next line.
      if (c != u' ' && visible && x + w > W) {
        if (brk.Index >= 0) {
          i = brk.Index;
          line.Widths.resize(brk.Count);
          x = brk.X;
          // Mark-up between the space and the overflow is read again on the next line, so its
          // effect must be taken back here or a toggle such as bold would apply twice.
          st = brk.State;
        }
        ended = true;
        continue;
      }
      line.Widths.push_back(w);
      zeros(units - 1);
      x += w;
      i += units;
      visible = true;
      // Only an ordinary space is a break point; a no-break space has the same width but is not
      // recorded.
      if (c == u' ') {
        brk.Index = i;
        brk.X = x;
        brk.Count = line.Widths.size();
        brk.State = st;
      }
    }
    line.Length = i - line.Start;
    line.Width = x;
    FWidest = std::max(FWidest, x);
    FLines.push_back(std::move(line));
  }
}

// Finds links in one pass over Text, so FLinks comes out sorted and without overlaps, as the
// binary search in LinkIndexOf requires.
void THyperBox::RebuildLinks() {
  FLinks.clear();
  const int32_t n = static_cast<int32_t>(Text.size());
  int32_t i = 0;
  while (i < n) {
    const char16_t c = Text[static_cast<size_t>(i)];
    if (c != hbLink && c != hbInactiveLink) {
      ++i;
      continue;
    }
    THyperBoxHLink link;
    link.Flags = c == hbInactiveLink ? hlfInactive : 0;
    // Indexes are 1-based: for the units 1, 2, '7', 3, 'G', 'o', 1 the link gets StartIndex 1 and
    // EndIndex 7.
    link.StartIndex = i + 1;
    int32_t j = i + 1;
    if (j < n && Text[static_cast<size_t>(j)] == hbIdStart) {
      const int32_t end = GroupEnd(Text, j, hbIdEnd);
      int64_t v = 0;
      if (ParseNumber(Text, j + 1, end, v)) link.Id1 = static_cast<int32_t>(v);
      // The search runs through the whole text, so a colon only counts before the end of the id
      // group; one in the shown text must not be taken for a second id.
      const size_t colon = Text.find(u':', static_cast<size_t>(j));
      if (colon != std::u16string::npos && static_cast<int32_t>(colon) < end &&
          ParseNumber(Text, static_cast<int32_t>(colon) + 1, end, v))
        link.Id2 = static_cast<int32_t>(v);
      j = end + 1;
    }
    if (j < n && Text[static_cast<size_t>(j)] == hbHint) {
      const int32_t end = GroupEnd(Text, j, hbHint);
      link.Hint = Utf16ToUtf8(std::u16string_view(Text).substr(static_cast<size_t>(j + 1),
                                                              static_cast<size_t>(std::max(0, end - j - 1))));
      j = end + 1;
    }
    while (j < n && Text[static_cast<size_t>(j)] != hbLink && Text[static_cast<size_t>(j)] != hbInactiveLink) ++j;
    // A link without a closing code reaches to the last unit of the text.
    link.EndIndex = std::min(j, n - 1) + 1;
    FLinks.push_back(std::move(link));
    // Steps over the closing code, which would otherwise be read as the start of another link.
    i = j + 1;
  }
}

// The highest top line that still fills the view: 10 lines with 4 visible give 6.
int32_t THyperBox::MaxTopLine() const {
  if (VisibleLines == AllLines) return 0;
  return std::max(0, static_cast<int32_t>(FLines.size()) - VisibleLines);
}

void THyperBox::SetTopLine(int32_t v) {
  v = std::clamp(v, 0, MaxTopLine());
  if (v == TopLine()) return;
  (FTopLineVar ? *FTopLineVar : FTopLine) = v;
  // The new top line is already stored, so if the bar reports this change, ScrollChanged sees no
  // difference and OnScroll is not raised a second time.
  if (FScrollBar->Visible()) FScrollBar->SetPosition(v);
  // The text moved under a resting pointer, so another link may be hot now.
  UpdateHotLink();
  Invalidate();
  if (OnScroll) OnScroll(this);
}

void THyperBox::FitVisibleLinesToHeight() {
  // Counts whole lines only: a height of 200 with margins of 4 and lines of 18 gives 192 / 18 =
  // 10. The result is at least 1, even for a box with no height.
  VisibleLines = std::max(1, (Height() - 2 * TopMargin()) / std::max(1, GetLineHeight()));
}

bool THyperBox::ScrollByWheel(int32_t delta) {
  if (VisibleLines == AllLines) return false;
  // A notch is 120, so turning up by one notch moves the top line by -3. Amounts below 40 move
  // nothing. The result true means that the box has a line limit, not that the top line moved.
  SetTopLine(TopLine() - delta / 40);
  return true;
}

void THyperBox::FormatText(int32_t width, int32_t* topLine) {
  // The pointer is kept after the call, and a later call without one goes on using it, so the
  // variable must live as long as the box uses it.
  if (topLine) FTopLineVar = topLine;
  GetLineHeight();
  int32_t W = (width ? width : Width()) - 2 * HMargin();
  FFormatWidth = W;
  Layout(W);
  const int32_t count = static_cast<int32_t>(FLines.size());
  int32_t& top = FTopLineVar ? *FTopLineVar : FTopLine;
  // Whether the bar is needed is only known after a layout at full width. If it is, the text is
  // laid out again in the narrower space, which can give more lines, so the limits below use the
  // second count.
  if (VisibleLines != AllLines && count > VisibleLines) {
    const int32_t barWidth = UiMetrics.VScrollWidth;
    W -= barWidth;
    FFormatWidth = W;
    Layout(W);
    const int32_t lines = static_cast<int32_t>(FLines.size());
    top = std::clamp(top, 0, std::max(0, lines - VisibleLines));
    if (!PaintingSuspended) {
      FScrollBar->Min = 0;
      FScrollBar->Max = lines - 1;
      FScrollBar->LargeChange = std::max(1, VisibleLines - 1);
      FScrollBar->Page = VisibleLines;
      FScrollBar->Position = top;
      FScrollBar->SetBounds(Width() - barWidth - 2, 2, barWidth, Height() - 4);
      FScrollBar->UpdateLayout(Height() - 4);
      FScrollBar->Show();
      FScrollBar->Invalidate();
    }
  } else {
    if (VisibleLines != AllLines) top = 0;
    FScrollBar->Hide();
  }
  RebuildLinks();
  // Link indexes refer to the list just replaced. FHot is cleared directly, without an event;
  // UpdateHotLink then reports a link if one lies under the pointer.
  FPressed = -1;
  FHot = -1;
  UpdateHotLink();
  if (!PaintingSuspended) Invalidate();
}

// The line's Width already includes its indent, so centring happens in the space right of the
// indent and right alignment ends at the format width. With margin 8, indent 12, format width 200
// and Width 100, a centred line starts at 8 + 12 + 50 = 70 and a right-aligned one at 120.
int32_t THyperBox::LineStartX(const THBLine& line) const {
  int32_t x = HMargin() + Indent(line.State.Switches);
  if (line.State.Switches & hbsCenter)
    x += (FFormatWidth - line.Width) / 2;
  else if (line.State.Switches & hbsRight)
    x += FFormatWidth - line.Width;
  return x;
}

int32_t THyperBox::LinkIndexOf(int32_t pos) const {
  // Links are in text order and do not overlap.
  const int32_t p = pos + 1;
  // Finds the first link that starts after p; only the one before it can contain p. With links
  // 1..7 and 10..16, p = 9 picks the first, whose end is too low, so the result is -1.
  auto it = std::upper_bound(FLinks.begin(), FLinks.end(), p,
                             [](int32_t v, const THyperBoxHLink& l) { return v < l.StartIndex; });
  if (it == FLinks.begin()) return -1;
  --it;
  return p <= it->EndIndex ? static_cast<int32_t>(it - FLinks.begin()) : -1;
}

int32_t THyperBox::LinkIndexAt(int32_t x, int32_t y) {
  const int32_t lh = GetLineHeight();
  if (y < TopMargin() || x < 0 || x >= Width()) return -1;
  const int32_t index = (y - TopMargin()) / lh + TopLine();
  if (index >= static_cast<int32_t>(FLines.size())) return -1;
  // AllLines is tested first because adding a top line to INT32_MAX would overflow.
  if (VisibleLines != AllLines && index >= TopLine() + VisibleLines) return -1;
  const THBLine& line = FLines[static_cast<size_t>(index)];
  const int32_t px = x - HOffset;
  int32_t cx = LineStartX(line);
  if (px < cx) return -1;
  for (size_t k = 0; k < line.Widths.size(); ++k) {
    const int32_t w = line.Widths[k];
    // Units without width are passed over, so a hit always falls on an item that takes up space. A
    // point right of the last item finds no link.
    if (w > 0 && px < cx + w) return LinkIndexOf(line.Start + static_cast<int32_t>(k));
    cx += w;
  }
  return -1;
}

// The pointer leads into FLinks and is valid only until the next FormatText.
const THyperBoxHLink* THyperBox::HitTest(int32_t x, int32_t y) { return LinkAt(LinkIndexAt(x, y)); }

void THyperBox::SetHot(int32_t link) {
  if (link == FHot) return;
  // Stored before the event, so that a handler asking for HotLink gets the new one.
  FHot = link;
  if (OnHotLinkChange) OnHotLinkChange(this);
  Invalidate();
}

// A negative X stands for no pointer over the box, as MouseLeave sets it.
void THyperBox::UpdateHotLink() { SetHot(FPointer.X < 0 ? -1 : LinkIndexAt(FPointer.X, FPointer.Y)); }

void THyperBox::UpdateCursor() {
  // A pressed link keeps its pointer shape even when the mouse moves off it.
  const int32_t li = FPressed >= 0 ? FPressed : FHot;
  const THyperBoxHLink* link = LinkAt(li);
  TCursor cursor = TCursor::crDefault;
  if (link && (li == FPressed || !link->Inactive()) && (HandCursor || OnLinkCursor))
    cursor = OnLinkCursor ? OnLinkCursor(this, link->Id1) : TCursor::crHandPoint;
  if (cursor != Cursor()) SetCursor(cursor);
}

void THyperBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  FPointer = {x, y};
  SetHot(LinkIndexAt(x, y));
  if (shift & ssDouble) {
    // The second press of a double click is the double click itself.
    if (const THyperBoxHLink* link = LinkAt(FHot); link && OnLinkClick) {
      // The handler may format the text again, which empties FLinks, so it is given a copy.
      const THyperBoxHLink copy = *link;
      OnLinkClick(this, copy, TPoint{x, y}, true);
    }
    // FPressed is left unset, so the release that follows does not report another click.
    return;
  }
  FPressed = FHot;
  FPressPoint = {x, y};
  Invalidate();
}

void THyperBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  FPointer = {x, y};
  SetHot(LinkIndexAt(x, y));
  if (FPressed >= 0 && LinkDragging && OnLinkDrag) {
    // The move must exceed the limit in one direction: with a DragWidth of 4, 4 pixels are still a
    // click and 5 start the drag.
    if (!FDragging && (std::abs(x - FPressPoint.X) > UiMetrics.DragWidth ||
                       std::abs(y - FPressPoint.Y) > UiMetrics.DragHeight)) {
      const THyperBoxHLink copy = FLinks[static_cast<size_t>(FPressed)];
      // A drag first reports a plain click at the press point, before the first OnLinkDrag.
      if (!copy.Inactive() && OnLinkClick) OnLinkClick(this, copy, FPressPoint, false);
      // That click may have rebuilt the links and reset FPressed, so the link is looked up again
      // where the button went down.
      FPressed = LinkIndexAt(FPressPoint.X, FPressPoint.Y);
      FDragging = true;
      FDragTimer = true;
      // Mouse moves stop when the pointer rests outside the box; the timer keeps the scrolling
      // going.
      SetTimer(Handle(), kDragTimer, kDragInterval);
    }
    if (FDragging) {
      TCursor cursor = TCursor::crDrag;
      OnLinkDrag(this, cursor);
      SetCursor(cursor);
      // Returning here keeps UpdateCursor from replacing the drag pointer.
      return;
    }
  }
  UpdateCursor();
}

void THyperBox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  // Taken before the reset, so the press is already over when a handler runs.
  const int32_t pressed = FPressed;
  FPressed = -1;
  if (FDragging) {
    FDragging = false;
    FDragTimer = false;
    KillTimer(Handle(), kDragTimer);
    Invalidate();
    if (OnLinkDragEnd) OnLinkDragEnd(this);
    return;
  }
  Invalidate();
  // FormatText sets FPressed to -1 when it rebuilds the links, so a value from 0 up is a valid
  // index. A click counts only if the button is released over the same link.
  if (pressed >= 0 && OnLinkClick && !FLinks[static_cast<size_t>(pressed)].Inactive() &&
      LinkIndexAt(x, y) == pressed) {
    const THyperBoxHLink copy = FLinks[static_cast<size_t>(pressed)];
    OnLinkClick(this, copy, TPoint{x, y}, false);
    return;
  }
  UpdateCursor();
}

void THyperBox::MouseLeave() {
  FPointer = {-1, -1};
  SetHot(-1);
}

// Drops a press or drag without raising OnLinkClick or OnLinkDragEnd.
void THyperBox::CancelMode() {
  KillTimer(Handle(), kDragTimer);
  FDragging = false;
  FDragTimer = false;
  FPressed = -1;
  SetHot(-1);
  Invalidate();
}

std::string THyperBox::HintAt(int32_t x, int32_t y, TRect& bound) {
  const int32_t li = LinkIndexAt(x, y);
  const THyperBoxHLink* link = LinkAt(li);
  if (!link || link->Inactive() || !OnLinkHint) return "";
  std::string text;
  const THyperBoxHLink copy = *link;
  OnLinkHint(this, copy, text);
  const int32_t lh = GetLineHeight();
  const int32_t row = (y - TopMargin()) / lh;
  // The area is the full display row, counted from the top of the view and not from the first
  // line: y = 45 with margin 4 and lines of 18 is row 2, from 40 to 58. It is left unset when
  // there is no hint.
  bound = Rect(0, TopMargin() + row * lh, Width(), TopMargin() + (row + 1) * lh);
  return text;
}

void THyperBox::ScrollChanged() {
  const int32_t top = std::clamp(FScrollBar->Position, 0, MaxTopLine());
  FScrollBar->SetPosition(top);
  if (top == TopLine()) return;
  (FTopLineVar ? *FTopLineVar : FTopLine) = top;
  UpdateHotLink();
  Invalidate();
  if (OnScroll) OnScroll(this);
}

void THyperBox::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kDragTimer) {
    if (!FDragging) {
      KillTimer(Handle(), kDragTimer);
      return;
    }
    // The further the pointer is outside, the faster the scrolling: with lines of 18, Y = -5 moves
    // one line a tick and Y = -40 two.
    const int32_t lh = GetLineHeight();
    const int32_t top = TopLine();
    if (FPointer.Y < 0 && top > 0)
      SetTopLine(top - std::max(1, -FPointer.Y / lh));
    else if (FPointer.Y >= Height() && top < MaxTopLine())
      SetTopLine(top + std::max(1, (FPointer.Y - Height()) / lh));
    return;
  }
  TCustomControl::WndProc(msg);
}

void THyperBox::PaintLine(TCanvas& c, const THBLine& line, int32_t y) {
  const int32_t lh = GetLineHeight();
  const int32_t textY = y + (lh - FTextHeight) / 2;
  const int32_t mid = y + lh / 2;
  // Works on a copy, as the codes in the line change the style while it is drawn.
  THBStyle st = line.State;
  int32_t x = HOffset + LineStartX(line);
  const int32_t end = line.Start + line.Length;
  // Spaces at the end of the line are not drawn.
  int32_t drawEnd = end;
  // Walks back over trailing spaces and the mark-up among them, so that a link's underline does
  // not run on past its last word.
  for (int32_t k = end - 1; k >= line.Start; --k) {
    const char16_t ch = Text[static_cast<size_t>(k)];
    const int32_t w = line.Widths[static_cast<size_t>(k - line.Start)];
    if (w == 0) continue;
    if (ch != u' ' && ch != hbNoBreakSpace) break;
    drawEnd = k;
  }

  const auto linkStyle = [&](int32_t pos, TColor& color, bool& underline) {
    const int32_t li = LinkIndexOf(pos);
    const THyperBoxHLink* link = LinkAt(li);
    underline = false;
    color = st.Color;
    if (!link || link->Inactive()) return;
    if (li == FPressed || li == FHot) {
      // With LinksActive off, a hot link changes colour only where its text already has the link
      // colour.
      color = LinksActive ? HotLinkColor : (st.Color == LinkColor ? HotLinkColor : st.Color);
    } else if (LinksActive) {
      color = LinkColor;
      // This runs for each drawn character of a link that is neither hot nor pressed, so a handler
      // is called many times per paint.
      if (OnLinkColor) {
        const THyperBoxHLink copy = *link;
        OnLinkColor(this, copy, color);
      }
    }
    // While a link is pressed, another link under the pointer is not underlined unless a drag is
    // on.
    underline = LinksActive && (li == FPressed || (li == FHot && (FPressed < 0 || FDragging)));
  };
  const auto linkHot = [&](int32_t pos) {
    const int32_t li = LinkIndexOf(pos);
    return li >= 0 && (li == FHot || li == FPressed);
  };

  std::u16string run;
  std::vector<int32_t> advances;
  int32_t runX = 0;
  TColor runColor = 0;
  bool runUnderline = false, runBold = false;
  // Draws the collected text in one call. The explicit advances keep each character where Layout
  // measured it, so that what is seen matches what is hit. The clear brush leaves the line's
  // background as it is.
  const auto flush = [&] {
    if (run.empty()) return;
    c.Font = Font();
    c.Font.Style = (c.Font.Style & ~(fsBold | fsUnderline)) | (runBold ? fsBold : 0) | (runUnderline ? fsUnderline : 0);
    c.Font.Color = runColor;
    c.Brush.Style = TBrushStyle::bsClear;
    c.ExtTextOut(runX, textY, run, advances.data());
    c.Brush.Style = TBrushStyle::bsSolid;
    run.clear();
    advances.clear();
  };

  for (int32_t k = line.Start; k < end;) {
    const char16_t ch = Text[static_cast<size_t>(k)];
    const int32_t w = line.Widths[static_cast<size_t>(k - line.Start)];
    if (IsGroupOpener(ch)) {
      flush();
      const int32_t j = std::min(GroupEnd(Text, k, GroupCloser(ch)), end - 1);
      int64_t v = 0;
      const bool has = ParseNumber(Text, k + 1, j, v);
      if (ch == hbTextColor) st.Color = has ? static_cast<TColor>(v) : TextColor;
      if (ch == hbBackColor) st.Back = has ? static_cast<TColor>(v) : BackColor;
      if (ch == hbGlyph && has) {
        // The strip cell drawn transparently: its top-left pixel's colour
        // is the transparent one.
        const TBitmap glyph = MakeGlyphBitmap(static_cast<int32_t>(v), BackColor);
        const bool hot = linkHot(k);
        const bool invert = InvertGlyphsInDarkMode && InterfaceColors.Dark;
        const TColor transparent = glyph.Pixel(0, 0);
        const int32_t gx = x + (w - glyph.Width()) / 2, gy = mid - glyph.Height() / 2;
        TBitmap& target = *c.Target();
        for (int32_t py = 0; py < glyph.Height(); ++py)
          for (int32_t px = 0; px < glyph.Width(); ++px) {
            TColor p = glyph.Pixel(px, py);
            if (p == transparent) continue;
            // Moves each channel halfway to white: 100 becomes 100 + 155 / 2 = 177.
            if (hot) p = RGBColor(GetRValue(p) + (255 - GetRValue(p)) / 2, GetGValue(p) + (255 - GetGValue(p)) / 2,
                                  GetBValue(p) + (255 - GetBValue(p)) / 2);
            if (invert) p ^= 0xFFFFFF;
            const int32_t tx = gx + px, ty = gy + py;
            // Pixels go straight into the target bitmap, so parts outside it must be skipped here.
            if (tx >= 0 && ty >= 0 && tx < target.Width() && ty < target.Height()) target.SetPixel(tx, ty, p);
          }
      }
      if (ch == hbSwatch) {
        const int32_t s = ScaleByDpi(14);
        const TRect r = Bounds(x + (w - s) / 2, mid - s / 2, s, s);
        c.Brush = TBrushSpec{has ? static_cast<TColor>(v) : BackColor};
        c.FillRect(r);
        c.Brush = TBrushSpec{0x808080};
        c.FrameRect(r);
      }
      x += w;
      k = j + 1;
      continue;
    }
    switch (ch) {
      case hbBold:
        flush();
        st.Bold = !st.Bold;
        break;
      case hbAltColor:
        flush();
        st.Color = st.Color != AltColor ? AltColor : TextColor;
        break;
      case hbMinusBox:
      case hbPlusBox: {
        flush();
        const int32_t s = ScaleByDpi(9);
        const TRect r = Bounds(x + (w - s) / 2, mid - s / 2, s, s);
        const bool thick = linkHot(k);
        c.Brush = TBrushSpec{st.Color};
        c.FrameRect(r);
        if (thick) c.FrameRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));
        c.FillRect(Rect(r.Left + 2, mid, r.Right - 2, mid + 1));
        // The vertical stroke that makes a plus of the minus; at size 9 it sits at offset 4, the
        // middle column.
        if (ch == hbPlusBox) c.FillRect(Rect(r.Left + s / 2, r.Top + 2, r.Left + s / 2 + 1, r.Bottom - 2));
        break;
      }
      case hbUnchecked:
      case hbChecked: {
        flush();
        const int32_t s = ScaleByDpi(13);
        const TRect r = Bounds(x + (w - s) / 2, mid - s / 2, s, s);
        c.Brush = TBrushSpec{0xFFFFFF};
        c.FillRect(r);
        if (linkHot(k)) {
          c.Brush = TBrushSpec{0x808080};
          c.FrameRect(r);
        } else {
          Draw3DFrame(c, r, 0x808080, 0xFFFFFF);
          Draw3DFrame(c, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 0x404040, 0xE0E0E0);
        }
        if (ch == hbChecked) {
          c.Pen = TPenSpec{0x000000, std::max(1, ScaleByDpi(2))};
          c.Polyline({{r.Left + 3, mid}, {r.Left + s / 2 - 1, r.Bottom - 4}, {r.Right - 3, r.Top + 3}});
        }
        break;
      }
      case hbRule:
        flush();
        c.Brush = TBrushSpec{0xFFC0C0};
        // The rule spans the whole format width from the margin, whatever the indent.
        c.FillRect(Rect(HOffset + HMargin(), mid - 1, HOffset + HMargin() + FFormatWidth, mid));
        c.Brush = TBrushSpec{0xE0E0E0};
        c.FillRect(Rect(HOffset + HMargin(), mid, HOffset + HMargin() + FFormatWidth, mid + 1));
        break;
      default:
        // Codes without width, such as link ends, leave the run open, since they do not shift the
        // text after them.
        if (w > 0 && ch != hbBlank && k < drawEnd) {
          TColor color;
          bool underline;
          linkStyle(k, color, underline);
          if (!run.empty() && (color != runColor || underline != runUnderline || st.Bold != runBold)) flush();
          if (run.empty()) {
            runX = x;
            runColor = color;
            runUnderline = underline;
            runBold = st.Bold;
          }
          run += ch == hbNoBreakSpace ? u' ' : ch;
          advances.push_back(w);
          // The low half of a pair travels with its high half.
          if (IsHigh(ch) && k + 1 < end && IsLow(Text[static_cast<size_t>(k + 1)])) {
            run += Text[static_cast<size_t>(k + 1)];
            advances.push_back(0);
            ++k;
          }
        } else if (w > 0) {
          // A gap moves x without adding to the run, so text after it has to start a new run at
          // its own x.
          flush();
        }
        break;
    }
    x += w;
    ++k;
  }
  flush();
}

void THyperBox::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{BackColor};
  c.FillRect(ClientRect());
  const int32_t lh = GetLineHeight();
  const int32_t top = TopLine();
  const int32_t count = static_cast<int32_t>(FLines.size());
  // AllLines is handled apart because top + INT32_MAX would overflow.
  const int32_t last = VisibleLines == AllLines ? count : std::min(count, top + VisibleLines);
  for (int32_t li = top; li < last; ++li) {
    const int32_t y = TopMargin() + (li - top) * lh;
    if (y >= Height()) break;
    const THBLine& line = FLines[static_cast<size_t>(li)];
    c.Brush = TBrushSpec{line.Back};
    // The strip covers the full width, edges included, which is why the border is drawn after all
    // lines.
    c.FillRect(Rect(0, y, Width(), y + lh));
    PaintLine(c, line, y);
  }
  if (Border) {
    const TRect r = ClientRect();
    if (FlatBorder) {
      c.Brush = TBrushSpec{0x808080};
      c.FrameRect(r);
    } else {
      Draw3DFrame(c, r, 0x808080, BackColor);
      Draw3DFrame(c, Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 0x404040, 0xC0C0C0);
    }
  }
}
