// Picture formatting: code 85 and the drawing order of floating shapes.
#include "document/editing/shapes/ShapeOperations.h"

#include <algorithm>
#include <climits>

#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/undo/ShapeRecords.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

namespace {

// Where the inline code of a shape stands; false when no paragraph holds
// it.
bool FindInlineShape(TDoc& doc, const TShape& shape, TTextPos& pos) {
  for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) {
    const TPar& p = *DocCore(doc).GetPar(par);
    if (!p.Text) continue;
    const uint8_t* data = p.Text->Data();
    int32_t chars = 0;
    for (int32_t at = 0; at < p.Text->Length(); at += ItemSizeAt(data + at)) {
      const uint8_t* q = data + at;
      if (IsCodeAt(q)) {
        if (CodeAt(q) == icShape && static_cast<uint32_t>(CodeValueAt(q)) == shape.Handle()) {
          pos = TTextPos{par, chars};
          return true;
        }
        if (!IsObjectCode(CodeAt(q))) continue;
      }
      ++chars;
    }
  }
  return false;
}

// The anchor field of a floating shape whose marks are in the text.
TField* FindAnchorField(TDoc& doc, const TShape& shape) {
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TField* field = DocFields(doc).GetField(i);
    if (field->Kind == fkShapeAnchor && field->Object == shape.Handle()) return field;
  }
  return nullptr;
}

bool IsDefined(const TRect& r) {
  return r.Left != INT32_MIN && r.Top != INT32_MIN && r.Right != INT32_MIN && r.Bottom != INT32_MIN;
}

// Floating shapes are anchored in the main text and in headers and
// footers only.
bool CanAnchorFloating(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount() || pos.Offset < 0 ||
      pos.Offset >= DocCore(doc).GetParLength(pos.Par))
    return false;
  const int story = DocCore(doc).GetStoryOfPar(pos.Par);
  return story == stMain || story == stHeadersFooters;
}

uint8_t ShapeStoryAt(TDoc& doc, const TTextPos& pos) {
  return DocCore(doc).GetStoryOfPar(pos.Par) == stHeadersFooters ? stHeadersFooters : stMain;
}

// Both marks of the field as a point at the position, behind the marks
// already there.
void InsertAnchorMarks(TDoc& doc, TField* field, const TTextPos& pos) {
  auto* record = new TInsDelFieldOperation(doc, 0, field);
  record->StartPos = record->EndPos = pos;
  record->StartMarkIndex = record->EndMarkIndex = INT_MAX;
  record->ExecuteAndRecord();
}

// Takes the marks of a field out; false when it is not in the text.
bool RemoveAnchorMarks(TDoc& doc, TField* field, TTextPos& where) {
  const TTextRange* range = DocFields(doc).GetFieldRangePtr(field);
  if (!range) return false;
  where = range->Start.Pos;
  auto* record = new TInsDelFieldOperation(doc, 1, field);
  record->StartPos = range->Start.Pos;
  record->EndPos = range->End.Pos;
  record->ExecuteAndRecord();
  return true;
}

class TShapeFormatter {
 public:
  TShapeFormatter(TDoc& doc, uint8_t kind, const TFormatShapesData& data) : D(doc), Kind(kind), Data(data) {}

  void Format(TShape& shape, size_t index);

  // The selected shapes are recorded before the first change.
  void BeforeChange() {
    if (FSelectionRecorded) return;
    DocObjects(D).RecordShapeSelection();
    FSelectionRecorded = true;
  }
  int32_t FirstPar = INT32_MAX;

 private:
  bool NewProps(TShape& shape, size_t index, TShapeProps& props);
  void MakeFloating(TShape& shape, const TTextPos& at, uint8_t story);
  void MakeInline(TShape& shape, TField* anchor);

  TDoc& D;
  uint8_t Kind;
  const TFormatShapesData& Data;
  bool FSelectionRecorded = false;
};

