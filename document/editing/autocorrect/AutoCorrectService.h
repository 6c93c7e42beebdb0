// The corrections made as the user types: the body of operation 25
// ("AutoCorrect"), which runs after a typed word delimiter.  Proofing
// registers the rules and their word lists; until it does, typing corrects
// nothing.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/text/TextPositions.h"

class TDoc;

// The record operation 25 takes: the typed character and the position the
// rules look back from (the caret after the character, or for an Enter,
// a tab or a break the place the character went in, before it).
struct TAutoCorrectRequest {
  char16_t Typed = 0;
  TTextPos Pos{};
};

// The record operation 26 takes: one rule of the run over a document, tried
// as if the text up to the position had just been typed.  Out: the
// position after the correction, the corrected text (selected in the
// document) and, for a replacement, its key as the list stores it.
struct TAutoCorrectRangeRequest {
  TTextPos Pos{};
  int32_t Rule = 0;
  int32_t Language = 0;
  std::u16string Key;
  std::u16string Word;
};

class TAutoCorrectService {
 public:
  virtual ~TAutoCorrectService() = default;
  // Runs the typing rules inside the open operation; every edit is
  // recorded there, so that one Undo takes back the keystroke's
  // corrections.
  virtual void AutoCorrectAtCaret(TDoc& doc, const TAutoCorrectRequest& request) {}
  // One rule at a position of the run over a document, inside the open
  // operation.
  virtual void AutoCorrectRange(TDoc& doc, TAutoCorrectRangeRequest& request) {}
};

void SetAutoCorrectService(TAutoCorrectService* service);  // nil: none
TAutoCorrectService& GetAutoCorrectService();
