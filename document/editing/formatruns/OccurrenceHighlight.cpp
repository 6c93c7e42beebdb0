// The occurrence highlight of the selected word or phrase, the Spotlight
// range and the range preview of the navigation panes.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"

namespace {

// When set, it is asked first for each visible paragraph; with null, or when it returns false,
// StepOccurrenceScan searches that paragraph itself.
TOccurrenceMatcher gMatcher = nullptr;

}  // namespace

KST_SEAM("OccurrenceMatcher", [] { return gMatcher == nullptr; });

void SetOccurrenceMatcher(TOccurrenceMatcher matcher) { gMatcher = matcher; }

namespace {

// The top bit is cleared, so no stamp can equal 0x80000000, the value given to CounterStamp at a
// restart.
uint32_t Now() { return GetTickCount() & 0x7fffffff; }

bool IsLetterOrDigit(char16_t c) { return c > 0x20 && !IsWordDelimiter(c); }

// Spotlight options: light the current paragraph, or the current line.
constexpr uint32_t soCurrentParagraph = 0x20;
constexpr uint32_t soCurrentLine = 0x40;

}  // namespace

// Drops the earlier result and decides whether the present selection is worth searching for.
// ScanState carries the outcome: -1 is idle, 0 or more is the next paragraph to scan, and -2, set
// by StepOccurrenceScan, is a finished scan. No text is searched here.
void TDocFormats::StartOccurrenceHighlight() {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  state.ScanState = -1;
  state.Counter = 0;
  state.ScanStamp = Now();
  state.CounterStamp = 0x80000000;
  state.Occurrences->Reset();
  state.SearchText.clear();
  // Stays in force for the word tests below and is set to 2 at the end. Nothing in between may
  // return early, or that second call would be skipped.
  SetApostropheIsDelimiter(1);
  if (!(EditOptions.Flags & efNoOccurrenceHighlight) && !DocView(doc).IsSpotlightOn() &&
      DocSelection(doc).HasSingleSelection() && DocSelection(doc).Selection->Count() == 1) {
    TTextRange r = *DocSelection(doc).Selection->GetItem(0);
    const int32_t par = r.Start.Pos.Par;
    if (par == r.End.Pos.Par && r.End.Pos.Offset - r.Start.Pos.Offset <= MaxOccurrenceTextLength &&
        r.End.Pos.Offset > r.Start.Pos.Offset) {
      // Without a final cell or row end.
      const char16_t last = GetParChar(par, r.End.Pos.Offset - 1);
      // A selection 3..8 ending in a cell end becomes 3..7, while one holding nothing but the
      // mark, 7..8, stays as it is, so the range never becomes empty.
      if ((last == chCellEnd || last == chRowEnd) && r.End.Pos.Offset - 1 > r.Start.Pos.Offset) --r.End.Pos.Offset;
      if (DocSelection(doc).IsWholeWordRange(r)) {
        std::u16string text;
        DocText(doc).GetRangeText(r, rtFindCodes, text);
        bool meaningful = false;
        for (size_t i = 0; i < text.size() && !meaningful; ++i) {
          // The character after "^" is a code, not text, so it is passed over untested. A search
          // text made only of such pairs does not start a scan.
          if (text[i] == u'^') {
            ++i;
            continue;
          }
          meaningful = IsLetterOrDigit(text[i]);
        }
        if (meaningful) {
          state.SearchText = text;
          TTextRange scope;
          if (!DocText(doc).GetHeaderFooterRange(scope)) DocText(doc).GetMainAndNotesRange(scope);
          // A state of 0 or more is what arms the scan. ScanEnd is inclusive.
          state.ScanState = scope.Start.Pos.Par;
          state.ScanEnd = scope.End.Pos.Par;
        }
      }
    }
  }
  SetApostropheIsDelimiter(2);
  GetMainWindowService().MarkUiDirty();
}

