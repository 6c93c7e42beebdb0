/*
 * Finds and replaces text and formats in the active document, one match at a time or all at once,
 * and gathers hits for highlighting and for the find pane. A command compiles the find text into
 * the shared Search.Patterns, settles the scope in the document's search state and then loops over
 * SearchFrom. ReplaceMatch reads the extents of the match parts from the compiled find token, so
 * it has to follow directly on the search that found the match. Options, criteria and scope are
 * shared too, so the highlighting and find pane searches save and restore them.
 */
#include "proofing/search/FindReplace.h"

#include <algorithm>
#include <cstring>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/text/TextEditing.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/input/App.h"
#include "proofing/search/SearchPattern.h"

namespace {

// The name index of the operations of replacements ("Find/Replace").
constexpr uint8_t opnFindReplace = 23;
// Find All selects at most this many ranges.
constexpr int32_t MaxSelectedMatches = 32767;
// Optional message ids of the wrap questions.
constexpr uint8_t omSearchRemainder = 30;
constexpr uint8_t omSearchFromOtherEnd = 14;

// Stands in when no user interface is set, so that Ui is not null and the methods can call it
// without a test.
TFindReplaceUi NullUi;

bool IsWildcardOperator(char16_t c) {
  return c == u'(' || c == u')' || c == u'*' || c == u'<' || c == u'>' || c == u'?' || c == u'@' || c == u'[' ||
         c == u'\\' || c == u']' || c == u'{' || c == u'|' || c == u'}';
}

// One character back, across paragraph starts; false at the document start.
bool StepBack(TDoc& doc, TTextPos& pos) {
  if (pos.Offset > 0) {
    // An offset beyond the text lands on the last character: in a paragraph of length 5, offset 9
    // gives 4. An empty paragraph gives 0.
    pos.Offset = std::min(pos.Offset - 1, std::max(0, DocCore(doc).GetParLength(pos.Par) - 1));
    return true;
  }
  if (pos.Par == 0) return false;
  pos = MakePos(pos.Par - 1, std::max(0, DocCore(doc).GetParLength(pos.Par - 1) - 1));
  return true;
}

// The character that plain-text insertion understands for a pattern code
// or a document character; 0 for what it cannot carry (objects, notes,
// section breaks).
char16_t InsertableChar(char16_t c) {
  // Callers drop a result of 0, so an unlisted control character disappears from the copy. The CR
  // for a paragraph mark is what EndOfText and CopyAsPlainText count as the start of a new
  // paragraph.
  switch (c) {
    case chParMark: return u'\r';
    case chColumnBreak: return 15;
    case chLineBreak: return 11;
    case chPageBreak: return 12;
    case chTab: return 9;
    case chNonBreakingSpace: return 0xA0;
    case chNonBreakingHyphen: return 16;
    case chOptionalHyphen: return 31;
    default: return c < 32 ? 0 : c;
  }
}

// The text of the selection written as the find box would hold it.
std::u16string RangeAsPattern(TDoc& doc, const TTextRange& r) {
  std::u16string text;
  for (TTextPos p = r.Start.Pos; ComparePos(p, r.End.Pos) < 0;) {
    if (p.Offset >= DocCore(doc).GetParLength(p.Par)) {
      p = MakePos(p.Par + 1, 0);
      continue;
    }
    const char16_t c = DocCore(doc).GetParChar(p.Par, p.Offset++);
    // A control character with a usable entry in the table becomes "^" and its mark; the goto
    // leaves the table loop and skips the plain append. Other characters are taken as they are.
    for (const TSpecialMark& m : SpecialMarkTable)
      if (c < 32 && m.Code == c && (m.Modes & 1)) {
        text += u'^';
        text += static_cast<char16_t>(m.Mark);
        goto next;
      }
    text += c;
  next:;
  }
  return text;
}

// Counts runs of letters and digits, so "don't" makes two words.
int32_t CountWords(std::u16string_view text) {
  int32_t words = 0;
  bool in = false;
  for (char16_t c : text) {
    const bool w = IsCharAlphaNumericW(c);
    if (w && !in) ++words;
    in = w;
  }
  return words;
}

// Ends an operation that a failed replacement left open, keeping what it
// recorded.
void CloseOperation(TDoc& doc, TOperation* operation) {
  if (!operation) return;
  // The operation is ended only if it is still the current one; the failure may have come after it
  // was closed.
  if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
  // An operation that recorded nothing is deleted, so that no empty step gets into the undo list.
  if (operation->Count() > 0)
    DocUndo(doc).CommitOperation(operation);
  else
    delete operation;
}

}  // namespace

TFindReplace::TFindReplace() : Ui(&NullUi) {}

void TFindReplace::SetUi(TFindReplaceUi* ui) { Ui = ui ? ui : &NullUi; }

TFindReplace& GetFindReplace() {
  // One instance, made at the first call and shared by the whole program; its options and compiled
  // patterns are therefore shared as well.
  static TFindReplace findReplace;
  return findReplace;
}

void TFindReplace::AddToHistory(std::vector<std::u16string>& history, const std::u16string& text) {
  if (text.empty()) return;
  // The new text goes to the front and its older equals are removed. Without exact matching the
  // locale comparison decides what is equal, so a new spelling can take the place of an old one.
  const bool exact = Options & soExactMatch;
  history.erase(std::remove_if(history.begin(), history.end(),
                               [&](const std::u16string& entry) {
                                 return exact ? entry == text : CompareTextForLocale("", entry, text, true) == 0;
                               }),
                history.end());
  history.insert(history.begin(), text);
  // During startup the list is not cut to the Histories setting. Afterwards a setting of 0 or less
  // empties it, the new text included.
  if (!StartingUp())
    history.resize(std::min(history.size(), static_cast<size_t>(std::max(0, GeneralOptions.Histories))));
}

std::u16string TFindReplace::EscapeWildcards(std::u16string_view text) const {
  std::u16string out;
  for (char16_t c : text) {
    // With wildcards on, "what?" becomes "what\?" and is searched literally; with wildcards off
    // the text stays as it is.
    if ((Options & soWildcards) && IsWildcardOperator(c)) out += u'\\';
    out += c;
  }
  return out;
}

bool TFindReplace::CompileFindPattern(bool silent) {
  TSearchPatterns& p = Search.Patterns;
  // An empty find text is allowed when formats are searched for. Where the user interface shows
  // format controls, the criteria count only while they are ticked.
  const bool formatWanted = !Search.FindCriteria.IsEmpty() && (!Ui->ShowsFormatControls() || Ui->FormatTicked());
  if (FindText.empty() && !formatWanted) {
    Ui->FocusBox(0);
    if (!silent) {
      const uint16_t id = !Ui->ShowsFormatControls() ? txtFindSpecifyText
                          : Ui->FormatTicked()       ? txtFindSpecifyTextOrFormatButtons
                                                     : txtFindSpecifyTextOrFormat;
      ShowMessageBox(Txt(id), mkInformation, mbOK);
    }
    return false;
  }
  // Both flags are set at each compilation, because HighlightMatchesInPar and SearchForFindPane
  // use the same pattern object and leave their own values in it.
  p.WholeWords = Options & soWholeWords;
  p.HasParCriteria = Search.FindCriteria.HasParCriteria();
  if (CompileWholePattern(p, p.FindToken, FindText, Options & soWildcards, 0)) return true;
  Ui->FocusBox(0);
  if (!silent) {
    std::string message = Txt(txtFindPatternInvalid);
    if (!p.PatternError.empty()) message += "\r\r" + p.PatternError;
    ShowMessageBox(message, mkInformation, mbOK);
  }
  return false;
}

