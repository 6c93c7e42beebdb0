// The lists that Bullets, Numbering and Outline list put on the selection,
// and how they are put on: the kind already there is taken off, another
// kind replaces it.  The lists are the List Gallery's default lists of
// their kinds; without a gallery, bullets and numbers are simple lists (one
// label for every level, deeper levels indented further; bullets in the
// text's own font) and the outline list numbers each level under the one
// above it ("1.", "1.1.", ...).
#pragma once
#include <cstdint>
#include <memory>

class TAutoList;
class TDoc;

// Gallery kinds.
constexpr int gkBullets = 0, gkNumbering = 1, gkOutline = 2;

// A new definition of the gallery's default list of a kind.
std::unique_ptr<TAutoList> MakeGalleryList(int kind);

// Applies the gallery's list of a kind to the selected paragraphs (or the
// caret's) as one undo step, or takes the list off when the selection has
// that kind already or a mix of lists.  Nothing happens when the
// selection's style controls its list (the user is told).  An equal list
// of the document is reused.
void ApplyGalleryList(TDoc& doc, int kind);
// Applies one entry of the gallery's lists of a kind (GalleryKindLists)
// to the selected paragraphs as one undo step, whatever list they have;
// entry -1 takes their lists off.  An entry the gallery lacks does nothing.
void ApplyGalleryEntry(TDoc& doc, int kind, int32_t entry);
