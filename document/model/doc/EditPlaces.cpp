/*
 * Passes each edit-position call on, with its document, to one service shared by all documents.
 */
#include "document/model/doc/EditPlaces.h"

#include "document/model/doc/facets/DocSelection.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// Not owned: replacing it deletes nothing, so it must be reset before the service is destroyed.
TEditPlaceService* Service = nullptr;

}  // namespace

void SetEditPlaceService(TEditPlaceService* service) { Service = service; }
// True while no service is set, when the members below do nothing.
KST_SEAM("EditPlaceService", [] { return Service == nullptr; });
TEditPlaceService* GetEditPlaceService() { return Service; }

void TDocSelection::RememberEditPosition(const TCaretPos& pos) {
  if (Service) Service->Remember(Doc(), pos);
}

void TDocSelection::ForgetEditPosition(const TCaretPos& pos) {
  if (Service) Service->Forget(Doc(), pos);
}

void TDocSelection::ForgetEditPositionsIn(const TCompoundFragment& fragment) {
  if (Service) Service->ForgetIn(Doc(), fragment);
}

void TDocSelection::MoveEditPositions(const TTextRange& deleted, const TTextRange& inserted) {
  if (Service) Service->TextMoved(Doc(), deleted, inserted);
}

// Without a service this returns silently, so callers get no sign that nothing moved.
void TDocSelection::GoToLastEdit() {
  if (Service) Service->GoToLastEdit(Doc());
}
