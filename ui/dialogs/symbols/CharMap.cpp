/*
 * Draws a scrolling grid of a font's characters, or of favourites with a font each, and lets the
 * user choose one by mouse or keyboard. RebuildFonts loads the characters and UpdateRows fits the
 * scroll range to them; clicks, drags, ticks and keys then go through SetCurrent, which sets the
 * selection, scrolls it into view and tells the owner through callbacks. The scroll bar moves only
 * the view. Drawing and hit testing both count from FTopRow, the first visible row. While
 * FScrollGuard is false, the grid ignores bar changes it causes itself.
 */
#include "ui/dialogs/symbols/CharMap.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "document/model/managers/FontManager.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "platform/base/Clock.h"
#include "platform/controls/Cursors.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormReader.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "ui/dialogs/symbols/SymbolCodes.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"

namespace {

// Points of the grid's and the preview's characters.
constexpr int32_t kGridPoints = 16, kPreviewPoints = 27;

// Rounds points to pixels at 96 dpi before scaling: 16 points give 1536 / 72 = 21 remainder 24, so
// 21, and 27 points give 36. The minus sign asks for a character height rather than a cell height,
// as in Windows fonts.
int32_t PointsToPixels(int32_t points) { return -ScaleByUiFont(points * 96 / 72 + (points * 96 % 72 >= 36)); }

// The pixel height of "A" in a font (its glyph's extent above the baseline,
// else the font's ascent).
int32_t CapHeight(const TFontSpec& spec) {
  TFontRequest r;
  r.Name = spec.Name;
  r.Height = spec.Height;
  std::shared_ptr<TPlatformFont> font = TPlatformFont::Create(r);
  int32_t above = 0, below = 0;
  if (font->GlyphExtent(U'A', above, below)) return above;
  return font->TextMetric().tmAscent;
}

// Half of a value rounded to the nearest integer, halves away from zero.
int32_t RoundHalf(int32_t v) { return v >= 0 ? (v + 1) / 2 : -((-v + 1) / 2); }

}  // namespace

// Reads a font's coverage once and keeps it under the lower-case name. The returned reference
// stays good while further fonts are added, because a std::map does not move its entries.
const TFontCharacters& FontCharacters(const std::u16string& fontName) {
  static std::map<std::string, TFontCharacters> cache;
  const std::string key = LowerCaseAscii(Utf16ToUtf8(fontName));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TFontRequest r;
  r.Name = Utf16ToUtf8(fontName);
  r.Height = -16;
  TList list;
  bool found = false;
  // The cmap reader checks every offset and count against the table.
  GetFontCoverage(*TPlatformFont::Create(r), list, &found);
  TFontCharacters chars;
  chars.HasUnicodeMap = found;
  chars.Codes.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) chars.Codes.push_back(list.IntItem(i));
  return cache.emplace(key, std::move(chars)).first->second;
}

TCharMap::TCharMap(TComponent* owner) : TCustomControl(owner) {
  FCellWidth = ScaleByUiFont(30);
  FCellHeight = ScaleByUiFont(32);
  FBar = new TScrollBarEx(this);
  FBar->Vertical = true;
  FBar->SetParent(this);
  FBar->OnChange = [this](TScrollBarEx*) { ScrollBarChanged(); };
  SetFocusable(true);
  UpdateSize();
  UpdateRows();
}

TCharMap::~TCharMap() {
  // A grid that goes with the focus takes its tick back.
  if (FTicking) SymbolWindowHost().SetTickHook(nullptr);
}

void TCharMap::UpdateSize() {
  const int32_t bar = FBar->Thickness();
  const int32_t width = Columns * FCellWidth + bar + 3, height = VisibleRows * FCellHeight + 1;
  SetBounds(Left(), Top(), width, height);
  FBar->SetBounds(width - bar - 1, 0, bar, height);
}