// Continues the scan where the last call stopped, for about budgetMs milliseconds, or to the end
// when budgetMs is 0. True means that paragraphs are left and another call is needed; an idle or
// finished scan returns false at once.
bool StepOccurrenceScan(TDoc& doc, uint32_t budgetMs) {
  TFormatRunState& state = FormatRunState(doc);
  if (state.ScanState < 0) return false;
  const uint32_t start = Now();
  const std::u16string& needle = state.SearchText;
  // ParCount is read anew on each pass, so a document that has become shorter between two calls
  // still ends the scan properly.
  while (state.ScanState >= 0 && state.ScanState <= state.ScanEnd && state.ScanState < DocCore(doc).ParCount()) {
    // Advanced before the work is done, so each later continue or break leaves the state on the
    // next paragraph to scan.
    const int32_t par = state.ScanState++;
    if (DocText(doc).IsParHidden(par)) continue;
    if (gMatcher && !needle.empty()) {
      TCompoundFragment found;
      found.SetCount(0);
      // True settles the paragraph even when nothing was found; the search below is then skipped.
      if (gMatcher(doc, par, needle, found)) {
        for (int32_t i = 0; i < found.Count(); ++i) {
          const TTextRange& r = *found.GetItem(i);
          // After Reset the fragment still has one empty item. The first hit overwrites it, since
          // adding would leave an empty range among the occurrences.
          if (IsCaretFragment(state.Occurrences))
            *state.Occurrences->GetItem(0) = r;
          else
            state.Occurrences->Insert(state.Occurrences->Count(), r);
        }
        // Tested after the paragraph is done, so even the smallest budget gets through at least
        // one paragraph a call.
        if (budgetMs && Now() - start >= budgetMs) break;
        continue;
      }
    }
    // Whole-word matches in the paragraph's find-code text, in which a "^"
    // and the character after it stand for one character of the paragraph.
    TTextRun run;
    run.Start = TCaretPos{MakePos(par, 0), 0, 0};
    run.Length = DocCore(doc).GetParLength(par);
    std::u16string text;
    DocText(doc).GetRunText(run, rtFindCodes, text);
    // Maps each index of the find-code text to a paragraph offset, with one more entry for the
    // end. For "a^bc" the offsets are 0, 1, 1, 2, 3, so a match of "^bc" at index 1 gives the
    // range 1..3.
    std::vector<int32_t> offsets(text.size() + 1);
    std::vector<bool> inCode(text.size() + 1, false);
    int32_t offset = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      offsets[i] = offset;
      if (text[i] == u'^' && i + 1 < text.size()) {
        offsets[++i] = offset;
        inCode[i] = true;
      }
      ++offset;
    }
    offsets[text.size()] = offset;
    if (!needle.empty()) {
      // The search resumes one character on, not after the match, so a candidate that is rejected
      // cannot hide one overlapping it.
      for (size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, at + 1)) {
        // A match may neither begin nor end between a "^" and its code character: a plain "b" must
        // not match the second half of "^b".
        if (inCode[at] || inCode[at + needle.size()]) continue;
        TTextRange found;
        MakeParRange(found, par, offsets[at], offsets[at + needle.size()]);
        if (!DocSelection(doc).IsWholeWordRange(found)) continue;
        if (IsCaretFragment(state.Occurrences))
          *state.Occurrences->GetItem(0) = found;
        else
          state.Occurrences->Add(par, found.Start.Pos.Offset, par, found.End.Pos.Offset);
      }
    }
    if (budgetMs && Now() - start >= budgetMs) break;
  }
  state.ScanStamp = Now();
  // Also true after a break on the very last paragraph, because the state was already advanced. A
  // single hit is not repainted, since fewer than two occurrences are not shown.
  if (state.ScanState > state.ScanEnd || state.ScanState >= DocCore(doc).ParCount()) {
    state.ScanState = -2;
    if (!IsCaretFragment(state.Occurrences) && state.Occurrences->Count() >= 2) GetDocViewService().Repaint(doc);
  }
  GetMainWindowService().MarkUiDirty();
  return state.ScanState >= 0;
}

// The ranges to paint, or null unless the scan has finished with two or more hits and the
// selection is a single item. The pointer leads to the live fragment in the state, so the next
// StartOccurrenceHighlight changes what it shows.
const TCompoundFragment* ShownOccurrences(TDoc& doc) {
  if (!DocFormats(doc).FormatRuns || DocView(doc).PrintPreview) return nullptr;
  const TFormatRunState& state = *DocFormats(doc).FormatRuns;
  if (state.ScanState != -2 || IsCaretFragment(state.Occurrences) || state.Occurrences->Count() < 2 ||
      DocSelection(doc).Selection->Count() != 1)
    return nullptr;
  return state.Occurrences;
}

void TDocFormats::StopOccurrenceHighlight() {
  // The range preview turns this mode on while it moves the selection, so that those moves leave
  // the highlight alone.
  if (Mode(mfNoOccurrenceStop) || !FormatRuns) return;
  TFormatRunState& state = *FormatRuns;
  if (state.ScanState == -2 && !IsCaretFragment(state.Occurrences) && state.Occurrences->Count() > 1)
    GetDocViewService().Repaint(Doc());
  // Only the state changes; the ranges found stay in Occurrences until the next start resets them.
  state.ScanState = -1;
}

