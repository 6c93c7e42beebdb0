// The places the Go To window jumps to, counted in the active document:
// pages, sections, counted paragraphs, lines, footnotes, endnotes and
// tables, each with the index of the one that holds the caret and the
// position of any of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"

class TDoc;

enum TGoToKind : int32_t {
  gkPage = 0,
  gkSection = 1,
  gkParagraph = 2,
  gkLine = 3,
  gkBookmark = 4,
  gkFootnote = 5,
  gkEndnote = 6,
  gkTable = 7
};
constexpr int32_t kGoToKinds = 8;

// The target index (0-based) the number text asks for: blank, the item
// after the current one; "n", item n; "-n" and "+n" relative to the
// current item, kept within min..max (1-based, as the number edit counts).
// Numbers too large for the counter are taken as the largest; false for a
// text that is not a number (or a plain number outside min..max).
bool GoToTargetIndex(std::string text, int32_t current, int32_t min, int32_t max, int32_t& target);

// The items of one kind in a document, counted afresh.
struct TGoToItems {
  // Where each item starts, in order.
  std::vector<TTextPos> Starts;
  // The item that holds the caret, -1 none.
  int32_t Current = -1;
  int32_t Count() const { return static_cast<int32_t>(Starts.size()); }
};

// Pages and lines are counted over the whole laid-out document (the
// pagination runs to the end first).  Paragraphs count the visible
// paragraphs of the main text and the notes that hold more than their
// mark; lines every line of the main text; tables the first paragraphs of
// the tables of the main text and the notes.
TGoToItems CollectGoToItems(TDoc& doc, int32_t kind);

// The caret moves to the position (the later line at a wrap), the
// selection goes, and the caret is scrolled into view.
void MoveCaretForGoTo(TDoc& doc, const TTextPos& pos);
