// The character grid of the symbol window: the characters of one font (the
// main grid) or the favourite symbols, each in its own font (the favourites
// grid), in rows of 16 cells that scroll by whole rows.  The current
// character moves by mouse and keys; the window hears of every change
// through the grid's events.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

class TScrollBarEx;

// No character, no cell, no scroll hint.
constexpr int32_t cmNone = static_cast<int32_t>(0x80000000);

// The characters a font covers, sorted, and whether they came from its
// Unicode character map (without one: 32 to 127 and 160 to 255).  Each
// font's map is read once.
struct TFontCharacters {
  std::vector<int32_t> Codes;
  bool HasUnicodeMap = false;
};
const TFontCharacters& FontCharacters(const std::u16string& fontName);

// An entry of the subset box: a Unicode block's name and index (cmNone for
// the characters outside every block, listed last).
struct TCharSubset {
  std::string Name;
  int32_t Block = cmNone;
};

class TCharMap : public TCustomControl {
 public:
  explicit TCharMap(TComponent* owner);
  ~TCharMap() override;
  const char* ClassName() const override { return "TCharMap"; }

  // ---- layout
  int32_t Columns = 16;
  int32_t VisibleRows = 5;
  int32_t CellWidth() const { return FCellWidth; }
  int32_t CellHeight() const { return FCellHeight; }
  int32_t TotalRows() const { return FTotalRows; }
  int32_t TopRow() const { return FTopRow; }
  TScrollBarEx* ScrollBar() const { return FBar; }
  // Sizes the grid to its columns and visible rows, the bar at the right.
  void UpdateSize();
  // Total rows from the characters; the bar's range, or the bar disabled
  // when every row is visible.
  void UpdateRows();

  // ---- contents
  // The favourites grid holds one font name per character.
  bool Favourites = false;
  std::vector<int32_t> Chars;
  std::vector<std::u16string> Fonts;
  // Set by the picker: shown instead of the font's characters.
  std::vector<int32_t> Allowed;
  bool HasAllowed = false;
  // The main grid's font.
  std::u16string FontName;
  bool HasUnicodeMap() const { return FHasUnicodeMap; }
  // Remakes the fonts for FontName; the main grid also takes the font's
  // characters (or the allowed ones) and makes its current character (or
  // the first) current again.
  void RebuildFonts();
  // The blocks of the characters in their order, the specials last.
  std::vector<TCharSubset> Subsets() const;

  // ---- the current character
  int32_t Current() const { return FCurrent; }
  const std::u16string& CurrentFont() const { return FCurrentFont; }
  int32_t SelectedIndex() const { return FSelected; }
  bool PreviewShown() const { return FPreview; }
  bool Dragging() const { return FDragging; }
  // Makes the code (in the font, for favourites) current; a code the grid
  // lacks gives its first character.  A hint (an index) scrolls so that
  // its row is visible too.
  void SetCurrent(int32_t code, const std::u16string& font, bool preview, int32_t hint);
  // Makes the entry at the index (clamped) current with the preview.
  void SelectIndex(int32_t index);
  // The index of the cell at a point (client pixels): cmNone where no
  // character is, unless nearest asks for the nearest visible one.
  int32_t CellAt(int32_t x, int32_t y, bool nearest) const;
  // The row of the last entry with the code (and font, for favourites);
  // 0 when none.
  int32_t RowOfChar(int32_t code, const std::u16string& font) const;
  int32_t IndexOfChar(int32_t code, const std::u16string& font) const;
  // The font an entry is drawn in.
  const std::u16string& FontOf(int32_t index) const;
  // The main window's tick while dragging: scrolls a row towards the
  // pointer when it lies above or below the grid.
  void Tick(int32_t pointerY);
  // The new index a navigation key gives, cmNone when it moves nothing;
  // hint receives the scroll hint.
  int32_t KeyTarget(uint16_t key, int32_t& hint) const;

  // ---- the grid's owner
  // The current code or the font changed.
  std::function<void(TCharMap*)> OnCurrentChanged;
  // After a change: the owner refreshes its controls.
  std::function<void(TCharMap*)> OnRefresh;
  // The grid got the focus or a click and is now the one the user works in.
  std::function<void(TCharMap*)> OnActivate;
  // A double-click on a character.
  std::function<void(TCharMap*)> OnInsert;
  // Shows the enlarged preview over a cell (client point of its top left)
  // or hides it (shown false).
  std::function<void(TCharMap*, bool shown, TPoint cellTopLeft)> OnPreview;
  // The selected cell is painted in the highlight colours (else the
  // inactive ones).
  std::function<bool(const TCharMap*)> IsHighlighted;

  // Fonts the grid draws with; the pixel height of "A" in each.
  TFontSpec GridFont, PreviewFont;
  int32_t GridCapHeight = 0, PreviewCapHeight = 0;
  TFontSpec CellFont(int32_t index) const;

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;
  // Ends a drag: the capture is released.
  void CancelMode();
  // The scroll bar moved (while it is not the grid moving it).
  void ScrollBarChanged();
  uint32_t ButtonDownTime() const { return FButtonDownTime; }

 private:
  void CurrentChanged();
  void UpdatePreview();
  void PaintRow(TCanvas& canvas, int32_t row);
  TRect CellRect(int32_t index) const;

  TScrollBarEx* FBar = nullptr;
  bool FScrollGuard = true;
  int32_t FCellWidth = 30, FCellHeight = 32;
  int32_t FTotalRows = 5, FTopRow = 0;
  int32_t FCurrent = cmNone;
  std::u16string FCurrentFont;
  int32_t FSelected = 0;
  bool FPreview = false;
  bool FHasUnicodeMap = false;
  bool FDragging = false;
  // The main window's tick hook is this grid's (set while it has the focus).
  bool FTicking = false;
  uint32_t FButtonDownTime = 0;
};

// Registers TCharMap for the form reader.
void RegisterCharMapClass();
