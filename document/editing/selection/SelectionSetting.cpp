// Setting the selection and the current formats: the one setter of the
// selection, what the document learns when it changes (the common
// paragraph and character formats of the selection), the character format
// at a position with its rule at field boundaries, the typing format and
// the navigation moves that extend the selection from its anchor.
#include <algorithm>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/editing/selection/SelectionObjects.h"
#include "document/editing/text/TextEditing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"

namespace {

// Reads character formats from the codes in a paragraph's text and sets the selection they are
// summed up for. SetSelection clamps the ends, rebuilds the fragment, lets SelectionChanged
// refresh the common formats and then repaints the difference; the other selecting methods here go
// through it. The typing state carries the anchor, the kept ranges and the full selection from
// call to call. GetTypingFormat builds on the CurrentCharFormat that SelectionChanged left, so a
// selection set without that step leaves it working from the older one.
constexpr int32_t NoHighlight = AutoColor;

// The format of the character before the offset (of the first character at
// offset 0), the codes of the paragraph followed from the default.
TCharFormat RawFormatAt(TDoc& doc, int32_t par, int32_t offset) {
  const TCharFormat defaults = GetDefaultCharFormat();
  // A paragraph number out of range is answered with the defaults, so callers may ask without
  // checking it first.
  if (par < 0 || par >= DocCore(doc).ParCount()) return defaults;
  // Offsets 0 and 1 both read the first character; offset 5 reads character 4.
  TCharFormat format = FindCharPlace(*DocCore(doc).GetPar(par)->Text, std::max(0, offset - 1)).Format;
  for (int n = 0; n < CharPropCount; ++n)
    if (format[n] == UndefinedProp) format[n] = defaults[n];
  return format;
}

// The innermost ordinary field, note reference or note number holding a
// character.
TField* FieldHolding(TDoc& doc, int32_t par, int32_t offset, TTextRange& range) {
  if (offset < 0) return nullptr;
  return DocFields(doc).FindFieldAt(MakePos(par, offset), &range, nullptr, 255, 255);
}

// The fields whose edge takes something from the text outside. GetParCharFormat picks what: the
// script for notes, the font for symbols, underline and colour for hyperlinks.
bool IsRuleField(const TField& f) {
  return f.Kind == fkNoteReference || f.Kind == fkNoteNumber ||
         (f.Kind == fkField && (f.TypeId == ftSymbol || f.TypeId == ftHyperlink));
}

// With a fragment the single range is ignored, which is why SelectionChanged can pass an empty
// one.
std::vector<TTextRange> RangesOf(const TCompoundFragment* fragment, const TTextRange& range) {
  std::vector<TTextRange> ranges;
  if (fragment)
    for (int32_t i = 0; i < fragment->Count(); ++i) ranges.push_back(*fragment->GetItem(i));
  else
    ranges.push_back(range);
  return ranges;
}

// The codes around the character before the caret: the field marks that
// follow it (up to the next character or format code).
void MarksAfterChar(TDoc& doc, int32_t par, int32_t offset, std::vector<std::pair<uint8_t, TField*>>& marks) {
  const TMemory& text = *DocCore(doc).GetPar(par)->Text;
  const uint8_t* p = text.Data();
  // Behind the character before the offset.
  int32_t at = 0;
  // At offset 0 the scan starts at the first byte, so marks at the head of the paragraph count.
  // Otherwise it starts just behind the character before the offset; when that lookup ends at the
  // end of the text there is nothing to step over.
  if (offset > 0) {
    at = FindCharPlace(text, offset - 1).Byte;
    if (at < text.Length()) at += ItemSizeAt(p + at);
  }
  // A whole code must fit before it is read. The first item that is no field mark ends the scan,
  // so a format code hides the marks behind it.
  for (; at + InlineCodeSize <= text.Length() && IsCodeAt(p + at) && IsFieldMark(CodeAt(p + at)); at += InlineCodeSize)
    marks.emplace_back(CodeAt(p + at), TField::FromHandle(static_cast<uint32_t>(CodeValueAt(p + at))));
}

}  // namespace

