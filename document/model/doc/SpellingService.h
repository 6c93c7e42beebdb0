// What the document asks of spelling as the user types: checking the word
// just typed.  The proofing layer registers its service at start-up; until
// then the null service holds no pending word and checks nothing.
#pragma once

class TDoc;

class TDocSpellingService {
 public:
  virtual ~TDocSpellingService() = default;
  // The run at the caret becomes the document's pending word.
  virtual void SetPendingWord(TDoc& /*doc*/, bool /*repaintPreviousLine*/) {}
  // Checks the pending word now (and restarts background spelling).
  virtual void CheckPendingWord(TDoc& /*doc*/, bool /*repaint*/) {}
};

TDocSpellingService& GetDocSpellingService();
// Registers a service (nil puts the null service back); the caller keeps it.
void SetDocSpellingService(TDocSpellingService* service);
