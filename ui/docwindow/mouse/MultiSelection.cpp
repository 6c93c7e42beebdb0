// Selections of several ranges made with the mouse: Ctrl+click and Ctrl+drag
// add ranges to what is selected, Ctrl+click beside the text adds its line,
// and Alt+drag selects a block: the characters of each line that lie between
// the x where the drag began and the pointer's x.
#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

TCaretPos At(TTextPos pos) { return TCaretPos{pos, 0, LineNotLocated}; }

// The paragraphs of a block are those of the anchor's cell, or outside
// tables when the anchor is.
bool InBlockScope(TDoc& doc, int32_t anchorPar, int32_t par) {
  if (DocCore(doc).GetStoryOfPar(par) != DocCore(doc).GetStoryOfPar(anchorPar)) return false;
  if (!DocTables(doc).IsTablePar(anchorPar)) return !DocTables(doc).IsTablePar(par);
  return DocTables(doc).IsTablePar(par) && DocTables(doc).InSameCell(anchorPar, par);
}

}  // namespace

bool TDocForm::CtrlPress(const TDocHitInfo& hit, bool thirdClick) {
  TDoc& doc = *FDoc;
  const TCaretPos pos = hit.Caret;
  const auto startDrag = [&](uint8_t unit, const TCaretPos& anchor) {
    Press.Unit = unit;
    SelAnchor() = anchor;
    Press.AddingRange = true;
    Flags |= dfSelecting;
    SetMouseCapture(true);
  };
  if (hit.InSelection && !hit.BesideLine) {
    if (!thirdClick) return false;
    // A third click in the selection adds the whole paragraph.
    DocSelection(doc).BeginMultiSelection();
    DocSelection(doc).SelectInPar(pos.Pos.Par, 0, DocCore(doc).GetParLength(pos.Pos.Par), 4 | 1);
    PlaceCaretAt(At(MakePos(pos.Pos.Par, 0)));
    DocSelection(doc).SelectionChanged();
    startDrag(suParagraphs, At(MakePos(pos.Pos.Par, 0)));
    return true;
  }
  if (hit.BesideLine) {
    if (!DocSelection(doc).HasSelection()) {
      // Beside the text without a selection: the whole story.
      DocSelection(doc).SelectAll();
      SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
      PlaceCaretAt(SelAnchor());
      return true;
    }
    TCaretPos located = pos;
    DocSelection(doc).LocateLine(located, false);
    const TLine* line = DocCore(doc).GetLine(located.Pos.Par, located.Line);
    const int32_t start = line ? line->FirstChar : 0;
    const int32_t length = line ? line->Count : DocCore(doc).GetParLength(pos.Pos.Par);
    DocSelection(doc).BeginMultiSelection();
    DocSelection(doc).SelectInPar(pos.Pos.Par, start, length, 4 | 1);
    PlaceCaretAt(At(MakePos(pos.Pos.Par, start)));
    DocSelection(doc).SelectionChanged();
    startDrag(suLines, At(MakePos(pos.Pos.Par, start)));
    return true;
  }
  if (!DocSelection(doc).HasSelection()) {
    // A web address typed in the text opens.
    if (DocObjects(doc).SelectedShapes.empty() && OpenWebAddressAt(hit)) return true;
    // Nothing selected yet: the sentence there is the first range.
    TTextRange sentence;
    DocText(doc).GetSentenceAt(pos.Pos, sentence);
    if (sentence.Start.Pos == sentence.End.Pos) return false;
    DocSelection(doc).SetSelectionRange(sentence, 1);
    PlaceCaretAt(sentence.End);
    DocSelection(doc).SelectionChanged();
    Press.Pos = pos;
    startDrag(suSentences, sentence.Start);
    return true;
  }
  // The selection stays; a drag from here adds its range to it.
  DocSelection(doc).BeginMultiSelection();
  PlaceCaretAt(pos);
  Press.Pos = DocSelection(doc).Caret;
  startDrag(suCharacters, DocSelection(doc).Caret);
  return true;
}

