// The object commands of pictures (colours, wrapping, position on the page,
// drawing order), drop caps, section breaks, the Format Brush and the
// selection of similar formatting.
#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/editing/shapes/ShapeOperations.h"
#include "document/editing/text/EditFlags.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/boxes/ShapeLayout.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/commands/board/RevealText.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/objects/PictureTargets.h"

namespace {

constexpr uint32_t sndFormatBrush = 10080;

// The selected pictures (horizontal lines left out).
std::vector<TShape*> SelectedPictures(TDoc& doc) {
  std::vector<TShape*> pictures;
  for (TShape* shape : DocObjects(doc).SelectedShapes)
    if (!shape->IsHorizontalRule()) pictures.push_back(shape);
  return pictures;
}

// Move with text (withText) and Fix position on page: a floating picture
// whose vertical reference is not of that kind yet stands by its paragraph
// (reference 2) or by the margin (0) from now on, at the same place of the
// page: its rectangle there is stored again against the new reference.
void AnchorVertically(TShape& shape, TShapeProps& props, bool withText) {
  if (!shape.IsFloating()) return;
  const int32_t rel = props.GetProp(spPosRelV);
  if (withText == (rel == 2 || rel == 3)) return;
  TPlacementFrame frame;
  if (!GetShapePlacementFrame(shape, frame)) return;
  props.SetProp(spPosRelV, withText ? 2 : 0);
  props.SetProp(spPosV, 0);
  const int32_t relH = props.GetProp(spPosRelH);
  const TRect stored = StoreShapePosition(shape.Rectangle, frame, props);
  const TRect& old = props.Position;
  const bool known = old.Left != INT32_MIN && old.Top != INT32_MIN && old.Right != INT32_MIN && old.Bottom != INT32_MIN;
  if (known && !frame.InTable) {
    // The horizontal offsets stay as they were, with their own reference
    // (in a table cell both references are the cell's).
    props.Position.Top = stored.Top;
    props.Position.Bottom = stored.Bottom;
    props.SetProp(spPosRelH, relH);
  } else {
    props.Position = stored;
  }
}

// A picture that wraps in a new way or takes a place on the page: the
// wrapping kind and the behind-text flag, or the position grid.
void ChangeWrapping(TShape& shape, TShapeProps& props, TCommandId id) {
  const bool polygonKind = props.WrapKind == wkTight || props.WrapKind == wkThrough;
  switch (id) {
    case cmdWrapInLine:
      props.ChangeWrapKind(shape, wkInline);
      props.DeleteProp(spBehindDocument);
      break;
    case cmdWrapSquare:
      props.ChangeWrapKind(shape, wkSquare);
      props.DeleteProp(spBehindDocument);
      break;
    case cmdWrapTopAndBottom:
      props.ChangeWrapKind(shape, wkTopBottom);
      props.DeleteProp(spBehindDocument);
      break;
    case cmdWrapInFrontOfText:
      props.ChangeWrapKind(shape, wkNone);
      props.DeleteProp(spBehindDocument);
      break;
    case cmdWrapBehindText:
      props.ChangeWrapKind(shape, wkNone);
      props.SetProp(spBehindDocument, 1);
      break;
    // A polygon the picture has already is kept; one without is traced.
    case cmdWrapTight:
    case cmdWrapThrough:
      if (!props.HasWrapPolygon() && shape.Picture) props.WrapPolygon = shape.Picture->TraceOutline();
      props.ChangeWrapKind(shape, id == cmdWrapTight ? wkTight : wkThrough);
      props.SetProp(spBehindDocument, 1);
      break;
    case cmdResetWrapPoints: props.WrapPolygon.clear(); break;
    case cmdMoveWithText:
    case cmdFixPositionOnPage: AnchorVertically(shape, props, id == cmdMoveWithText); break;
    default:
      if (id >= cmdTopLeft && id <= cmdPositionBottomRight) {
        if (!polygonKind) {
          props.ChangeWrapKind(shape, wkSquare);
          props.DeleteProp(spBehindDocument);
        }
        const int32_t c = id - cmdTopLeft;
        props.SetProp(spPosH, c / 3 + 1);
        props.SetProp(spPosV, c % 3 + 1);
        props.SetProp(spPosRelH, 0);
        props.SetProp(spPosRelV, 0);
      }
      break;
  }
}

void WrapPictures(TDoc& doc, TCommandId id) {
  const std::vector<TShape*> pictures = TargetPictures(doc, false);
  std::vector<TShape*> changed;
  TFormatShapesData data;
  for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
    TShapeProps copy = (*it)->Props;
    ChangeWrapping(**it, copy, id);
    if (copy.Equals((*it)->Props)) continue;
    changed.push_back(*it);
    data.Props.push_back(copy);
  }
  if (changed.empty()) return;
  uint8_t kind = fsmProperties;
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &changed, &kind, &data);
}

