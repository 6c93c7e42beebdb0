// Pasted floating shapes are moved off the shapes of the page the paste
// goes to, so that a shape pasted twice does not cover its first copy.
#include <algorithm>
#include <vector>

#include "document/editing/clipboard/PasteInternal.h"
#include "document/layout/boxes/Box.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

namespace {

// Edges this close count as lying on each other; a move is this long.
constexpr int32_t EdgeTolerance = 36;
// Longer than the tolerance, so one step always parts the two edges that caused it: from 35 short
// of an edge it ends 145 beyond.
constexpr int32_t MoveStep = 180;
// Bounds the work on shapes that outside data placed anywhere.
constexpr int32_t MaxMoves = 10000;

// INT32_MIN in a field marks bounds not set; empty or reversed rectangles count as none too.
bool HasBounds(const TRect& r) {
  return r.Left != INT32_MIN && r.Top != INT32_MIN && r.Right != INT32_MIN && r.Bottom != INT32_MIN &&
         r.Right > r.Left && r.Bottom > r.Top;
}

bool Near(int32_t a, int32_t b) {
  // Taken in 64 bits, since edges far apart would overflow 32. The limits are exclusive: 35 is
  // near, 36 is not.
  const int64_t d = static_cast<int64_t>(a) - b;
  return d > -EdgeTolerance && d < EdgeTolerance;
}

// The page that holds the line of the position, once laid out.
TPage* PageOf(TDoc& doc, const TTextPos& pos) {
  // Null for a position outside the text, a paragraph without lines or a line without a box; the
  // caller then finds no shapes to avoid.
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return nullptr;
  TPar& par = *DocCore(doc).GetPar(pos.Par);
  if (par.GetLineCount() == 0) return nullptr;
  const int32_t index = par.FindLineOfChar(pos.Offset, INT32_MAX, false);
  const TLine* line = DocCore(doc).GetLine(pos.Par, std::max(0, index));
  const TBox* box = line ? static_cast<const TBox*>(line->Box) : nullptr;
  return box ? box->Page : nullptr;
}

}  // namespace

// Moves off one shape at a time, the page's last first, and repeats the pass until none causes a
// move, as leaving one shape may land on another already checked. A copy lying exactly on a shape
// at left 1000, top 1000 goes right to 1180, then, its top still level, down to 1180.
void MoveOffPageShapes(TRect& bounds, const std::vector<TRect>& pageShapes) {
  auto shift = [&](int32_t dx, int32_t dy) {
    bounds = Rect(bounds.Left + dx, bounds.Top + dy, bounds.Right + dx, bounds.Bottom + dy);
  };
  int32_t moves = 0;
  for (bool moved = true; moved && moves < MaxMoves;) {
    moved = false;
    for (auto it = pageShapes.rbegin(); it != pageShapes.rend() && moves < MaxMoves; ++it) {
      const TRect& other = *it;
      // Stops short of the largest coordinate, so that a shift can't overflow; the move count ends
      // cases that would go on too long.
      while (moves < MaxMoves && bounds.Right < INT32_MAX - MoveStep && bounds.Bottom < INT32_MAX - MoveStep) {
        if (Near(bounds.Left, other.Left))
          shift(MoveStep, 0);
        else if (Near(bounds.Top, other.Top))
          shift(0, MoveStep);
        else if (Near(bounds.Right, other.Right))
          shift(MoveStep, 0);
        else if (Near(bounds.Bottom, other.Bottom))
          shift(0, MoveStep);
        else
          break;
        moved = true;
        ++moves;
      }
    }
  }
}

void TPasteState::PlacePastedShapes() {
  // Works on the shapes while the carrier still holds them, so it has to run before they move to
  // the target.
  if (!Carrier || DocObjects(*Carrier).FloatingShapes.empty()) return;
  const TTextPos start = InsertionStart();
  const bool inTable =
      start.Par >= 0 && start.Par < DocCore(Target).ParCount() && DocTables(Target).IsTablePar(start.Par);
  std::vector<TRect> pageShapes;
  if (!inTable)
    if (const TPage* page = PageOf(Target, start); page && page->Shapes)
      for (int i = 0; i < page->Shapes->Count(); ++i)
        if (const auto* shape = static_cast<const TShape*>(page->Shapes->Items(i)); HasBounds(shape->Props.Position))
          pageShapes.push_back(shape->Props.Position);
  // Pasted shapes are compared with the page's shapes only, not with each other.
  for (auto it = DocObjects(*Carrier).FloatingShapes.rbegin(); it != DocObjects(*Carrier).FloatingShapes.rend(); ++it) {
    TShapeProps& props = (*it)->Props;
    if (inTable) {
      props.Position = TRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
      continue;
    }
    if (HasBounds(props.Position)) MoveOffPageShapes(props.Position, pageShapes);
  }
}
