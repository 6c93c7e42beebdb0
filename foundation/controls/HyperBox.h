// The hypertext box: a read-only view of a UTF-16 text with an inline
// mark-up of control characters (links with numeric ids and hints, bold,
// colours, indents, alignment, small pictures, swatches, check boxes and
// rules), word-wrapped into lines and scrolled by the program's own scroll
// bar.
//
// Mark-up (code units):
//   1 ... 1      a link: 1, 2, id digits [":" second id], 3, [4 hint 4],
//                shown text, 1.  5 ... 5 (or 5 ... 1) is an inactive link.
//   6, 7         a box with a minus / plus sign (13 px)
//   8, 9         a check box, clear / checked (18 px)
//   11           a blank of 13 px
//   12           bold on / off
//   13           line break
//   14 n 14      text colour n (decimal); 14 14 the default colour
//   15           alternate colour on / off
//   16 n 16      background of the line; 16 16 the default
//   17           a rule over the format width, then the line ends
//   18 n 18      cell n of the shared glyph strip (16 px)
//   19 n 19      a colour swatch of colour n (16 px)
//   20, 21       first / second indent on / off
//   22, 23       centring / right alignment on / off
//   160          a space that never breaks
// Text that comes from the user or a document must go through
// EscapeHyperText so that it cannot carry mark-up.
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <unordered_map>

#include "platform/controls/Controls.h"

class TScrollBarEx;

// Mark-up code units.
constexpr char16_t hbLink = 1;
constexpr char16_t hbIdStart = 2;
constexpr char16_t hbIdEnd = 3;
constexpr char16_t hbHint = 4;
constexpr char16_t hbInactiveLink = 5;
constexpr char16_t hbMinusBox = 6;
constexpr char16_t hbPlusBox = 7;
constexpr char16_t hbUnchecked = 8;
constexpr char16_t hbChecked = 9;
constexpr char16_t hbBlank = 11;
constexpr char16_t hbBold = 12;
constexpr char16_t hbBreak = 13;
constexpr char16_t hbTextColor = 14;
constexpr char16_t hbAltColor = 15;
constexpr char16_t hbBackColor = 16;
constexpr char16_t hbRule = 17;
constexpr char16_t hbGlyph = 18;
constexpr char16_t hbSwatch = 19;
constexpr char16_t hbIndent1 = 20;
constexpr char16_t hbIndent2 = 21;
constexpr char16_t hbCenter = 22;
constexpr char16_t hbRight = 23;
constexpr char16_t hbNoBreakSpace = 160;

// A link text: 1, 2, the id, 3, the text, 1.  The text is escaped.
std::u16string MakeHyperLink(int32_t id, std::u16string_view text);
// A link with two ids: 1, 2, "id1:id2", 3, the text, 1.  The text is escaped.
std::u16string MakeHyperLink2(int32_t id1, int32_t id2, std::u16string_view text);
// The text with every control character replaced by its visible picture
// (U+2400 + code), so that it shows as it is and carries no mark-up.
std::u16string EscapeHyperText(std::u16string_view text);

constexpr uint8_t hlfInactive = 1;

struct THyperBoxHLink {
  uint8_t Flags = 0;
  // 1-based indexes of the opening and the closing code.
  int32_t StartIndex = 0;
  int32_t EndIndex = 0;
  int32_t Id1 = 0;
  int32_t Id2 = 0;
  std::string Hint;
  bool Inactive() const { return Flags & hlfInactive; }
};

// Switches of the style state.
constexpr uint8_t hbsIndent1 = 1, hbsIndent2 = 2, hbsCenter = 4, hbsRight = 8;

struct THBStyle {
  bool Bold = false;
  TColor Color = 0;
  TColor Back = 0;
  uint8_t Switches = 0;
};

// One display line.
struct THBLine {
  int32_t Start = 0;   // 0-based index of its first code unit
  int32_t Length = 0;  // code units, mark-up included
  int32_t Width = 0;   // where the next item would go
  THBStyle State;      // the style state at its start
  TColor Back = 0;     // its background
  std::vector<int32_t> Widths;  // per code unit, 0 for mark-up
};

class THyperBox : public TCustomControl {
 public:
  static constexpr int32_t AllLines = INT32_MAX;

  explicit THyperBox(TComponent* owner);
  ~THyperBox() override;
  const char* ClassName() const override { return "THyperBox"; }

  std::u16string Text;
  // Lays the text out for a width (0: the control's width) and rebuilds the
  // links; the top line is kept in *topLine when given (several boxes may
  // share it).
  void FormatText(int32_t width = 0, int32_t* topLine = nullptr);