void ChangeStackingOrder(TDoc& doc, int32_t step) {
  std::vector<TShape*> pictures = SelectedPictures(doc);
  if (pictures.empty()) return;
  uint8_t kind = fsmZOrder;
  TFormatShapesData data;
  data.ZOrderStep = step;
  DocState(doc).DoValueRangeOperation(ocFormatShapes, &pictures, &kind, &data);
}

// Select picture and Select horizontal line: the inline ones become the
// text selection; floating pictures stay the selected shapes.  False when
// nothing of the kind is selected.
bool SelectObjects(TDoc& doc, bool horizontalLines) {
  PaginateAll(doc);
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> fragment(AcquireFragment(), ReleaseFragment);
  fragment->SetCount(0);
  std::vector<TShape*> floating;
  for (TShape* shape : DocObjects(doc).SelectedShapes) {
    if (shape->IsHorizontalRule() != horizontalLines) continue;
    if (shape->IsFloating()) {
      if (!horizontalLines) floating.push_back(shape);
    } else if (shape->AnchorPar) {
      const int32_t par = shape->AnchorPar->GetIndex();
      fragment->Add(par, shape->AnchorOffset, par, shape->AnchorOffset + 1);
    }
  }
  DocObjects(doc).SelectedShapes = floating;
  if (fragment->Count() == 0) {
    DocView(doc).Repaint();
    return !floating.empty();
  }
  DocSelection(doc).NormalizeFragment(*fragment);
  DocSelection(doc).Selection->Assign(*fragment);
  {
    TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
    DocSelection(doc).SelectionChanged();
  }
  if (!DocSelection(doc).IsPosInSelection(DocSelection(doc).Caret.Pos))
    DocSelection(doc).PlaceCaretAt(DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0);
  if (!DocSelection(doc).IsRangeVisible(*DocSelection(doc).Selection->GetItem(0)))
    DocSelection(doc).ScrollCaretIntoView(4);
  DocView(doc).Repaint();
  return true;
}

// Copy picture: the pictures copied, the selection as it was afterwards.
void CopyObjects(TDoc& doc) {
  TPushedMode quiet(DocCore(doc), mfQuietSelection);
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> saved(CloneFragment(*DocSelection(doc).Selection),
                                                                         ReleaseFragment);
  const std::vector<TShape*> shapes = DocObjects(doc).SelectedShapes;
  const TCaretPos caret = DocSelection(doc).Caret;
  if (SelectObjects(doc, false)) ExecuteCommand(cmdCopy);
  DocSelection(doc).Selection->Assign(*saved);
  DocObjects(doc).SelectedShapes = shapes;
  TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
  DocSelection(doc).RestoreCaret(caret, 0);
  DocSelection(doc).SelectionChanged();
}

// Delete picture and Delete horizontal line: the objects selected, then
// deleted with the selected floating shapes, one step.
void DeleteObjects(TDoc& doc, bool horizontalLines) {
  {
    TPushedMode quiet(DocCore(doc), mfQuietSelection);
    if (!SelectObjects(doc, horizontalLines)) return;
  }
  uint32_t flags = dfWithShapes;
  DocState(doc).DoOperation(ocDeleteSelection, DocSelection(doc).Selection, nullptr, nullptr, &flags, nullptr);
}

std::vector<TField*> DropCaps(TDoc& doc) {
  std::vector<TField*> caps;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkDropCap) caps.push_back(DocFields(doc).GetField(i));
  return caps;
}

// Merging two sections at the break the caret's paragraph ends: the
// merged section keeps the formatting of the caret's section (15641) or of
// the next one (15642).
void MergeSections(TDoc& doc, bool keepNext) {
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  if (par + 1 >= DocCore(doc).ParCount()) return;
  TSection* current = DocSections(doc).GetSectionOfPar(par);
  TSection* next = DocSections(doc).GetSectionOfPar(par + 1);
  if (!current || !next || current == next) return;
  if (keepNext)
    DocState(doc).DoRangeOperation(ocAssignSectionFormat, current, next);
  else
    DocState(doc).DoRangeOperation(ocAssignSectionFormat, next, current);
}

void ChangeBreakKind(TDoc& doc, uint8_t kind) {
  int32_t par = DocSelection(doc).Caret.Pos.Par;
  DocState(doc).DoRangeOperation(ocChangeSectionBreak, &par, &kind);
}

void ApplyFormatBrush(TDoc& doc) {
  DocState(doc).DoSimpleOperation(ocApplyFormatBrush);
  // A Format Palette format applied from its pane leaves the selection.
  if (!(CommandStateFlags() & 0x10000)) DocSelection(doc).SetCaret(DocSelection(doc).Caret, 4);
  FireSoundEvent(sndFormatBrush);
}

