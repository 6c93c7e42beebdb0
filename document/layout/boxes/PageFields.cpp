/*
 * Forwards page field updates to one replaceable service, whose pointer is never null, so calls
 * need no check.
 */
#include "document/layout/boxes/PageFields.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

class TNullPageFieldService : public TPageFieldService {
 public:
  void UpdatePageFields(TDoc&, int32_t, TTextRange&) override {}
};

TNullPageFieldService NullService;
TPageFieldService* Service = &NullService;

}  // namespace

// The service is not owned here and must outlive its registration.
void SetPageFieldService(TPageFieldService* service) { Service = service ? service : &NullService; }
KST_SEAM("PageFieldService", [] { return Service == &NullService; });

void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) {
  TPushedMode noDirtyPages(DocCore(doc), mfNoPageDirty);
  // Paginate returns at once under this mode, so a field update cannot release pages being built.
  TPushedMode updating(DocCore(doc), mfUpdatingPageFields);
  Service->UpdatePageFields(doc, page, range);
}