void TCharMap::UpdateRows() {
  const int32_t count = int32_t(Chars.size());
  // Rounded up: with 20 columns, 41 characters need (41 + 19) / 20 = 3 rows. Never less than
  // VisibleRows, which keeps the upper limit of the clamp below from going negative.
  FTotalRows = std::max(VisibleRows, (count + Columns - 1) / Columns);
  if (VisibleRows < FTotalRows) {
    FScrollGuard = false;
    FBar->Min = 0;
    FBar->Max = FTotalRows - 1;
    FBar->Page = VisibleRows;
    FBar->LargeChange = std::max(VisibleRows - 1, 1);
    FBar->ApplyRange();
    FBar->SetEnabled(true);
    FScrollGuard = true;
  } else {
    FBar->SetEnabled(false);
  }
  FTopRow = std::clamp(FTopRow, 0, FTotalRows - VisibleRows);
}

void TCharMap::RebuildFonts() {
  GridFont = TFontSpec{};
  GridFont.Name = Utf16ToUtf8(FontName);
  GridFont.Height = PointsToPixels(kGridPoints);
  PreviewFont = GridFont;
  PreviewFont.Height = PointsToPixels(kPreviewPoints);
  GridCapHeight = CapHeight(GridFont);
  PreviewCapHeight = CapHeight(PreviewFont);
  // Favourites keep the characters they were given; only the fonts for drawing are renewed.
  if (Favourites) return;
  if (HasAllowed) {
    Chars = Allowed;
    FHasUnicodeMap = FontCharacters(FontName).HasUnicodeMap;
  } else {
    const TFontCharacters& chars = FontCharacters(FontName);
    Chars = chars.Codes;
    FHasUnicodeMap = chars.HasUnicodeMap;
  }
  UpdateRows();
  if (Chars.empty()) {
    FCurrent = cmNone;
    FCurrentFont = FontName;
    CurrentChanged();
    Invalidate();
    return;
  }
  const int32_t previous = FCurrent;
  // The character chosen before stays current if the new font has it; otherwise the first one is
  // taken.
  const bool holds = std::find(Chars.begin(), Chars.end(), previous) != Chars.end();
  // Made current again, so that the owner hears of it as a change.
  FCurrent = cmNone;
  SetCurrent(holds ? previous : Chars.front(), FontName, false, cmNone);
  Invalidate();
}

std::vector<TCharSubset> TCharMap::Subsets() const {
  std::vector<TCharSubset> list;
  bool specials = false;
  int32_t last = -1;
  for (int32_t c : Chars) {
    const int32_t block = GetUnicodeBlock(static_cast<char16_t>(c));
    if (block == cmNone) {
      specials = true;
      continue;
    }
    // Only a change of block adds an entry, so the codes have to come grouped by block, as in
    // ascending order, for each block to show once.
    if (block == last) continue;
    last = block;
    list.push_back({UnicodeBlockName(block), block});
  }
  if (specials) list.push_back({SymbolSpecialsName(), cmNone});
  return list;
}

const std::u16string& TCharMap::FontOf(int32_t index) const {
  if (Favourites && index >= 0 && index < int32_t(Fonts.size())) return Fonts[size_t(index)];
  return FontName;
}

int32_t TCharMap::IndexOfChar(int32_t code, const std::u16string& font) const {
  // Searched from the end, so the last of several equal entries is found. Among favourites the
  // same code in another font is a different entry.
  for (int32_t i = int32_t(Chars.size()) - 1; i >= 0; --i)
    if (Chars[size_t(i)] == code && (!Favourites || FontOf(i) == font)) return i;
  return -1;
}

int32_t TCharMap::RowOfChar(int32_t code, const std::u16string& font) const {
  const int32_t i = IndexOfChar(code, font);
  return i < 0 ? 0 : i / Columns;
}

