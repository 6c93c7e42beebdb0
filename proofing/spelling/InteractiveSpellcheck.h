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
  // Word is a doubled word with the spaces before it and the word it
  // repeats; the replacement is the one word.
  bool Doubled = false;
};

enum class TSpellAnswer { saIgnore, saChange, saStop };

class TSpellDialogHost {
 public:
  virtual ~TSpellDialogHost() = default;
  virtual TSpellAnswer Ask(TSpellQuestion& question) = 0;
  // The window is made ready to show the headers and footers being edited
  // (the windows' host switches to the page view).
  virtual void PrepareHeaderFooterView(TDoc&) {}
  // Asks for the language of text that has none; false when none was
  // chosen.
  virtual bool ChooseLanguage(int32_t& /*language*/) { return false; }
};

struct TSpellRunResult {
  int32_t Changes = 0;
  bool Stopped = false;
  // Words without language were passed over.
  bool SkippedNoLanguage = false;
  // The words looked at, and those of them without language.
  int32_t Words = 0;
  int32_t NoLanguageWords = 0;
};

// Runs the spellcheck on a document with its windows' dialog; the questions
// (the remainder of the document or header/footer after a selection, the
// headers and footers after the body, the language of text that has none)
// and the final report go through the message boxes.  singleWord checks the selection only, with no
// question or report.
TSpellRunResult SpellcheckDocument(TDoc& doc, TSpellDialogHost& dialog, bool singleWord = false);
