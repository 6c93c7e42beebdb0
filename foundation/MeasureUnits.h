// The current measurement unit of lengths shown to the user and the
// conversions between twips and hundredths of it.
#pragma once
#include <cstdint>

// 0 centimetres, 1 inches, 2 points, 3 picas, 4 millimetres (a byte of the
// general options).
uint8_t GetMeasurementUnit();
void SetMeasurementUnit(uint8_t unit);
// Twips to hundredths of the current unit and back (rounded, halves away
// from zero).
int32_t ToCurrentUnit(int32_t twips);
int32_t FromCurrentUnit(int32_t hundredths);
// " cm", "\"", " pt", " pi" or " mm".
const char* MeasurementUnitText();
