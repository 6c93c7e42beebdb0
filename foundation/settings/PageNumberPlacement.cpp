/*
 * Converts the page number choice from and to its three bytes, checking each byte separately on
 * reading, so 0, 9, 1 gives 0, default 2, 1.
 */
#include "foundation/settings/PageNumberPlacement.h"

TPageNumberPlacement ReadPageNumberPlacement(const uint8_t (&stored)[3]) {
  TPageNumberPlacement p;
  if (stored[0] <= 1) p.Position = stored[0];
  if (stored[1] <= 4) p.Alignment = stored[1];
  if (stored[2] <= 1) p.FirstPage = stored[2];
  return p;
}

void WritePageNumberPlacement(const TPageNumberPlacement& placement, uint8_t (&stored)[3]) {
  stored[0] = placement.Position;
  stored[1] = placement.Alignment;
  stored[2] = placement.FirstPage;
}
