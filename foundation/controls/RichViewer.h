// The rich text viewer: a small word-wrapped text on the tooltip background
// for hints, with "^" codes: ^d all styles off and automatic colour, ^b ^i ^u
// bold, italic, underline on / off, ^A automatic colour, ^R red, ^B blue,
// ^G green, ^C cornflower blue, ^D crimson, ^p end of paragraph.  Any other
// "^" pair is dropped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/controls/Controls.h"

// The style state while laying out and painting.
struct TRVStyle {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  uint8_t Color = 4;  // index of the colour's code letter; 4 automatic
};

struct TRVLine {
  TRVStyle State;      // at the line's start
  int32_t Start = 0;   // 0-based index of its first code unit
  int32_t Length = 0;  // code units, mark-up included
  int32_t Width = 0;   // pixels, a trailing space not counted
};

class TRichViewer : public TCustomControl {
 public:
  explicit TRichViewer(TComponent* owner);
  const char* ClassName() const override { return "TRichViewer"; }

  void SetText(const std::u16string& text);
  const std::u16string& Text() const { return FText; }
  // Narrows the control to the smallest width, not below minWidth, that
  // keeps the number of lines.
  void FitWidth(int32_t minWidth);

  const std::vector<TRVLine>& Lines() const { return FLines; }
  int32_t Margin() const;
  int32_t LineHeight() const { return FLineHeight; }
  // Height of the lines plus the margins.
  int32_t ContentHeight() const { return static_cast<int32_t>(FLines.size()) * FLineHeight + 2 * Margin(); }

  void Paint() override;
  void Resize() override;

 private:
  void Layout();
  int32_t LayoutLines(int32_t width, std::vector<TRVLine>* lines);
  int32_t CharWidth(char16_t c, const TRVStyle& st);
  TFontSpec StyleFont(const TRVStyle& st) const;

  std::u16string FText;
  std::vector<TRVLine> FLines;
  int32_t FLineHeight = 0;
  // Measured widths by character and style (hashed: a text of thousands of
  // distinct characters, as CJK text is, is laid out in linear time).
  std::unordered_map<uint32_t, int32_t> FWidthCache;
};
