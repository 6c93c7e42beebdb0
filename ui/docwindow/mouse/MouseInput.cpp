// The left mouse button in the document window: a click places the caret, a
// drag selects (by characters; by words after a double click; by lines and
// paragraphs beside the text), a double click selects the word (the
// paragraph beside the text), a third click the paragraph (the whole story
// beside the text), Shift+click extends the selection, and a press inside
// the selection drags it (a move, or a copy with Ctrl).
#include <algorithm>

#include "document/editing/text/TextEditing.h"
#include "document/files/security/EncryptionManager.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/controls/DragDrop.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"
#include "ui/docwindow/form/DocContextMenu.h"
#include "ui/docwindow/form/ClipCompletionHook.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/headerfooter/HeaderFooterClicks.h"
#include "ui/docwindow/hittest/HitInfo.h"
#include "ui/docwindow/objects/ObjectDrags.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"
#include "ui/docwindow/typing/WordCompletionService.h"

namespace {

constexpr uint32_t efDragDropEditing = 0x1;

bool HasText(const TDocHitInfo& hit) { return hit.Caret.Pos.Par != HitNone; }

// A SYMBOL field under the pointer (not inside a note mark) is selected and
// the symbol window opens on its character and font.
bool OpenSymbolFieldAt(TDoc& doc, const TDocHitInfo& hit) {
  if (!HasText(hit) || hit.BesideLine) return false;
  const TTextPos under = hit.ObjectPos.Pos;
  if (under.Par != hit.Caret.Pos.Par || under.Offset < 0) return false;
  TTextRange range{};
  TField* field = DocFields(doc).FindFieldAt(under, &range, nullptr, ftSymbol, fkField);
  if (!field || DocFields(doc).FindFieldOfKindAt(under, fkNoteReference) ||
      DocFields(doc).FindFieldOfKindAt(under, fkNoteNumber))
    return false;
  int32_t code = 0;
  std::u16string font;
  ParseSymbolField(field->Code, code, font);
  if (code <= 0) return false;
  DocSelection(doc).SetSelectionRange(range, 0);
  DocSelection(doc).SelectionChanged();
  SymbolWindowService().ShowCharacter(font, static_cast<uint32_t>(code));
  return true;
}

TCaretPos At(TTextPos pos) { return TCaretPos{pos, 0, LineNotLocated}; }

// The end of a paragraph's text, before its paragraph mark.
TTextPos TextEnd(TDoc& doc, int32_t par) {
  const int32_t n = DocCore(doc).GetParLength(par);
  return MakePos(par, n > 0 && DocCore(doc).GetParChar(par, n - 1) == chParMark ? n - 1 : n);
}

// The start and end of the line a caret position stands on.
void LineBounds(TDoc& doc, const TCaretPos& pos, TTextPos& start, TTextPos& end) {
  const TLine* line = DocCore(doc).GetLine(pos.Pos.Par, pos.Line);
  if (!line) {
    start = MakePos(pos.Pos.Par, 0);
    end = TextEnd(doc, pos.Pos.Par);
    return;
  }
  start = MakePos(pos.Pos.Par, line->FirstChar);
  end = MakePos(pos.Pos.Par, line->FirstChar + line->Count);
  // The last line ends before its paragraph mark.
  const TTextPos parEnd = TextEnd(doc, pos.Pos.Par);
  if (PosBefore(parEnd, end)) end = parEnd;
}

// The word at a position as a range; empty at the position when there is
// no word there.
TTextRange WordAt(TDoc& doc, const TTextPos& pos) {
  TTextRun run;
  DocText(doc).GetWordAt(pos, run);
  if (run.Length <= 0 || run.Start.Pos.Par != pos.Par) return TTextRange{At(pos), At(pos)};
  return TTextRange{At(run.Start.Pos), At(MakePos(pos.Par, run.Start.Pos.Offset + run.Length))};
}

// The caret at the end of a selected range: behind a selected paragraph
// mark it stands at the next paragraph's start.  Behind the last mark of
// the story (of the header or footer being edited) it stays there, as
// Ctrl+Shift+End leaves it: the next paragraph is another story's, where
// the caret has no business.
TCaretPos CaretAtEnd(TDoc& doc, const TTextPos& end) {
  if (end.Offset <= TextEnd(doc, end.Par).Offset) return At(end);
  TTextRange story;
  if (!DocText(doc).GetHeaderFooterRange(story)) DocText(doc).GetStoryRange(DocCore(doc).GetStoryOfPar(end.Par), story);
  return end.Par < story.End.Pos.Par ? At(MakePos(end.Par + 1, 0)) : At(end);
}

// The pointer's path is random enough to feed the encryption's entropy
// pool: each press, release and move of the left and right buttons adds the
// 16-bit sum of its coordinates (the middle button adds nothing).
void MixPointerEntropy(int32_t x, int32_t y) { GetEncryptionManager().AddEntropy(static_cast<uint16_t>(x + y)); }

}  // namespace

