// The colour scheme of the document view: 15 colour slots, kept in the
// settings as hexadecimal text.  The colour modes hold one each; the
// document model's palettes are made from them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Object.h"

constexpr int32_t ColorSchemeSlots = 15;

// The automatic colour of documents and of the colour palettes: a colour
// value (red in the low byte) that stands for no colour of its own.
constexpr uint32_t clAutomatic = 0xFF000000u;

class TColorScheme : public TObject {
 public:
  // A slot that is not set takes its default.
  static constexpr int32_t NotSet = -1;
  TColorScheme() { Clear(); }
  void Clear() { std::fill(std::begin(Slots), std::end(Slots), NotSet); }
  bool operator==(const TColorScheme& other) const {
    return std::equal(std::begin(Slots), std::end(Slots), std::begin(other.Slots));
  }
  int32_t Slots[ColorSchemeSlots];
};

// Scheme text: for each slot from 0 to the last one set, 8 upper-case
// hexadecimal digits; unset slots inside that span read "FFFFFFFF"; no slot
// set gives the empty text.
std::string ColorSchemeToText(const TColorScheme& scheme);
// One slot per 8 characters, at most 15; a partial group at the end is
// ignored, and so is a group that is not hexadecimal (its slot stays unset).
void ColorSchemeFromText(TColorScheme& scheme, std::string_view text);
