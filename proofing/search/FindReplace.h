// The find and replace operations on the active document: compiling the
// patterns, deciding the scope, finding the next or previous match and
// selecting it, offering to go on from the other end, selecting every
// match, replacing one match and replacing all of them as one undoable
// step ("Find/Replace").  The Find/Replace dialog and the find bar hold
// their texts and options here and call these operations.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "platform/input/Keys.h"
#include "proofing/search/SearchEngine.h"

class TDoc;

// What the operations ask of the window that holds the texts (the dialog
// or the find bar); the default does nothing.
class TFindReplaceUi {
 public:
  virtual ~TFindReplaceUi() = default;
  // Puts the focus in the find box (which: 0) or the replacement box (1).
  virtual void FocusBox(int which) { (void)which; }
  // The dialog shows its format controls, and its Format box is ticked.
  virtual bool ShowsFormatControls() { return false; }
  virtual bool FormatTicked() { return false; }
  // The dialog's scope buttons: -1 not shown, 0 whole document, 1 selection.
  virtual int ScopeChoice() { return -1; }
  virtual void RefreshScopeLabel() {}
};

class TFindReplace {
 public:
  TFindReplace();

  // Bits soExactMatch .. soWildcards of SearchEngine.h (the setting
  // "FindTextFlags").
  uint8_t Options = 0;
  std::u16string FindText;
  std::u16string ReplaceText;
  // Most recent first.
  std::vector<std::u16string> FindHistory;
  std::vector<std::u16string> ReplaceHistory;
  // How often the wrap question was asked in the current command.
  int32_t AskCount = 0;
  // The action Repeat runs: 0 find next, 1 replace, 3 replace all, 4 none.
  uint8_t LastAction = 4;
  bool FindDone = false;
  bool ReplaceDone = false;
  // Browse-by-find: no wrap question, no return to the anchor.
  bool Quiet = false;
  // Set while PollEscape lets messages run: the dialog's buttons wait.
  bool Polling = false;
  // Batches: the first undo step of the next Replace All is undone and
  // redone together with the step before it.
  bool ChainNextReplaceAll = false;
  // The undo steps Replace All has committed so far.
  int32_t CommittedReplaceSteps = 0;
  // The compiled patterns, the cancelling and the last match of the
  // program's searches.
  TSearchContext Search;
  TFindReplaceUi* Ui;
  // Nil puts the do-nothing window back.
  void SetUi(TFindReplaceUi* ui);

  bool IsForward() const { return !(Options & soBackward); }
  [[nodiscard]] bool CompileFindPattern(bool silent);
  [[nodiscard]] bool CompileReplacePattern();
  // Selects the next match in the search direction; true when found.
  bool FindNext();
  // Replaces the selected match, then finds the next one unless told.
  void Replace(bool noFindNext);
  // Selects or replaces every match; false when Esc cancelled it.  count
  // receives the number of matches.
  bool FindAllOrReplaceAll(bool replace, bool silent, int32_t* count);
  // Replaces one match (the selected part of the last match) inside the
  // operation the caller opened.
  void ReplaceMatch(TDoc& doc, const TTextRange& range);
  uint8_t ScopeFromSelection(TDoc& doc);
  // False when a selected range is too small to be a scope (one character,
  // or a part of one word): the dialog then offers no scope choice.
  bool SelectionAllowsScopeChoice(TDoc& doc);
  void UpdateSearchScope(TDoc& doc);
  // Asks whether to go on from the other end (or outside the selection);
  // on Yes, start is where the search goes on.
  bool AskToContinue(TDoc& doc, TTextPos& start);
  void ReturnToSearchAnchor(TDoc& doc);
  // With wildcards on, a backslash before every operator character.
  std::u16string EscapeWildcards(std::u16string_view text) const;
  void SearchFrom(TDoc& doc, TTextPos& start, TSearchResult& result, uint32_t timeLimit, const TTextPos& limit);
  // Continues the find pane's search for the find bar's text for up to
  // 100 ms (idle work; no Esc polling).
  void SearchForFindPane(TDoc& doc, const std::u16string& findBarText);
  // Puts the text first in the history (an equal entry, compared by case
  // only with Exact match, is dropped) and keeps as many entries as the
  // setting "Histories" says, except during start-up.
  void AddToHistory(std::vector<std::u16string>& history, const std::u16string& text);
  // The stored state (the settings file): the option bits known, the
  // history entries that hold text, as many as "Histories" keeps.
  void TakeStoredState(int32_t flags, const std::vector<std::u16string>& finds,
                       const std::vector<std::u16string>& replaces);
  // Adds the occurrences of the document's HighlightText in one paragraph
  // to its HighlightRanges: compared exactly only when the edit option asks
  // (command 5801), and never as part of a longer word.
  void HighlightMatchesInPar(TDoc& doc, int32_t par);
  // Lets pending messages run once while a search works (Esc may set the
  // cancel bit meanwhile).
  void PollEscape();

 private:
  // The refusals of a replacement: 0 none, else the text id of the reason.
  uint16_t RefuseReplacement(TDoc& doc, const TTextRange& match);
  bool IsFormatOnlyReplacement() const;
  void SelectMatch(TDoc& doc, const TSearchResult& result);
};

// While a search command works: the searching bit set, Esc turned into the
// cancel bit by the application's key filter, messages let through once at
// the start; all undone (and the cancel bit cleared) at the end.
class TSearchingScope {
 public:
  explicit TSearchingScope(TFindReplace& find);
  ~TSearchingScope();
  TSearchingScope(const TSearchingScope&) = delete;
  TSearchingScope& operator=(const TSearchingScope&) = delete;

 private:
  TFindReplace& FFind;
  TKeyHook FPrevious;
  bool FWasSearching = false;
};

// The result line of a find-pane hit: the text before it, the hit and the
// text after it, each between a pair of control characters (U+000F before
// U+000F, U+000C hit U+000C, U+000F after U+000F), each shortened to about
// 32 characters at word boundaries.
std::u16string BuildHitLine(TDoc& doc, const TTextRange& hit);
// Shortens a context text longer than 32 characters: the text before the
// hit keeps its end (atStart), the hit and the text after keep their start.
std::u16string ShortenContext(std::u16string_view text, bool atStart);

// The one find and replace state of the program.
TFindReplace& GetFindReplace();
