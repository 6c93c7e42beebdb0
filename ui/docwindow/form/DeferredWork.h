// Work on a document's window that other code asks for and the main
// window's idle pass does, each open document in turn: the window laid out
// again, its scroll bars refreshed, the caret scrolled into view (each
// request counts; one is served a pass) and the caret placed at a
// paragraph and offset.  A document without a window keeps no requests.
#pragma once
#include <cstdint>

class TDoc;

void RequestWindowRelayout(TDoc& doc);
void RequestScrollBarRefresh(TDoc& doc);
void RequestCaretScroll(TDoc& doc);
// A later request replaces an earlier one.
void RequestCaretPlacement(TDoc& doc, int32_t par, int32_t offset);

// The idle pass's first share: the relayout and the scroll bars, then one
// caret scroll when canScrollCaret (the document is the active one, or the
// active window is not maximised; otherwise the requests wait).
void ServeWindowRelayoutAndScrolling(TDoc& doc, bool canScrollCaret);
// The idle pass's last share: the caret placement, taken and cleared
// first; a place the document no longer has is brought to its nearest
// (the last paragraph, the paragraph's end).
void ServeDeferredCaretPlacement(TDoc& doc);
