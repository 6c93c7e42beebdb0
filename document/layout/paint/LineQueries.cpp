// The painter's questions about a line: its range, the selection ranges on
// it, whether it starts its paragraph, its row and the notes it refers to.
#include <algorithm>

#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

bool PosLess(const TTextPos& a, const TTextPos& b) { return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset); }

}  // namespace

// The end lies one past the line's last character: FirstChar 10 and Count 5 give offsets 10 to 15.
// Without a paragraph the index is 0.
void TLine::GetRange(TTextRange& range) {
  range = TTextRange{};
  const int32_t par = Par ? Par->GetIndex() : 0;
  range.Start.Pos = TTextPos{par, FirstChar};
  range.End.Pos = TTextPos{par, FirstChar + Count};
}

// Gives inclusive indices of the overlapping ranges; the early returns leave first and last
// untouched, so read them only when the result is true.
bool TLine::GetSelectedRanges(int32_t& first, int32_t& last) {
  if (!Par || !Par->Doc || !DocSelection(*Par->Doc).Selection) return false;
  const TCompoundFragment& sel = *DocSelection(*Par->Doc).Selection;
  if (IsCaretFragment(&sel)) return false;
  TTextRange line;
  GetRange(line);
  // The ranges are sorted: the first that ends after the line's start, then
  // on while they start before the line's end.
  int32_t lo = 0, hi = sel.Count();
  // The strict comparison passes over a range that ends exactly where the line starts.
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (!PosLess(line.Start.Pos, sel.GetItem(mid)->End.Pos))
      lo = mid + 1;
    else
      hi = mid;
  }
  first = lo;
  // Starting one below first lets an empty result show as last below first: with lo 2 and no
  // overlap, last stays 1 and the function returns false.
  last = lo - 1;
  while (last + 1 < sel.Count() && PosLess(sel.GetItem(last + 1)->Start.Pos, line.End.Pos)) ++last;
  return last >= first;
}

// A line after nothing but breaks still counts as the start, while a line made of a lone column or
// page break does not, which leaves the start to a line after it.
bool TLine::IsParStartLine() const {
  if (!Par) return false;
  if (FirstChar != 0 && !Par->StartsWithBreaksOnly(FirstChar)) return false;
  if (Count == 1) {
    const char16_t c = Par->GetChar(FirstChar);
    if (c == chColumnBreak || c == chPageBreak) return false;
  }
  return true;
}

bool TLine::HasListLabel() const {
  if (!Par || !Par->HasListLabel() || (Flags & lfDropCap)) return false;
  const TPar& label = *Par->ListLabel;
  return label.CharCount > 0 && label.GetLineCount() > 0 && IsParStartLine();
}

// The walk stops at the first line of another row, so a row's lines must be neighbours in the
// list.
TLine* TLine::FirstOfRow() {
  if (!Par || !Par->Lines) return this;
  TLine* result = this;
  for (int32_t i = Index - 1; i >= 0; --i) {
    TLine* l = static_cast<TLine*>(Par->Lines->Items(i));
    if (l->VisualRow != VisualRow) break;
    result = l;
  }
  return result;
}

TLine* TLine::LastOfRow() {
  if (!Par || !Par->Lines) return this;
  TLine* result = this;
  for (int32_t i = Index + 1; i < Par->Lines->Count(); ++i) {
    TLine* l = static_cast<TLine*>(Par->Lines->Items(i));
    if (l->VisualRow != VisualRow) break;
    result = l;
  }
  return result;
}

void TLine::CollectNoteRanges(bool endnotes, TCompoundFragment& fragment) {
  if (!Par || !Par->Doc || !Par->Text) return;
  TDoc& doc = *Par->Doc;
  const TMemory& text = *Par->Text;
  // The drop-cap line 1 scans from the paragraph's start.
  const bool fromStart = Index == 1 && Par->Lines && Par->Lines->Count() > 0 &&
                         (static_cast<const TLine*>(Par->Lines->Items(0))->Flags & lfDropCap);
  const int32_t begin = fromStart ? 0 : ByteOffset;
  const int32_t end = std::min(text.Length(), ByteOffset + ByteLength);
  for (int32_t at = begin; at < end; at += ItemSizeAt(text.Data() + at)) {
    const uint8_t* q = text.Data() + at;
    // A reference is taken at its field's end code, so one whose field began on an earlier line
    // counts here.
    if (!IsCodeAt(q) || CodeAt(q) != icFieldEnd) continue;
    const TField* ref = TField::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
    if (!ref || ref->Kind != fkNoteReference || !ref->Link) continue;
    if ((ref->Link->NoteClass == 1) != endnotes) continue;
    TTextRange body;
    DocFields(doc).GetFieldRange(ref->Link, body);
    // A lone empty range at the default position stands for an empty fragment and is dropped, so
    // that it does not stay in front of the collected bodies.
    const bool empty = fragment.Count() == 1 && fragment.GetItem(0)->Start.Pos == fragment.GetItem(0)->End.Pos &&
                       fragment.GetItem(0)->Start.Pos == TTextPos{};
    if (empty) fragment.SetCount(0);
    // Bodies that touch become one range: when the last one ends where this one starts, it is just
    // lengthened.
    if (fragment.Count() > 0 && fragment.Last()->End.Pos == body.Start.Pos)
      fragment.Last()->End = body.End;
    else
      fragment.Add(body.Start.Pos.Par, body.Start.Pos.Offset, body.End.Pos.Par, body.End.Pos.Offset);
  }
}