// "Edit Wrap Points": the one selected shape shows its wrap polygon for
// editing with the mouse, or stops showing it.  Only a shape wrapped tight
// or through keeps it (the window drops any other).
void ToggleWrapPointEditing(TDoc& doc) {
  TViewGeometry& g = DocView(doc).GetGeometry();
  if (g.WrapEditShape)
    g.WrapEditShape = nullptr;
  else if (DocObjects(doc).SelectedShapes.size() == 1 && DocObjects(doc).SelectedShapes.front()->IsFloating())
    g.WrapEditShape = DocObjects(doc).SelectedShapes.front();
  g.WrapDragVertex = INT32_MIN;
  DocView(doc).Repaint();
}

class TShapeSectionCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return (id >= cmdSelectPicture && id <= cmdDeletePicture) || id == cmdSelectHorizontalLine ||
           id == cmdDeleteHorizontalLine || (id >= cmdReduceTo2Colors && id <= cmdReduceTo256Colors) ||
           (id >= cmdWrapInLine && id <= cmdWrapThrough) || id == cmdEditWrapPoints || id == cmdResetWrapPoints ||
           (id >= cmdBringForward && id <= cmdSendToBack) || id == cmdMoveWithText || id == cmdFixPositionOnPage ||
           (id >= cmdTopLeft && id <= cmdPositionBottomRight) || id == cmdSelectDropCap || id == cmdRemoveDropCap ||
           id == cmdApplyBrush || id == cmdMergeSectionIntoPrevious || id == cmdMergeSectionIntoNext ||
           (id >= cmdSectionBreakContinuous && id <= cmdSectionBreakOddPage) ||
           (id >= cmdFindSimilarFontFormatting && id <= cmdFindSimilarFormatting) || id == cmdCompareFormatting;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* target = BeginDocumentCommand();
    if (!target) return;
    TDoc& doc = *target;
    if (id >= cmdReduceTo2Colors && id <= cmdReduceTo256Colors) {
      uint8_t step = static_cast<uint8_t>(id - cmdReduceTo2Colors);
      DocState(doc).DoDataOperation(ocReducePictureColours, &step);
    } else if (id >= cmdBringForward && id <= cmdSendToBack) {
      ChangeStackingOrder(doc, id - cmdBringForward);
    } else if (id == cmdEditWrapPoints) {
      ToggleWrapPointEditing(doc);
    } else if ((id >= cmdWrapInLine && id <= cmdResetWrapPoints) ||
               (id >= cmdMoveWithText && id <= cmdPositionBottomRight)) {
      WrapPictures(doc, id);
    } else if (id >= cmdSectionBreakContinuous && id <= cmdSectionBreakOddPage) {
      ChangeBreakKind(doc, static_cast<uint8_t>(id - cmdSectionBreakContinuous));
    } else if (id >= cmdFindSimilarFontFormatting && id <= cmdFindSimilarFormatting) {
      DocFormats(doc).SelectSimilarFormatting(id != cmdFindSimilarParagraphFormatting,
                                              id != cmdFindSimilarFontFormatting);
    } else if (id == cmdCompareFormatting) {
      StartFormatComparison(doc);
    } else {
      switch (id) {
        case cmdSelectPicture: (void)SelectObjects(doc, false); break;
        case cmdCopyPicture: CopyObjects(doc); break;
        case cmdDeletePicture: DeleteObjects(doc, false); break;
        case cmdSelectHorizontalLine: (void)SelectObjects(doc, true); break;
        case cmdDeleteHorizontalLine: DeleteObjects(doc, true); break;
        case cmdSelectDropCap: SelectFieldRanges(doc, DropCaps(doc)); break;
        case cmdRemoveDropCap: DocState(doc).DoSimpleOperation(ocFormatDropCap); break;
        case cmdApplyBrush: ApplyFormatBrush(doc); break;
        case cmdMergeSectionIntoPrevious: MergeSections(doc, false); break;
        case cmdMergeSectionIntoNext: MergeSections(doc, true); break;
        default: break;
      }
    }
    MarkUiDirty();
  }
};

TShapeSectionCommands g_shapes;

}  // namespace

void RegisterShapeSectionCommands() { AddCommandFamilyPart(TCommandFamily::Object, &g_shapes); }
void UnregisterShapeSectionCommands() { RemoveCommandFamilyPart(TCommandFamily::Object, &g_shapes); }

void RegisterObjectCommands() {
  RegisterTableCommands();
  RegisterShapeSectionCommands();
  RegisterFieldCommands();
  RegisterNoteCommands();
  SetHyperlinkOpener(&OpenLinkTarget);
}

void UnregisterObjectCommands() {
  SetHyperlinkOpener(nullptr);
  UnregisterNoteCommands();
  UnregisterFieldCommands();
  UnregisterShapeSectionCommands();
  UnregisterTableCommands();
}
