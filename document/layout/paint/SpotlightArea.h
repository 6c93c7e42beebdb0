// The Spotlight of a document window: the text it keeps bright comes from
// the editing layer (the caret's line or paragraph, or the selection), the
// painter greys the rest.  The source answers false when it has no range;
// until the editing layer registers one, nothing is dimmed.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TDoc;
struct TTextRange;

using TSpotlightRangeSource = bool (*)(TDoc& doc, TTextRange& range);
void SetSpotlightRangeSource(TSpotlightRangeSource source);  // nil: none
TSpotlightRangeSource GetSpotlightRangeSource();

// Bits of the Spotlight option word: blur, the dim levels light to heavy.
constexpr uint32_t soBlur = 0x1;
constexpr uint32_t soDimLevels[4] = {0x2, 0x4, 0x8, 0x10};

// The dim level of the options (the highest set, 1 to 4; 0 none).
int SpotlightDimLevel(uint32_t options);
// The area kept bright, in window pixels: from the top of the range's
// first line less 1 to the bottom of its last line plus 1, across their
// column (their cell in a table; the window's width in the draft views),
// enlarged around its middle to the minimum height.  False when there is no
// area (a line not placed, or in print layout lines of different columns).
bool GetSpotlightArea(TDoc& doc, const TTextRange& range, int32_t minHeight, TRect& area);