TCharFormat TDocFormats::GetParCharFormat(int32_t par, int32_t offset) {
  TDoc& doc = Doc();
  TCharFormat format = RawFormatAt(doc, par, offset);
  if (Mode(mfIgnoreFieldResults) || par < 0 || par >= ParCount()) return format;
  // The rule concerns fields that start or end in this paragraph; without
  // a field mark here the field index is not asked (asking tidies the
  // paragraph's codes, which a read must not do).
  {
    // A tidied paragraph says whether it holds field marks; another is
    // counted.
    const TPar& holder = *GetPar(par);
    if ((holder.Flags & pfNormalized) && !(holder.Flags & pfFieldMarks)) return format;
    if (CountTextItems(*holder.Text).FieldMarks == 0) return format;
  }
  TTextRange range;
  // The same character whose format was read above: the one before the offset, or the first one at
  // offset 0.
  TField* field = FieldHolding(doc, par, offset > 0 ? offset - 1 : 0, range);
  if (!field || !IsRuleField(*field) || range.End.Pos.Par != par) return format;
  // For a field over 3 to 7, offset 7 is its end and goes on, while offset 5 lies inside and keeps
  // the raw format. Offset 3 never gets here on its account, as character 2 is outside it.
  const bool atStart = offset == 0 && range.Start.Pos == MakePos(par, 0);
  const bool atEnd = offset > 0 && offset == range.End.Pos.Offset;
  if (!atStart && !atEnd) return format;
  // The format outside the field: before it, else behind it.
  bool found = false;
  TCharFormat outer{};
  // Walks left over fields that touch or enclose this one until a character lies in none. With
  // fields over 2 to 4 and 4 to 9, c goes from 4 to 2, and character 1 gives the format. A field
  // begun in an earlier paragraph ends the walk, since formats are taken from this paragraph only.
  if (offset > 0 && range.Start.Pos.Par == par && range.Start.Pos.Offset > 0) {
    for (int32_t c = range.Start.Pos.Offset; c > 0;) {
      TTextRange around;
      TField* f = FieldHolding(doc, par, c - 1, around);
      if (!f) {
        outer = RawFormatAt(doc, par, c);
        found = true;
        break;
      }
      if (around.Start.Pos.Par < par) break;
      c = around.Start.Pos.Offset;
    }
  }
  // The same walk to the right. RawFormatAt reads the character before its offset, so c + 1 asks
  // for character c itself; a field that doesn't end beyond c stops the loop, which would
  // otherwise not advance.
  if (!found) {
    const int32_t length = GetParLength(par);
    for (int32_t c = range.End.Pos.Offset; c < length;) {
      TTextRange around;
      TField* f = FieldHolding(doc, par, c, around);
      if (!f) {
        outer = RawFormatAt(doc, par, c + 1);
        found = true;
        break;
      }
      if (around.End.Pos.Par > par || around.End.Pos.Offset <= c) break;
      c = around.End.Pos.Offset;
    }
  }
  // Fields fill the paragraph as far as the walks could go, so there is no outside format to
  // borrow and the raw one stands.
  if (!found) return format;
  if (field->Kind == fkNoteReference || field->Kind == fkNoteNumber) {
    format[cpScript] = outer[cpScript];
  } else if (field->TypeId == ftSymbol) {
    format[cpFont] = outer[cpFont];
  } else {
    format[cpUnderline] = outer[cpUnderline];
    format[cpColor] = outer[cpColor];
  }
  return format;
}

TCharFormat TDocFormats::GetCharFormatAt(const TTextPos& pos) { return GetParCharFormat(pos.Par, pos.Offset); }

// Field results take some formats from outside the field, never the
// language: the raw format's language is the answer.
int32_t TDocFormats::GetLanguageAt(int32_t par, int32_t offset) { return RawFormatAt(Doc(), par, offset)[cpLanguage]; }