TCaretPos& TDocForm::SelAnchor() { return TypingStateOf(*FDoc).Anchor; }

void TDocForm::PlaceCaretAt(const TCaretPos& pos) {
  TDoc& doc = *FDoc;
  TCaretPos to = pos;
  while (to.Pos.Par > 0 && DocText(doc).IsParHidden(to.Pos.Par)) to.Pos = DocText(doc).GetParEndPos(to.Pos.Par - 1);
  // The view stays: the pointer is where the user looks.
  TPushedMode keepView(DocCore(doc), mfKeepView);
  DocSelection(doc).LocateLine(to, false);
  if (!(to.Pos == DocSelection(doc).Caret.Pos)) DocSelection(doc).SetCaret(to, 0);
}

void TDocForm::ExtendSelectionTo(const TCaretPos& pos) {
  TDoc& doc = *FDoc;
  const TTextPos a = SelAnchor().Pos;
  TTextPos p = pos.Pos;
  TTextPos start = a, end = p;
  const bool words = Press.Unit == suWords || (EditOptions.Flags & 0x10);
  if (words) {
    const bool forward = !PosBefore(p, a);
    const TTextRange anchorUnit = Press.Unit == suWords ? Press.AnchorRange : WordAt(doc, a);
    TTextRange pointerUnit = WordAt(doc, p);
    // A pointer at the edge of a word facing away from the anchor takes
    // none of it.
    if (forward ? pointerUnit.Start.Pos == p : pointerUnit.End.Pos == p) pointerUnit = TTextRange{At(p), At(p)};
    if (forward) {
      start = PosBefore(anchorUnit.Start.Pos, a) ? anchorUnit.Start.Pos : a;
      end = PosBefore(pointerUnit.End.Pos, anchorUnit.End.Pos) ? anchorUnit.End.Pos : pointerUnit.End.Pos;
      if (Press.Unit != suWords && anchorUnit.Start.Pos == pointerUnit.Start.Pos) start = a, end = p;
    } else {
      start = pointerUnit.Start.Pos;
      end = anchorUnit.End.Pos;
      if (Press.Unit != suWords && anchorUnit.Start.Pos == pointerUnit.Start.Pos) start = p, end = a;
    }
    if (Press.Unit == suWords) {
      if (PosBefore(Press.AnchorRange.Start.Pos, start)) start = Press.AnchorRange.Start.Pos;
      if (PosBefore(end, Press.AnchorRange.End.Pos)) end = Press.AnchorRange.End.Pos;
    }
    // The caret goes to the end facing the pointer.
    const uint8_t option = Press.AddingRange ? 4 | 1 : 1;
    if (forward) {
      DocSelection(doc).SetSelection(start.Par, start.Offset, end.Par, end.Offset, option);
      p = end;
    } else {
      DocSelection(doc).SetSelection(end.Par, end.Offset, start.Par, start.Offset, option);
      p = start;
    }
  } else {
    DocSelection(doc).SetSelection(a.Par, a.Offset, p.Par, p.Offset, Press.AddingRange ? 4 | 1 : 1);
  }
  PlaceCaretAt(At(DocSelection(doc).HasSelection() ? p : a));
  DocSelection(doc).SelectionChanged();
  DocSelection(doc).RememberEditPosition(DocSelection(doc).Caret);
}

