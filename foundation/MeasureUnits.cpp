/*
 * Converts between twips and hundredths of the chosen unit through a table of fractions that gUnit
 * indexes.
 */
#include "foundation/MeasureUnits.h"

#include "foundation/UiMetrics.h"

namespace {
uint8_t gUnit = 0;
// Numerator and denominator of twips -> hundredths, by unit.
constexpr int32_t kToUnit[5][2] = {{127, 720}, {5, 72}, {5, 1}, {5, 12}, {127, 72}};
}  // namespace

uint8_t GetMeasurementUnit() { return gUnit; }
// Unknown units fall back to centimetres, which keeps every table index within 0 to 4.
void SetMeasurementUnit(uint8_t unit) { gUnit = unit <= 4 ? unit : 0; }

// In centimetres, 1440 twips give 1440 * 127 / 720 = 254, that is 2.54 cm.
int32_t ToCurrentUnit(int32_t twips) { return MulDivRound(twips, kToUnit[gUnit][0], kToUnit[gUnit][1]); }

int32_t FromCurrentUnit(int32_t hundredths) { return MulDivRound(hundredths, kToUnit[gUnit][1], kToUnit[gUnit][0]); }

const char* MeasurementUnitText() {
  static const char* const kTexts[5] = {" cm", "\"", " pt", " pi", " mm"};
  return kTexts[gUnit];
}
