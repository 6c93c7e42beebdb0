// The proofing facet of a document (see DocumentCore.h): spelling as the
// user types (the document's spelling state, its background position and
// the word just typed) and the search state of find and replace.  The
// restart of the background check is the model's (DocumentSpelling.cpp);
// the pending word is checked by the spelling service the proofing layer
// registers (document/model/doc/SpellingService.h); the search state is
// proofing/search/'s.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/doc/DocumentCore.h"

struct TDocSearchState;

class TDocProofing : public virtual TDocCore {
 public:
  // ---- Spelling as the user types
  // The first paragraph whose spelling must be checked again (read by the
  // paragraph services of lines), -1 none.
  int32_t FirstSpellPendingPar = -1;
  uint8_t SpellState = 1;  // 1 idle, 5 checking, 2 clean, 3 text without spellchecker, 4 misspellings
  bool SpellErrorsFound = false;
  bool SpellNoCheckerFound = false;
  bool SpellPending = false;
  int32_t SpellBackgroundPar = 0;
  int32_t SpellBackgroundOffset = 0;
  TTextRun SpellPendingWord{};
  uint32_t SpellPendingTime = 0;
  bool SpellRepaintOnce = false;
  bool SpellExcluded = false;  // batch conversion: never checked in the background
  bool SpellCheckingPendingWord = false;
  bool SpellWordBeingTyped = false;
  bool SpellCheckRunning = false;
  // The spellcheck manager's change counter the state was last restarted for.
  int32_t SpellStamp = 0;
  // Background spelling starts again from the start of the text (or of the
  // header or footer being edited); nothing for a document without a window
  // or excluded from it.
  void RestartSpelling();
  // RestartSpelling unless spelling has not started yet (state 1).
  void InvalidateSpelling();
  // The typed word at the caret becomes the pending word (after a word
  // delimiter is typed); checks the pending word once the caret left it.
  void SetPendingWord(bool repaintPreviousLine);
  void CheckPendingWord(bool repaint);

  // ---- Find and replace (proofing/search/): the document's search scope
  // and state.
  std::shared_ptr<TDocSearchState> SearchState;
};
