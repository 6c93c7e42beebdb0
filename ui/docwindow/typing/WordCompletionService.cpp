/*
 * Holds the one word completion service that callers reach; a do-nothing default stands in until a
 * service is set, and again after null.
 */
#include "ui/docwindow/typing/WordCompletionService.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
TWordCompletionService NullService;
TWordCompletionService* Service = &NullService;
}  // namespace

KST_SEAM("WordCompletionService", [] { return Service == &NullService; });

TWordCompletionService& GetWordCompletionService() { return *Service; }

void SetWordCompletionService(TWordCompletionService* service) { Service = service ? service : &NullService; }
