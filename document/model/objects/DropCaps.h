// Drop caps: the settings record a drop-cap field (kind 8) carries around
// the enlarged first letters of its paragraph, and the request that sets
// them.  The field keeps the record in its own members: the position in
// NoteClass, the lines in Number, the distance in Scratch and the height
// in Object.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/formats/FormatRecords.h"

class TField;

#pragma pack(push, 1)
struct TDropCapSettings {
  uint8_t Position;  // dcDropped or dcInMargin
  uint8_t Lines;     // lines to drop, 1 to 10
  int16_t Distance;  // from the text, twips
  int32_t Height;    // minus the height of the drop-cap line, twips (0 not known)
};
#pragma pack(pop)
static_assert(sizeof(TDropCapSettings) == 8);

constexpr uint8_t dcDropped = 1, dcInMargin = 2;
// A request leaves a setting as it is with these values.
constexpr uint8_t dcUnchangedByte = 0x80;
constexpr int16_t dcUnchangedDistance = static_cast<int16_t>(0x8000);
constexpr int dcMaxLines = 10;

TDropCapSettings GetDropCapSettings(const TField& field);
void SetDropCapSettings(TField& field, const TDropCapSettings& settings);

// What the drop-cap operation applies: the settings (any of the first three
// may be unchanged) and a font for the letters (empty: their own).
struct TDropCapRequest {
  TDropCapSettings Settings{dcDropped, 3, 0, 0};
  std::u16string FontName;
};

// The drop cap taken off a paragraph for an edit of its letters, to be
// made again afterwards.
struct TPendingDropCap {
  int32_t Par = 0;
  int32_t Letters = 0;
  TDropCapSettings Settings{};
  TCharFormat Format{};
};