// Needs a find token that is already compiled: the group references of the replacement are
// resolved against its groups, and the Referenced marks are written into it for ReplaceMatch.
bool TFindReplace::CompileReplacePattern() {
  TSearchPatterns& p = Search.Patterns;
  if (!CompileWholePattern(p, p.ReplaceToken, ReplaceText, Options & soWildcards, 1)) {
    std::string message = Txt(txtReplacePatternInvalid);
    if (!p.PatternError.empty()) message += "\r\r" + p.PatternError;
    ShowMessageBox(message, mkInformation, mbOK);
    Ui->FocusBox(1);
    return false;
  }
  // Marks from an earlier replacement have to go first, or ReplaceMatch would spare parts that
  // this replacement does not use.
  p.FindToken.Referenced = false;
  for (auto& c : p.FindToken.Children) c->Referenced = false;
  for (const auto& c : p.ReplaceToken.Children) {
    if (c->Kind != tkGroupRef) continue;
    // A negative index stands for the whole match. An index past the last group marks nothing:
    // with two groups, index 2 is passed over.
    if (c->GroupIndex < 0)
      p.FindToken.Referenced = true;
    else if (c->GroupIndex < static_cast<int32_t>(p.FindToken.Groups.size()))
      p.FindToken.Groups[static_cast<size_t>(c->GroupIndex)]->Referenced = true;
  }
  return true;
}

void TFindReplace::SearchFrom(TDoc& doc, TTextPos& start, TSearchResult& result, uint32_t timeLimit,
                              const TTextPos& limit) {
  ::SearchFrom(Search, doc, start, result, Options, timeLimit, limit);
}

// Gives 0 for the whole document and 1 for the selection. A state chosen earlier is kept, also the
// 2 that AskToContinue sets for the rest of the document.
uint8_t TFindReplace::ScopeFromSelection(TDoc& doc) {
  TDocSearchState& state = SearchStateOf(doc);
  if (state.ScopeState != 0) return state.ScopeState;
  // With FoundFlag set the selection is the match of the last search, not a region the user chose.
  if (!DocSelection(doc).HasSelection() || state.FoundFlag) return 0;
  const TCompoundFragment& sel = *DocSelection(doc).Selection;
  TTextRange all;
  DocText(doc).GetMainAndNotesRange(all);
  // Selecting everything restricts nothing, so it counts as no scope.
  if (sel.Count() == 1 && RangesEqual(*sel.GetItem(0), all)) return 0;
  if (sel.Count() > 1) return 1;
  const TTextRange& r = *sel.GetItem(0);
  if (r.Start.Pos.Par != r.End.Pos.Par) return 1;
  // Within one paragraph a short selection is the text to look for.
  const std::u16string text = RangeAsPattern(doc, r);
  if (static_cast<int32_t>(text.size()) < 128 && CountWords(text) <= 5) return 0;
  // A longer selection still is no scope when it equals the find text, since it is then the text
  // being looked for.
  return EscapeWildcards(text) != FindText ? 1 : 0;
}

bool TFindReplace::SelectionAllowsScopeChoice(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return false;
  const TCompoundFragment& sel = *DocSelection(doc).Selection;
  for (int32_t i = 0; i < sel.Count(); ++i) {
    const TTextRange& r = *sel.GetItem(i);
    // Ranges over several paragraphs, and those of 128 characters or more, do not speak against a
    // scope; the tests below look at short ranges.
    if (r.Start.Pos.Par != r.End.Pos.Par) continue;
    const int32_t length = r.End.Pos.Offset - r.Start.Pos.Offset;
    if (length >= 128) continue;
    // One range that is too short refuses the choice for the whole selection, whatever the other
    // ranges are.
    if (length <= 1) return false;
    // A proper part of one word: the word around the range's second
    // character holds the range and is longer.
    TTextRun word;
    DocText(doc).GetWordAt(MakePos(r.Start.Pos.Par, r.Start.Pos.Offset + 1), word);
    const int32_t ws = word.Start.Pos.Offset, we = ws + word.Length;
    // With "ear" selected in "search", the word holds the range and is longer than its 3
    // characters, so the choice is refused.
    if (word.Length > 0 && word.Start.Pos.Par == r.Start.Pos.Par && ws <= r.Start.Pos.Offset &&
        r.End.Pos.Offset <= we && length < word.Length)
      return false;
  }
  return true;
}

void TFindReplace::TakeStoredState(int32_t flags, const std::vector<std::u16string>& finds,
                                   const std::vector<std::u16string>& replaces) {
  // Other bits of the stored flags are dropped, so that Options holds just these four.
  Options = static_cast<uint8_t>(flags & (soExactMatch | soWholeWords | soBackward | soWildcards));
  const size_t keep = static_cast<size_t>(std::max(0, GeneralOptions.Histories));
  // Keeps the stored order, skips empty entries and stops at the Histories limit.
  auto take = [keep](const std::vector<std::u16string>& stored, std::vector<std::u16string>& history) {
    history.clear();
    for (const std::u16string& entry : stored)
      if (!entry.empty() && history.size() < keep) history.push_back(entry);
  };
  take(finds, FindHistory);
  take(replaces, ReplaceHistory);
}

void TFindReplace::HighlightMatchesInPar(TDoc& doc, int32_t par) {
  constexpr uint32_t efInstancesExact = 1u << 17;
  TDocSearchState& state = SearchStateOf(doc);
  TSearchControl& control = Search.Control;
  if (par < 0 || par >= DocCore(doc).ParCount() || state.HighlightText.empty()) return;
  const std::u16string& text = state.HighlightText;
  // The search below works on shared options, criteria and scope, so these are saved here and put
  // back at the end. A new exit between the two places would have to restore them too. The
  // compiled pattern is not put back; FindNext, Replace and FindAllOrReplaceAll compile theirs
  // before they search.
  const bool polling = control.PollingOff;
  const uint8_t options = Options;
  const TFindFormat findFormat = Search.FindCriteria;
  const uint8_t scopeState = state.ScopeState;
  TCompoundFragment scope;
  scope.Assign(state.SearchScope);
  control.PollingOff = true;
  Options = (EditOptions.Flags & efInstancesExact) ? soExactMatch : 0;
  Search.FindCriteria.Clear();
  state.ScopeState = 1;
  state.SearchScope.Reset();
  const int32_t length = DocCore(doc).GetParLength(par);
  MakeRange(*state.SearchScope.GetItem(0), par, 0, par, length);
  TSearchPatterns& p = Search.Patterns;
  p.WholeWords = false;
  p.HasParCriteria = false;
  if (CompileWholePattern(p, p.FindToken, text, false, 0)) {
    // A word boundary is asked for only on a side where the text itself has a word character. The
    // text is not empty here, so front and back exist.
    const bool wordStart = IsPatternWordChar(text.front()), wordEnd = IsPatternWordChar(text.back());
    auto separator = [&](int32_t offset) {
      // Places outside the paragraph count as separators, so a match at its very start or end
      // passes.
      return offset < 0 || offset >= length || !IsCharAlphaNumericW(DocCore(doc).GetParChar(par, offset));
    };
    TTextPos pos = MakePos(par, 0);
    // Bounds the loop to one round more than the paragraph has characters, in case a match does
    // not move the position on.
    for (int guard = 0; guard <= length; ++guard) {
      TSearchResult result;
      SearchFrom(doc, pos, result, 0, TTextPos{});
      if (!result.Found || result.Start.Par != par) break;
      // Moved on before the boundary tests, so that a refused match is passed as well and not
      // found again.
      pos = result.End;
      if (wordStart && !separator(result.Start.Offset - 1)) continue;
      if (wordEnd && result.End.Par == par && !separator(result.End.Offset)) continue;
      TTextRange hit;
      MakeRangeFromPositions(hit, result.Start, result.End);
      // Hits are appended to the ranges already there.
      state.HighlightRanges.Insert(state.HighlightRanges.Count(), hit);
    }
  }
  state.ScopeState = scopeState;
  state.SearchScope.Assign(scope);
  Search.FindCriteria = findFormat;
  Options = options;
  control.PollingOff = polling;
}

// Handles the waiting messages, which gives the key hook of TSearchingScope its chance to see Esc.
// Polling is true for just that time.
void TFindReplace::PollEscape() {
  Polling = true;
  if (Application) Application->ProcessMessages();
  Polling = false;
}

