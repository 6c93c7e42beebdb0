// The spellcheck the user runs (Tools > Spellcheck..., F7): the selection,
// or the text from the caret to its end and then from its start up to the
// caret, word by word; each misspelt word is put to a dialog that changes,
// ignores or stops.  The replacements of one run undo as one step.  The
// dialog itself belongs to the windows above; the run reaches it through
// TSpellDialogHost.
#pragma once
#include <cstdint>
#include <string>

#include "proofing/spelling/Spellchecker.h"

class TDoc;

// What the dialog is asked about one word.
struct TSpellQuestion {
  TSpellchecker* Spellchecker = nullptr;
  int32_t Language = 0;
  std::u16string Word;
  TSuggestions Suggestions;
  // In: the first suggestion (or empty); out: the text that replaces the
  // word when the answer is saChange.
  std::u16string Replacement;
  // The spellcheck of the word at the caret only: Ignore is not offered.
  bool SingleWord = false;
};

enum class TSpellAnswer { saIgnore, saChange, saStop };

class TSpellDialogHost {
 public:
  virtual ~TSpellDialogHost() = default;
  virtual TSpellAnswer Ask(TSpellQuestion& question) = 0;
};

struct TSpellRunResult {
  int32_t Changes = 0;
  bool Stopped = false;
  // Words without language were passed over.
  bool SkippedNoLanguage = false;
};

// Runs the spellcheck on a document with its windows' dialog; the questions
// (the remainder of the document after a selection) and the final report go
// through the message boxes.  singleWord checks the selection only, with no
// question or report.
TSpellRunResult SpellcheckDocument(TDoc& doc, TSpellDialogHost& dialog, bool singleWord = false);
