#include "document/model/text/Line.h"

#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"

TLine::~TLine() {
  delete[] XArray;
  delete BackgroundSpans;
}

bool TLine::EndsWithBreak() const {
  if (!Par || Count <= 0) return false;
  const char16_t last = Par->GetChar(FirstChar + Count - 1);
  if (last == chColumnBreak || last == chLineBreak || last == chPageBreak) return true;
  return Count > 1 && Par->GetChar(FirstChar + Count - 2) == chPageBreak;
}