TSearchingScope::TSearchingScope(TFindReplace& find) : FFind(find), FPrevious(GetSystemHotKeyHook()) {
  TSearchControl& control = FFind.Search.Control;
  control.Cancel = false;
  // Remembered so that a search started within another one does not end the outer state.
  FWasSearching = control.Searching;
  control.Searching = true;
  // While the search works, Esc is a system hot key: it cancels the search
  // instead of reaching a control.
  TKeyHook previous = FPrevious;
  // The hook keeps a reference to the control block of the find object, and the destructor puts
  // the previous hook back. Nested scopes must therefore end in reverse order.
  SetSystemHotKeyHook([previous, &control](TControl* target, const TKeyStroke& stroke) {
    // Only the key press cancels; the release and other keys go on to the previous hook.
    if (stroke.Key == VK_ESCAPE && !stroke.Up && control.Searching) {
      control.Cancel = true;
      return true;
    }
    return previous ? previous(target, stroke) : false;
  });
  // Polls once at the start, so that messages already waiting are handled before the first search
  // step.
  if (!control.PollingOff && control.Poll) control.Poll();
}

TSearchingScope::~TSearchingScope() {
  SetSystemHotKeyHook(FPrevious);
  TSearchControl& control = FFind.Search.Control;
  control.Searching = FWasSearching;
  // A cancel does not outlast the scope, so a caller that wants to report it must read the flag
  // before the scope ends.
  control.Cancel = false;
}

void TFindReplace::UpdateSearchScope(TDoc& doc) {
  TDocSearchState& state = SearchStateOf(doc);
  const uint8_t before = state.ScopeState;
  uint8_t scope = ScopeFromSelection(doc);
  const int choice = Ui->ScopeChoice();
  // A choice made in the user interface overrides what the selection suggests; a negative value
  // means that there is none.
  if (choice >= 0) scope = static_cast<uint8_t>(choice);
  state.ScopeState = scope;
  // The selection is taken over only on the change from 0 to 1. On later calls the selection may
  // be a match, and copying it would shrink the scope to that match.
  if (scope == 1 && before == 0) {
    state.SearchScope.Assign(*DocSelection(doc).Selection);
    DocSelection(doc).NormalizeFragment(state.SearchScope);
    // The selection is cleared and the caret set to the edge where the search begins, so that
    // FindNext starts there and covers the whole scope.
    const TTextPos caret = IsForward() ? state.SearchScope.GetItem(0)->Start.Pos : state.SearchScope.Last()->End.Pos;
    DocSelection(doc).ClearSelection(1);
    DocSelection(doc).Caret = TCaretPos{caret, 0, 0};
  } else if (scope == 0) {
    // The whole document is entered anew on each call, since edits may have moved its end; hidden
    // ranges are then taken out.
    TTextRange all;
    DocText(doc).GetMainAndNotesRange(all);
    state.SearchScope.Reset();
    *state.SearchScope.GetItem(0) = all;
    DocSelection(doc).RemoveHiddenRanges(state.SearchScope);
  }
  Ui->RefreshScopeLabel();
}

void TFindReplace::SelectMatch(TDoc& doc, const TSearchResult& result) {
  TDocSearchState& state = SearchStateOf(doc);
  DocSelection(doc).SetSelection(result.Start.Par, result.Start.Offset, result.End.Par, result.End.Offset, 2);
  // Set before the test for a window, so that a document without one also has its caret at the
  // match.
  DocSelection(doc).Caret = TCaretPos{result.End, 0, 0};
  if (DocState(doc).Window) {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).PlaceCaretAt(result.End, 0);
    DocSelection(doc).ScrollCaretIntoView(0);
  }
  // Tells ScopeFromSelection that this selection is no scope, and lets Replace start from
  // LastFoundMatch.
  state.FoundFlag = 1;
}

// Asks whether to go on, then sets start and the scope for the next pass. False ends the search:
// the user declined, the search is quiet or cancelled, or there is nowhere to go on.
bool TFindReplace::AskToContinue(TDoc& doc, TTextPos& start) {
  TDocSearchState& state = SearchStateOf(doc);
  TSearchControl& control = Search.Control;
  // AskCount grows only with repeats over the whole document. Values 0 to 15 pass, so 16 repeats
  // can follow a reset.
  if (AskCount > 15 || Quiet || control.Cancel) return false;
  TTextRange all;
  DocText(doc).GetMainAndNotesRange(all);
  // A single paragraph with fewer than two characters has no other end to search from.
  if (all.Start.Pos.Par == all.End.Pos.Par && DocCore(doc).GetParLength(all.Start.Pos.Par) < 2) return false;
  const bool headerFooter = DocSections(doc).EditedHeaderFooter != nullptr;
  uint16_t answer;
  if (state.ScopeState == 1)
    answer = ShowOptionalMessage(Txt(headerFooter ? txtSearchRemainderHeaderFooter : txtOptSearchRemainder), mkConfirm,
                                 omSearchRemainder);
  else
    answer = ShowOptionalMessage(Txt(headerFooter ? txtSearchOtherEndHeaderFooter : txtOptSearchFromOtherEnd),
                                 mkConfirm, omSearchFromOtherEnd);
  if (answer != idYes) return false;
  // Backwards the search starts on the last character of the last paragraph, not behind it.
  start = IsForward() ? all.Start.Pos
                      : MakePos(all.End.Pos.Par, std::max(0, DocCore(doc).GetParLength(all.End.Pos.Par) - 1));
  // The first yes leads from the selection (1) to the rest (2), the next from the rest to the
  // whole document (0); from then on the scope stays and the repeats are counted.
  if (state.ScopeState == 1) {
    // The rest of the document: what the selection left out.
    state.ScopeState = 2;
    DocSelection(doc).ComplementFragment(state.SearchScope, all);
  } else if (state.ScopeState == 2) {
    state.ScopeState = 0;
    state.SearchScope.Reset();
    *state.SearchScope.GetItem(0) = all;
  } else {
    ++AskCount;
  }
  return true;
}

void TFindReplace::ReturnToSearchAnchor(TDoc& doc) {
  const TTextRange& anchor = TypingStateOf(doc).FindStart;
  // INT32_MIN as the paragraph means that no place was recorded.
  if (anchor.Start.Pos.Par == INT32_MIN) return;
  TTextRange all;
  DocText(doc).GetMainAndNotesRange(all);
  TTextPos p = anchor.Start.Pos;
  // The text may have become shorter since the place was recorded, so it is clamped: offset 12 in
  // a paragraph of length 8 becomes 7.
  p.Par = std::clamp(p.Par, all.Start.Pos.Par, all.End.Pos.Par);
  p.Offset = std::clamp(p.Offset, 0, std::max(0, DocCore(doc).GetParLength(p.Par) - 1));
  DocSelection(doc).ClearSelection(1);
  DocSelection(doc).Caret = TCaretPos{p, 0, 0};
  if (DocState(doc).Window) {
    DocSelection(doc).PlaceCaretAt(p, 0);
    DocSelection(doc).ScrollCaretIntoView(0);
  }
}

