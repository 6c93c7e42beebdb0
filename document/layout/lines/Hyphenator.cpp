/*
 * Holds the process-wide hyphenator pointer that line breaking goes through.
 */
#include "document/layout/lines/Hyphenator.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
THyphenator* gHyphenator = nullptr;
}  // namespace

THyphenator& GetHyphenator() {
  static TNullHyphenator null;
  // Chosen anew on each call; a reference kept across SetHyphenator misses the change.
  return gHyphenator ? *gHyphenator : null;
}

void SetHyphenator(THyphenator* hyphenator) { gHyphenator = hyphenator; }
KST_SEAM("Hyphenator", [] { return gHyphenator == nullptr; });
