// Side-by-side viewing: two documents tiled in the document area (side by
// side, or one above the other), at the side-by-side zoom, optionally
// scrolling together.  Ending it gives both windows back their states,
// places, zooms and fit modes.
#pragma once
#include <cstdint>

class TDoc;

// [General] "Flags": synchronized scrolling; the windows one above the
// other.
constexpr uint32_t gfSyncScrolling = 0x1000, gfSideBySideHorizontal = 0x80000;

// Starts or arranges again side-by-side viewing of the pair (left or top
// first); with nil, nil it ends.
void ShowSideBySide(TDoc* left, TDoc* right);
bool SideBySideOn();
// The pair (nil when off).
TDoc* SideBySideFirst();
TDoc* SideBySideSecond();
// Arranges the pair again with its saved values (Restore side by side).
void RearrangeSideBySide();
// The idle handler's part after the area changed its size: the pair is
// arranged again, the second one staying active when it was.
void ArrangeSideBySideWhenIdle();
// Exchanges the two documents and their places.
void SwapSideBySide();
// Synchronized scrolling was switched: the present vertical distance of
// the pair is kept from now on.
void RecordSyncScrollOffsets();
// The other document of the pair for synchronized scrolling and the
// offset of this one (the partner's origin minus its own); nil when it
// does not scroll with another.
TDoc* SyncScrollPartnerOf(const TDoc& doc, int32_t& offset);

// The idle handler's part while the pair scrolls together: the other one
// keeps its distance to the active one, however that one was scrolled (the
// scroll bar, the keyboard, a search).
void FollowSyncScrolling();

// Registers the window hooks (the start-up does this).
void RegisterSideBySide();
void UnregisterSideBySide();
