/*
 * Holds the current autocorrect service behind one pointer. Setting null restores a do-nothing
 * object, so the getter can dereference without a check.
 */
#include "document/editing/autocorrect/AutoCorrectService.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TAutoCorrectService gNullAutoCorrect;
TAutoCorrectService* gAutoCorrect = &gNullAutoCorrect;

}  // namespace

KST_SEAM("AutoCorrectService", [] { return gAutoCorrect == &gNullAutoCorrect; });

void SetAutoCorrectService(TAutoCorrectService* service) { gAutoCorrect = service ? service : &gNullAutoCorrect; }

TAutoCorrectService& GetAutoCorrectService() { return *gAutoCorrect; }
