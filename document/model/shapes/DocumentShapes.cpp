// The shapes of a document: adding, copying and deleting them, their
// z-order and the picture memory they take.
#include <algorithm>

#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"

void TShapeDeleter::operator()(TShape* shape) const { delete shape; }

// The document takes ownership of the shape through Shapes, so the caller must not delete it
// afterwards.
void TDocObjects::AddShape(TShape* shape) {
  shape->Document = &Doc();
  TDocGraphic& picture = *shape->Picture;
  if (!picture.Unloaded) {
    // Counted afresh at its present size.
    picture.SetUnloaded(true);
    picture.SetUnloaded(false);
    if (IsPictureMemoryExceeded()) picture.SetUnloaded(true);
  }
  Shapes.emplace_back(shape);
}

TShape* TDocObjects::CopyShape(TShape& source) {
  auto shape = std::make_unique<TShape>(&Doc());
  shape->Props.Assign(source.Props);
  TDocGraphic& from = *source.Picture;
  TDocGraphic& to = *shape->Picture;
  // Unloading takes the source's decoded size off the total. The bytes are still there, because
  // ReadBytes reads the stored form and not the decoded one.
  from.SetUnloaded(true);
  if (from.HasSource()) {
    const std::string bytes = from.ReadBytes();
    // The copy stores its own bytes, so either shape can be deleted without affecting the other.
    // It stays undecoded until it is first needed.
    to.SetSource(nullptr, bytes, false);
  }
  to.MemorySize = from.MemorySize;
  std::copy(std::begin(from.MetafileHeader), std::end(from.MetafileHeader), to.MetafileHeader);
  to.FromWindowsMetafile = from.FromWindowsMetafile;
  to.Kind = from.Kind;
  TShape* result = shape.get();
  Shapes.emplace_back(shape.release());
  return result;
}

void TDocObjects::DeleteShape(TShape* shape) {
  shape->Picture->SetUnloaded(true);
  // The plain pointer in FloatingShapes has to go before the shape is destroyed. A shape that is
  // not in Shapes is deleted directly, so the pointer is dead after the call in both cases.
  std::erase(FloatingShapes, shape);
  const auto it = std::find_if(Shapes.begin(), Shapes.end(), [&](const auto& s) { return s.get() == shape; });
  if (it != Shapes.end())
    Shapes.erase(it);
  else
    delete shape;
}

// With header shapes at 0 and 1 and a text shape at 5, a new text shape gets 6 and a new header
// shape gets 2. Shapes flagged as removed are passed over.
int32_t TDocObjects::GetTopZOrder(int story) {
  std::vector<TShape*> floating;
  for (const auto& s : Shapes)
    if (s->IsFloating()) floating.push_back(s.get());
  std::stable_sort(floating.begin(), floating.end(),
                   [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
  if (story != stHeadersFooters) {
    for (auto it = floating.rbegin(); it != floating.rend(); ++it) {
      if ((*it)->Flags & sfRemovedFromZOrder) continue;
      return (*it)->Story == stHeadersFooters ? 0 : (*it)->Props.ZOrder + 1;
    }
    return 0;
  }
  // Header and footer shapes stay below every main-text shape.
  int32_t top = 0;
  for (TShape* s : floating) {
    if (s->Flags & sfRemovedFromZOrder) continue;
    if (s->Story != stHeadersFooters) break;
    top = s->Props.ZOrder + 1;
  }
  return top;
}

void TDocObjects::AssignZOrder(TShape* shape) {
  if (!shape->IsFloating()) return;
  // The story must be set first, because GetTopZOrder picks its rule by it.
  if (DocSections(Doc()).EditedHeaderFooter) shape->Story = stHeadersFooters;
  shape->Props.ZOrder = GetTopZOrder(shape->Story);
}

// Least recent here means the lowest UseCount, not the oldest time of use; on a tie the earlier
// shape in Shapes is returned, and null when no other picture is loaded.
TShape* TDocObjects::FindLeastRecentPicture(const TShape* except) const {
  TShape* best = nullptr;
  for (const auto& s : Shapes) {
    if (s.get() == except || s->Picture->Unloaded) continue;
    if (!best || s->Picture->UseCount < best->Picture->UseCount) best = s.get();
  }
  return best;
}

void TDocObjects::MakePicturesPrivate() {
  for (const auto& s : Shapes) s->Picture->MakePrivate();
}