void TDocForm::StartBlockSelection(const TDocHitInfo& hit) {
  TDoc& doc = *FDoc;
  DocSelection(doc).ClearSelection(0);
  PlaceCaretAt(hit.Caret);
  FBlock.Anchor = FBlock.Current = DocSelection(doc).Caret;
  DocSelection(doc).LocateLine(FBlock.Anchor, false);
  FBlock.Current = FBlock.Anchor;
  FBlock.AnchorX = FBlock.CurrentX = ClientToDoc(Press.Point).X;
  Flags |= dfBlockSelecting;
  SetMouseCapture(true);
}

void TDocForm::TrackBlockSelection(int32_t x, int32_t y) {
  TDoc& doc = *FDoc;
  TDocHitInfo hit;
  HitTest(x, y, hit);
  if (hit.Caret.Pos.Par == HitNone) return;
  const int32_t docX = ClientToDoc(TPoint{x, y}).X;
  TCaretPos current = hit.Caret;
  DocSelection(doc).LocateLine(current, false);
  if (!InBlockScope(doc, FBlock.Anchor.Pos.Par, current.Pos.Par)) return;
  if (current.Pos == FBlock.Current.Pos && current.Line == FBlock.Current.Line && docX == FBlock.CurrentX) return;
  FBlock.Current = current;
  FBlock.CurrentX = docX;
  const bool forward = ComparePos(FBlock.Anchor.Pos, current.Pos) <= 0;
  const TCaretPos& first = forward ? FBlock.Anchor : current;
  const TCaretPos& last = forward ? current : FBlock.Anchor;
  const int32_t left = std::min(FBlock.AnchorX, docX), right = std::max(FBlock.AnchorX, docX);
  TDocViewService& view = GetDocViewService();
  // Every line between the two: the characters from the left x to the right
  // x, found by testing the line's middle at both.
  std::vector<TTextRange> ranges;
  for (int32_t par = first.Pos.Par; par <= last.Pos.Par; ++par) {
    if (!InBlockScope(doc, FBlock.Anchor.Pos.Par, par) || DocText(doc).IsParHidden(par)) continue;
    const TPar* paragraph = DocCore(doc).GetPar(par);
    const int32_t lines = paragraph ? paragraph->GetLineCount() : 0;
    const int32_t firstLine = par == first.Pos.Par ? std::max(first.Line, 0) : 0;
    const int32_t lastLine = par == last.Pos.Par ? std::min(last.Line, lines - 1) : lines - 1;
    for (int32_t i = firstLine; i <= lastLine; ++i) {
      const TLine* line = DocCore(doc).GetLine(par, i);
      if (!line || !line->Box) continue;
      const int32_t middle = view.LineBoxOrigin(doc, *line).Y + DocView(doc).TwipsToPixelsY(line->Y) +
                             DocView(doc).TwipsToPixelsY(line->Height) / 2;
      int32_t from = line->FirstChar, to = line->FirstChar;
      for (int side = 0; side < 2; ++side) {
        const TPoint p = DocToClient(TPoint{side == 0 ? left : right, middle});
        TDocHitInfo at;
        HitTest(p.X, p.Y, at);
        int32_t offset = side == 0 ? line->FirstChar : line->FirstChar + line->Count;
        if (at.Caret.Pos.Par == par) offset = at.Caret.Pos.Offset;
        // The line's own characters only, its paragraph mark left out.
        int32_t end = line->FirstChar + line->Count;
        if (end > 0 && end == DocCore(doc).GetParLength(par) && DocCore(doc).GetParChar(par, end - 1) == chParMark)
          --end;
        offset = std::clamp(offset, line->FirstChar, std::max(end, line->FirstChar));
        (side == 0 ? from : to) = offset;
      }
      if (to > from) ranges.push_back(TTextRange{At(MakePos(par, from)), At(MakePos(par, to))});
    }
  }
  if (ranges.empty()) {
    DocSelection(doc).ClearSelection(0);
    PlaceCaretAt(FBlock.Anchor);
  } else {
    DocSelection(doc).ClearSelection(0);
    DocSelection(doc).BeginMultiSelection();
    for (const TTextRange& r : ranges) {
      DocSelection(doc).SetSelectionRange(r, 4 | 1);
      DocSelection(doc).BeginMultiSelection();
    }
    PlaceCaretAt(forward ? ranges.back().End : ranges.front().Start);
  }
  DocSelection(doc).SelectionChanged();
}