bool TFindReplace::FindNext() {
  if (!CompileFindPattern(false)) return false;
  TDoc* active = GetActiveDoc();
  if (!active) return false;
  TDoc& doc = *active;
  TDocSearchState& state = SearchStateOf(doc);
  TSearchControl& control = Search.Control;
  // Sets the start of the polling interval to now, not to the end of some earlier search.
  control.LastPollTick = GetTickCount();
  TSearchingScope searching(*this);
  DocSelection(doc).EnsureSelAnchor();
  const bool foundBefore = state.FoundFlag != 0;
  AskCount = 0;
  AddToHistory(FindHistory, FindText);
  // Has to come before the selection is read, because taking over a scope clears the selection and
  // moves the caret.
  UpdateSearchScope(doc);
  const bool hasSel = DocSelection(doc).HasSelection();
  const TTextPos selStart = hasSel ? DocSelection(doc).Selection->GetItem(0)->Start.Pos : DocSelection(doc).Caret.Pos;
  const TTextPos selEnd = hasSel ? DocSelection(doc).Selection->Last()->End.Pos : DocSelection(doc).Caret.Pos;
  // Forward goes on behind the selection and backward before it, so that the current match is not
  // found again.
  TTextPos start = IsForward() ? selEnd : selStart;
  bool atEdge;
  const TTextRange scopeFirst = *state.SearchScope.GetItem(0);
  const TTextRange scopeLast = *state.SearchScope.Last();
  if (IsForward()) {
    // True when the search starts at the edge of its scope. If it then finds nothing in the whole
    // document, there is no other end to offer.
    atEdge = start == scopeFirst.Start.Pos;
  } else {
    // Backwards the first character to try is the one before the caret, hence also the - 1 in the
    // edge test below.
    if (!StepBack(doc, start)) start = MakePos(0, 0);
    atEdge = start.Par == scopeLast.End.Pos.Par && start.Offset >= scopeLast.End.Pos.Offset - 1;
  }
  TTextPos limit = selStart;
  TSearchResult result;
  for (;;) {
    SearchFrom(doc, start, result, 0, limit);
    if (result.Found || control.Cancel) break;
    // With a selection or its rest as scope the question comes even from the edge, because text
    // outside the scope is still unsearched.
    if ((atEdge && state.ScopeState == 0) || !AskToContinue(doc, start)) break;
    atEdge = true;
    // From the other end the whole rest may match.
    TTextRange all;
    DocText(doc).GetMainAndNotesRange(all);
    limit = all.End.Pos;
  }
  const bool found = result.Found;
  if (found) {
    SelectMatch(doc, result);
  } else {
    if (!foundBefore) state.FoundFlag = 0;
    if (!Quiet) ReturnToSearchAnchor(doc);
    // A cancelled search ends without a message; otherwise the user learns whether nothing was
    // found or the pattern was too complex.
    if (!control.Cancel) {
      if (control.TooComplex)
        ShowMessageBox(Txt(txtFindPatternTooComplex), mkInformation, mbOK);
      else
        ShowMessageBox(Txt(txtFindNoInstance), mkInformation, mbOK);
    }
  }
  control.Cancel = false;
  FindDone = true;
  LastAction = 0;
  Ui->RefreshScopeLabel();
  return found;
}

// An empty replacement with formats keeps the text and changes its look. Without formats an empty
// replacement deletes the match.
bool TFindReplace::IsFormatOnlyReplacement() const { return ReplaceText.empty() && !Search.ReplaceCriteria.IsEmpty(); }

// Gives the id of the message that explains the refusal, or 0 when the match may be replaced. A
// replacement of formats alone is let through at once, as it takes away no text.
uint16_t TFindReplace::RefuseReplacement(TDoc& doc, const TTextRange& match) {
  if (IsFormatOnlyReplacement()) return 0;
  if (DocNotes(doc).RangeSpansNote(match)) return txtReplaceNoteEnd;
  const int story = DocCore(doc).GetStoryOfPar(match.End.Pos.Par);
  int32_t endPar = match.End.Pos.Par;
  // A match that includes the paragraph end joins the next paragraph to this one. If paragraph 9
  // is the last of its story, endPar becomes 10 and the replacement is refused.
  if (match.End.Pos.Offset >= DocCore(doc).GetParLength(endPar)) ++endPar;
  if (story < stHeadersFooters && endPar > DocCore(doc).GetStoryEnd(story)) return txtReplaceStoryEnd;
  return 0;
}

void TFindReplace::Replace(bool noFindNext) {
  if (!CompileFindPattern(false) || !CompileReplacePattern()) return;
  TDoc* active = GetActiveDoc();
  if (!active || DocState(*active).CheckReadOnly()) return;
  TDoc& doc = *active;
  TDocSearchState& state = SearchStateOf(doc);
  Search.Control.LastPollTick = GetTickCount();
  DocSelection(doc).EnsureSelAnchor();
  AskCount = 0;
  AddToHistory(FindHistory, FindText);
  AddToHistory(ReplaceHistory, ReplaceText);
  // Replaces only when the selection is exactly a match of the current pattern; otherwise the
  // command just moves to the next match.
  if (DocSelection(doc).HasSingleSelection()) {
    const TTextRange sel = *DocSelection(doc).Selection->GetItem(0);
    TTextPos start = state.FoundFlag ? state.LastFoundMatch.Start.Pos : sel.Start.Pos;
    const uint8_t options = Options;
    // The match is looked for again from its start, which needs a forward search whatever the
    // user's direction is. Options is put back right after it.
    Options &= static_cast<uint8_t>(~soBackward);
    TSearchResult result;
    // This search also brings the part extents in the find token up to date, which ReplaceMatch
    // reads.
    SearchFrom(doc, start, result, 0, TTextPos{});
    Options = options;
    TTextRange match;
    MakeRangeFromPositions(match, result.Start, result.End);
    if (result.Found && RangesEqual(match, sel)) {
      if (const uint16_t reason = RefuseReplacement(doc, match)) {
        ShowMessageBox(Txt(reason), mkInformation, mbOK);
      } else {
        TPushedMode keep(DocCore(doc), mfKeepFindState);
        TOperation* operation = DocUndo(doc).BeginOperation(opnFindReplace);
        try {
          ReplaceMatch(doc, match);
        } catch (...) {
          // What changed before the failure stays undoable.
          CloseOperation(doc, operation);
          throw;
        }
        DocUndo(doc).EndOperation();
        if (DocState(doc).Window) DocState(doc).ApplyPostActions();
        DocUndo(doc).CommitOperation(operation);
        // The old match is gone, so what is selected or typed next must not be taken for it.
        state.FoundFlag = 0;
      }
    }
  }
  if (!noFindNext) FindNext();
  ReplaceDone = true;
  // Set after FindNext, which writes 0 here.
  LastAction = 1;
}

namespace {

// One part of a match that a replacement keeps, moves or overwrites: the
// whole match (when "^&" is used) or one child of the pattern's middle part.
struct TSegment {
  // The places are live: the edited lambda in ReplaceMatch shifts them after each change to the
  // text.
  TTextPos Start{};
  TTextPos End{};
  // Null when the segment is the whole match and not one child of the pattern.
  const TToken* Group = nullptr;
  bool Referenced = false;
  // Set once the part was kept, moved or overwritten. Parts still unhandled at the end are
  // deleted.
  bool Handled = false;
};

// Where the text lies after the text from dStart to dEnd became the text
// from dStart to iEnd.  A place at the edit point moves behind the new text
// when it belongs to a part still to come (follows), else it stays.
void ShiftPos(TTextPos& p, const TTextPos& dStart, const TTextPos& dEnd, const TTextPos& iEnd, bool follows) {
  // The offset changes only for a place in the same paragraph as the edit, so that test has to
  // come before the paragraph number is changed.
  auto moveWith = [](TTextPos& q, const TTextPos& from, const TTextPos& to) {
    if (q.Par == from.Par) q.Offset += to.Offset - from.Offset;
    q.Par += to.Par - from.Par;
  };
  // First the deletion, then the insertion. With 3 to 6 replaced by five characters (iEnd 8),
  // offset 10 goes to 7 and then to 12. Offset 4 falls back to 3 and ends at 8 if it follows, else
  // at 3.
  if (ComparePos(dStart, p) <= 0 && ComparePos(p, dEnd) < 0)
    p = dStart;
  else if (ComparePos(p, dEnd) >= 0)
    moveWith(p, dEnd, dStart);
  const int c = ComparePos(p, dStart);
  if (c > 0 || (c == 0 && follows)) moveWith(p, dStart, iEnd);
}

// The end of text inserted at start: a CR starts a paragraph.
TTextPos EndOfText(TTextPos at, std::u16string_view text) {
  // From paragraph 2, offset 5, the text "ab", CR, "c" ends in paragraph 3 at offset 1.
  for (char16_t c : text) at = c == u'\r' ? MakePos(at.Par + 1, 0) : MakePos(at.Par, at.Offset + 1);
  return at;
}

// Without a rich-text copy at hand: the characters of from..to at the
// place, each run with its character format; gives the end of the copy.
TTextPos CopyAsPlainText(TDoc& doc, const TTextPos& from, const TTextPos& to, const TTextPos& at) {
  std::u16string text;
  std::vector<TCharFormat> formats;
  {
    TPushedMode plain(DocCore(doc), mfIgnoreFieldResults);
    // Everything is read before anything is inserted, because the insertion may move the source.
    for (TTextPos q = from; ComparePos(q, to) < 0;) {
      if (q.Offset >= DocCore(doc).GetParLength(q.Par)) {
        q = MakePos(q.Par + 1, 0);
        continue;
      }
      if (const char16_t c = InsertableChar(DocCore(doc).GetParChar(q.Par, q.Offset))) {
        text += c;
        // Text and formats grow together, so one index serves both. The format of the character at
        // an offset is asked for at offset + 1, here as in the rest of the code.
        formats.push_back(DocFormats(doc).GetParCharFormat(q.Par, q.Offset + 1));
      }
      ++q.Offset;
    }
  }
  // Nothing could be carried over; returning the place itself tells the caller that the copy is
  // empty.
  if (text.empty()) return at;
  DocFormats(doc).GetTypingFormat(at, true);
  DocText(doc).InsertPlainText(text, at, 0);
  TTextPos runStart = at, pos = at;
  size_t runFirst = 0;
  // Gives one run its format. The text went in as one piece, so its first character shows what the
  // run has now, and only differing properties are applied.
  auto flush = [&](const TTextPos& runEnd) {
    if (ComparePos(runStart, runEnd) >= 0) return;
    const TCharFormat have = DocFormats(doc).GetParCharFormat(runStart.Par, runStart.Offset + 1);
    TCharFormat change = formats[runFirst];
    bool any = false;
    for (int n = 0; n < CharPropCount; ++n) {
      if (change[n] == have[n]) change[n] = UndefinedProp;
      any = any || change[n] != UndefinedProp;
    }
    if (!any) return;
    TTextRange r;
    MakeRangeFromPositions(r, runStart, runEnd);
    DocFormats(doc).FormatFont(nullptr, &r, change, 0);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A run ends where the format changes; runFirst is the index of the run's format.
    if (i > 0 && std::memcmp(&formats[i], &formats[runFirst], sizeof(TCharFormat)) != 0) {
      flush(pos);
      runStart = pos;
      runFirst = i;
    }
    pos = text[i] == u'\r' ? MakePos(pos.Par + 1, 0) : MakePos(pos.Par, pos.Offset + 1);
  }
  // The last run has no change of format after it and needs its own call.
  flush(pos);
  return pos;
}

}  // namespace

