/*
 * Shares one set of highlight bits, changed through the returned reference, with the paint calls:
 * while it is 0x05, bit 0x02 draws nothing and bit 0x04 reaches a registered painter.
 */
#include "foundation/seams/PersonalizeHighlight.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
uint8_t gSet = 0;
TPersonalizeHighlightPainter gPainter = nullptr;
}  // namespace

KST_SEAM("PersonalizeHighlightPainter", [] { return gPainter == nullptr; });

uint8_t& PersonalizeHighlight() { return gSet; }

void SetPersonalizeHighlightPainter(TPersonalizeHighlightPainter painter) { gPainter = painter; }

void DrawPersonalizeHighlight(uint8_t bit, TControl& highlighted, TControl& painted, TCanvas& canvas) {
  if ((gSet & bit) && gPainter) gPainter(highlighted, painted, canvas);
}
