// The typed-character animation of a document: the character just typed
// grows out of a large, faint start and shrinks onto its place in eleven
// frames.  The document window arms it, the text insertion records where
// the character went, the line painter leaves the character out and notes
// where and how it is drawn, and the idle work draws the frames.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TBitmap;
class TDoc;

enum : uint8_t {
  taIdle = 0,
  taArmed = 1,       // a character is about to be typed
  taPlaced = 2,      // the insertion position is known; the painter records the rest
  taFirstFrame = 3,  // 3 to 13: the frames
  taDone = 14,       // the frames are over; the next step finishes
};

struct TTypingAnimation {
  uint8_t State = taIdle;
  // Where the character went (its paragraph and offset).
  TTextPos Pos{};
  // What the line painter recorded: the character, its format and colour,
  // the x and text top it is drawn at, its own cell and the area the
  // frames cover (in window pixels).
  char16_t Char = 0;
  TCharFormat Format{};
  TColor Color = 0;
  TPoint Origin{};
  TRect CharRect{};
  TRect Rect{};
  // The tick of the last frame and the picture under the area.
  uint32_t LastFrame = 0;
  std::shared_ptr<TBitmap> Background;
};

TTypingAnimation& TypingAnimationOf(TDoc& doc);
// Ends an animation whose frames have begun to be drawn (past the first
// frame) without painting; true when there was one.
bool StopTypingAnimationFrames(TDoc& doc);
// The document whose frames are being drawn (nullptr when none); a
// document that closes leaves it.
TDoc*& AnimatingDocument();