int32_t TCharMap::CellAt(int32_t x, int32_t y, bool nearest) const {
  const int32_t count = int32_t(Chars.size());
  if (count == 0) return 0;
  // Points outside are pulled to the edge. The width includes the scroll bar, hence the extra
  // limit on the column.
  x = std::clamp(x, 0, std::max(Width() - 2, 0));
  y = std::clamp(y, 0, std::max(Height() - 2, 0));
  const int32_t column = std::min(x / FCellWidth, Columns - 1);
  const int32_t row = y / FCellHeight;
  const int32_t index = Columns * (row + FTopRow) + column;
  if (index < count) return index;
  if (!nearest) return cmNone;
  // Past the last character the visible cell nearest in columns plus rows wins: if the last row
  // ends at column 4, a point at its column 7 is 3 away from that cell but 1 from the cell above
  // the point, which is taken. On a tie the earlier cell stays.
  int32_t best = cmNone, bestDistance = 0;
  for (int32_t r = 0; r < VisibleRows; ++r)
    for (int32_t c = 0; c < Columns; ++c) {
      const int32_t i = Columns * (r + FTopRow) + c;
      if (i >= count) break;
      const int32_t distance = std::abs(c - x / FCellWidth) + std::abs(r - row);
      if (best == cmNone || distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  return best;
}

// Makes a character current and brings it into view. A code the grid does not hold is replaced by
// the first character, and outside favourites the font passed in is ignored. A hint is the index
// of another cell to scroll to first; the current one has the last word. With a hint the call is
// not cut short, since it may have to scroll although the selection stays.
void TCharMap::SetCurrent(int32_t code, const std::u16string& font, bool preview, int32_t hint) {
  std::u16string newFont = Favourites ? font : FontName;
  if (!Chars.empty() && std::find(Chars.begin(), Chars.end(), code) == Chars.end()) {
    code = Chars.front();
    newFont = FontOf(0);
  }
  if (code == FCurrent && newFont == FCurrentFont && preview == FPreview && hint == cmNone) return;
  const int32_t oldCode = FCurrent;
  const std::u16string oldFont = FCurrentFont;
  FCurrent = code;
  FCurrentFont = newFont;
  FSelected = std::max(IndexOfChar(code, newFont), 0);

  const int32_t newRow = RowOfChar(code, newFont);
  int32_t t = FTopRow;
  if (hint != cmNone) {
    const int32_t h = hint / Columns;
    if (h < FTopRow)
      t = h;
    else if (h >= FTopRow + VisibleRows)
      t = h - VisibleRows + 1;
  }
  if (newRow < t)
    t = newRow;
  else if (newRow >= t + VisibleRows)
    t = newRow - VisibleRows + 1;
  FTopRow = std::max(std::min(t, FTotalRows - VisibleRows), 0);
  if (FBar->Enabled() && FBar->Position != FTopRow) {
    // With the guard down the bar's change event is ignored; otherwise ScrollBarChanged would
    // close the preview.
    FScrollGuard = false;
    FBar->SetPosition(FTopRow);
    FScrollGuard = true;
  }
  FPreview = preview;
  // Told only when code or font differ, whereas OnRefresh also follows a mere change of preview.
  if (code != oldCode || newFont != oldFont) CurrentChanged();
  if (OnRefresh) OnRefresh(this);
  Invalidate();
  UpdatePreview();
}

void TCharMap::SelectIndex(int32_t index) {
  if (Chars.empty()) return;
  index = std::clamp(index, 0, int32_t(Chars.size()) - 1);
  SetCurrent(Chars[size_t(index)], FontOf(index), true, cmNone);
}

void TCharMap::CurrentChanged() {
  if (OnCurrentChanged) OnCurrentChanged(this);
}

void TCharMap::UpdatePreview() {
  if (!OnPreview) return;
  if (!FPreview || Chars.empty()) {
    OnPreview(this, false, TPoint{});
    return;
  }
  const int32_t column = FSelected % Columns, row = FSelected / Columns;
  // A third of a cell up and left of the selected one, in grid coordinates: with cells of 30 by
  // 32, column 2 in the second visible row gives 60 - 10 = 50 and 32 - 10 = 22.
  OnPreview(this, true, TPoint{column * FCellWidth - FCellWidth / 3, (row - FTopRow) * FCellHeight - FCellHeight / 3});
}

TRect TCharMap::CellRect(int32_t index) const {
  const int32_t column = index % Columns, row = index / Columns;
  const int32_t left = column * FCellWidth, top = (row - FTopRow) * FCellHeight;
  return TRect{left, top, left + FCellWidth, top + FCellHeight};
}

TFontSpec TCharMap::CellFont(int32_t index) const {
  TFontSpec spec = GridFont;
  if (Favourites) spec.Name = Utf16ToUtf8(FontOf(index));
  return spec;
}

void TCharMap::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = clWhite;
  canvas.FillRect(TRect{0, 0, Width() - FBar->Width() - 1, Height()});
  // Only the visible rows: a font of 40,000 characters paints five rows.
  for (int32_t r = FTopRow; r < FTopRow + VisibleRows; ++r) PaintRow(canvas, r);
}

void TCharMap::PaintRow(TCanvas& canvas, int32_t row) {
  const int32_t count = int32_t(Chars.size());
  const bool highlighted = IsHighlighted ? IsHighlighted(this) : Focused();
  for (int32_t column = 0; column < Columns; ++column) {
    const int32_t i = row * Columns + column;
    const TRect cell = CellRect(i);
    const bool selected = i == FSelected && i < count && FCurrent != cmNone;
    TColor back = clWhite, text = clBlack;
    if (selected) {
      back = highlighted ? InterfaceColors.Highlight : InterfaceColors.Panel;
      text = highlighted ? InterfaceColors.HighlightText : InterfaceColors.Text;
    }
    // Neighbouring cells share their lines.
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = back;
    canvas.Rectangle(TRect{cell.Left, cell.Top, cell.Right + 1, cell.Bottom + 1});
    if (i >= count) continue;
    const TFontSpec spec = CellFont(i);
    canvas.Font = spec;
    canvas.Font.Color = text;
    const char16_t ch = static_cast<char16_t>(Chars[size_t(i)]);
    const int32_t advance = canvas.PlatformFont()->CharWidth(ch);
    const int32_t cap = Favourites ? CapHeight(spec) : GridCapHeight;
    const int32_t ascent = canvas.PlatformFont()->TextMetric().tmAscent;
    const int32_t x = cell.Left + 1 + RoundHalf(FCellWidth - advance - 1);
    // Centres the height of a capital, not the whole text line. The room above capitals is taken
    // off because y is the top of the line: cell height 32, cap 15 and ascent 20 give 1 + 8 - 5 =
    // 4 from the cell's top, so the capital reaches from 9 to 24.
    const int32_t y = cell.Top + 1 + RoundHalf(FCellHeight - cap - 1) - (ascent - cap);
    canvas.SetClipRect(TRect{cell.Left + 1, cell.Top + 1, cell.Right, cell.Bottom});
    canvas.TextOutW(x, y, std::u16string_view(&ch, 1));
    canvas.ClearClip();
    if (selected && !FPreview && Focused() && !FDragging) {
      canvas.Pen.Color = text;
      canvas.Brush.Color = back;
      canvas.FrameRect(TRect{cell.Left + 2, cell.Top + 2, cell.Right - 1, cell.Bottom - 1});
    }
  }
}

void TCharMap::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  FButtonDownTime = GetTickCount();
  if (button != TMouseButton::mbLeft) return;
  if (!Focused()) SetFocus();
  if (Chars.empty()) return;
  // The second press of a double click inserts and starts no drag.
  if (shift & ssDouble) {
    DblClick();
    return;
  }
  const int32_t i = CellAt(x, y, true);
  if (OnActivate) OnActivate(this);
  // The pointer stays with the grid while the button is down, hidden; a
  // point outside picks the nearest cell.
  SetMouseCapture(true);
  SetControlCursorHidden(*this, true);
  FDragging = true;
  SetCurrent(Chars[size_t(i)], FontOf(i), true, cmNone);
}