// The formats are those of the first character in the range and of the one right behind it: a
// range from 3 to 8 asks for offsets 4 and 9, hence characters 3 and 8. The mode keeps the field
// rule out of both.
void TDocFormats::GetRangeEdgeFormats(const TTextRange& range) {
  TPushedMode raw(*this, mfIgnoreFieldResults);
  RangeEdgeFormats[0] = GetParCharFormat(range.Start.Pos.Par, range.Start.Pos.Offset + 1);
  RangeEdgeFormats[1] = GetParCharFormat(range.End.Pos.Par, range.End.Pos.Offset + 1);
}

void TDocFormats::GetSelParFormat(const TCompoundFragment* fragment, const TTextRange& range, TParFormat& format) {
  bool any = false;
  for (const TTextRange& r : RangesOf(fragment, range))
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount(); ++p) {
      // Row ends are passed over so that their formats don't make a property look mixed.
      if (DocTables(Doc()).IsRowEndPar(p)) continue;
      if (!any)
        format = GetPar(p)->Format;
      else
        ParFormatKeepCommon(format, GetPar(p)->Format);
      any = true;
    }
  // Nothing but row ends, or no paragraph at all: the default format at table level 1.
  if (!any) {
    format = GetDefaultParFormat();
    ParFormatSetProp(format, ppTableLevel, 1);
  }
}

// Each paragraph is first reduced to a record in which a property that varies is undefined, and
// the records are then reduced to what they share. An undefined property in the result therefore
// means a mixed one.
void TDocFormats::GetSelCharFormat(const TCompoundFragment* fragment, const TTextRange& range, TCharFormat& format) {
  const TCharFormat defaults = GetDefaultCharFormat();
  bool any = false;
  for (const TTextRange& r : RangesOf(fragment, range))
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par && p < ParCount(); ++p) {
      if (DocTables(Doc()).IsRowEndPar(p)) continue;
      TPar& par = *GetPar(p);
      const TMemory& text = *par.Text;
      const bool startHere = p == r.Start.Pos.Par, endHere = p == r.End.Pos.Par;
      // A range that ends at the very start of a later paragraph holds none of its characters, so
      // that paragraph has no say.
      if (endHere && r.End.Pos.Offset <= 0 && p > r.Start.Pos.Par) continue;
      int32_t startByte = 0, endByte = text.Length();
      // The end is taken from the last selected character and not from the one behind it: a range
      // from 2 to 5 asks for characters 2 and 4. A code behind the last selected character thus
      // can't make a property mixed.
      if (startHere && endHere)
        par.CharsToOffsets(r.Start.Pos.Offset, std::max(0, r.End.Pos.Offset - 1), startByte, endByte);
      else if (startHere)
        startByte = par.CharToOffset(r.Start.Pos.Offset);
      else if (endHere)
        endByte = par.CharToOffset(std::max(0, r.End.Pos.Offset - 1));
      TCharFormat record = FindFormatAtByte(text, startByte);
      // Gaps are filled before the walk, because from here on undefined has to mean mixed and not
      // unset.
      for (int n = 0; n < CharPropCount; ++n)
        if (record[n] == UndefinedProp) record[n] = defaults[n];
      const uint8_t* q = text.Data();
      // A code with another value makes its property undefined, and it stays so: sizes 10, 12 and
      // 10 again end as undefined, since 10 no longer equals what the record holds.
      for (int32_t at = startByte; at < endByte && at < text.Length(); at += ItemSizeAt(q + at))
        if (IsCodeAt(q + at) && IsFormatCode(CodeAt(q + at)) && record[CodeAt(q + at)] != CodeValueAt(q + at))
          record[CodeAt(q + at)] = UndefinedProp;
      if (!any)
        format = record;
      else
        CharFormatKeepCommon(format, record);
      any = true;
    }
  if (!any) format = defaults;
}