  const std::vector<THBLine>& Lines() const { return FLines; }
  const std::vector<THyperBoxHLink>& Links() const { return FLinks; }
  // The link under a point, or null.
  const THyperBoxHLink* HitTest(int32_t x, int32_t y);
  // Takes the link under the pointer as the hot link.
  void UpdateHotLink();
  const THyperBoxHLink* HotLink() const { return LinkAt(FHot); }
  const THyperBoxHLink* PressedLink() const { return LinkAt(FPressed); }
  int32_t GetLineHeight();
  // An owner may ask for taller lines than the font needs.
  void SetLineHeight(int32_t h);

  int32_t TopLine() const { return FTopLineVar ? *FTopLineVar : FTopLine; }
  void SetTopLine(int32_t v);
  // Lines shown at once; AllLines shows them all.
  int32_t VisibleLines = AllLines;
  // VisibleLines from the box's height (call after a resize, then format).
  void FitVisibleLinesToHeight();
  // A wheel turn scrolls three lines a notch; false when nothing scrolls.
  bool ScrollByWheel(int32_t delta);
  int32_t TopMargin() const;
  int32_t HMargin() const;
  // 0 or negative: horizontal scrolling.
  int32_t HOffset = 0;
  int32_t FormatWidth() const { return FFormatWidth; }
  int32_t WidestLine() const { return FWidest; }
  TScrollBarEx* ScrollBar() const { return FScrollBar; }

  TColor BackColor;
  TColor TextColor;
  TColor LinkColor = 0xFF0000;
  TColor HotLinkColor = 0x0000FF;
  TColor AltColor = 0xA0A0A0;
  // Background, text, link, hot-link and alternate colours of the interface.
  void ApplyColors();

  bool LinksActive = true;
  bool Border = true;
  bool FlatBorder = false;
  bool InvertGlyphsInDarkMode = false;
  bool LinkDragging = false;
  bool PaintingSuspended = false;
  bool HandCursor = false;

  std::function<void(THyperBox*, const THyperBoxHLink& link, TPoint p, bool doubleClick)> OnLinkClick;
  // The pointer shape over a link (by its first id).
  std::function<TCursor(THyperBox*, int32_t id1)> OnLinkCursor;
  std::function<void(THyperBox*, const THyperBoxHLink& link, TColor& color)> OnLinkColor;
  // Fills the hint text of a link.
  std::function<void(THyperBox*, const THyperBoxHLink& link, std::string& hint)> OnLinkHint;
  std::function<void(THyperBox*)> OnHotLinkChange;
  std::function<void(THyperBox*, TCursor& cursor)> OnLinkDrag;
  std::function<void(THyperBox*)> OnLinkDragEnd;
  // The top line changed by scrolling (the bar or a drag).
  std::function<void(THyperBox*)> OnScroll;

  // The bar's change handler.
  void ScrollChanged();
  void CancelMode();

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  void WndProc(TMessage& msg) override;

  // The x where a line's first item is drawn.
  int32_t LineStartX(const THBLine& line) const;

 private:
  void Layout(int32_t width);
  void RebuildLinks();
  int32_t LinkIndexAt(int32_t x, int32_t y);
  int32_t LinkIndexOf(int32_t pos) const;
  const THyperBoxHLink* LinkAt(int32_t i) const {
    return i >= 0 && i < static_cast<int32_t>(FLinks.size()) ? &FLinks[static_cast<size_t>(i)] : nullptr;
  }
  void SetHot(int32_t link);
  void UpdateCursor();
  int32_t CharWidth(char32_t c, bool bold);
  int32_t Indent(uint8_t switches) const;
  int32_t MaxTopLine() const;
  void PaintLine(TCanvas& c, const THBLine& line, int32_t y);

  std::vector<THBLine> FLines;
  std::vector<THyperBoxHLink> FLinks;
  TScrollBarEx* FScrollBar;
  int32_t FTopLine = 0;
  int32_t* FTopLineVar = nullptr;
  int32_t FLineHeight = 0;
  int32_t FMinLineHeight = 0;
  int32_t FTextHeight = 0;
  int32_t FFormatWidth = 0;
  int32_t FWidest = 0;
  int32_t FHot = -1;
  int32_t FPressed = -1;
  TPoint FPressPoint{};
  TPoint FPointer{-1, -1};
  bool FDragging = false;
  bool FDragTimer = false;
  // Measured widths by character and style (hashed: a text of thousands of
  // distinct characters, as CJK text is, is laid out in linear time).
  std::unordered_map<uint32_t, int32_t> FWidthCache;
};
