// Pagination of the active document in the background: once the user has
// rested for a moment the pages after the laid-out ones are built in short
// slices, so that the page total in the status bar becomes the real one
// without a long wait at any keystroke.
#pragma once
#include <cstdint>

class TDoc;

// Background pagination stops at this many pages (the status bar then
// shows the total with a "+").
constexpr int32_t kBackgroundPageLimit = 1000;

// One slice of background pagination of the document (about 50 ms, after
// 300 ms of idleness); nothing while its window is busy with a drag, while
// pagination is complete or once the page limit is reached.  True when
// pages were added or the limit was reached (the interface then needs a
// refresh).
bool BackgroundLayoutStep(TDoc& doc);
