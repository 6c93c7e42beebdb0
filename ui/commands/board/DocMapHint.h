// The hints of the document map: the whole text of a heading the map cuts
// off, laid exactly over the row's text, and the level a level drag would
// give.  Both let the pointer through to the map beneath.
#pragma once
#include <cstdint>
#include <string>

#include "platform/controls/HintWindow.h"

class TDocMapHintWindow : public THintWindow {
 public:
  explicit TDocMapHintWindow(TComponent* owner);
  const char* ClassName() const override { return "TDocMapHintWindow"; }

  // Where the hint of a text textWidth wide stands when the row's text cell
  // begins at cell (screen) and the rows are rowHeight high: its text over
  // the row's text, moved left by as much as it would pass the monitor's
  // right edge.
  static TRect CalcHintRect(TPoint cell, int32_t textWidth, int32_t rowHeight, const TRect& monitor);
  // A text shortened with "..." to a width in a font ("" stays "").
  static std::u16string FitText(TCanvas& canvas, const std::u16string& text, int32_t width);

  // Shows text in font over the row's text cell (screen point).
  void ShowOver(const std::u16string& text, const TFontSpec& font, TPoint cell, int32_t rowHeight);
  void HideHint();
  const std::u16string& Text() const { return FText; }
  TRect Bounds() const { return FBounds; }

  void Paint() override;

 private:
  std::u16string FText;
  TFontSpec FTextFont{};
  int32_t FRowHeight = 0;
  TRect FBounds{};
};