bool TDocForm::ListLabelOrCollapseClick(const TDocHitInfo& hit, uint8_t mode, bool ctrl) {
  if (hit.Shape) return false;
  TDoc& doc = *FDoc;
  if (hit.OnCollapseButton) {
    ToggleCollapsedHeading(doc, hit.Caret.Pos.Par);
    return true;
  }
  if (!hit.OnListLabel || PointerTool() != 0) return false;
  // Ctrl+click adds or removes the item while items are selected; any
  // other click starts afresh.
  const bool active = DocCore(doc).Mode(mfSelectionKept) && DocView(doc).ListLabelsSelected;
  const bool toggle = ctrl && active;
  if (active && !toggle) DocSelection(doc).ClearSelection(0);
  SelectListItems(hit.Caret.Pos, mode, toggle ? hit.Caret.Pos.Par : NoListToggle);
  return true;
}

void TDocForm::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  PointerKeys = shift;
  // A click anywhere in the document puts the completion lists away: the
  // caret is about to move from the word they complete.
  GetClipCompletionHook().Hide();
  GetWordCompletionService().Hide();
  // A press in a window behind the active one activates it first.
  if (Parent() && CanEdit() && FDoc != GetActiveDoc()) ActivateDocWindow(*FDoc);
  TCommandForm::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbMiddle) MixPointerEntropy(x, y);
  if (CanEdit() && ToolPress(button, shift, x, y)) return;
  if (button == TMouseButton::mbMiddle) {
    if (CanEdit()) MiddleButtonDown(x, y);
    return;
  }
  if (button == TMouseButton::mbRight && CanEdit()) {
    // A right click ends a running drag of a shape, picture or table with
    // nothing changed.
    if (Flags & dfObjectDrags) {
      CancelMode();
      return;
    }
    // A right click puts the hand away (the colour tools and the brush
    // stay).
    if (PointerTool() == 1) RunDocWindowCommand(cmdNormalPointer);
    // Outside the selection the caret comes to the pointer first, so that
    // the menu is about what was clicked.
    TakeFocus();
    TDocHitInfo hit;
    HitTest(x, y, hit);
    if (hit.Shape && hit.Shape->IsFloating() && !hit.InSelection) {
      // A floating shape: the menu is about it, so it becomes the selected
      // shape unless it is one already; the caret stays.
      TDoc& doc = *FDoc;
      auto& selected = DocObjects(doc).SelectedShapes;
      if (std::find(selected.begin(), selected.end(), hit.Shape) == selected.end()) {
        {
          TPushedMode keepShapes(DocCore(doc), mfKeepSelectedShapes);
          TPushedMode quiet(DocCore(doc), mfQuietSelection);
          DocSelection(doc).ClearSelection(0);
        }
        selected = {hit.Shape};
        ForgetWrapEditShape(doc);
        GetMainWindowService().MarkUiDirty();
        Invalidate();
      }
    } else if (HasText(hit) && !hit.InSelection && !hit.BesideLine && SelectInlineObject(*this, hit, false)) {
      // A picture or line: the menu is about it, so it becomes the
      // selection.
    } else if (HasText(hit) && !hit.InSelection && !hit.BesideLine) {
      DocSelection(*FDoc).ClearSelection(0);
      PlaceCaretAt(hit.Caret);
    }
    (void)GetDocContextMenu().Show(*this, TPoint{x, y});
    return;
  }
  if (button != TMouseButton::mbLeft || !CanEdit()) return;
  TDoc& doc = *FDoc;
  const TPoint point{x, y};
  TakeFocus();
  TDocHitInfo hit;
  HitTest(x, y, hit);
  // A press on another header or footer while one is edited edits that one.
  if (!(shift & ssDouble) && HeaderFooterPress(*this, x, y)) HitTest(x, y, hit);
  if (shift & ssDouble) {
    // The second press of a double click.
    Press.DoubleClickTick = GetTickCount();
    if (Press.DoubleClickTick == 0) Press.DoubleClickTick = 1;
    Press.DoubleClickPoint = point;
    if (HeaderFooterDoubleClick(*this, x, y)) return;
    if (ObjectDoubleClick(hit)) return;
    if (!(shift & ssCtrl) && OpenSymbolFieldAt(doc, hit)) return;
    if (StripPress(hit, shift & ~ssDouble, false, true)) return;
    if (!HasText(hit)) return;
    if (ListLabelOrCollapseClick(hit, 2, false)) return;
    TTextRange range;
    if (hit.BesideLine) {
      DocText(doc).GetParRange(hit.Caret.Pos.Par, range);
      Press.Unit = suParagraphs;
    } else {
      // The word when the character under the pointer lies in it, else
      // that one character.
      const TTextPos under = hit.ObjectPos.Pos;
      range = WordAt(doc, hit.Caret.Pos);
      const bool inWord = !PosBefore(under, range.Start.Pos) && PosBefore(under, range.End.Pos);
      if (!inWord && under.Par == hit.Caret.Pos.Par && under.Offset >= 0 &&
          under.Offset < TextEnd(doc, under.Par).Offset)
        range = TTextRange{At(under), At(MakePos(under.Par, under.Offset + 1))};
      Press.Unit = suWords;
    }
    Press.AnchorRange = range;
    SelAnchor() = range.Start;
    DocSelection(doc).SetSelectionRange(range, 1);
    PlaceCaretAt(CaretAtEnd(doc, range.End.Pos));
    DocSelection(doc).SelectionChanged();
    Press.Point = point;
    Flags = (Flags | dfSelecting) & ~(dfTextDrag | dfClickInSelection);
    SetMouseCapture(true);
    return;
  }
  // A press soon after a double click, near it, is a third click.
  const bool third = Press.DoubleClickTick != 0 && GetTickCount() - Press.DoubleClickTick <= GetDoubleClickTime() &&
                     !BeyondDragThreshold(Press.DoubleClickPoint, point);
  Press.DoubleClickTick = 0;
  Press.Point = point;
  Keys.NavigationColumn = TKeyState::NoColumn;
  Press.AddingRange = false;
  if (ObjectPress(hit, shift, point)) return;
  if (StripPress(hit, shift & (ssShift | ssCtrl | ssAlt), third, false)) return;
  const TShiftState keys = shift & (ssShift | ssCtrl | ssAlt);
  // A press on the text lets go of the selected shapes (Ctrl keeps them).
  if (!DocObjects(doc).SelectedShapes.empty() && keys != ssCtrl) {
    DocObjects(doc).SelectedShapes.clear();
    GetMainWindowService().MarkUiDirty();
    Invalidate();
  }
  if (!HasText(hit)) return;
  const TCaretPos pos = hit.Caret;
  if (keys == ssAlt && !hit.BesideLine) {
    // Alt: a block of the lines' characters between two x positions.
    StartBlockSelection(hit);
    return;
  }
  // Ctrl+click on a link or a list label is theirs, not a range's.
  TField* const link = LinkFieldOf(hit);
  if (keys == ssCtrl && !link && !hit.OnListLabel && CtrlPress(hit, third)) return;
  const auto startSelecting = [&](uint8_t unit, const TCaretPos& anchor) {
    Press.Unit = unit;
    SelAnchor() = anchor;
    Flags |= dfSelecting;
    SetMouseCapture(true);
  };
  if ((shift & ssShift) && !(shift & (ssCtrl | ssAlt))) {
    TTextRange story;
    DocText(doc).GetCurrentStoryRange(story);
    if (PosBefore(pos.Pos, story.Start.Pos) || PosBefore(story.End.Pos, pos.Pos)) return;
    if (!DocSelection(doc).HasSelection()) SelAnchor() = DocSelection(doc).Caret;
    Press.Unit = suCharacters;
    ExtendSelectionTo(pos);
    startSelecting(suCharacters, SelAnchor());
    return;
  }
  if (ListLabelOrCollapseClick(hit, third ? 3 : 1, keys == ssCtrl && !third)) return;
  if (hit.BesideLine) {
    if (third) {
      // The whole story, the caret at its start.
      DocSelection(doc).SelectAll();
      SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
      PlaceCaretAt(SelAnchor());
      return;
    }
    TTextPos start, end;
    LineBounds(doc, pos, start, end);
    DocSelection(doc).SetSelection(start.Par, start.Offset, end.Par, end.Offset, 1);
    PlaceCaretAt(At(end));
    DocSelection(doc).SelectionChanged();
    startSelecting(suLines, At(start));
    return;
  }
  if (link && !DocSelection(doc).HasSelection()) {
    // A click on a link is followed at the release, at the same point.
    Flags |= dfLinkClickWaits;
    FLinkClickPoint = point;
  }
  if (hit.InSelection) {
    if (third) {
      TTextRange range;
      DocText(doc).GetParRange(pos.Pos.Par, range);
      DocSelection(doc).SetSelectionRange(range, 1);
      PlaceCaretAt(CaretAtEnd(doc, range.End.Pos));
      DocSelection(doc).SelectionChanged();
      startSelecting(suParagraphs, range.Start);
      return;
    }
    if (hit.InlineHandle && PictureHandlePress(hit, point)) return;
    const bool oneRange = DocSelection(doc).Selection->Count() == 1;
    if ((EditOptions.Flags & efDragDropEditing) || !oneRange) {
      // The selection may be dragged; a click without a drag clears it at
      // the release.
      Flags = (Flags | dfTextDrag) & ~(dfDragAnnounced | dfCaretImage | dfDragCopies | dfClickInSelection);
      Flags |= (shift & ssCtrl) ? dfDragCopies : dfClickInSelection;
      Press.DragStart = point;
      Press.Pos = pos;
      SetMouseCapture(true);
      return;
    }
  }
  // A picture or line outside the selection becomes the selection, with
  // its handles.
  if (!hit.InSelection && SelectInlineObject(*this, hit, true)) return;
  // Elsewhere: the caret goes there and a character selection may follow.
  DocSelection(doc).ClearSelection(0);
  PlaceCaretAt(pos);
  Press.Pos = DocSelection(doc).Caret;
  startSelecting(suCharacters, DocSelection(doc).Caret);
}