void TDocSelection::SelectionChanged() {
  TDoc& doc = Doc();
  TTypingState& state = TypingStateOf(doc);
  DropDeselectedShapes(doc);
  state.AnchoredShapes.clear();
  DropStaleEditedShape(doc);
  DocFormats(doc).StopOccurrenceHighlight();
  // Copied before the collapsed ranges are taken out, so the full selection still includes hidden
  // text. It is emptied only when nothing visible remains.
  state.FullSelection.clear();
  for (int32_t i = 0; i < Selection->Count(); ++i) state.FullSelection.push_back(*Selection->GetItem(i));
  if (HasSelection()) {
    if (UpdateCollapsedRanges() > 0) {
      RemoveHiddenRanges(*Selection);
      if (!HasSelection()) state.FullSelection.clear();
    }
    DocFormats(doc).GetSelParFormat(Selection, TTextRange{}, DocFormats(doc).SelectionParFormat);
    DocFormats(doc).GetSelCharFormat(Selection, TTextRange{}, DocFormats(doc).CurrentCharFormat);
  } else if (Caret.Pos.Par >= 0 && Caret.Pos.Par < ParCount()) {
    DocFormats(doc).SelectionParFormat = GetPar(Caret.Pos.Par)->Format;
    // The paragraph format follows the caret in any case; the mode spares only the character
    // format, so that one set beforehand survives the change.
    if (!Mode(mfKeepCurrentFormat)) DocFormats(doc).CurrentCharFormat = DocFormats(doc).GetCharFormatAt(Caret.Pos);
  }
  // Asked again because removing hidden ranges may have emptied the selection; shapes are
  // collected only from the ranges that are left.
  if (HasSelection() && HasFloatingShapes(doc)) CollectAnchoredShapes(doc, *Selection, state.AnchoredShapes);
  // Over the selection the pointer shows another shape than over text.
  if (DocState(doc).Window) GetMainWindowService().RequestCursorRefresh();
}