// The properties the kind gives the shape; false when it keeps its own.
bool TShapeFormatter::NewProps(TShape& shape, size_t index, TShapeProps& props) {
  const bool draft = DocView(D).ViewMode != vmPrintLayout;
  TRect& dragged = shape.DraggedRectangle;
  switch (Kind) {
    case fsmProperties:
      if (index >= Data.Props.size()) return false;
      props = Data.Props[index];
      if (props.WrapKind != wkTight && props.WrapKind != wkThrough) props.WrapPolygon.clear();
      return true;
    case fsmMove:
    case fsmResize:
      if (!shape.IsFloating()) return false;
      if (draft) {
        if (Kind == fsmResize) {
          if (!IsDefined(dragged) || dragged.Right <= dragged.Left) return false;
          props.Position = dragged;
          const int32_t posh = props.GetProp(spPosH);
          if (posh != 2 && posh != 3) props.SetProp(spPosH, 1);
        } else {
          props.SetProp(spPosH, Data.PosH);
        }
        if (IsDefined(props.Position)) {
          props.Position.Bottom -= props.Position.Top;
          props.Position.Top = 0;
        }
        dragged = TRect{};
        return true;
      }
      if (Kind == fsmMove) {
        // A set given for the shape brings the references its new offsets
        // are measured from; the drag left the offsets in the dragged
        // rectangle.
        if (index < Data.Props.size()) props = Data.Props[index];
        props.SetProp(spPosH, 0);
        props.SetProp(spPosV, 0);
        if (IsDefined(dragged) && dragged.Right > dragged.Left && dragged.Bottom > dragged.Top)
          props.Position = dragged;
        dragged = TRect{};
        return true;
      }
      if (!IsDefined(dragged) || !IsDefined(props.Position)) return false;
      {
        // Aligned shapes keep their offsets and take the new size; absolute
        // ones take the dragged edges.
        const int32_t posh = props.GetProp(spPosH), posv = props.GetProp(spPosV);
        if (dragged.Right > dragged.Left) {
          if (posh >= 1 && posh <= 3) {
            props.Position.Right = props.Position.Left + dragged.Width();
          } else {
            props.Position.Left = dragged.Left;
            props.Position.Right = dragged.Right;
          }
        }
        if (dragged.Bottom > dragged.Top) {
          if (posv >= 1 && posv <= 3) {
            props.Position.Bottom = props.Position.Top + dragged.Height();
          } else {
            props.Position.Top = dragged.Top;
            props.Position.Bottom = dragged.Bottom;
          }
        }
        dragged = TRect{};
      }
      return true;
    case fsmAnchor:
      // Print layout: the offsets the shape keeps where it stands, measured
      // from the new anchor (given with the references they are from).
      if (draft || !shape.IsFloating() || index >= Data.Props.size() || !IsDefined(dragged) ||
          dragged.Right <= dragged.Left || dragged.Bottom <= dragged.Top)
        return false;
      props = Data.Props[index];
      props.Position = dragged;
      dragged = TRect{};
      return true;
    default: return false;
  }
}

void TShapeFormatter::Format(TShape& shape, size_t index) {
  const bool floating = shape.IsFloating();
  TField* anchor = nullptr;
  TTextPos at{};
  if (floating) {
    anchor = FindAnchorField(D, shape);
    const TTextRange* range = anchor ? DocFields(D).GetFieldRangePtr(anchor) : nullptr;
    if (!range) return;
    at = range->Start.Pos;
  } else if (!FindInlineShape(D, shape, at)) {
    return;
  }
  TShapeProps props = shape.Props;
  if (!NewProps(shape, index, props)) props = shape.Props;
  const bool toFloating = !floating && props.WrapKind != wkInline;
  const bool toInline = floating && props.WrapKind == wkInline;
  if (toFloating) {
    if (!CanAnchorFloating(D, at)) return;  // a picture in a note stays inline
    props.ZOrder = DocObjects(D).GetTopZOrder(ShapeStoryAt(D, at));
  }
  const bool moveAnchor = floating && !toInline && (Kind == fsmMove || Kind == fsmAnchor) && Data.Anchor != at &&
                          CanAnchorFloating(D, Data.Anchor);
  const bool changed = !props.Equals(shape.Props);
  if (!changed && !moveAnchor) return;
  BeforeChange();
  FirstPar = std::min(FirstPar, at.Par);
  // A shape leaving the drawing order does so while it still floats.
  if (toInline) DocObjects(D).RemoveShapeFromZOrder(&shape);
  if (changed) (new TFormatShapeOperation(D, &shape, props))->ExecuteAndRecord();
  if (toFloating) MakeFloating(shape, at, ShapeStoryAt(D, at));
  if (toInline) MakeInline(shape, anchor);
  if (moveAnchor) {
    TTextPos old{};
    if (RemoveAnchorMarks(D, anchor, old)) {
      InsertAnchorMarks(D, anchor, Data.Anchor);
      FirstPar = std::min(FirstPar, Data.Anchor.Par);
    }
  }
}

