/*
 * Converts lengths between twips and the user's measurement unit, formats them for display, and
 * matches page sizes against a fixed table of papers and envelopes. The unit is asked for through
 * a registered function pointer on every call, so a changed option takes effect at the next
 * conversion; its checked number then indexes parallel tables of converters and suffixes. The size
 * lookups share one tolerant search and differ in the rows they cover and in their answer when
 * nothing matches.
 */
#include "foundation/core/MeasurementUnits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/texts/TextLocalization.h"
#include "platform/base/Locale.h"
#include "platform/base/Types.h"

// The ratio is 254/1440 reduced, hundredths of a centimetre per inch over twips per inch: 1440
// twips give 254, that is 2.54 cm. The other units follow the same scheme, and each inverse swaps
// the two factors.
int32_t TwipsToCmHundredths(int32_t x) { return MulDiv(x, 127, 720); }
int32_t TwipsToInchHundredths(int32_t x) { return MulDiv(x, 5, 72); }
int32_t TwipsToPointHundredths(int32_t x) { return x * 5; }
int32_t TwipsToPicaHundredths(int32_t x) { return MulDiv(x, 5, 12); }
int32_t TwipsToMmHundredths(int32_t x) { return MulDiv(x, 127, 72); }
int32_t CmHundredthsToTwips(int32_t x) { return MulDiv(x, 720, 127); }
int32_t InchHundredthsToTwips(int32_t x) { return MulDiv(x, 72, 5); }
int32_t PointHundredthsToTwips(int32_t x) { return MulDiv(x, 1, 5); }
int32_t PicaHundredthsToTwips(int32_t x) { return MulDiv(x, 12, 5); }
int32_t MmHundredthsToTwips(int32_t x) { return MulDiv(x, 72, 127); }

namespace {

uint8_t DefaultMeasurementUnit() { return muCentimeters; }

TMeasurementUnitReader gUnitReader = DefaultMeasurementUnit;

using TConverter = int32_t (*)(int32_t);
// Indexed by the mu constants, so the order here, in kFromUnit and in kUnitTexts must follow their
// values 0 to 4.
constexpr TConverter kToUnit[5] = {TwipsToCmHundredths, TwipsToInchHundredths, TwipsToPointHundredths,
                                   TwipsToPicaHundredths, TwipsToMmHundredths};
constexpr TConverter kFromUnit[5] = {CmHundredthsToTwips, InchHundredthsToTwips, PointHundredthsToTwips,
                                     PicaHundredthsToTwips, MmHundredthsToTwips};
const char* const kUnitTexts[5] = {" cm", "\"", " pt", " pi", " mm"};

// Rows 0 to 13 papers, 14 to 35 envelopes, then the custom row.  ISO B4
// (row 11) and JIS B4 (row 12) have their own printer codes.
constexpr TPaperSize kPapers[PaperSizeCount + 1] = {
    {12240, 15840, 1, txtPaperLetter},
    {12240, 20160, 5, txtPaperLegal},
    {24480, 31680, 0, txtPaperCSheet},
    {15840, 24480, 3, txtPaperTabloid},
    {7920, 12240, 6, txtPaperStatement},
    {10440, 15120, 7, txtPaperExecutive},
    {12240, 18720, 14, txtPaperFolio},
    {12189, 15591, 15, txtPaperQuarto},
    {16838, 23811, 8, txtPaperA3},
    {11905, 16838, 9, txtPaperA4},
    {8391, 11905, 11, txtPaperA5},
    {14173, 20069, 42, txtPaperB4},
    {14573, 20635, 12, txtPaperB4Jis},
    {10318, 14570, 13, txtPaperB5Jis},
    {5580, 12780, 19, txtPaperEnvelope9},
    {5940, 13680, 20, txtPaperEnvelope10},
    {6480, 14940, 21, txtPaperEnvelope11},
    {6840, 15840, 22, txtPaperEnvelope12},
    {7200, 16560, 23, txtPaperEnvelope14},
    {5220, 9360, 38, txtPaperEnvelopePersonal},
    {5580, 10800, 37, txtPaperEnvelopeMonarch},
    {18369, 25965, 29, txtPaperEnvelopeC3},
    {12983, 18369, 30, txtPaperEnvelopeC4},
    {9184, 12983, 28, txtPaperEnvelopeC5},
    {6463, 9184, 31, txtPaperEnvelopeC6},
    {6463, 12983, 32, txtPaperEnvelopeC65},
    {14173, 20013, 33, txtPaperEnvelopeB4},
    {9978, 14173, 34, txtPaperEnvelopeB5},
    {7087, 9978, 35, txtPaperEnvelopeB6},
    {12472, 17575, 0, txtPaperEnvelopeE4},
    {8787, 12472, 0, txtPaperEnvelopeE5},
    {6236, 8787, 0, txtPaperEnvelopeE6},
    {6236, 12472, 27, txtPaperEnvelopeDL},
    {8787, 12643, 0, txtPaperEnvelopeM5},
    {6350, 12643, 0, txtPaperEnvelopeM65},
    {6236, 13039, 36, txtPaperEnvelopeItalian},
    {-1, -1, 0, txtPaperCustom},
};

// Subtracts in 64 bits, so that values far apart cannot overflow. The tolerance of 20 twips is one
// point.
bool Near(int32_t a, int32_t b) { return std::abs(static_cast<int64_t>(a) - b) <= 20; }

// Tries each row in both orientations and takes the first match: 16840 by 11900 finds the A4 row,
// 11905 by 16838, with its sides exchanged.
int FindRow(int first, int last, int32_t width, int32_t height) {
  for (int row = first; row <= last; ++row) {
    const TPaperSize& p = kPapers[row];
    if ((Near(p.Width, width) && Near(p.Height, height)) || (Near(p.Width, height) && Near(p.Height, width)))
      return row;
  }
  return -1;
}

}  // namespace

