/*
 * Keeps one current progress service, never null, so callers can report progress without a check.
 */
#include "document/layout/ProgressService.h"

namespace {
NullProgressService GNullProgress;
TProgressService* GProgress = &GNullProgress;
}  // namespace

void RegisterProgressService(TProgressService* service) { GProgress = service ? service : &GNullProgress; }

TProgressService& GetProgressService() { return *GProgress; }