// Turns one match into the replacement and then applies the replacement formats. The text work
// goes through the replacement tokens from left to right: caret marks the end of what is done,
// index the first part of the match not yet passed.
void TFindReplace::ReplaceMatch(TDoc& doc, const TTextRange& range) {
  TSearchPatterns& p = Search.Patterns;
  TDocSearchState& state = SearchStateOf(doc);
  DocState(doc).EnterEmergencyScope();
  // Leaves the scope through a destructor, so that this also happens when an edit throws.
  struct TLeave {
    TDoc& D;
    ~TLeave() { DocState(D).LeaveEmergencyScope(); }
  } leave{doc};
  TTextPos spanStart = range.Start.Pos, spanEnd = range.End.Pos;
  const TFindFormat& replaceFormat = Search.ReplaceCriteria;
  // Skipped only for a replacement of formats alone; the span to format is then the match as it
  // stands.
  if (!p.ReplaceToken.Children.empty() || replaceFormat.IsEmpty()) {
    TPushedMode replacing(DocCore(doc), mfKeepParFormatsOnReplace);
    // Typed text gets the common character format of the whole match.
    TCharFormat common;
    DocFormats(doc).GetSelCharFormat(nullptr, state.LastFoundMatch, common);
    // The parts of the match: text the replacement writes overwrites the
    // parts nobody refers to; the groups it refers to stay or move, so that
    // pictures, notes, fields and bookmarks in them are kept.
    std::vector<TSegment> segments;
    const TToken& root = p.FindToken;
    // If the whole match is referred to, it is not divided and becomes a single segment below.
    if (!root.Referenced) {
      const int32_t n = static_cast<int32_t>(root.Children.size());
      // The split indexes bound the middle part of the pattern. With five children and splits 1
      // and 4, children 1, 2 and 3 make the segments.
      const int32_t first = root.Split1 != NoSplit ? root.Split1 : 0;
      const int32_t last = root.Split2 != NoSplit ? root.Split2 : n;
      for (int32_t i = std::max(0, first); i < std::min(n, last); ++i) {
        const TToken& child = *root.Children[static_cast<size_t>(i)];
        // A child that matched nothing has no text to keep or overwrite.
        if (ComparePos(child.StartPos, child.EndPos) >= 0) continue;
        if (ComparePos(child.StartPos, range.Start.Pos) < 0 || ComparePos(child.EndPos, range.End.Pos) > 0) {
          // Extents that do not lie in the match: the match is one part.
          segments.clear();
          break;
        }
        segments.push_back(TSegment{child.StartPos, child.EndPos, &child, child.Kind == tkGroup && child.Referenced});
      }
    }
    if (segments.empty()) segments.push_back(TSegment{range.Start.Pos, range.End.Pos, nullptr, root.Referenced});
    size_t index = 0;
    // The caret starts at the match (a paragraph end stands for the next
    // paragraph's start).
    TTextPos caret = range.Start.Pos;
    if (caret.Offset >= DocCore(doc).GetParLength(caret.Par) && caret.Par + 1 < DocCore(doc).ParCount())
      caret = MakePos(caret.Par + 1, 0);
    DocSelection(doc).ClearSelection(1);
    DocSelection(doc).Caret = TCaretPos{caret, 0, 0};
    // Must follow each change to the text. Parts still to come move behind text inserted at their
    // edge, handled ones stay before it, and so does the caret until its new value is set.
    auto edited = [&](const TTextPos& dStart, const TTextPos& dEnd, const TTextPos& iEnd) {
      for (TSegment& seg : segments) {
        ShiftPos(seg.Start, dStart, dEnd, iEnd, !seg.Handled);
        ShiftPos(seg.End, dStart, dEnd, iEnd, !seg.Handled);
      }
      ShiftPos(caret, dStart, dEnd, iEnd, false);
    };
    auto formatSpan = [&](TTextPos from, TTextPos to) {
      if (ComparePos(from, to) >= 0) return;
      // Not the paragraph mark before a span that ends a paragraph.
      if (to.Offset == 0 && to.Par > from.Par) to = MakePos(to.Par - 1, DocCore(doc).GetParLength(to.Par - 1));
      // The format at the start stands for the whole inserted span; properties that already agree
      // are left out, and nothing is done if none differ.
      const TCharFormat have = DocFormats(doc).GetParCharFormat(from.Par, from.Offset + 1);
      TCharFormat change = common;
      bool any = false;
      for (int k = 0; k < CharPropCount; ++k) {
        if (change[k] == have[k]) change[k] = UndefinedProp;
        any = any || change[k] != UndefinedProp;
      }
      if (!any) return;
      TTextRange r;
      MakeRangeFromPositions(r, from, to);
      DocFormats(doc).FormatFont(nullptr, &r, change, 0);
    };
    auto copyOrMove = [&](TSegment& seg, bool move) {
      // Copied first, because edited shifts the segment as soon as the new text is in.
      const TTextPos from = seg.Start, to = seg.End, at = caret;
      DocSelection(doc).ClearSelection(1);
      DocSelection(doc).Caret = TCaretPos{at, 0, 0};
      DocText(doc).MoveOrCopyText(nullptr, from, to, at, 0);
      TTextPos end = ComparePos(DocSelection(doc).Caret.Pos, at) > 0 ? DocSelection(doc).Caret.Pos : at;
      // A caret that did not advance means that nothing was inserted, and the part is then copied
      // as plain text with its formats.
      if (end == at) end = CopyAsPlainText(doc, from, to, at);
      edited(at, at, end);
      caret = end;
      // The insertion may have pushed the source along, so the deletion needs these shifted places
      // and not from and to.
      TTextPos srcStart = seg.Start, srcEnd = seg.End;
      seg.Start = at;
      seg.End = end;
      if (move) {
        // The text left behind goes (it lies after the caret or before it).
        seg.Handled = true;
        DocText(doc).DeleteSelection(nullptr, srcStart, srcEnd, 0);
        edited(srcStart, srcEnd, srcStart);
        // The moved text's own place moved with the deletion.
      }
    };
    const auto& children = p.ReplaceToken.Children;
    for (size_t i = 0; i < children.size();) {
      const TToken& child = *children[i];
      if (child.Kind == tkGroupRef) {
        ++i;
        TSegment* seg = nullptr;
        if (child.GroupIndex < 0) {
          // A reference to the whole match works only when the match is one undivided segment.
          seg = &segments.front();
          if (segments.size() != 1 || segments.front().Group) seg = nullptr;
        } else if (child.GroupIndex < static_cast<int32_t>(root.Groups.size())) {
          const TToken* group = root.Groups[static_cast<size_t>(child.GroupIndex)];
          for (TSegment& s : segments)
            if (s.Group == group) seg = &s;
          if (!seg && ComparePos(group->StartPos, group->EndPos) < 0) {
            // A group of the context parts: its text is copied.
            TSegment outside{group->StartPos, group->EndPos, group, true, true};
            copyOrMove(outside, false);
            continue;
          }
        }
        // A group that matched nothing adds nothing.
        if (!seg || ComparePos(seg->Start, seg->End) >= 0) continue;
        // A group used again is copied from where it lies now. The local copy keeps the segment's
        // own place from being overwritten.
        if (seg->Handled) {
          TSegment copy = *seg;
          copyOrMove(copy, false);
        } else if (index < segments.size() && seg == &segments[index]) {
          // The next part stays where it is.
          seg->Handled = true;
          caret = seg->End;
          // With groups A and B replaced in the order B, A, B is moved before A and marked as
          // handled. A is then still the next part, so it stays and the caret goes behind it; A is
          // not touched by the swap.
          ++index;
        } else {
          copyOrMove(*seg, true);
        }
        continue;
      }
      if (child.CharCode == pcClipboard) {
        ++i;
        TPushedMode pasting(DocCore(doc), mfFindReplacePaste);
        const TTextPos at = caret;
        DocSelection(doc).ClearSelection(1);
        DocSelection(doc).Caret = TCaretPos{at, 0, 0};
        DocFormats(doc).GetTypingFormat(at, true);
        TPasteData request;
        request.Options = poAtCaret;
        DocText(doc).PasteData(request);
        // A caret that did not advance means that nothing was pasted, and the steps below then
        // change nothing.
        const TTextPos end = ComparePos(DocSelection(doc).Caret.Pos, at) > 0 ? DocSelection(doc).Caret.Pos : at;
        edited(at, at, end);
        caret = end;
        continue;
      }
      // A run of typed characters.
      std::u16string text;
      // Collects up to the next group or clipboard token, so that a word is written in one edit.
      // Characters that cannot be inserted are left out.
      for (; i < children.size() && children[i]->Kind != tkGroupRef && children[i]->CharCode != pcClipboard; ++i)
        if (const char16_t c = InsertableChar(children[i]->CharCode)) text += c;
      if (text.empty()) continue;
      // It overwrites the parts from the next one on that nobody refers to.
      size_t upTo = index;
      while (upTo < segments.size() && (!segments[upTo].Referenced || segments[upTo].Handled)) ++upTo;
      TTextPos from = caret, to = caret;
      bool overwrite = false;
      // The span runs from the first unhandled part to the farthest end. For a pattern without
      // groups the first typed run thus overwrites the whole match, and later runs are inserted.
      for (size_t k = index; k < upTo; ++k) {
        if (segments[k].Handled) continue;
        if (!overwrite) from = segments[k].Start;
        to = ComparePos(segments[k].End, to) > 0 ? segments[k].End : to;
        overwrite = true;
      }
      if (overwrite) {
        // Marked before edited runs, so that these parts stay at the start of the new text and are
        // not deleted at the end.
        for (size_t k = index; k < upTo; ++k) segments[k].Handled = true;
        index = upTo;
        DocText(doc).ReplaceRange(from, to, text, 0);
      } else {
        from = to = caret;
        DocFormats(doc).GetTypingFormat(caret, true);
        DocText(doc).InsertPlainText(text, caret, 0);
      }
      const TTextPos end = EndOfText(from, text);
      edited(from, to, end);
      caret = end;
      formatSpan(from, end);
    }
    // What the replacement did not use goes, as one span.
    TTextPos leftStart{}, leftEnd{};
    bool left = false;
    // An empty replacement handles no part, so this is also what deletes the whole match.
    for (size_t k = index; k < segments.size(); ++k) {
      if (segments[k].Handled) continue;
      if (!left) leftStart = segments[k].Start;
      leftEnd = left && ComparePos(leftEnd, segments[k].End) > 0 ? leftEnd : segments[k].End;
      left = true;
    }
    if (left && ComparePos(leftStart, leftEnd) < 0) {
      DocText(doc).DeleteSelection(nullptr, leftStart, leftEnd, 0);
      edited(leftStart, leftEnd, leftStart);
    }
    spanStart = range.Start.Pos;
    // The caret now stands behind the last thing written, so the span covers the replacement; it
    // is empty after a pure deletion and then gets no format.
    spanEnd = ComparePos(caret, spanStart) > 0 ? caret : spanStart;
    TTextRange deleted, inserted;
    MakeRangeFromPositions(deleted, range.Start.Pos, range.End.Pos);
    MakeRangeFromPositions(inserted, spanStart, spanEnd);
    // A limited scope has to follow the edit, or the next searches would use places from before
    // it.
    if (state.ScopeState != 0) state.SearchScope.ShiftForEdit(deleted, inserted);
  }
  if (!replaceFormat.IsEmpty() && ComparePos(spanStart, spanEnd) < 0) {
    TTextRange span;
    MakeRangeFromPositions(span, spanStart, spanEnd);
    // The style comes first, so that the paragraph and character formats asked for are laid over
    // it.
    if (!replaceFormat.StyleName.empty() && DocFormats(doc).Styles) {
      const int32_t style = DocFormats(doc).Styles->FindByDisplayName(replaceFormat.StyleName);
      if (style >= 0) DocFormats(doc).ApplyStyle(nullptr, &span, style, false, nullptr, nullptr);
    }
    TParFormat parFormat = replaceFormat.ParFormat;
    // The style was handled by name above; without clearing it, the property would make anyPar
    // true by itself.
    ParFormatClearProp(parFormat, ppStyle);
    bool anyPar = false;
    for (int n = 0; n < ParPropCount; ++n) anyPar = anyPar || !ParFormatIsUndefined(parFormat, n);
    if (anyPar) DocFormats(doc).FormatParagraphs(nullptr, &span, parFormat);
    if (replaceFormat.HasCharCriteria()) DocFormats(doc).FormatFont(nullptr, &span, replaceFormat.CharFormat, 0);
  }
  DocSelection(doc).ClearSelection(1);
  // FindAllOrReplaceAll reads this caret to go on behind the replacement.
  DocSelection(doc).Caret = TCaretPos{spanEnd, 0, 0};
}