void TCharMap::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!FDragging || Chars.empty()) return;
  const int32_t i = CellAt(x, y, true);
  SetCurrent(Chars[size_t(i)], FontOf(i), true, cmNone);
}

void TCharMap::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  CancelMode();
}

void TCharMap::CancelMode() {
  if (!FDragging) return;
  // Cleared first, so that a call coming back while the capture is released ends at the check
  // above.
  FDragging = false;
  SetMouseCapture(false);
  SetControlCursorHidden(*this, false);
  Invalidate();
}

void TCharMap::DblClick() {
  if (!Chars.empty()) SetCurrent(FCurrent, FCurrentFont, false, cmNone);
  if (OnInsert) OnInsert(this);
}

// Scrolls a drag by one row per tick while the pointer rests above or below the grid, when no
// mouse moves arrive to do it. The selection moves a row within its column and SetCurrent scrolls
// after it; a short last row is met at the last character.
void TCharMap::Tick(int32_t pointerY) {
  if (!FDragging || Chars.empty()) return;
  const int32_t row = FSelected / Columns, column = FSelected % Columns;
  int32_t target = cmNone;
  if (pointerY < 0 && FTopRow > 0)
    target = (row - 1) * Columns + column;
  else if (pointerY >= Height() && FTopRow + VisibleRows < FTotalRows)
    target = std::min((row + 1) * Columns + column, int32_t(Chars.size()) - 1);
  if (target == cmNone || target < 0) return;
  SetCurrent(Chars[size_t(target)], FontOf(target), true, cmNone);
}