void TShapeFormatter::MakeFloating(TShape& shape, const TTextPos& at, uint8_t story) {
  (new TInsDelOperation(D, DocCore(D).GetStoryOfPar(at.Par), at, TTextPos{at.Par, at.Offset + 1}))->ExecuteAndRecord();
  TField* field = DocFields(D).NewStoryField(fkShapeAnchor);
  field->Object = shape.Handle();
  InsertAnchorMarks(D, field, at);
  shape.AnchorField = field;
  (new TFloatingShapeListOperation(D, &shape, true, story))->ExecuteAndRecord();
  DocSelection(D).ClearSelection(0);
  DocState(D).SaveSelectionToPostActions();
}

void TShapeFormatter::MakeInline(TShape& shape, TField* anchor) {
  TTextPos at{};
  if (!RemoveAnchorMarks(D, anchor, at)) return;
  TMemory text;
  AppendFormatCode(text, icShape, static_cast<int32_t>(shape.Handle()));
  (new TInsDelOperation(D, DocCore(D).GetStoryOfPar(at.Par), at, text))->ExecuteAndRecord();
  shape.AnchorField = nullptr;
  (new TFloatingShapeListOperation(D, &shape, false, shape.Story))->ExecuteAndRecord();
  DocSelection(D).SetSelection(at.Par, at.Offset, at.Par, at.Offset + 1, 0);
  DocState(D).SaveSelectionToPostActions();
}

// The number a step of the drawing order gives a floating shape: never
// past the frontmost shape of its story, nor below 0; its own number when
// it does not move.
int32_t ZOrderTarget(TDoc& doc, TShape& shape, int32_t step) {
  const int32_t z = shape.Props.ZOrder;
  if (!shape.IsFloating() || (shape.Flags & sfRemovedFromZOrder)) return z;
  const int32_t front = std::max(DocObjects(doc).GetTopZOrder(shape.Story) - 1, z);
  switch (step) {
    case zoForward: return std::min(z + 1, front);
    case zoBackward: return std::max(z - 1, 0);
    case zoToFront: return front;
    case zoToBack: return 0;
    default: return z;
  }
}

}  // namespace

void TDocObjects::ChangeZOrder(TShape* shape, int32_t step) {
  if (!shape) return;
  const int32_t target = ZOrderTarget(Doc(), *shape, step);
  if (target == shape->Props.ZOrder) return;
  (new TChangeShapeZOrderOperation(Doc(), shape, target))->ExecuteAndRecord();
}

void TDocObjects::FormatShapes(const std::vector<TShape*>& shapes, uint8_t kind, const TFormatShapesData& data) {
  TDoc& doc = Doc();
  TShapeFormatter formatter(doc, kind, data);
  if (kind == fsmZOrder) {
    std::vector<TShape*> order;
    for (TShape* s : shapes)
      if (s && s->IsFloating() && !(s->Flags & sfRemovedFromZOrder)) order.push_back(s);
    std::stable_sort(order.begin(), order.end(),
                     [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
    if (data.ZOrderStep != zoBackward && data.ZOrderStep != zoToFront) std::reverse(order.begin(), order.end());
    for (TShape* s : order) {
      if (ZOrderTarget(doc, *s, data.ZOrderStep) == s->Props.ZOrder) continue;
      formatter.BeforeChange();
      ChangeZOrder(s, data.ZOrderStep);
    }
  } else if (kind <= fsmAnchor) {
    for (size_t n = shapes.size(); n-- > 0;)
      if (shapes[n]) formatter.Format(*shapes[n], n);
  }
  if (formatter.FirstPar != INT32_MAX) DocState(doc).MarkPageDirty(formatter.FirstPar);
  SetMode(mfKeepSelectedShapes, true);
}