// False means that the user cancelled. Failed compilation, no document or a read-only one give
// true with a count of 0.
bool TFindReplace::FindAllOrReplaceAll(bool replace, bool silent, int32_t* count) {
  int32_t total = 0;
  if (count) *count = 0;
  if (!CompileFindPattern(silent)) return true;
  if (replace && !CompileReplacePattern()) return true;
  TDoc* active = GetActiveDoc();
  if (!active) return true;
  TDoc& doc = *active;
  if (replace && DocState(doc).CheckReadOnly()) return true;
  TDocSearchState& state = SearchStateOf(doc);
  TSearchControl& control = Search.Control;
  control.LastPollTick = GetTickCount();
  TSearchingScope searching(*this);
  DocSelection(doc).EnsureSelAnchor();
  UpdateSearchScope(doc);
  AddToHistory(FindHistory, FindText);
  const bool hasSel = DocSelection(doc).HasSelection();
  const TTextPos selStart = hasSel ? DocSelection(doc).Selection->GetItem(0)->Start.Pos : DocSelection(doc).Caret.Pos;
  const TTextPos selEnd = hasSel ? DocSelection(doc).Selection->Last()->End.Pos : DocSelection(doc).Caret.Pos;
  const TCaretPos savedCaret = DocSelection(doc).Caret;
  TPushedMode keep(DocCore(doc), mfKeepFindState);
  const bool forward = IsForward();
  TTextPos start;
  // Find All begins at the edge of the scope. Replace All begins at the selection or caret, unless
  // the scope is limited; then it too begins at the edge.
  if (forward)
    start = replace ? selStart : state.SearchScope.GetItem(0)->Start.Pos;
  else
    start = replace ? selEnd : state.SearchScope.Last()->End.Pos;
  if (replace && state.ScopeState != 0)
    start = forward ? state.SearchScope.GetItem(0)->Start.Pos : state.SearchScope.Last()->End.Pos;
  // Compared before the step back below, because the edge of a backward pass is the end of the
  // scope and not its last character.
  bool atEdge = forward ? start == state.SearchScope.GetItem(0)->Start.Pos : start == state.SearchScope.Last()->End.Pos;
  TTextRange all;
  DocText(doc).GetMainAndNotesRange(all);
  if (!forward && !StepBack(doc, start)) start = MakePos(0, 0);
  TTextPos limit = forward ? TTextPos{} : all.End.Pos;
  if (replace) AddToHistory(ReplaceHistory, ReplaceText);
  TOperation* operation = replace ? DocUndo(doc).BeginOperation(opnFindReplace) : nullptr;
  // Joins this operation to the one before it, as is done for a second pass.
  if (operation && ChainNextReplaceAll) operation->Flags |= ofChained;
  bool firstCommitted = false;
  std::vector<TTextRange> matches;
  bool tooMany = false;
  int32_t replacedInPass = 0;
  // Where the first pass began, kept as a distance from the end of the
  // document when the pass runs backward (its replacements lie before it).
  // A pass from the other end stops there: beyond it lies what the first
  // pass replaced, whose replacements may hold the found text again.
  const TTextPos firstStart = start;
  const int32_t parsAfterFirstStart = DocCore(doc).ParCount() - firstStart.Par;
  const int32_t charsAfterFirstStart = DocCore(doc).GetParLength(firstStart.Par) - firstStart.Offset;
  bool fromOtherEnd = false;
  TTextPos stopAt{};
  // A backward pass that has reached the start of the document.
  bool atDocumentStart = false;
  for (;;) {
    TSearchResult result;
    // After a backward match at the very start nothing lies before it. The search is left out,
    // result stays empty and the pass ends.
    if (!atDocumentStart) SearchFrom(doc, start, result, 0, limit);
    atDocumentStart = false;
    if (result.Found && fromOtherEnd &&
        (forward ? ComparePos(result.Start, stopAt) >= 0 : ComparePos(result.Start, stopAt) < 0))
      result.Found = false;
    if (result.Found && !control.Cancel) {
      const TTextRange whole = Search.LastMatch;
      TTextRange match;
      MakeRangeFromPositions(match, result.Start, result.End);
      ++total;
      if (!replace) {
        // The first match beyond 32767 ends the search and sets the flag for the message; it is
        // not counted.
        if (static_cast<int32_t>(matches.size()) >= MaxSelectedMatches) {
          tooMany = true;
          --total;
          break;
        }
        matches.push_back(match);
        state.FoundFlag = 1;
        // Backwards the search goes on from the start of the whole match, which may lie before the
        // reported part.
        start = forward ? result.End : whole.Start.Pos;
      } else if (RefuseReplacement(doc, match)) {
        start = forward ? whole.End.Pos : whole.Start.Pos;
      } else {
        try {
          ReplaceMatch(doc, match);
        } catch (...) {
          CloseOperation(doc, operation);
          throw;
        }
        ++replacedInPass;
        // Forward goes on behind the new text, so that a replacement holding the find text is not
        // replaced again.
        start = forward ? DocSelection(doc).Caret.Pos : match.Start.Pos;
      }
      if (!forward) {
        // Taken before the step back, so that the limit is the start of this match and not the
        // character before it.
        limit = start;
        atDocumentStart = !StepBack(doc, start);
      }
      continue;
    }
    // Find All makes a single pass, and a cancel leaves the operation open for the code after the
    // loop.
    if (!replace || control.Cancel) break;
    // The pass is over: its replacements are one step of undo.
    DocUndo(doc).EndOperation();
    if (operation->Count() > 0) {
      if (DocState(doc).Window) DocState(doc).ApplyPostActions();
      DocUndo(doc).CommitOperation(operation);
      ++CommittedReplaceSteps;
      firstCommitted = true;
    } else {
      delete operation;
    }
    operation = nullptr;
    // Read before the question, because AskToContinue changes ScopeState.
    const bool wholeDocument = state.ScopeState == 0;
    if ((atEdge && wholeDocument) || silent || !AskToContinue(doc, start)) break;
    if (wholeDocument) {
      fromOtherEnd = true;
      if (forward) {
        stopAt = firstStart;
      } else {
        // Counted from the end: with 100 paragraphs and a start in paragraph 60, the distance is
        // 40. If the pass added 5 paragraphs, 105 - 40 gives 65, the same text as before.
        const int32_t par = std::clamp(DocCore(doc).ParCount() - parsAfterFirstStart, 0, DocCore(doc).ParCount() - 1);
        stopAt = MakePos(
            par, std::clamp(DocCore(doc).GetParLength(par) - charsAfterFirstStart, 0, DocCore(doc).GetParLength(par)));
      }
    }
    operation = DocUndo(doc).BeginOperation(opnFindReplace);
    // Undone and redone with the pass before it.
    if (firstCommitted) operation->Flags |= ofChained;
    replacedInPass = 0;
    atEdge = true;
    limit = forward ? TTextPos{} : all.End.Pos;
  }
  // Still open only after a cancel; the replacements made up to then are committed and can be
  // undone.
  if (operation) {
    DocUndo(doc).EndOperation();
    if (operation->Count() > 0) {
      if (DocState(doc).Window) DocState(doc).ApplyPostActions();
      DocUndo(doc).CommitOperation(operation);
      ++CommittedReplaceSteps;
    } else {
      delete operation;
    }
  }
  // Read here, since the flag is cleared below while the result still depends on it.
  const bool cancelled = control.Cancel;
  if (total == 0) {
    DocSelection(doc).Caret = savedCaret;
    if (!cancelled && !silent)
      ShowMessageBox(Txt(control.TooComplex ? txtFindPatternTooComplex : txtFindNoInstance), mkInformation, mbOK);
  } else if (!replace) {
    DocSelection(doc).Selection->Reset();
    DocSelection(doc).Selection->SetCount(static_cast<int32_t>(matches.size()));
    for (size_t i = 0; i < matches.size(); ++i)
      *DocSelection(doc).Selection->GetItem(static_cast<int32_t>(i)) = matches[i];
    // A backward search collected the matches from last to first, so the fragment is normalized
    // before its first item gives the caret.
    DocSelection(doc).NormalizeFragment(*DocSelection(doc).Selection);
    DocSelection(doc).Caret = DocSelection(doc).Selection->GetItem(0)->Start;
    DocSelection(doc).SelectionChanged();
    if (!cancelled && !silent) {
      if (tooMany)
        ShowMessageBox(Format(Txt(txtFindTooMany), {MaxSelectedMatches}), mkInformation, mbOK);
      else
        ShowMessageBox(Format(Txt(txtFindSelectedCount), {total}), mkInformation, mbOK);
    }
  } else if (!cancelled && !silent) {
    ShowMessageBox(Format(Txt(txtReplacedCount), {total}), mkInformation, mbOK);
  }
  (void)replacedInPass;
  if (count) *count = total;
  // The scope lasts for one run; the next command settles it anew.
  state.ScopeState = 0;
  Ui->RefreshScopeLabel();
  control.Cancel = false;
  if (replace) {
    ReplaceDone = true;
    LastAction = 3;
  }
  return !cancelled;
}

