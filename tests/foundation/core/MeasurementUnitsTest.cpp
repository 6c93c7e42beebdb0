/*
 * Checks rounded integer scaling, conversion between twips and units of length, the text of a
 * length, and the lookup of paper and envelope sizes. The current unit comes from a registered
 * reader function that is asked anew after each change, so the tests steer it through one global
 * variable. Format settings and texts are shared state too, and the fixture puts them back after
 * each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/texts/TextLocalization.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/base/Locale.h"
#include "platform/base/Types.h"

namespace {

// The fixture leaves this value alone between tests, so a test that depends on the unit sets it
// before converting.
uint8_t gUnit = muCentimeters;
uint8_t ReadUnit() { return gUnit; }

class Units : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMeasurementUnitReader(ReadUnit); }
  void TearDown() override {
    RegisterMeasurementUnitReader(nullptr);
    SetFormatSettings(TFormatSettings());
    ResetTxts();
  }
};

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct TCase {
    int32_t A, B, C, Expected;
  };
  // 5 * 1 / 2 is 2.5 and gives 3; -2.5 gives -3. A zero divisor and a result beyond 32 bits both
  // give -1, which can also be a true result, as in -7 / 5. The last row needs a product wider
  // than 32 bits on the way.
  const TCase cases[] = {
      {5, 1, 2, 3},      {-5, 1, 2, -3},  {5, -1, 2, -3},      {-5, -1, 2, 3},  {7, 1, 5, 1},
      {8, 1, 5, 2},      {-7, 1, 5, -1},  {1, 1, 0, -1},       {INT32_MAX, 2, 1, -1},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const TCase& c : cases) EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Expected) << c.A << "*" << c.B << "/" << c.C;
}

TEST_F(Units, ConvertsTwipsToTheCurrentUnitAndBack) {
  // One inch, 1440 twips, in hundredths of the unit at each index: 2.54 cm is 254, 72 points are
  // 7200.
  const int32_t inch[5] = {254, 100, 7200, 600, 2540};
  for (uint8_t unit = 0; unit < 5; ++unit) {
    gUnit = unit;
    EXPECT_EQ(CurrentMeasurementUnit(), unit);
    EXPECT_EQ(ToCurrentUnit(1440), inch[unit]) << int(unit);
    EXPECT_EQ(FromCurrentUnit(inch[unit]), 1440) << int(unit);
  }
  gUnit = muCentimeters;
  EXPECT_EQ(FromCurrentUnit(254), 1440);
  gUnit = 9;  // out of range: centimetres
  EXPECT_EQ(ToCurrentUnit(1440), 254);

  // A point is 20 twips, so 0.07 pt is 1.4 twips and gives 1, while 0.08 pt is 1.6 and gives 2.
  EXPECT_EQ(PointHundredthsToTwips(7), 1);
  EXPECT_EQ(PointHundredthsToTwips(8), 2);
  EXPECT_EQ(TwipsToPointHundredths(3), 15);
  EXPECT_EQ(TwipsToCmHundredths(-1440), -254);
  EXPECT_EQ(MmHundredthsToTwips(2540), 1440);
  EXPECT_EQ(PicaHundredthsToTwips(600), 1440);
  EXPECT_EQ(InchHundredthsToTwips(1), 14);  // 14.4
}

TEST_F(Units, FormatsLengthsInTheCurrentUnit) {
  const char* oneInch[5] = {"2.54 cm", "1\"", "72 pt", "6 pi", "25 mm"};
  const char* texts[5] = {" cm", "\"", " pt", " pi", " mm"};
  for (uint8_t unit = 0; unit < 5; ++unit) {
    gUnit = unit;
    EXPECT_EQ(FormatMeasurement(1440), oneInch[unit]) << int(unit);
    EXPECT_EQ(MeasurementUnitText(), texts[unit]);
  }
  gUnit = muInches;
  EXPECT_EQ(FormatMeasurement(720), "0.5\"");
  // Points and millimetres are whole numbers; halves go to the even one.
  gUnit = muPoints;
  EXPECT_EQ(FormatMeasurement(490), "24 pt");  // 24.5
  EXPECT_EQ(FormatMeasurement(510), "26 pt");  // 25.5
  EXPECT_EQ(FormatMeasurement(-490), "-24 pt");
  // The locale's decimal separator.
  TFormatSettings settings;
  settings.DecimalSeparator = ",";
  SetFormatSettings(settings);
  gUnit = muCentimeters;
  EXPECT_EQ(FormatMeasurement(1440), "2,54 cm");
}

TEST_F(Units, NamesPaperSizesInEitherOrientation) {
  EXPECT_EQ(GetPaperSizeName(9, false), "A4, 210 x 297 mm");
  EXPECT_EQ(GetPaperSizeName(9, true), "A4, 297 x 210 mm");
  EXPECT_EQ(GetPaperSizeName(4, true), "Statement, 8 1/2 x 5 1/2 in");
  EXPECT_EQ(GetPaperSizeName(12, false), "B4 (JIS), 257 x 364 mm");
  EXPECT_EQ(GetPaperSizeName(36, false), "custom");
  EXPECT_EQ(GetPaperSizeName(36, true), "custom");
  // A translated name without marks stays as it is.
  SetTxt(txtPaperA4, "A4 (Hochformat)");
  EXPECT_EQ(GetPaperSizeName(9, true), "A4 (Hochformat)");
  EXPECT_EQ(GetPaperSizeName(9, false), "A4 (Hochformat)");
}

TEST_F(Units, FindsPaperSizesWithin20Twips) {
  struct TCase {
    int32_t Width, Height;
    int Paper, Envelope, Code;
  };
  // The tolerance holds for each side by itself and in both orientations. ISO B4 and the B4
  // envelope differ by only 7 twips in width but by 47 in height, so they stay apart. Without a
  // match the row is 36, the envelope -1 and the printer code 0.
  const TCase cases[] = {
      {11905, 16838, 9, -1, 9},   // A4
      {16838, 11905, 9, -1, 9},   // A4 landscape
      {11925, 16858, 9, -1, 9},   // 20 twips off
      {11926, 16838, 36, -1, 0},  // 21 twips off
      {12240, 15840, 0, -1, 1},   // US Letter is no envelope
      {14180, 20060, 11, -1, 42},  // ISO B4 has its own printer code
      {14580, 20630, 12, -1, 12},  // JIS B4
      {14173, 20013, 26, 26, 33},  // B4 envelope
      {12472, 6236, 32, 32, 27},   // DL envelope, landscape
      {1000, 1000, 36, -1, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(FindPaperSize(c.Width, c.Height), c.Paper) << c.Width << " x " << c.Height;
    EXPECT_EQ(FindEnvelopeSize(c.Width, c.Height), c.Envelope) << c.Width << " x " << c.Height;
    EXPECT_EQ(PaperSizeToPrinterCode(c.Width, c.Height), c.Code) << c.Width << " x " << c.Height;
  }
  // Papers come first, envelopes from row 14; every row finds itself.
  for (int row = 0; row < PaperSizeCount; ++row) {
    const TPaperSize& p = PaperSizeRow(row);
    // A new row that lies within the tolerance of another could be found in its place, and this
    // loop would show it.
    EXPECT_EQ(FindPaperSize(p.Width, p.Height), row) << row;
    EXPECT_EQ(FindEnvelopeSize(p.Width, p.Height), row >= FirstEnvelopeRow ? row : -1) << row;
  }
  // Row 36 is the custom entry and has no real size; an index past the table, such as 99, gives
  // the custom name too.
  EXPECT_EQ(PaperSizeRow(36).Width, -1);
  EXPECT_EQ(PaperSizeRow(99).NameId, txtPaperCustom);
}

}  // namespace
