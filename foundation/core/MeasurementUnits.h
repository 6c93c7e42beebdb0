// Measurement units and paper sizes.  Lengths in documents are twips
// (1/1440 inch); the user sees them in hundredths of the measurement unit
// chosen in the options.
#pragma once
#include <cstdint>
#include <string>

// The measurement units of the general options.
constexpr uint8_t muCentimeters = 0, muInches = 1, muPoints = 2, muPicas = 3, muMillimeters = 4;

int32_t TwipsToCmHundredths(int32_t x);
int32_t TwipsToInchHundredths(int32_t x);
int32_t TwipsToPointHundredths(int32_t x);
int32_t TwipsToPicaHundredths(int32_t x);
int32_t TwipsToMmHundredths(int32_t x);
int32_t CmHundredthsToTwips(int32_t x);
int32_t InchHundredthsToTwips(int32_t x);
int32_t PointHundredthsToTwips(int32_t x);
int32_t PicaHundredthsToTwips(int32_t x);
int32_t MmHundredthsToTwips(int32_t x);

// The current measurement unit comes from the general options, which
// register a reader of it; until then (and for a value out of range) it is
// centimetres.
using TMeasurementUnitReader = uint8_t (*)();
void RegisterMeasurementUnitReader(TMeasurementUnitReader reader);
uint8_t CurrentMeasurementUnit();

// Twips to hundredths of the current unit, and back.
int32_t ToCurrentUnit(int32_t twips);
int32_t FromCurrentUnit(int32_t hundredths);
// " cm", "\"", " pt", " pi" or " mm".
std::string MeasurementUnitText();
// A length for display: "2.54 cm", "1\"", "72 pt", "6 pi", "25 mm".
std::string FormatMeasurement(int32_t twips);

// The table of standard papers (rows 0 to 13) and envelopes (rows 14 to
// 35), portrait, closed by the row of custom sizes.
struct TPaperSize {
  int32_t Width;
  int32_t Height;
  int16_t PrinterCode;  // the printer's paper code, 0 when there is none
  uint16_t NameId;      // interface text; the dimensions are in "^" marks
};
constexpr int PaperSizeCount = 36;
constexpr int CustomPaperSizeRow = 36;
constexpr int FirstEnvelopeRow = 14;
const TPaperSize& PaperSizeRow(int row);

// The row's name, its dimensions swapped for landscape ("A4, 297 x 210 mm").
std::string GetPaperSizeName(int row, bool landscape);
// The first row within 20 twips of the size in either orientation; the
// custom row when none.
int FindPaperSize(int32_t width, int32_t height);
// The same over the envelopes; -1 when none.
int FindEnvelopeSize(int32_t width, int32_t height);
// The printer code of the size's row; 0 when none matches.
int PaperSizeToPrinterCode(int32_t width, int32_t height);