namespace {

// A context holds up to 32 characters. A cut moved to spare a word must leave more than 8, or the
// plain cut at 32 is used.
constexpr size_t ContextLength = 32;
constexpr size_t ContextKeepsMoreThan = 8;

bool IsContextWordChar(char16_t c) { return IsCharAlphaNumericW(c); }

// The text of a range inside one paragraph, special characters as spaces,
// the paragraph mark left out.
std::u16string ContextText(TDoc& doc, int32_t par, int32_t from, int32_t to) {
  std::u16string text;
  const int32_t length = DocCore(doc).GetParLength(par);
  to = std::min(to, length);
  for (int32_t i = std::max(0, from); i < to; ++i) {
    const char16_t c = DocCore(doc).GetParChar(par, i);
    // Marks that end a paragraph, section, cell or row are dropped; other control characters
    // become a space.
    if (c == chParMark || c == chSectionBreak || c == chCellEnd || c == chRowEnd) continue;
    text += c < 32 ? u' ' : c;
  }
  return text;
}

void TrimLeadingBlanks(std::u16string& s) {
  size_t n = 0;
  while (n < s.size() && s[n] == u' ') ++n;
  s.erase(0, n);
}
void TrimTrailingBlanks(std::u16string& s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
}

}  // namespace

std::u16string ShortenContext(std::u16string_view text, bool atStart) {
  if (text.size() <= ContextLength) return std::u16string(text);
  if (!atStart) {
    // Cut at the end, back over a word the cut would split.
    size_t cut = ContextLength;
    while (cut > ContextKeepsMoreThan && IsContextWordChar(text[cut]) && IsContextWordChar(text[cut - 1])) --cut;
    // If a word begins at 28, the cut goes back from 32 to 28. One long word that would push it
    // down to 8 is split at 32 instead.
    if (cut <= ContextKeepsMoreThan) cut = ContextLength;
    return std::u16string(text.substr(0, cut)) + u" ... ";
  }
  // Keeps the end, which lies next to the hit. Of 100 characters the cut starts at 68; inside a
  // word from 65 to 70 it moves on to 71.
  size_t cut = text.size() - ContextLength;
  while (text.size() - cut > ContextKeepsMoreThan && IsContextWordChar(text[cut]) && IsContextWordChar(text[cut - 1]))
    ++cut;
  if (text.size() - cut <= ContextKeepsMoreThan) cut = text.size() - ContextLength;
  return std::u16string(u"\u00A0...\u00A0") + std::u16string(text.substr(cut));
}

