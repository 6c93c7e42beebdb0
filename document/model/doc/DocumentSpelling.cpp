// The document's part of spelling as the user types: restarting the
// background check after a change, and the pending word handed to the
// spelling service of the proofing layer.
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/SpellingService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/seams/SpellcheckService.h"

namespace {

// This object stands in until a real service is set, so words can be handed over at any time and
// nothing has to test for null first.
TDocSpellingService NullService;
TDocSpellingService* Service = &NullService;
KST_SEAM("DocSpellingService", [] { return Service == &NullService; });

}  // namespace

TDocSpellingService& GetDocSpellingService() { return *Service; }
// Passing null puts the null service back, so Service never becomes null. Only the pointer is
// kept: the caller's object must outlive its registration.
void SetDocSpellingService(TDocSpellingService* service) { Service = service ? service : &NullService; }

void TDocProofing::RestartSpelling() {
  if (SpellExcluded || !DocState(Doc()).Window) return;
  SpellErrorsFound = false;
  SpellNoCheckerFound = false;
  // Must come before the state is overwritten below, because only a restart out of state 1 asks
  // for the repaint.
  if (SpellState == 1) SpellRepaintOnce = true;
  SpellState = 5;
  SpellStamp = GetSpellcheckService().Generation();
  SpellBackgroundPar = 0;
  SpellBackgroundOffset = 0;
  TTextRange edited;
  // If there is a header or footer range, the check begins at its first paragraph instead of
  // paragraph 0.
  if (DocText(Doc()).GetHeaderFooterRange(edited)) SpellBackgroundPar = edited.Start.Pos.Par;
  SpellPending = false;
  SpellPendingWord = TTextRun{};
  GetMainWindowService().MarkUiDirty();
}

void TDocProofing::InvalidateSpelling() {
  // State 1 is left alone. Any other state, 5 included, restarts and so sends the background
  // position back to its beginning.
  if (SpellState != 1) RestartSpelling();
}

void TDocProofing::SetPendingWord(bool repaintPreviousLine) {
  GetDocSpellingService().SetPendingWord(Doc(), repaintPreviousLine);
}

void TDocProofing::CheckPendingWord(bool repaint) { GetDocSpellingService().CheckPendingWord(Doc(), repaint); }
