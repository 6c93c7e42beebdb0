// Operation 56: the selected pictures reduced to fewer colours, each one
// swapped in as a new PNG picture by a recorded change.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/undo/ShapeRecords.h"
#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/PNG.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Streams.h"

namespace {

// The selected floating shapes and the inline pictures that make up a
// selected range, each once; only those with a picture.
std::vector<TShape*> SelectedPictures(TDoc& doc) {
  // A copy, so the inline pictures added below do not enter the document's own selection.
  std::vector<TShape*> shapes = DocObjects(doc).SelectedShapes;
  if (DocSelection(doc).HasSelection())
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      // Also a copy: a range selected backwards is turned round here without touching the
      // selection.
      TTextRange r = *DocSelection(doc).Selection->GetItem(i);
      if (ComparePos(r.End.Pos, r.Start.Pos) < 0) std::swap(r.Start, r.End);
      if (r.Start.Pos.Par < 0 || r.Start.Pos.Par >= DocCore(doc).ParCount() || !DocSelection(doc).IsObjectRange(r))
        continue;
      const TPar& par = *DocCore(doc).GetPar(r.Start.Pos.Par);
      const int32_t at = par.CharToOffset(r.Start.Pos.Offset);
      // The whole code must fit into the paragraph's text before its bytes are read.
      if (at < 0 || at + InlineCodeSize > par.Text->Length()) continue;
      const uint8_t* d = par.Text->Data() + at;
      if (!IsCodeAt(d) || CodeAt(d) != icShape) continue;
      if (TShape* shape = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(d)))) shapes.push_back(shape);
    }
  std::vector<TShape*> pictures;
  // The search drops a shape that was gathered twice, so no picture is reduced and recorded twice.
  for (TShape* s : shapes)
    if (s && s->Picture && s->Picture->Kind != gkNone && !s->IsHorizontalRule() &&
        std::find(pictures.begin(), pictures.end(), s) == pictures.end())
      pictures.push_back(s);
  return pictures;
}

std::string PngBytes(const TBitmap& bitmap) {
  TPNGImage png;
  // Assigns only the bitmap part of the PNG image, which then writes itself as PNG.
  static_cast<TBitmap&>(png) = bitmap;
  TMemoryStream stream;
  png.SaveToStream(stream);
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

}  // namespace

void TDocObjects::ReducePictureColours(uint8_t depth) {
  // The depth is capped at 7, and the limit is two to the power of depth plus one: 0 gives 2
  // colours, 3 gives 16, 7 and above give 256.
  depth = std::min<uint8_t>(depth, 7);
  const int32_t colours = 1 << (depth + 1);
  RecordShapeSelection();
  // Gathered in full before the first change, so the progress text knows the total. A picture
  // already within the limit is left out: 16 colours at depth 3 is not more than 16.
  std::vector<TShape*> pictures;
  for (TShape* shape : SelectedPictures(Doc()))
    if (shape->Picture->GetColorCount() > colours) pictures.push_back(shape);
  TMainWindowService& window = GetMainWindowService();
  const int32_t count = static_cast<int32_t>(pictures.size());
  for (int32_t i = 0; i < count; ++i) {
    TShape* shape = pictures[static_cast<size_t>(i)];
    std::unique_ptr<TBitmap> bitmap = shape->Picture->CreateBitmap();
    // Skipped before the progress begins, so every BeginProgress below has its EndProgress.
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) continue;
    const std::string text =
        count == 1 ? std::string(Txt(txtProcessingImage)) : ::Format(Txt(txtProcessingImageOf), {i + 1, count});
    window.BeginProgress(bitmap->Height(), text.c_str());
    // Progress is counted in bitmap rows, matching the height given to BeginProgress.
    const TBitmap reduced = ReduceColors(*bitmap, depth, [&window](int32_t row) { window.SetProgress(row + 1); });
    // A new graphic is built rather than the old one altered; the recorded operation takes
    // ownership of it and swaps it in.
    auto picture = std::make_unique<TDocGraphic>(shape);
    picture->SetSource(nullptr, PngBytes(reduced), false);
    picture->Kind = gkPng;
    // The limit, not a count of the colours the reduced picture really uses.
    picture->ColorCount = colours;
    (new TChangeShapeGraphicOperation(Doc(), shape, std::move(picture)))->ExecuteAndRecord();
    window.EndProgress(true);
  }
  RecordShapeSelection();
}