void TDocForm::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  PointerKeys = shift;
  TCommandForm::MouseMove(shift, x, y);
  MixPointerEntropy(x, y);
  if (!CanEdit() || (Flags & dfOleDragSource)) return;
  TDoc& doc = *FDoc;
  TPushedMode noCaretScroll(DocCore(doc), mfNoCaretScroll);
  const TPoint point{x, y};
  if (Press.DoubleClickTick != 0 && BeyondDragThreshold(Press.DoubleClickPoint, point)) Press.DoubleClickTick = 0;
  if (Flags & dfMiddleScrolling) {
    ShowCursor(ChooseCursor(TDocHitInfo{}, shift, point));
    return;
  }
  if (Flags & dfPanning) {
    TrackHandPan(x, y);
    ShowCursor(ChooseCursor(TDocHitInfo{}, shift, point));
    return;
  }
  if (Flags & dfObjectDrags) {
    ObjectDragStep(shift, x, y);
    return;
  }
  if (Flags & dfBlockSelecting) {
    StartAutoScroll(point, shift);
    TrackBlockSelection(x, y);
    TDocHitInfo hit;
    hit.Caret.Pos.Par = 0;
    ShowCursor(ChooseCursor(hit, shift, point));
    return;
  }
  if (Flags & dfSelecting) {
    if (Press.Point.X != TPointerPress::Moved) {
      if (!BeyondDragThreshold(Press.Point, point)) return;
      Press.Point.X = TPointerPress::Moved;
    }
    StartAutoScroll(point, shift);
    TDocHitInfo hit;
    HitTest(x, y, hit);
    if (!HasText(hit)) return;
    if (DocCore(doc).GetStoryOfPar(hit.Caret.Pos.Par) != DocCore(doc).GetStoryOfPar(SelAnchor().Pos.Par)) return;
    const TTextPos a = SelAnchor().Pos, p = hit.Caret.Pos;
    switch (Press.Unit) {
      case suLines:
      case suParagraphs: {
        TTextPos aStart, aEnd, pStart, pEnd;
        if (Press.Unit == suLines) {
          TCaretPos anchor = SelAnchor();
          DocSelection(doc).LocateLine(anchor, false);
          LineBounds(doc, anchor, aStart, aEnd);
          LineBounds(doc, hit.Caret, pStart, pEnd);
        } else {
          aStart = MakePos(a.Par, 0);
          aEnd = DocText(doc).GetParEndPos(a.Par);
          pStart = MakePos(p.Par, 0);
          pEnd = DocText(doc).GetParEndPos(p.Par);
        }
        if (PosBefore(p, a)) {
          DocSelection(doc).SetSelection(aEnd.Par, aEnd.Offset, pStart.Par, pStart.Offset,
                                         Press.AddingRange ? 4 | 1 : 1);
          PlaceCaretAt(At(pStart));
        } else {
          DocSelection(doc).SetSelection(aStart.Par, aStart.Offset, pEnd.Par, pEnd.Offset,
                                         Press.AddingRange ? 4 | 1 : 1);
          PlaceCaretAt(CaretAtEnd(doc, pEnd));
        }
        DocSelection(doc).SelectionChanged();
        break;
      }
      default:
        if (!StripDragStep(hit)) ExtendSelectionTo(hit.Caret);
        break;
    }
    Keys.NavigationColumn = TKeyState::NoColumn;
    ShowCursor(ChooseCursor(hit, shift, point));
    return;
  }
  if (Flags & dfTextDrag) {
    if (!(EditOptions.Flags & efDragDropEditing) || !BeyondDragThreshold(Press.DragStart, point)) return;
    // The drag began: no click waits any more.
    Flags &= ~dfClickInSelection;
    const TRect client = ClientRect();
    if (x < client.Left - 2 || y < client.Top - 2 || x >= client.Right + 2 || y >= client.Bottom + 2) {
      // Out of the window: the selection leaves it as a drag of its own.
      if (!(Flags & dfOleDragIn)) {
        // The platform's drag ends with the button up: no release follows.
        StartOleDrag();
        CancelMode();
      }
      return;
    }
    StartAutoScroll(point, shift);
    TDocHitInfo hit;
    HitTest(x, y, hit);
    FDrop.Pos = HasText(hit) ? hit.Caret : DocSelection(doc).Caret;
    Flags |= dfCaretImage;
    ShowDragStatus();
    ShowCursor((Flags & dfDragCopies) ? 13 : 11);
    return;
  }
  if (Flags & (dfPointerOperations | dfSelecting)) return;
  // No operation runs: the pointer's shape tells what a click would do,
  // and the hovered table shows its handles and insertion marks.
  TDocHitInfo hit;
  HitTest(x, y, hit);
  ShowCursor(ChooseCursor(hit, shift, point));
  // The heading under the pointer shows its collapse button.
  if (!DocState(doc).IsWindowBusy()) {
    const int32_t heading = hit.Heading ? hit.Heading->GetIndex() : -1;
    SetHoverHeading(heading >= 0 && ShowsCollapseButton(doc, heading) ? heading : -1);
  }
  PointerHover(hit);
}

