/*
 * Checks number edits that keep an integer and show it as text with decimals, a unit or another
 * number format, and the variant with up/down buttons. Setting a value writes the text; setting
 * the text of a loaded edit parses it back, and invalid text leaves the value alone. Most edits
 * are configured first and then told they are loaded, which turns live parsing on. Separator,
 * measurement unit and message boxes are shared state that the fixtures and tests set up. The last
 * test covers a plain scroll bar's response to scroll codes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/texts/FormText.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/FormReader.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/base/Locale.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"

namespace {

// Saves the shared format settings and restores them, so a test may switch the separator freely.
class NumberEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = FormatSettings();
    SetSeparator(".");
    SetUnit(muCentimeters);
  }
  void TearDown() override {
    SetFormatSettings(Saved);
    RegisterMeasurementUnitReader(nullptr);
  }
  static void SetSeparator(const char* sep) {
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = sep;
    SetFormatSettings(s);
  }
  // Static because the reader lambda captures nothing and can reach only static data.
  static inline uint8_t Unit = 0;
  static void SetUnit(uint8_t unit) {
    Unit = unit;
    RegisterMeasurementUnitReader([] { return Unit; });
  }
  // A loaded edit, as a dialog's form data makes it.
  TValEdit* MakeEdit(int32_t sepDigits, const std::string& tail = "") {
    // The form owns the edit and frees it. Digits and tail are set before Loaded, so the edit
    // starts live with its final format.
    auto* e = new TValEdit(&Form);
    e->SetParent(&Form);
    e->SetSepDigits(sepDigits);
    e->SetTailString(tail);
    e->Loaded();
    return e;
  }
  // The range check is off, so only the form of the text decides; nullopt stands for a text the
  // edit rejects.
  std::optional<int32_t> Parsed(TValEdit* e, const std::string& text) {
    e->RangeCheck = false;
    e->SetText(text);
    if (!e->IsValid()) return std::nullopt;
    int32_t v = 0;
    e->GetValueIfValid(v);
    return v;
  }
  TFormatSettings Saved;
  TForm Form{nullptr};
};

TEST_F(NumberEdits, MeasuresShowAsDecimalsWithTheUnit) {
  TValEdit* e = MakeEdit(2, " cm");
  e->Min = -100000;
  e->Max = 100000;
  const std::pair<int32_t, const char*> cases[] = {
      {250, "2.5 cm"}, {200, "2 cm"}, {5, "0.05 cm"}, {-125, "-1.25 cm"}, {0, "0 cm"}, {-5, "-0.05 cm"}, {12345, "123.45 cm"}};
  // The value counts hundredths and trailing zeros are dropped: 250 shows as 2.5 and 200 as 2.
  // Small values are padded, so -5 becomes -0.05.
  for (auto [v, text] : cases) EXPECT_EQ(e->FormatValue(v), text) << v;
  SetSeparator(",");
  EXPECT_EQ(e->FormatValue(250), "2,5 cm");
  // The magnitude 2147483648 does not fit in an int32_t, so the sign cannot simply be flipped in
  // that type.
  EXPECT_EQ(e->FormatValue(INT32_MIN), "-21474836,48 cm");
}

TEST_F(NumberEdits, OtherFormatsShowWithoutDecimalsOrTail) {
  TValEdit* e = MakeEdit(2, " cm");
  // Letters repeat instead of counting in columns: 27 is AA and 28 is bb. Note symbols run through
  // four signs and then double, so 5 is the first sign twice and 8 the fourth twice. A format
  // without a name here, such as 7, shows the plain integer.
  const struct {
    int32_t Format, Value;
    const char* Text;
  } cases[] = {{nfUpperRoman, 1999, "MCMXCIX"},  {nfLowerRoman, 49, "xlix"}, {nfUpperLetter, 27, "AA"},
               {nfLowerLetter, 28, "bb"},        {nfNoteSymbols, 5, "**"},  {nfNoteSymbols, 3, "\u2021"},
               {nfNoteSymbols, 8, "\u00a7\u00a7"}, {nfTwoDigits, 5, "05"},  {nfTwoDigits, 123, "123"},
               {7, 250, "250"},                  {7, -3, "-3"}};
  for (const auto& c : cases) {
    e->SetNumberFormat(c.Format);
    EXPECT_EQ(e->FormatValue(c.Value), c.Text) << c.Format << " " << c.Value;
  }
}

TEST_F(NumberEdits, TypedTextsParseInEveryFormat) {
  TValEdit* e = MakeEdit(2, " cm");
  // Digits past the second decimal are cut, not rounded: 1.256 gives 125. The tail may be missing,
  // but a different one is refused. Letters must all be the same, so AA is 27 and AB is invalid,
  // and mixed note symbols fail likewise. Case does not matter for letters and Roman numerals.
  const struct {
    int32_t Format;
    const char* Text;
    std::optional<int32_t> Value;
  } cases[] = {
      {nfDecimal, "2,5 cm", 250}, {nfDecimal, "2.5", 250},     {nfDecimal, ".5", 50},   {nfDecimal, "-.5", -50},
      {nfDecimal, "1.256", 125},  {nfDecimal, "3", 300},       {nfDecimal, "3 cm ", 300}, {nfDecimal, "abc", std::nullopt},
      {nfDecimal, "", std::nullopt}, {nfDecimal, "2.5 in", std::nullopt},
      {nfUpperLetter, "AA", 27},  {nfUpperLetter, "aa", 27},   {nfLowerLetter, "C", 3},  {nfUpperLetter, "AB", std::nullopt},
      {nfNoteSymbols, "**", 5},   {nfNoteSymbols, "\u2021", 3}, {nfNoteSymbols, "*\u2020", std::nullopt},
      {nfUpperRoman, "mcm", 1900}, {nfLowerRoman, "XIV", 14},  {nfUpperRoman, "X1", std::nullopt},
  };
  for (const auto& c : cases) {
    e->SetNumberFormat(c.Format);
    EXPECT_EQ(Parsed(e, c.Text), c.Value) << c.Format << " '" << c.Text << "'";
  }
}

TEST_F(NumberEdits, TheLocaleSeparatorIsTriedFirst) {
  SetSeparator(",");
  TValEdit* e = MakeEdit(2);
  EXPECT_EQ(Parsed(e, "2,5"), 250);
  // The period still works as a fallback when the locale uses a comma.
  EXPECT_EQ(Parsed(e, "2.5"), 250);
  // Scaling appends the missing decimals as zeros, so 7 with three digits becomes 7000. A sign
  // without digits gives an empty text.
  EXPECT_EQ(ScaleDecimalText("7", 3), "7000");
  EXPECT_EQ(ScaleDecimalText("7", 0), "7");
  EXPECT_EQ(ScaleDecimalText("-", 2), "");
}

TEST_F(NumberEdits, IntegerReadingAcceptsHexAndRejectsOverflow) {
  TValEdit* e = MakeEdit(0);
  e->RangeCheck = false;
  // The limits are the same on both sides of zero: -2147483648 is refused although an int32_t
  // could hold it. A dollar sign starts a hexadecimal number, so $10 is 16.
  const std::pair<const char*, bool> cases[] = {{"$10", true},        {"2147483647", true}, {"2147483648", false},
                                                {"-2147483648", false}, {"-2147483647", true}, {"12x", false}};
  for (auto [text, valid] : cases) {
    e->SetText(text);
    EXPECT_EQ(e->IsValid(), valid) << text;
  }
  e->SetText("$10");
  int32_t v = 0;
  e->GetValueIfValid(v);
  EXPECT_EQ(v, 16);
}

TEST_F(NumberEdits, WarningsNameTheProblemAndTheRangeAsShown) {
  TValEdit* plain = MakeEdit(0);
  // One scripted answer for each of the three failing checks below.
  TMessageBoxScript::Instance().Begin({1, 1, 1});
  plain->SetText("abc");
  EXPECT_FALSE(plain->Validate());
  plain->SetText("150");
  EXPECT_FALSE(plain->Validate());
  TValEdit* measure = MakeEdit(2, " cm");
  measure->Max = 1000;
  // Without a tail, 12 still reads as 1200 hundredths, above the maximum of 1000. The warning
  // shows that maximum in the edit's own format, as 10 cm.
  measure->SetText("12");
  EXPECT_FALSE(measure->ValidateOrBlank());
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Text, "The specified number is invalid.");
  EXPECT_EQ(shown[0].Kind, 0);
  // This edit was given no limits, so 0 and 100 are the defaults.
  EXPECT_EQ(shown[1].Text, "The number must be between 0 and 100.");
  EXPECT_EQ(shown[2].Text, "The number must be between 0 cm and 10 cm.");
}

TEST_F(NumberEdits, BlankIsValidOnlyForValidateOrBlank) {
  TValEdit* e = MakeEdit(0);
  e->SetValue(5);
  e->SetBlank(true);
  EXPECT_EQ(e->Text(), "");
  EXPECT_TRUE(e->Blank());
  EXPECT_EQ(e->Value(), 5);  // clearing the text did not parse it
  // Only one answer is scripted: the blank edit passes ValidateOrBlank without a box, and Validate
  // shows the single one.
  TMessageBoxScript::Instance().Begin({1});
  EXPECT_TRUE(e->ValidateOrBlank());
  EXPECT_FALSE(e->Validate());
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  e->SetBlank(false);
  // The text is written again from the value that was kept while the edit was blank.
  EXPECT_EQ(e->Text(), "5");
}

TEST_F(NumberEdits, SetValueRespectsTheRangeAndTellsOfChanges) {
  TValEdit* e = MakeEdit(2, " mm");
  e->Max = 10000;
  int changes = 0;
  e->OnValChange = [&](TValEdit*) { ++changes; };
  e->SetValue(250);
  EXPECT_EQ(e->Text(), "2.5 mm");
  EXPECT_EQ(changes, 1);
  e->SetValue(250);  // the text already says so
  EXPECT_EQ(changes, 1);
  e->SetValue(20000);  // out of range: ignored
  EXPECT_EQ(e->Value(), 250);
  EXPECT_EQ(changes, 1);
  e->RangeCheck = false;
  e->SetValue(-20000);
  // With the range check off, a value below the minimum is accepted and shown.
  EXPECT_EQ(e->Text(), "-200 mm");
}

TEST_F(NumberEdits, TypingParsesWhileLiveAndInvalidTextKeepsTheValue) {
  TValEdit* e = MakeEdit(2, " cm");
  e->Max = 10000;
  e->SetValue(100);
  int changes = 0;
  e->OnValChange = [&](TValEdit*) { ++changes; };
  SimulateKey(e, VK_BACK, 0, u'\b');
  // The separator here is a period, so the comma is read through the fallback.
  e->SetText("3,25");
  EXPECT_EQ(e->Value(), 325);
  e->SetText("junk");
  EXPECT_EQ(e->Value(), 325);
  EXPECT_GE(changes, 2);
  // The handler reads the text itself and returns true once it has set the value; here the word
  // for automatic stands for 0.
  e->OnParseText = [](const std::string& t, int32_t& v) {
    if (!IsAutoText(t)) return false;
    v = 0;
    return true;
  };
  e->SetText("AUTO");
  EXPECT_EQ(e->Value(), 0);
  EXPECT_TRUE(IsAutoText("auto"));
  EXPECT_FALSE(IsAutoText("Automatic"));
  // A translated "Auto" matches in any case too.
  const char* english = Txt(txtAuto);
  // These letters take two bytes each in UTF-8, so folding only ASCII letters would not match the
  // two spellings.
  SetTxt(txtAuto, "\xd0\x90\xd0\xb2\xd1\x82\xd0\xbe");
  EXPECT_TRUE(IsAutoText("\xd0\x90\xd0\x92\xd0\xa2\xd0\x9e"));
  SetTxt(txtAuto, english);
}

TEST_F(NumberEdits, EditsNotYetLoadedDoNotParseLive) {
  auto* e = new TValEdit(&Form);
  e->SetSepDigits(0);
  e->SetText("42");
  // Without Loaded the text is stored but not parsed, so the value is still the initial 0.
  EXPECT_EQ(e->Value(), 0);
  EXPECT_FALSE(e->LiveChange());
  EXPECT_EQ(e->Width(), 70);
}

TEST_F(NumberEdits, MeasuresConvertThroughTheCurrentUnit) {
  // 1440 twips are one inch. Each row gives that inch in hundredths of its unit, so 254 is 2.54 cm
  // and 7200 is 72 pt.
  const struct {
    uint8_t Unit;
    int32_t Hundredths;
    const char* Text;
  } cases[] = {{0, 254, "2.54 cm"}, {1, 100, "1\""}, {2, 7200, "72 pt"}, {3, 600, "6 pi"}, {4, 2540, "25.4 mm"}};
  for (const auto& c : cases) {
    // The unit must be set before UseMeasurementUnitTail, which picks the tail from the unit in
    // force.
    SetUnit(c.Unit);
    TValEdit* e = MakeEdit(2);
    e->Max = 1000000;
    e->UseMeasurementUnitTail();
    e->SetValueInTwips(1440);
    EXPECT_EQ(e->Value(), c.Hundredths) << int(c.Unit);
    EXPECT_EQ(e->Text(), c.Text) << int(c.Unit);
    EXPECT_EQ(e->GetValueInTwips(), 1440) << int(c.Unit);
  }
}

class UpDownEdits : public NumberEdits {
 protected:
  TUpDownEdit* MakeUpDown(int32_t min, int32_t max, int32_t sepDigits = 0) {
    auto* e = new TUpDownEdit(&Form);
    e->SetParent(&Form);
    e->SetBounds(10, 20, 70, 21);
    e->Min = min;
    e->Max = max;
    e->SetSepDigits(sepDigits);
    e->Loaded();
    return e;
  }
};

// An up/down box holds whole numbers unless it is given decimals: 1 shows
// as "1" and a typed 3 is 3 (a copies box once read "1" as 100).  A measure
// box takes two decimals with its unit; a plain number edit keeps two.
TEST_F(UpDownEdits, WholeNumbersUnlessAMeasure) {
  // Made by hand rather than with MakeUpDown, which would set the digits and hide the default.
  auto* count = new TUpDownEdit(&Form);
  count->SetParent(&Form);
  count->Min = 1;
  count->Max = 9999;
  count->Loaded();
  count->SetValue(1);
  EXPECT_EQ(count->SepDigits(), 0);
  EXPECT_EQ(count->Text(), "1");
  const std::pair<const char*, int32_t> typed[] = {{"3", 3}, {"100", 100}};
  for (auto [text, value] : typed) {
    count->SetText(text);
    EXPECT_TRUE(count->IsValid()) << text;
    EXPECT_EQ(count->Value(), value) << text;
  }
  // With no decimals a fraction is refused, not cut to 2.
  count->SetText("2.5");
  EXPECT_FALSE(count->IsValid());

  auto* measure = new TUpDownEdit(&Form);
  measure->SetParent(&Form);
  measure->Max = 100000;
  measure->Loaded();
  // This call also gives the box its two decimals, so 1440 twips show as 2.54 cm.
  measure->UseMeasurementUnitTail();
  measure->SetValueInTwips(1440);
  EXPECT_EQ(measure->Text(), "2.54 cm");
  measure->SetText("1.5 cm");
  // 150 * 1440 / 254 = 850.4, which gives 850.
  EXPECT_EQ(measure->GetValueInTwips(), 850);

  EXPECT_EQ(MakeEdit(2)->SepDigits(), 2);
  EXPECT_EQ(TValEdit(&Form).SepDigits(), 2);
}

TEST_F(UpDownEdits, StepsCutToTheStepThenAddItAndClamp) {
  // The value is first cut towards zero to a multiple of the step: 17 by 10 goes to 10, then 20,
  // and -17 by 10 goes to -10, then 0. With a minimum of 0, 7 by -10 would reach -10 and is held
  // at 0.
  const struct {
    int32_t Min, From, Delta, To;
  } cases[] = {{-100, 17, 10, 20}, {-100, 17, -10, 0}, {-100, 7, 10, 10},  {-100, 7, -10, -10},
               {0, 7, -10, 0},     {-100, -17, 10, 0}, {-100, 95, 10, 100}, {-100, -95, -10, -100}};
  for (const auto& c : cases) {
    TUpDownEdit* e = MakeUpDown(c.Min, 100);
    e->SetValue(c.From);
    e->Step(c.Delta);
    EXPECT_EQ(e->Value(), c.To) << c.From << " by " << c.Delta << " min " << c.Min;
  }
}

TEST_F(UpDownEdits, ButtonsAndKeysStepAndAPlusSignStays) {
  TUpDownEdit* e = MakeUpDown(-10000, 10000, 2);
  // In hundredths, so a step is 0.25, while the page keys move by 100.
  e->Increment = 25;
  int steps = 0;
  e->OnStep = [&](TUpDownEdit*) { ++steps; };
  SimulateKey(e, VK_UP);
  EXPECT_EQ(e->Value(), 25);
  SimulateKey(e, VK_PRIOR);  // one whole unit
  // 25 is cut to 0 for a step of 100, then 100 is added; the result is 100, not 125.
  EXPECT_EQ(e->Value(), 100);
  SimulateKey(e, VK_NEXT);
  SimulateKey(e, VK_DOWN);
  // Page down takes 100 to 0, and the down arrow takes 0 to -25.
  EXPECT_EQ(e->Value(), -25);
  Form.Show();
  SimulateClick(e->UpDown(), 2, 1);  // the upper arrow
  EXPECT_EQ(e->Value(), 0);
  SimulateClick(e->UpDown(), 2, e->UpDown()->Height() - 2);
  EXPECT_EQ(e->Value(), -25);
  // Four keys and two clicks, each reported once.
  EXPECT_EQ(steps, 6);

  TUpDownEdit* signed_ = MakeUpDown(-100, 100);
  signed_->SetText("+7");
  signed_->Step(10);
  // 7 is cut to 0 and 10 is added; the typed plus sign is carried into the new text.
  EXPECT_EQ(signed_->Text(), "+10");
  EXPECT_EQ(signed_->Value(), 10);
}

TEST_F(UpDownEdits, TheButtonSitsBesideTheEditAndFollowsIt) {
  TUpDownEdit* e = MakeUpDown(0, 100);
  EXPECT_EQ(e->UpDown()->Parent(), &Form);
  // The button is a sibling of the edit, one pixel past its right edge.
  EXPECT_EQ(e->UpDown()->Left(), 10 + 70 + 1);
  EXPECT_EQ(e->UpDown()->Top(), 20);
  EXPECT_EQ(e->UpDown()->Height(), 21);
  // As a sibling, the button does not inherit the edit's state, so the edit has to pass on being
  // disabled or hidden.
  e->SetEnabled(false);
  EXPECT_FALSE(e->UpDown()->Enabled());
  e->SetVisible(false);
  EXPECT_FALSE(e->UpDown()->Visible());
}

TEST_F(UpDownEdits, FormDataMakesALoadedEditWithItsButton) {
  // The reader creates objects by class name, so the class must be registered before the data is
  // read.
  RegisterComponentClass("TUpDownEdit", [](TComponent* o) { return new TUpDownEdit(o); });
  const char* text =
      "object F: TForm\n"
      "  object Size: TUpDownEdit\n"
      "    Left = 10\n    Top = 5\n    Width = 60\n    Height = 22\n"
      "    Max = 5000\n    SepDigits = 2\n    Value = 250\n    TailString = ' pt'\n    Increment = 50\n"
      "  end\n"
      "end\n";
  std::vector<uint8_t> data;
  ASSERT_TRUE(TextFormToBinary(text, data));
  TForm form(nullptr);
  ASSERT_TRUE(ReadComponentData(&form, data.data(), data.size()));
  auto* e = form.Find<TUpDownEdit>("Size");
  ASSERT_NE(e, nullptr);
  // The tail comes after the value in the data, yet it shows, because the text waits for the end
  // of loading.
  EXPECT_EQ(e->Text(), "2.5 pt");  // written once loading was done
  EXPECT_TRUE(e->LiveChange());
  EXPECT_EQ(e->UpDown()->Left(), 71);
  EXPECT_EQ(e->UpDown()->Height(), 22);
  e->SetText("7");
  EXPECT_EQ(e->Value(), 700);
  e->Step(50);
  // 700 is already a multiple of 50, so the step only adds.
  EXPECT_EQ(e->Value(), 750);
}

TEST_F(UpDownEdits, TheButtonGoesWithTheEditAndIsPlacedWithoutFormData) {
  // Made in code, never loaded: the button still sits beside the edit, and
  // moves with it.
  auto* e = new TUpDownEdit(&Form);
  // The bounds come before the parent here, so getting a parent must place the button as well.
  e->SetBounds(30, 40, 50, 20);
  e->SetParent(&Form);
  EXPECT_EQ(e->UpDown()->Parent(), &Form);
  EXPECT_EQ(e->UpDown()->Left(), 30 + 50 + 1);
  e->SetBounds(100, 40, 50, 24);
  EXPECT_EQ(e->UpDown()->Left(), 100 + 50 + 1);
  EXPECT_EQ(e->UpDown()->Height(), 24);
  // Freed before its form: the button goes too, so no click reaches a freed
  // edit.
  const int before = Form.ControlCount();
  delete e;
  // Two controls fewer: the edit and its button.
  EXPECT_EQ(Form.ControlCount(), before - 2);
}

TEST_F(UpDownEdits, APropertySetAfterLoadingShowsAtOnceAndLeavesUpdatesOn) {
  TUpDownEdit* e = MakeUpDown(0, 10000, 2);
  e->SetValue(150);
  EXPECT_EQ(e->Text(), "1.5");
  // As a translated form sets a property on a loaded edit.
  TPropValue tail;
  tail.Kind = TPropValue::vkString;
  tail.Str = " Zoll";
  ASSERT_TRUE(e->SetProperty("TailString", tail));
  EXPECT_EQ(e->Text(), "1.5 Zoll");
  // Later changes must still reach the text, which shows that setting the property did not leave
  // updates switched off.
  e->SetValue(275);
  EXPECT_EQ(e->Text(), "2.75 Zoll");
  e->Step(e->Increment);
  EXPECT_EQ(e->Text(), "2.8 Zoll");
}

TEST(ScrollBar95, ScrollCodesMoveWithinTheRange) {
  TForm form(nullptr);
  auto* bar = new TScrollBar95(&form);
  bar->SetParent(&form);
  bar->SmallChange = 1;
  bar->LargeChange = 10;
  // Line and page steps are held within the range: 5 less 10 gives 0, and 99995 plus 10 gives
  // 100000. Tracking to 70000 needs more than 16 bits. The end code ignores its track value, so 50
  // stays.
  const struct {
    TScrollCode Code;
    int32_t From, Track, To;
  } cases[] = {{TScrollCode::scLineUp, 50, 0, 49},     {TScrollCode::scLineDown, 50, 0, 51},
               {TScrollCode::scPageUp, 5, 0, 0},       {TScrollCode::scPageDown, 99995, 0, 100000},
               {TScrollCode::scTrack, 50, 70000, 70000}, {TScrollCode::scPosition, 50, 123456, 100000},
               {TScrollCode::scTop, 50, 0, 0},         {TScrollCode::scBottom, 50, 0, 100000},
               {TScrollCode::scEndScroll, 50, 7, 50}};
  for (const auto& c : cases) {
    // Sets position and range afresh, so no case depends on the one before.
    bar->SetParams(c.From, 0, 100000);
    bar->DoScroll(c.Code, c.Track);
    EXPECT_EQ(bar->Position(), c.To) << int(c.Code);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->Max(), 100000);
  }
  bar->SetPageSize(500);
  EXPECT_EQ(bar->PageSize(), 500);
  EXPECT_EQ(bar->Max(), 100000);
}

}  // namespace