// Turns the occurrences into the real selection and retires the highlight. The preview is ended
// first, with its caret left where it is, so that a later cancel cannot put the old selection back
// over this one.
void TDocFormats::SelectOccurrences() {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  EndRangePreview(false);
  if (IsCaretFragment(state.Occurrences)) return;
  DocSelection(doc).Selection->Assign(*state.Occurrences);
  state.ScanState = -1;
  GetDocViewService().Repaint(doc);
  GetMainWindowService().MarkUiDirty();
}

// With a selection the result is its span, widened as the options and tables ask; with a bare
// caret it is the paragraph or the current line.
void TDocFormats::GetSpotlightRange(TTextRange& range) {
  TDoc& doc = Doc();
  if (DocSelection(doc).HasSelection()) {
    range = DocSelection(doc).Selection->GetSpan();
    if (ViewOptions.Spotlight & soCurrentParagraph) {
      range.Start.Pos.Offset = 0;
      range.End.Pos.Offset = GetParLength(range.End.Pos.Par);
    }
    const int32_t s = range.Start.Pos.Par, e = range.End.Pos.Par;
    const bool sTable = DocTables(doc).IsTablePar(s), eTable = DocTables(doc).IsTablePar(e);
    // A range that crosses a cell border is widened to whole rows at each end that lies in a
    // table. If it starts in plain paragraph 5 and ends in a row covering 8 to 11, it ends at the
    // end of paragraph 11. Within one cell it stays as it is.
    if (sTable != eTable || (sTable && eTable && !DocTables(doc).InSameCell(s, e))) {
      if (sTable) range.Start.Pos = MakePos(DocTables(doc).GetRowStartPar(s), 0);
      if (eTable) {
        const int32_t rowEnd = DocTables(doc).GetRowEndPar(e);
        range.End.Pos = MakePos(rowEnd, GetParLength(rowEnd));
      }
    }
    return;
  }
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  MakeParRange(range, par, 0, GetParLength(par));
  if (ViewOptions.Spotlight & soCurrentLine) {
    TPar* p = GetPar(par);
    const int32_t lines = p->GetLineCount();
    // Without laid-out lines, or when the caret's line is not found, the whole paragraph set above
    // remains the result.
    if (lines > 0) {
      const int32_t line = p->FindLineOfChar(DocSelection(doc).Caret.Pos.Offset, DocSelection(doc).Caret.Line, false);
      if (line >= 0 && line < lines) {
        TLine* l = GetLine(par, line);
        MakeParRange(range, par, l->FirstChar, l->FirstChar + l->Count);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Range preview

namespace {

bool SpecialSymbolsShown() { return (ViewOptions.Flags & vfSpecialSymbols) != 0; }

// Special symbols are switched as command 6000 would; the preview's own
// switching does not end it.
void ToggleSpecialSymbols(TDoc& doc) {
  // CancelRangePreview and EndRangePreview return at once while this mode is on; it lasts until
  // the function returns.
  TPushedMode own(DocCore(doc), mfRangePreviewToggle);
  ViewOptions.Flags ^= vfSpecialSymbols;
  GetDocViewService().Repaint(doc);
}

}  // namespace

// Only records what to show and what to return to; StepRangePreview does the showing. PreviewState
// is 0 without a preview, 1 for a request not yet applied, and 2 to 6 while it is shown. A null
// fragment means that range is used.
void TDocFormats::BeginRangePreview(const TCompoundFragment* fragment, const TTextRange& range,
                                    bool wantsSpecialSymbols) {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> copy(
      fragment ? CloneFragment(*fragment) : FragmentFromRange(range), ReleaseFragment);
  // Ends under a collapsed heading move to the heading.
  bool moved = false;
  for (int32_t i = 0; i < copy->Count(); ++i) {
    TTextRange& r = *copy->GetItem(i);
    if (DocText(doc).IsParHidden(r.Start.Pos.Par)) {
      const int32_t heading = DocText(doc).VisibleParIndex(r.Start.Pos.Par);
      // The start goes before the heading's last character and the end after it. With a heading of
      // length 12 a wholly hidden range becomes 11..12, so something is left to select.
      r.Start.Pos = MakePos(heading, std::max(0, GetParLength(heading) - 1));
      moved = true;
    }
    if (DocText(doc).IsParHidden(r.End.Pos.Par)) {
      const int32_t heading = DocText(doc).VisibleParIndex(r.End.Pos.Par);
      r.End.Pos = MakePos(heading, GetParLength(heading));
      moved = true;
    }
  }
  // Several ranges under one heading now lie on the same spot, and moved ends may overlap others.
  if (moved) DocSelection(doc).NormalizeFragment(*copy);
  // A repeated request for the target already in hand leaves the stamp, the state and the wish for
  // symbols untouched.
  if (state.PreviewState != 0 && state.PreviewFragment->Equals(*copy)) return;
  state.PreviewFragment->Assign(*copy);
  // Saved for the first request only. A later one comes when the preview may already have changed
  // the selection and view, and saving again would lose the user's own.
  if (state.PreviewState == 0) {
    state.SavedCaret = DocSelection(doc).Caret;
    state.SavedSelection->Assign(*DocSelection(doc).Selection);
    state.SavedOrigin = DocView(doc).ViewOrigin;
    state.SymbolsAtStart = SpecialSymbolsShown();
  }
  state.WantsSpecialSymbols = wantsSpecialSymbols;
  state.PreviewState = 1;
  state.PreviewStamp = Now();
}

// Applies a pending request, or moves a shown preview on by one step. States run 2, 3, 4, 5, 6
// with a repaint each, then from 6 back to 2 with the caret scrolled into view.
void TDocFormats::StepRangePreview() {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  if (state.PreviewState == 0) return;
  TPushedMode keepShapes(*this, mfKeepSelectedShapes);
  if (state.PreviewState == 1) {
    {
      TPushedMode noStop(*this, mfNoOccurrenceStop);
      state.PreviewState = 2;
      DocSelection(doc).Selection->Assign(*state.PreviewFragment);
      // Two modes are pushed here, and PopModes(2) below has to match that number.
      PushModesOn(mfKeepView, mfKeepPaneItems);
      DocSelection(doc).PlaceCaretAt(DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0);
      PopModes(2);
      TTextRange lastChar;
      const TTextPos end = DocSelection(doc).Selection->Last()->End.Pos;
      // Visibility is judged by the last character: an end at offset 40 tests 39..40. At offset 0
      // the range is empty rather than negative.
      MakeParRange(lastChar, end.Par, std::max(0, end.Offset - 1), end.Offset);
      if (!DocSelection(doc).IsRangeVisible(lastChar)) {
        TPushedMode keepItems(*this, mfKeepPaneItems);
        DocSelection(doc).CenterSelectionInView();
      }
      DocView(doc).RequestSpotlightCentering();
      GetDocViewService().Repaint(doc);
      GetMainWindowService().MarkUiDirty();
      const bool shown = SpecialSymbolsShown();
      // Symbols are switched on when wanted and hidden. They are switched off only if they were
      // hidden when the preview began, so a setting of the user's is not lost.
      if ((state.WantsSpecialSymbols && !shown) || (!state.WantsSpecialSymbols && shown && !state.SymbolsAtStart))
        ToggleSpecialSymbols(doc);
    }
    // Records that the view has been changed. A new request sets PreviewState back to 1, and this
    // mode is then the only sign that there is something to undo.
    SetMode(mfRangePreviewSymbols, true);
  } else if (state.PreviewState == 6) {
    state.PreviewState = 2;
    DocSelection(doc).ScrollCaretIntoView(0);
  } else {
    ++state.PreviewState;
    GetDocViewService().Repaint(doc);
  }
  state.PreviewStamp = Now();
}

// Ends the preview and puts back the symbols, scroll position, selection and caret saved by
// BeginRangePreview. A request that was never applied is simply dropped.
void TDocFormats::CancelRangePreview() {
  TDoc& doc = Doc();
  if (Mode(mfRangePreviewToggle) || !FormatRuns) return;
  TFormatRunState& state = *FormatRuns;
  if (state.PreviewState > 1 || Mode(mfRangePreviewSymbols)) {
    {
      TPushedMode keepShapes(*this, mfKeepSelectedShapes);
      TPushedMode noStop(*this, mfNoOccurrenceStop);
      if (SpecialSymbolsShown() != state.SymbolsAtStart) ToggleSpecialSymbols(doc);
    }
    PushModeOn(mfNoWindowUpdate);
    PushModesOn(mfKeepView, mfKeepPaneItems);
    DocView(doc).ScrollTo(state.SavedOrigin);
    DocSelection(doc).Selection->Assign(*state.SavedSelection);
    DocSelection(doc).RestoreCaret(state.SavedCaret, 0);
    // Takes off the single mode and the pair pushed above.
    PopModes(3);
    // Called after noStop has gone out of scope; inside that block it would have returned without
    // effect.
    StopOccurrenceHighlight();
    GetMainWindowService().MarkUiDirty();
    GetDocViewService().Repaint(doc);
  }
  state.PreviewState = 0;
  SetMode(mfRangePreviewSymbols, false);
}

// Ends the preview but stays at the place shown. Only the symbols go back; with caretToStart the
// selection also shrinks to a caret at its start.
void TDocFormats::EndRangePreview(bool caretToStart) {
  TDoc& doc = Doc();
  if (Mode(mfRangePreviewToggle) || !FormatRuns) return;
  TFormatRunState& state = *FormatRuns;
  if (state.PreviewState > 1 || Mode(mfRangePreviewSymbols)) {
    if (SpecialSymbolsShown() != state.SymbolsAtStart) ToggleSpecialSymbols(doc);
    if (caretToStart && DocSelection(doc).HasSelection()) {
      // A copy, because the Reset below discards the item it is read from.
      const TTextPos start = DocSelection(doc).Selection->GetItem(0)->Start.Pos;
      PushModesOn(mfKeepView, mfKeepPaneItems);
      DocSelection(doc).Selection->Reset();
      MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), start.Par, start.Offset);
      DocSelection(doc).PlaceCaretAt(start, 0);
      PopModes(2);
      StopOccurrenceHighlight();
      GetMainWindowService().MarkUiDirty();
    }
    GetDocViewService().Repaint(doc);
  }
  state.PreviewState = 0;
  SetMode(mfRangePreviewSymbols, false);
}

// ---------------------------------------------------------------------------
// Highlight layers

bool TDocFormats::BeginHighlightLayer(int layer) {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  switch (layer) {
    case 1:
      if (IsCaretFragment(&DocFields(doc).GetLockedRanges()) || Mode(mfPreview) || DocView(doc).PrintPreview)
        return false;
      break;
    case 2:
      if (state.ScanState != -2 || DocView(doc).PrintPreview || IsCaretFragment(state.Occurrences) ||
          state.Occurrences->Count() == 1 || DocSelection(doc).Selection->Count() != 1)
        return false;
      break;
    default:
      // The find pane's hits are painted through the search marks of find
      // and replace (document/layout/paint/SearchMarks.h).
      return false;
  }
  SwapHighlightLayer(layer);
  return true;
}

// The same call swaps in and, the second time, back out, so calls must come in pairs. Layers 1 and
// 3 tell the two apart by mfHighlightLayer, layer 2 by whether OccurrenceHidden is empty.
void TDocFormats::SwapHighlightLayer(int layer) {
  TDoc& doc = Doc();
  TFormatRunState& state = FormatRunState(doc);
  if (layer == 1 || layer == 3) {
    if (!Mode(mfHighlightLayer)) {
      state.LayerSaved->Assign(*DocSelection(doc).Selection);
      // Layer 3 saves the selection but puts nothing in its place.
      if (layer == 1) DocSelection(doc).Selection->Assign(DocFields(doc).GetLockedRanges());
    } else {
      DocSelection(doc).Selection->Assign(*state.LayerSaved);
    }
  } else if (layer == 2) {
    if (IsEmptyRange(state.OccurrenceHidden)) {
      // The selection is painted as the selection, not as an occurrence.
      state.OccurrenceHidden = *DocSelection(doc).Selection->Last();
      DocSelection(doc).Selection->Assign(*state.Occurrences);
      const int32_t i = DocSelection(doc).Selection->IndexOfContaining(state.OccurrenceHidden);
      // With three hits and the second one selected, the first and third are left to paint. The
      // last remaining range is never deleted.
      if (i >= 0 && DocSelection(doc).Selection->Count() > 1) DocSelection(doc).Selection->Delete(i);
    } else {
      DocSelection(doc).Selection->Reset();
      *DocSelection(doc).Selection->GetItem(0) = state.OccurrenceHidden;
      // Emptied so that the next call for layer 2 swaps in again.
      ClearRange(state.OccurrenceHidden);
      state.OccurrenceHidden.Start.Page = state.OccurrenceHidden.Start.Line = 0;
      state.OccurrenceHidden.End.Page = state.OccurrenceHidden.End.Line = 0;
    }
  } else {
    return;
  }
  SetMode(mfHighlightLayer, !Mode(mfHighlightLayer));
}
