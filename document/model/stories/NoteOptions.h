// What the Footnote and Endnote dialog hands to the insertion of a note.
#pragma once
#include <cstdint>
#include <string>

struct TInsertNote_Options {
  // Empty for the automatic note number.
  std::u16string CustomMark;
  // The font of the custom mark; empty for the font of the text.
  std::u16string MarkFont;
  // 1 footnote, 2 endnote.
  uint8_t Story = 1;
};
