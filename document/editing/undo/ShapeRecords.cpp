/*
 * Carries out the undo records for shapes: format, picture, stacking order, membership of the
 * floating list, and selection. The format, picture, z-order and list records exchange their
 * stored state with the shape's, so executing one again reverses it. Removal from the z-order
 * instead reads its direction from the document's undo mode. Records that affect the text flow
 * also have the anchor paragraph laid out again.
 */
#include "document/editing/undo/ShapeRecords.h"

#include <algorithm>

#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Paragraph.h"

namespace {

// The paragraph of a shape's anchor is laid out again from its page on.
void RelayoutAnchor(TDoc& doc, TShape& shape) {
  if (!shape.AnchorPar) return;
  const int32_t par = shape.AnchorPar->GetIndex();
  // An anchor whose index lies outside the document's paragraphs is skipped, as GetPar needs a
  // valid index.
  if (par < 0 || par >= DocCore(doc).ParCount()) return;
  DocState(doc).MarkPageDirty(par);
  DocCore(doc).GetPar(par)->FreeLines();
}

bool IsBehindText(const TShape& shape) { return shape.Props.GetProp(spBehindDocument) == 1; }

}  // namespace

void TNullOperation::Undo() {
  TPostActions& post = DocState(*Doc).GetPostActions();
  post.FirstPage = Page;
  post.RepaintRange = TTextRange{};
}

void TFormatShapeOperation::Undo() {
  std::swap(Shape->Props, Props);
  // Has to follow the swap, so that the picture is made with the properties now in force.
  if (Shape->IsHorizontalRule()) Shape->MakeFillColorPicture();
  Shape->Flags &= static_cast<uint8_t>(~sfWrapBandsValid);
  RelayoutAnchor(*Doc, *Shape);
}

TChangeShapeGraphicOperation::TChangeShapeGraphicOperation(TDoc& doc, TShape* shape,
                                                           std::unique_ptr<TDocGraphic> picture)
    : TSubOperation(doc), Shape(shape), Picture(std::move(picture)) {}

TChangeShapeGraphicOperation::~TChangeShapeGraphicOperation() = default;

void TChangeShapeGraphicOperation::Undo() {
  // Both pictures must exist, since each is dereferenced after the swap. The old one is unloaded
  // before the budget is checked, so that it does not count against the new one.
  std::swap(Shape->Picture, Picture);
  // The stored picture leaves the picture memory; the shape's is counted
  // again, within the budget.
  Picture->SetUnloaded(true);
  TDocGraphic& picture = *Shape->Picture;
  picture.SetUnloaded(false);
  if (IsPictureMemoryExceeded()) picture.SetUnloaded(true);
  Shape->Flags &= static_cast<uint8_t>(~sfWrapBandsValid);
  RelayoutAnchor(*Doc, *Shape);
}

void TRemoveShapeFromZOrderOperation::Undo() {
  const bool restoring = DocCore(*Doc).Mode(mfUndoRunning);
  // The shape keeps its number while it is out, which marks the gap to reopen. Removing number 3
  // turns 4 and 5 into 3 and 4; restoring turns them back into 4 and 5, and 3 is free again.
  const int32_t z = Shape->Props.ZOrder;
  for (const auto& s : DocObjects(*Doc).Shapes) {
    TShape& other = *s;
    if (&other == Shape || !other.IsFloating() || (other.Flags & sfRemovedFromZOrder)) continue;
    if (restoring && other.Props.ZOrder >= z)
      ++other.Props.ZOrder;
    else if (!restoring && other.Props.ZOrder > z)
      --other.Props.ZOrder;
  }
  if (restoring)
    Shape->Flags &= static_cast<uint8_t>(~sfRemovedFromZOrder);
  else
    Shape->Flags |= sfRemovedFromZOrder;
}

void TChangeShapeZOrderOperation::Undo() {
  // Only the first execution works out numbers; later ones just swap them. Moving a shape from 5
  // to 2 past others at 2, 3 and 4 gives it 2 and them 3, 4 and 5.
  if (FNumbers.empty()) {
    const int32_t from = Shape->Props.ZOrder, to = ZOrder;
    const int32_t low = std::min(from, to), high = std::max(from, to);
    std::vector<TShape*> between;
    for (const auto& s : DocObjects(*Doc).Shapes) {
      if (from == to) break;
      TShape* other = s.get();
      if (other == Shape || !other->IsFloating() || (other->Flags & sfRemovedFromZOrder) ||
          IsBehindText(*other) != IsBehindText(*Shape) || other->Props.ZOrder < low || other->Props.ZOrder > high)
        continue;
      between.push_back(other);
    }
    std::stable_sort(between.begin(), between.end(),
                     [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
    // The new numbers; the record keeps the ones they replace.
    FNumbers.emplace_back(Shape, to);
    int32_t next = low;
    for (TShape* other : between) {
      // Leaves out the number that the moved shape takes.
      if (next == to) ++next;
      FNumbers.emplace_back(other, next++);
    }
  }
  for (auto& [shape, number] : FNumbers) std::swap(shape->Props.ZOrder, number);
  ZOrder = FNumbers.front().second;
  RelayoutAnchor(*Doc, *Shape);
}

void TFloatingShapeListOperation::Undo() {
  auto& list = DocObjects(*Doc).FloatingShapes;
  // Erasing first keeps the shape from being listed twice when it joins; it joins at the end.
  std::erase(list, Shape);
  if (Join) list.push_back(Shape);
  std::swap(Shape->Story, Story);
  Join = !Join;
}

void TSelShapesOperation::Undo() {
  // Assigned, not swapped, so each execution brings back the same recorded selection.
  DocObjects(*Doc).SelectedShapes = Shapes;
  DocCore(*Doc).SetMode(mfKeepSelectedShapes, true);
}

void TDocObjects::RemoveShapeFromZOrder(TShape* shape) {
  // The flag test keeps a shape that is already out from closing the gap a second time.
  if (!shape || !shape->IsFloating() || (shape->Flags & sfRemovedFromZOrder)) return;
  (new TRemoveShapeFromZOrderOperation(Doc(), shape))->ExecuteAndRecord();
}

void TDocObjects::RecordShapeSelection() {
  DocUndo(Doc()).AddSubOperation(new TSelShapesOperation(Doc(), SelectedShapes));
}