void TDocForm::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  PointerKeys = shift;
  TCommandForm::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbMiddle) MixPointerEntropy(x, y);
  if (button == TMouseButton::mbMiddle && CanEdit()) {
    MiddleButtonUp();
    return;
  }
  if (button != TMouseButton::mbLeft || !CanEdit()) return;
  TDoc& doc = *FDoc;
  if (Flags & dfLinkClickWaits) {
    TDocHitInfo hit;
    HitTest(x, y, hit);
    if (LinkRelease(hit, shift, TPoint{x, y})) {
      CancelMode();
      RefreshCursor();
      return;
    }
  }
  const uint32_t flags = Flags;
  if (flags & dfClickInSelection) {
    // A click in the selection without a drag: the caret goes where it
    // was pressed.
    DocSelection(doc).ClearSelection(0);
    PlaceCaretAt(Press.Pos);
  }
  CancelMode();
  if (flags & dfObjectDrags) {
    ObjectDragRelease(flags, shift);
    return;
  }
  if (flags & (dfSelecting | dfBlockSelecting)) {
    ApplyToolAtRelease();
    if (DocSelection(doc).HasSelection()) DocFormats(doc).StartOccurrenceHighlight();
  }
  if ((flags & dfTextDrag) && !(flags & dfClickInSelection) && (flags & dfCaretImage) &&
      DocSelection(doc).HasSelection())
    DropSelectionAt(FDrop.Pos, (flags & dfDragCopies) != 0);
}
