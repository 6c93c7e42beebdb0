// What the selection holds and shows: the inline pictures and lines in it,
// the floating shapes anchored in it, the shape whose wrap points are being
// edited, whether its items are in view, and the repaint of what a
// selection change touched.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/text/TextPositions.h"

class TCompoundFragment;
class TDoc;
class TShape;

// The shape of the inline-object character at a position; nil when the
// character there is another.
TShape* GetShapeAt(TDoc& doc, int32_t par, int32_t offset);
// The selected inline pictures (kinds bit 0, with the selected and the
// anchored floating shapes) and horizontal lines (bit 1): their number; the
// shapes go into the list and their characters into the fragment when
// given.
int32_t CountSelectedObjects(TDoc& doc, std::vector<TShape*>* list, TCompoundFragment* fragment, uint8_t kinds);
// Some shape of the document floats (kept in two mode flags until the next
// post-edit actions).
bool HasFloatingShapes(TDoc& doc);
// The floating shapes anchored in the paragraphs the fragment covers by a
// character at least.
void CollectAnchoredShapes(TDoc& doc, const TCompoundFragment& fragment, std::vector<TShape*>& list);
// The shape whose wrap points are edited is let go when it is no longer
// selected or no longer wraps tightly or through.
void DropStaleEditedShape(TDoc& doc);
// After a selection change: the selected shapes go (their handles with
// them) unless the change keeps them (mode flag mfKeepSelectedShapes); a
// kept shape whose anchor paragraph is wholly selected goes too, as the
// selected text now carries it.
void DropDeselectedShapes(TDoc& doc);

// Every selected range and shape is in view, once the document is laid out
// as far as they go; none of them is (the document paginated whole).
bool IsSelectionFullyVisible(TDoc& doc);
bool IsSelectionOutOfView(TDoc& doc);

// What differs between a range and the selection's span (first start to
// last end): nothing, one range or two.
std::vector<TTextRange> SelectionDifference(TDoc& doc, const TTextRange& previous);
// What a change of the selection from the previous one touched: the
// difference between one range and the next (the whole new range when it
// grew out of a selected picture, whose handles go), the old ranges when
// the selection went, else the span of both.
std::vector<TTextRange> SelectionChangeRanges(TDoc& doc, const TCompoundFragment& previous);
// Paints the ranges again: the whole window when one takes the end of a
// table cell or row, or with Spotlight on; only their lines otherwise.
void RepaintRanges(TDoc& doc, const std::vector<TTextRange>& ranges);
void RepaintSelectionChange(TDoc& doc, const TTextRange& previous);
