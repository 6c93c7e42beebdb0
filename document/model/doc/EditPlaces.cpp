#include "document/model/doc/EditPlaces.h"

#include "document/model/doc/Document.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

TEditPlaceService* Service = nullptr;

}  // namespace

void SetEditPlaceService(TEditPlaceService* service) { Service = service; }
KST_SEAM("EditPlaceService", [] { return Service == nullptr; });
TEditPlaceService* GetEditPlaceService() { return Service; }

void TDoc::RememberEditPosition(const TCaretPos& pos) {
  if (Service) Service->Remember(*this, pos);
}

void TDoc::ForgetEditPosition(const TCaretPos& pos) {
  if (Service) Service->Forget(*this, pos);
}

void TDoc::ForgetEditPositionsIn(const TCompoundFragment& fragment) {
  if (Service) Service->ForgetIn(*this, fragment);
}

void TDoc::MoveEditPositions(const TTextRange& deleted, const TTextRange& inserted) {
  if (Service) Service->TextMoved(*this, deleted, inserted);
}

void TDoc::GoToLastEdit() {
  if (Service) Service->GoToLastEdit(*this);
}
