#include "document/layout/lines/Hyphenator.h"

namespace {
THyphenator* gHyphenator = nullptr;
}  // namespace

THyphenator& GetHyphenator() {
  static TNullHyphenator null;
  return gHyphenator ? *gHyphenator : null;
}

void SetHyphenator(THyphenator* hyphenator) { gHyphenator = hyphenator; }
