/*
 * Finds the shapes for a picture command by trying three sources in turn and stopping at the first
 * that applies: selected shapes, selected text, the character before the caret. The flag chooses
 * between horizontal lines and other pictures in all three. Text is scanned one paragraph at a
 * time by a helper that appends to a shared result and skips shapes already in it.
 */
#include "ui/commands/objects/PictureTargets.h"

#include <algorithm>

#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// The inline shapes whose characters lie from `from` to before `to` in a
// paragraph.
void InlineShapesIn(const TPar& p, int32_t from, int32_t to, bool horizontalLines, std::vector<TShape*>& out) {
  if (!p.Text) return;
  const uint8_t* data = p.Text->Data();
  int32_t chars = 0;
  // Two positions advance here: at counts bytes and chars counts character offsets. Codes that are
  // not objects take bytes but no offset, so after two letters and one such code the next item is
  // at offset 2.
  for (int32_t at = 0; at < p.Text->Length() && chars < to; at += ItemSizeAt(data + at)) {
    const uint8_t* q = data + at;
    if (IsCodeAt(q)) {
      if (CodeAt(q) == icShape && chars >= from) {
        TShape* shape = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
        if (shape && !shape->IsFloating() && shape->IsHorizontalRule() == horizontalLines &&
            std::find(out.begin(), out.end(), shape) == out.end())
          out.push_back(shape);
      }
      if (!IsObjectCode(CodeAt(q))) continue;
    }
    ++chars;
  }
}

}  // namespace

std::vector<TShape*> TargetPictures(TDoc& doc, bool horizontalLines) {
  std::vector<TShape*> shapes;
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (shape && shape->IsHorizontalRule() == horizontalLines) shapes.push_back(shape);
  if (!shapes.empty()) return shapes;
  if (DocSelection(doc).HasSelection()) {
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      for (int32_t par = r.Start.Pos.Par; par <= r.End.Pos.Par && par < DocCore(doc).ParCount(); ++par) {
        const int32_t from = par == r.Start.Pos.Par ? r.Start.Pos.Offset : 0;
        // For a range from paragraph 3, offset 5, to paragraph 5, offset 2, this scans 3 from
        // offset 5, all of 4, and offsets 0 and 1 of 5.
        const int32_t to = par == r.End.Pos.Par ? r.End.Pos.Offset : INT32_MAX;
        InlineShapesIn(*DocCore(doc).GetPar(par), from, to, horizontalLines, shapes);
      }
    }
    // The one at the caret first.
    const TTextPos caret = DocSelection(doc).Caret.Pos;
    if (shapes.size() > 1 && caret.Par >= 0 && caret.Par < DocCore(doc).ParCount()) {
      std::vector<TShape*> near;
      // Covers the characters on both sides of the caret: offsets 6 and 7 for a caret at 7.
      InlineShapesIn(*DocCore(doc).GetPar(caret.Par), caret.Offset - 1, caret.Offset + 1, horizontalLines, near);
      const auto at = near.empty() ? shapes.end() : std::find(shapes.begin(), shapes.end(), near.front());
      // Only the found shape moves: A, B, C with C at the caret becomes C, A, B.
      if (at != shapes.end()) std::rotate(shapes.begin(), at, at + 1);
    }
    return shapes;
  }
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  if (caret.Par >= 0 && caret.Par < DocCore(doc).ParCount() && caret.Offset > 0)
    InlineShapesIn(*DocCore(doc).GetPar(caret.Par), caret.Offset - 1, caret.Offset, horizontalLines, shapes);
  return shapes;
}