void RegisterMeasurementUnitReader(TMeasurementUnitReader reader) {
  gUnitReader = reader ? reader : DefaultMeasurementUnit;
}

uint8_t CurrentMeasurementUnit() {
  const uint8_t unit = gUnitReader();
  // The callers index five-entry tables with this result and have no range check of their own.
  return unit <= muMillimeters ? unit : muCentimeters;
}

int32_t ToCurrentUnit(int32_t twips) { return kToUnit[CurrentMeasurementUnit()](twips); }

int32_t FromCurrentUnit(int32_t hundredths) { return kFromUnit[CurrentMeasurementUnit()](hundredths); }

std::string MeasurementUnitText() { return kUnitTexts[CurrentMeasurementUnit()]; }

std::string FormatMeasurement(int32_t twips) {
  // Read once, so that the number and its suffix belong to the same unit.
  const uint8_t unit = CurrentMeasurementUnit();
  const double v = kToUnit[unit](twips) / 100.0;
  std::string number;
  // Points and millimetres are shown whole: 1450 twips are 72.5 pt and print as "72 pt", 1470
  // twips are 73.5 pt and print as "74 pt".
  if (unit == muPoints || unit == muMillimeters) {
    // Halves go to the even neighbour.
    number = std::to_string(static_cast<long long>(std::nearbyint(v)));
  } else {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    for (const char* p = buf; *p; ++p) {
      if (*p == '.')
        number += FormatSettings().DecimalSeparator;
      else
        number += *p;
    }
  }
  return number + kUnitTexts[unit];
}

// A row outside 0 to 35 gives the custom row, so the -1 of FindEnvelopeSize is a valid argument.
const TPaperSize& PaperSizeRow(int row) {
  return kPapers[row >= 0 && row < PaperSizeCount ? row : CustomPaperSizeRow];
}

std::string GetPaperSizeName(int row, bool landscape) {
  std::string name = Txt(PaperSizeRow(row).NameId);
  if (landscape) {
    size_t marks[4];
    size_t found = 0;
    for (size_t i = 0; i < name.size() && found < 4; ++i)
      if (name[i] == '^') marks[found++] = i;
    // The first pair of marks encloses one dimension and the second pair the other; only the text
    // between them changes places. A name with fewer than four marks keeps its order.
    if (found == 4) {
      const std::string first = name.substr(marks[0] + 1, marks[1] - marks[0] - 1);
      const std::string second = name.substr(marks[2] + 1, marks[3] - marks[2] - 1);
      name = name.substr(0, marks[0] + 1) + second + name.substr(marks[1], marks[2] - marks[1] + 1) + first +
             name.substr(marks[3]);
    }
  }
  std::string out;
  for (char c : name)
    if (c != '^') out += c;
  return out;
}

int FindPaperSize(int32_t width, int32_t height) {
  const int row = FindRow(0, PaperSizeCount - 1, width, height);
  return row < 0 ? CustomPaperSizeRow : row;
}

int FindEnvelopeSize(int32_t width, int32_t height) {
  return FindRow(FirstEnvelopeRow, PaperSizeCount - 1, width, height);
}

// A miss needs no test, because FindPaperSize then returns the custom row, whose code is 0. Some
// standard rows have code 0 too, so 0 does not prove a custom size.
int PaperSizeToPrinterCode(int32_t width, int32_t height) {
  return kPapers[FindPaperSize(width, height)].PrinterCode;
}