// Gives the index a key leads to, or cmNone when the grid has no use for it, such as Up in the
// first row; KeyDown then hands the key to the base class. Left on the first character still
// counts as used. Down into a short last row stops at its end: with 20 columns and last 44, 37
// goes to 44, not 57.
int32_t TCharMap::KeyTarget(uint16_t key, int32_t& hint) const {
  hint = cmNone;
  const int32_t last = int32_t(Chars.size()) - 1;
  if (last < 0) return cmNone;
  const int32_t i = FSelected;
  const int32_t step = std::max(VisibleRows - 1, 1);
  switch (key) {
    case VK_LEFT: return std::max(i - 1, 0);
    case VK_RIGHT: return std::min(i + 1, last);
    case VK_UP: return i / Columns == 0 ? cmNone : i - Columns;
    case VK_DOWN: return i / Columns == last / Columns ? cmNone : std::min(i + Columns, last);
    case VK_HOME: return 0;
    case VK_END: return last;
    case VK_PRIOR: return std::max((FTopRow - step) * Columns, 0);
    case VK_NEXT:
      if (FTopRow + VisibleRows >= FTotalRows) return cmNone;
      // Makes the view move: with 10 rows, 5 visible and the top at 0, the target row 4 is already
      // in view. The hint's row 9 first pulls the top to 5, then row 4 pulls it back to 4, so the
      // target ends up as the top row.
      hint = last;
      return std::min(std::min(std::max(FTotalRows - VisibleRows, 0), FTopRow + step) * Columns, last);
    default: return cmNone;
  }
}

void TCharMap::KeyDown(uint16_t& key, TShiftState shift) {
  if (!Chars.empty()) {
    int32_t hint = cmNone;
    const int32_t target = KeyTarget(key, hint);
    if (target != cmNone) {
      if (hint != cmNone) {
        SetCurrent(Chars[size_t(target)], FontOf(target), true, hint);
      } else {
        SelectIndex(target);
      }
      key = 0;
      return;
    }
  }
  TCustomControl::KeyDown(key, shift);
}

void TCharMap::DoEnter() {
  Invalidate();
  // While the grid has the focus the main window's tick scrolls a drag.
  SymbolWindowHost().SetTickHook([this] { Tick(ScreenToClient(GetCursorPos()).Y); });
  // The hook holds this grid, so DoExit or the destructor must take it back before the grid is
  // gone.
  FTicking = true;
  if (!Chars.empty() && OnActivate) OnActivate(this);
}

void TCharMap::DoExit() {
  SymbolWindowHost().SetTickHook(nullptr);
  FTicking = false;
  CancelMode();
  FPreview = false;
  UpdatePreview();
  Invalidate();
}

// Only favourites have hints, since their fonts differ from cell to cell. bound is written only
// when a text is returned.
std::string TCharMap::HintAt(int32_t x, int32_t y, TRect& bound) {
  if (!Favourites || Chars.empty()) return {};
  const int32_t i = CellAt(x, y, false);
  if (i == cmNone) return {};
  bound = CellRect(i);
  return Utf16ToUtf8(FontOf(i)) + " (" + FormatSymbolCode(Chars[size_t(i)], SymbolCodesInHex()) + ")";
}

void TCharMap::ScrollBarChanged() {
  if (!FScrollGuard) return;
  const int32_t limit = FTotalRows - VisibleRows;
  if (FBar->Position > limit) {
    FScrollGuard = false;
    FBar->SetPosition(limit);
    FScrollGuard = true;
  }
  FTopRow = std::min(FBar->Position, limit);
  // The selected cell has moved or left the view, so the preview closes; the selection itself
  // stays.
  FPreview = false;
  UpdatePreview();
  Invalidate();
}

// Lets the grid be created by its class name; further calls leave the first registration alone.
void RegisterCharMapClass() {
  if (!IsComponentClassRegistered("TCharMap"))
    RegisterComponentClass("TCharMap", [](TComponent* o) { return new TCharMap(o); });
}