// Flag bits: 1 leaves the UI unmarked, 2 drops the kept ranges and doesn't copy the old selection,
// 4 adds the new range to the kept ones unless 2 is set too, 8 skips SelectionChanged and the
// copy.
void TDocSelection::SetSelection(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset,
                                 uint8_t flags) {
  TDoc& doc = Doc();
  TTypingState& state = TypingStateOf(doc);
  DocFormats(doc).StopOccurrenceHighlight();
  if (!Mode(mfBuildingListSelection)) SetMode(mfSelectionKept, false);
  TCompoundFragment* previous = (flags & (2 | 8)) ? AcquireFragment() : CloneFragment(*Selection);
  // The document must hold at least one paragraph, as std::clamp needs a low bound not above the
  // high one. Paragraphs are clamped before offsets, whose limits are read from them.
  const int32_t last = ParCount() - 1;
  startPar = std::clamp(startPar, 0, last);
  endPar = std::clamp(endPar, 0, last);
  startOffset = std::clamp(startOffset, 0, GetParLength(startPar));
  endOffset = std::clamp(endOffset, 0, GetParLength(endPar));
  // The anchor stays while the new range still holds it.
  const TTextPos start = MakePos(startPar, startOffset), end = MakePos(endPar, endOffset);
  const TTextPos& low = ComparePos(start, end) <= 0 ? start : end;
  const TTextPos& high = ComparePos(start, end) <= 0 ? end : start;
  // With the anchor at offset 5, a new range from 3 to 9 keeps it and one from 7 to 9 moves it to
  // 7. Given backwards, from 9 to 7, it moves to 9: the start as passed, not the lower end.
  if (!HasSelection() || ComparePos(state.Anchor.Pos, low) < 0 || ComparePos(state.Anchor.Pos, high) > 0)
    state.Anchor = TCaretPos{start, 0, 0};
  NormalizeRangeEnds(startPar, startOffset, endPar, endOffset, true);
  if ((flags & 2) || !(flags & 4)) {
    Selection->Reset();
    state.KeptRanges.clear();
  } else {
    // The kept ranges go in first and an empty one is then put before them, so the new range is
    // item 0 in both branches. CaretToSelectionStart and GetTypingFormat count on that.
    Selection->Reset();
    Selection->SetCount(0);
    for (const TTextRange& r : state.KeptRanges) Selection->Insert(Selection->Count(), r);
    Selection->Insert(0, TTextRange{});
  }
  MakeRange(*Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  ExtendSelectionToCells();
  // A selection that came out as a bare caret becomes one cleared range. ClearSelection relies on
  // this when it selects from 0 to 0.
  if (IsCaretFragment(Selection)) {
    Selection->Reset();
    ClearRange(*Selection->GetItem(0));
  }
  if (!(flags & 8)) SelectionChanged();
  // Compared only after SelectionChanged, which may have removed hidden ranges, so that the final
  // selection is what gets painted.
  if (!Mode(mfQuietSelection) && DocState(doc).Window && !Selection->Equals(*previous))
    RepaintRanges(doc, SelectionChangeRanges(doc, *previous));
  // Acquired or cloned above, so no return may be put in between.
  ReleaseFragment(previous);
  if (!(flags & 1)) GetMainWindowService().MarkUiDirty();
}

void TDocSelection::SetSelectionRange(const TTextRange& range, uint8_t flags) {
  SetSelection(range.Start.Pos.Par, range.Start.Pos.Offset, range.End.Pos.Par, range.End.Pos.Offset, flags);
}

void TDocSelection::SelectInPar(int32_t par, int32_t offset, int32_t length, uint8_t flags) {
  SetSelection(par, offset, par, offset + length, flags);
}

void TDocSelection::SelectRun(const TTextRun& run, uint8_t flags) {
  SelectInPar(run.Start.Pos.Par, run.Start.Pos.Offset, run.Length, flags);
}

// The story is the one the caret stands in, or the edited header or footer. MaxInt is cut to the
// length of the last paragraph by SetSelection.
void TDocSelection::SelectAll() {
  TTextRange story;
  DocText(Doc()).GetCurrentStoryRange(story);
  SetSelection(story.Start.Pos.Par, 0, story.End.Pos.Par, MaxInt, 0);
}

// Without a selection nothing runs, not even SelectionChanged. The caret stays put, but the anchor
// usually lands at the start of the document, so MoveCaretTo sets it afresh before extending.
void TDocSelection::ClearSelection(uint8_t flags) {
  if (HasSelection()) SetSelection(0, 0, 0, 0, flags);
}

// Splits a copy at the cells and leaves the selection itself as it is. The ranges come back when
// SetSelection is called with flag 4; from a bare caret none are kept.
void TDocSelection::BeginMultiSelection() {
  TTypingState& state = TypingStateOf(Doc());
  TCompoundFragment* copy = CloneFragment(*Selection);
  SplitRangesAtCells(*copy);
  state.KeptRanges.clear();
  if (!IsCaretFragment(copy))
    for (int32_t i = 0; i < copy->Count(); ++i) state.KeptRanges.push_back(*copy->GetItem(i));
  ReleaseFragment(copy);
}

void TDocSelection::CaretToSelectionStart() {
  const TTextPos start = Selection->GetItem(0)->Start.Pos;
  TypingStateOf(Doc()).Anchor = TCaretPos{start, 0, 0};
  PlaceCaretAt(start, 0);
}

// Moves an anchor inside a range to the nearer end, the start winning a tie: in a range from 2 to
// 10 an anchor at 6 goes to 2, one at 7 to 10. Across paragraphs the distance is counted in
// paragraphs alone. An anchor outside the ranges goes to the start of item 0.
void TDocSelection::SnapAnchorToSelection() {
  if (!HasSelection()) return;
  TCaretPos& anchor = TypingStateOf(Doc()).Anchor;
  for (int32_t i = 0; i < Selection->Count(); ++i) {
    const TTextRange& r = *Selection->GetItem(i);
    if (ComparePos(r.Start.Pos, anchor.Pos) > 0 || ComparePos(r.End.Pos, anchor.Pos) < 0) continue;
    if (ComparePos(r.Start.Pos, anchor.Pos) < 0 && ComparePos(anchor.Pos, r.End.Pos) < 0) {
      bool toStart;
      if (r.Start.Pos.Par == r.End.Pos.Par)
        toStart = anchor.Pos.Offset - r.Start.Pos.Offset <= r.End.Pos.Offset - anchor.Pos.Offset;
      else
        toStart = anchor.Pos.Par - r.Start.Pos.Par <= r.End.Pos.Par - anchor.Pos.Par;
      anchor = toStart ? r.Start : r.End;
    }
    return;
  }
  anchor = Selection->GetItem(0)->Start;
}

// INT32_MIN marks the start as unset. EnsureSelAnchor fills it from the caret only then, so
// repeated calls keep the first position.
void TDocSelection::ResetSelAnchor() { TypingStateOf(Doc()).FindStart.Start.Pos.Par = INT32_MIN; }

void TDocSelection::EnsureSelAnchor() {
  TTextRange& anchor = TypingStateOf(Doc()).FindStart;
  if (anchor.Start.Pos.Par == INT32_MIN) MakeRangeFromPositions(anchor, Caret.Pos, Caret.Pos);
}

// Mode 0 extends the selection from the anchor; other modes leave it alone and differ in the caret
// flags. A target in a hidden paragraph moves on to the start of the next visible one, though the
// last paragraph is taken even when hidden.
void TDocSelection::MoveCaretTo(const TCaretPos& target, int mode, uint16_t key) {
  TDoc& doc = Doc();
  TCaretPos to = target;
  TPushedMode moving(*this, mfCaretMoving);
  while (to.Pos.Par + 1 < ParCount() && DocText(doc).IsParHidden(to.Pos.Par)) to.Pos = MakePos(to.Pos.Par + 1, 0);
  if (key >= 35 && key <= 40 && (EditOptions.Flags & 0x40)) SetMode(mfDiscreteScrolling, true);
  LocateLine(to, false);
  uint32_t caretFlags = 1;
  if (mode == 1) {
    caretFlags = 5;
  } else if (mode == 0) {
    TTypingState& state = TypingStateOf(doc);
    const bool had = HasSelection();
    // Caret still holds the old position here, as SetCaret comes last; that is where the extension
    // begins.
    if (!had) state.Anchor = Caret;
    TTextPos end = to.Pos;
    // Going down to the start of a paragraph selects only to the end of the one before: from
    // paragraph 2 to offset 0 of paragraph 5, the range ends with paragraph 4, while the caret
    // still goes to 5.
    if (end.Offset == 0 && end.Par > state.Anchor.Pos.Par) end = DocText(doc).GetParEndPos(end.Par - 1);
    SetSelection(state.Anchor.Pos.Par, state.Anchor.Pos.Offset, end.Par, end.Offset, 1);
    // The extension shrank to nothing, so the caret returns to the anchor instead of the target.
    if (had && !HasSelection()) {
      to = state.Anchor;
      LocateLine(to, false);
      caretFlags = 0;
    }
    // SetSelection was told not to mark the UI; it is marked only when a selection appeared or
    // went.
    if (had != HasSelection()) GetMainWindowService().MarkUiDirty();
  }
  SetCaret(to, caretFlags);
  SetMode(mfDiscreteScrolling, false);
  RememberEditPosition(Caret);
  // A selected word or phrase: its other occurrences are looked for.
  DocFormats(doc).StartOccurrenceHighlight();
}

// Fills the typing format and the formats on both sides of the caret. Force ignores the selection
// and the current format and reads the text at the position alone.
void TDocFormats::GetTypingFormat(const TTextPos& at, bool force) {
  TDoc& doc = Doc();
  TTextPos pos = at;
  if (pos.Par >= ParCount()) pos = DocText(doc).GetParEndPos(ParCount() - 1);
  const TCharFormat defaults = GetDefaultCharFormat();
  if (!force && DocSelection(doc).HasSelection()) {
    const TTextRange s = *DocSelection(doc).Selection->GetItem(0);
    TypingFormat = Mode(mfTypingFormatFromParEnd) ? GetParCharFormat(s.End.Pos.Par, GetParLength(s.End.Pos.Par))
                                                  : GetParCharFormat(s.Start.Pos.Par, s.Start.Pos.Offset);
    FormatBeforeCaret = s.Start.Pos.Offset > 0 ? TypingFormat : defaults;
    TTextPos r = s.End.Pos;
    const int32_t length = GetParLength(r.Par);
    // Steps to the character behind the selection: an end at 8 becomes 9, which reads character 8,
    // and a paragraph's end becomes the start of the next. The end of the main story stays where
    // it is.
    if (r.Offset >= length && r.Par != GetStoryEnd(stMain))
      r = MakePos(r.Par + 1, 0);
    else if (r.Offset < length)
      ++r.Offset;
    FormatAfterCaret = GetParCharFormat(r.Par, r.Offset);
    // A mixed highlight isn't carried into typed text.
    TypingFormat[cpHighlight] =
        CurrentCharFormat[cpHighlight] != UndefinedProp ? CurrentCharFormat[cpHighlight] : NoHighlight;
    return;
  }
  const int32_t length = GetParLength(pos.Par);
  // Away from the caret the current format says nothing about the place, so all three come from
  // the text.
  if (force || !(pos == DocSelection(doc).Caret.Pos)) {
    {
      TPushedMode raw(*this, mfIgnoreFieldResults);
      FormatBeforeCaret = FormatAfterCaret = GetParCharFormat(pos.Par, pos.Offset);
    }
    TypingFormat = GetParCharFormat(pos.Par, pos.Offset);
    if (pos.Offset < length) TypingFormat[cpHighlight] = GetParCharFormat(pos.Par, pos.Offset + 1)[cpHighlight];
    return;
  }
  // A document whose caret has not moved since it was opened has no current
  // format yet (the zero record: no font, size 0): the caret's is taken.
  if (CurrentCharFormat[cpSize] == 0 && CurrentCharFormat[cpFont] == 0) CurrentCharFormat = GetCharFormatAt(pos);
  TypingFormat = CurrentCharFormat;
  int32_t language = TypingFormat[cpLanguage];
  DocText(doc).SetTypingLanguage(language);
  TypingFormat[cpLanguage] = language;
  if (Mode(mfTypingFormatFromParEnd)) TypingFormat = GetParCharFormat(pos.Par, length);
  std::vector<std::pair<uint8_t, TField*>> marks;
  MarksAfterChar(doc, pos.Par, pos.Offset, marks);
  bool endsField = false;
  // At offset 0 no character of this paragraph precedes the caret, so an end mark there doesn't
  // count.
  if (pos.Offset > 0)
    for (const auto& [code, field] : marks)
      if (code == icFieldEnd && field &&
          (field->Kind == fkField || field->Kind == fkNoteReference || field->Kind == fkNoteNumber))
        endsField = true;
  if (endsField) {
    TPushedMode raw(*this, mfIgnoreFieldResults);
    FormatBeforeCaret = GetParCharFormat(pos.Par, pos.Offset);
    FormatAfterCaret = GetParCharFormat(pos.Par, pos.Offset + 1);
  } else if (!marks.empty() && marks.front().first == icFieldStart) {
    {
      TPushedMode raw(*this, mfIgnoreFieldResults);
      FormatAfterCaret = GetParCharFormat(pos.Par, pos.Offset + 1);
    }
    // At offset 0 the format of the field's first character, read just above, serves for both
    // sides.
    FormatBeforeCaret = pos.Offset > 0 ? GetParCharFormat(pos.Par, pos.Offset - 1) : FormatAfterCaret;
  } else if (Mode(mfTypingFormatChosen)) {
    FormatBeforeCaret = FormatAfterCaret = GetParCharFormat(pos.Par, pos.Offset);
  } else {
    FormatBeforeCaret = CurrentCharFormat;
    FormatAfterCaret = GetParCharFormat(pos.Par, pos.Offset);
  }
  // A highlight goes on only if the character behind the caret has it. In a paragraph of length
  // 10, offset 8 takes that of character 8, and offset 9 gets none.
  const int32_t highlight = TypingFormat[cpHighlight];
  if (highlight != UndefinedProp && highlight != NoHighlight)
    TypingFormat[cpHighlight] =
        pos.Offset < length - 1 ? GetParCharFormat(pos.Par, pos.Offset + 1)[cpHighlight] : NoHighlight;
}
