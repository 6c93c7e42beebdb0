// The corrections made as the user types: the body of operation 25
// ("AutoCorrect"), which runs after a typed word delimiter.  Proofing
// registers the rules and their word lists; until it does, typing corrects
// nothing.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"

class TDoc;

// The record operation 25 takes: the typed character and the position the
// rules look back from (the caret after the character, or for an Enter,
// a tab or a break the place the character went in, before it).
struct TAutoCorrectRequest {
  char16_t Typed = 0;
  TTextPos Pos{};
};

class TAutoCorrectService {
 public:
  virtual ~TAutoCorrectService() = default;
  // Runs the typing rules inside the open operation; every edit is
  // recorded there, so that one Undo takes back the keystroke's
  // corrections.
  virtual void AutoCorrectAtCaret(TDoc& doc, const TAutoCorrectRequest& request) {}
};

void SetAutoCorrectService(TAutoCorrectService* service);  // nil: none
TAutoCorrectService& GetAutoCorrectService();