std::u16string BuildHitLine(TDoc& doc, const TTextRange& hit) {
  const TTextPos s = hit.Start.Pos, e = hit.End.Pos;
  const int story = DocCore(doc).GetStoryOfPar(s.Par);
  const int32_t storyStart = DocCore(doc).StoryStart(story), storyEnd = DocCore(doc).GetStoryEnd(story);
  // The hit: its part in its first paragraph, and the next paragraph's part
  // when it goes on there and the first part is short.
  std::u16string hitText =
      ContextText(doc, s.Par, s.Offset, e.Par == s.Par ? e.Offset : DocCore(doc).GetParLength(s.Par));
  // A hit over several paragraphs shows at most two of them, joined by a CR.
  if (e.Par > s.Par && hitText.size() <= ContextLength) {
    std::u16string next =
        ContextText(doc, s.Par + 1, 0, e.Par == s.Par + 1 ? e.Offset : DocCore(doc).GetParLength(s.Par + 1));
    TrimTrailingBlanks(next);
    hitText += u'\r';
    hitText += next;
  }
  // Before: from the start of the hit's paragraph, or of the one before it
  // when the hit starts its paragraph.
  std::u16string before = ContextText(doc, s.Par, 0, s.Offset);
  // The story start is the limit, so the context does not reach into another story.
  if (s.Offset == 0 && s.Par > storyStart) {
    std::u16string earlier = ContextText(doc, s.Par - 1, 0, DocCore(doc).GetParLength(s.Par - 1));
    TrimLeadingBlanks(earlier);
    before = earlier + u'\r' + before;
  }
  // After: to the end of the hit's last paragraph, or of the next one when
  // the hit ends at (or just before) its paragraph mark.
  std::u16string after = ContextText(doc, e.Par, e.Offset, DocCore(doc).GetParLength(e.Par));
  if (e.Offset >= DocCore(doc).GetParLength(e.Par) - 1 && e.Par < storyEnd) {
    std::u16string next = ContextText(doc, e.Par + 1, 0, DocCore(doc).GetParLength(e.Par + 1));
    TrimTrailingBlanks(next);
    after += u'\r';
    after += next;
  }
  std::u16string line;
  // 0x0F frames the text before and after, 0x0C the hit. Neither can occur inside, because
  // ContextText turns control characters into spaces.
  line += u'\x0F';
  line += ShortenContext(before, true);
  line += u"\x0F\x0C";
  line += ShortenContext(hitText, false);
  line += u"\x0C\x0F";
  line += ShortenContext(after, false);
  line += u'\x0F';
  return line;
}

// Fills the find pane in slices of about 100 ms. FindPaneNextPar holds the paragraph where the
// next call goes on, and -1 means that the search is finished.
void TFindReplace::SearchForFindPane(TDoc& doc, const std::u16string& findBarText) {
  TDocSearchState& state = SearchStateOf(doc);
  TSearchControl& control = Search.Control;
  if (state.FindPaneNextPar < 0) return;
  const bool polling = control.PollingOff;
  control.PollingOff = true;
  const int32_t last = std::max(0, DocCore(doc).GetStoryEnd(stEndnotes));
  // As in HighlightMatchesInPar, shared options and scope are saved and put back at the end. The
  // direction is forced forward, since the slices run through the text from front to back.
  const uint8_t options = Options;
  Options &= static_cast<uint8_t>(~soBackward);
  const uint8_t scopeState = state.ScopeState;
  TCompoundFragment scope;
  scope.Assign(state.SearchScope);
  state.ScopeState = 1;
  state.SearchScope.Reset();
  MakeRange(*state.SearchScope.GetItem(0), state.FindPaneNextPar, 0, last, DocCore(doc).GetParLength(last));
  DocSelection(doc).RemoveHiddenRanges(state.SearchScope);
  TSearchPatterns& p = Search.Patterns;
  p.WholeWords = Options & soWholeWords;
  p.HasParCriteria = Search.FindCriteria.HasParCriteria();
  bool done = true;
  if (state.FindPaneNextPar <= last && CompileWholePattern(p, p.FindToken, findBarText, Options & soWildcards, 0)) {
    const uint32_t deadline = GetTickCount() + 100;
    TTextPos pos = MakePos(state.FindPaneNextPar, 0);
    for (;;) {
      TSearchResult result;
      SearchFrom(doc, pos, result, deadline, TTextPos{});
      // Taken from the result with or without a hit, so that it also tells where a search without
      // one stopped.
      pos = result.Next;
      if (!result.Found) {
        // Without a hit the search either passed the last paragraph or ran out of time; in the
        // second case the next call goes on from this paragraph.
        done = pos.Par > last || pos.Par >= DocCore(doc).ParCount();
        break;
      }
      TTextRange hit;
      MakeRangeFromPositions(hit, result.Start, result.End);
      // The first match of a new search empties the hit list, so that hits and matches keep the
      // same indexes.
      if (state.FindPaneMatches.empty()) state.FindPaneHits.SetCount(0);
      state.FindPaneHits.Insert(state.FindPaneHits.Count(), hit);
      state.FindPaneMatches.push_back(Search.LastMatch);
      const size_t index = state.FindPaneMatches.size() - 1;
      std::u16string line = BuildHitLine(doc, hit);
      // Lines of an earlier search are overwritten in place, and new ones are added once those are
      // used up.
      if (state.FindPaneLines.size() > index)
        state.FindPaneLines[index] = std::move(line);
      else
        state.FindPaneLines.push_back(std::move(line));
      // Past the deadline the walk stops at the next paragraph it enters,
      // so that the search goes on from a paragraph start.
    }
    state.FindPaneNextPar = done ? -1 : pos.Par;
  } else {
    // A pattern that does not compile also ends the search, so that it is not tried again on each
    // call.
    state.FindPaneNextPar = -1;
  }
  if (state.FindPaneNextPar < 0) DocView(doc).ScheduleRepaint(100);
  state.FindPaneState = 1;
  state.ScopeState = scopeState;
  state.SearchScope.Assign(scope);
  Options = options;
  control.PollingOff = polling;
}
