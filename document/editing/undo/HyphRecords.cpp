#include "document/editing/undo/HyphRecords.h"

#include <utility>

#include "document/editing/postedit/PostActions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/text/Paragraph.h"

void TChangeHyphOptionsOperation::Undo() {
  std::swap(DocFormats(*Doc).HyphSettings, Settings);
  // Every paragraph is broken into lines anew: the pages are laid out again
  // from those that show them (noted while they are still placed).
  for (int32_t i = 0; i < DocCore(*Doc).ParCount(); ++i) {
    TPar& par = *DocCore(*Doc).GetPar(i);
    if (par.IsPlaced()) NoteParsChanged(*Doc, i);
    par.Flags &= ~pfLaidOut;
    par.FreeLines();
  }
  DocState(*Doc).MarkPageDirty(0);
}

void TDocFormats::ChangeHyphOptions(const THyphSettings& settings) {
  (new TChangeHyphOptionsOperation(Doc(), settings))->ExecuteAndRecord();
  DocState(Doc()).SaveSelectionToPostActions();
}
