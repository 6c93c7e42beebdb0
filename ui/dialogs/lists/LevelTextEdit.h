// The one-line editor of a numbered list level's text.  A level text mixes
// ordinary characters with placeholders (the characters 0 to 8, standing
// for the numbers of levels 1 to 9); the editor shows each placeholder as
// the number it will produce on its level's colour and treats it as one
// character.  Each character is one cell (a character outside the Basic
// Multilingual Plane too, so Backspace and Delete never split it); at most
// 255 cells.  Placeholders come in only through the dialog; the user types,
// deletes and pastes ordinary characters.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"

constexpr int32_t kMaxLevelTextCells = 255;

class TLevelTextEdit : public TCustomControl {
 public:
  explicit TLevelTextEdit(TComponent* owner);
  const char* ClassName() const override { return "TLevelTextEdit"; }

  // The level text and back.
  void SetLevelText(const std::u16string& text);
  std::u16string LevelText() const;
  int32_t CellCount() const { return static_cast<int32_t>(FCells.size()); }
  const std::u16string& Cell(int32_t i) const { return FCells[static_cast<size_t>(i)]; }
  // The caret: before this cell (0 .. cell count).
  int32_t Caret() const { return FCaret; }
  void SetCaret(int32_t caret);
  int32_t FirstVisible() const { return FFirst; }
  // Inserts a placeholder of a level (0 to 8) at the caret, after taking an
  // existing placeholder of that level out; no change at the limit.
  void InsertPlaceholder(int32_t level);

  // Measures the cells, chooses the first visible cell and repaints.
  void Reflow();
  // Cells from the first visible one that fit (at least 1; 0 without).
  int32_t VisibleCells() const;
  // The caret position nearest to an x position.
  int32_t CellAtX(int32_t x) const;

  // A placeholder's colour and text; supplied by the dialog.
  std::function<void(int32_t level, TColor& colour, std::u16string& text)> OnDisplay;
  std::function<void(TControl*)> OnChange;

  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char16_t& ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DoEnter() override;
  void DoExit() override;
  // Inserts the clipboard's text at the caret (its first line; up to the
  // limit).
  void Paste();

 private:
  bool InsertCell(std::u16string cell);
  std::u16string DisplayText(const std::u16string& cell, TColor* colour) const;
  void Changed();
  void PlaceCaret();
  std::vector<std::u16string> FCells;
  std::vector<int32_t> FWidths;
  int32_t FCaret = 0;
  int32_t FFirst = 0;
  // A high surrogate typed, waiting for its low half.
  char16_t FPendingHigh = 0;
  bool FFocused = false;
};
