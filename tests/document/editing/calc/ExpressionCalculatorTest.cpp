#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "document/editing/calc/ExpressionCalculator.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

class ExpressionCalculator : public ::testing::Test {
 protected:
  void SetUp() override {
    FOld = FormatSettings();
    TFormatSettings dot;
    dot.DecimalSeparator = ".";
    SetFormatSettings(dot);
  }
  void TearDown() override { SetFormatSettings(FOld); }

  // The text the calculation of one part gives, or "error: <reason> @offset+length".
  static std::string Calc(const std::string& expression) {
    const TCalcResult r = CalculateParts({Utf8ToUtf16(expression)});
    if (r.Ok) return Utf16ToUtf8(r.Text);
    const TCalcPartError& e = r.Errors.at(0);
    return "error: " + e.ErrorText + " @" + std::to_string(e.ErrorOffset) + "+" + std::to_string(e.ErrorLength);
  }

 private:
  TFormatSettings FOld;
};

}  // namespace

TEST_F(ExpressionCalculator, EvaluatesAsThePrecedenceRulesSay) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2+3*4", "14"},
      {"2*3+4", "10"},
      {"10-2-3", "5"},
      {"12/2/3", "2"},
      {"2\u00B73", "6"},
      {"6:2", "3"},
      {"2(3+4)", "14"},
      {"(2+3)(4)", "20"},
      {"(2+3)4", "20"},
      {"2 (3)", "6"},
      {"1e3+1", "1001"},
      {"1E-2*100", "1"},
      {"-5+2", "-3"},
      {"2*(-3)", "-6"},
      {"--5", "5"},
      {"  7  ", "7"},
      {"100 + 10%", "110"},
      {"100 - 10%", "90"},
      {"10%", "10"},
      {"(50+50)%", "100"},
      {"200*10%", "20"},
      {"1,5", "1.5"},
      {"1.5", "1.5"},
      {"1,000", "1"},
      {"/4", "0.25"},
      {".5+5.", "5.5"},
      {"1/8", "0.125"},
      {"1/3", "0.333333"},
      {"0.1 + 0.2", "0.3"},
      {"19.99 + 5.01", "25.00"},
      {"2,50 + 1", "3.50"},
      {"100", "100"},
      {"12345678901", "1.23457E+010"},
      {"10000000000", "1.00000E+010"},
      {"9999999999", "9999999999"},
      {"-0.0000001", "0"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(Calc(expression), expected) << expression;
}

TEST_F(ExpressionCalculator, CurrencyWordsDecorateTheResult) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"5 dollars + 3", "$8"}, {"10 EUR * 2", "20 EUR"},          {"3 euro", "3 \u20AC"},
      {"usd 5", "USD5"},       {"5 euro + 3 usd", "USD8"},        {"usd", "USD0"},
      {"$4.50 + 1", "$5.50"},  {"\u00A312", "\u00A312"},          {"3\u00A5", "3\u00A5"},
      {"2 Dollars * 3", "$6"}, {"\u20AC2 + \u20AC3", "5 \u20AC"}, {"5 DOLLAR", "$5"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(Calc(expression), expected) << expression;
}

TEST_F(ExpressionCalculator, ErrorsNameTheReasonAndTheStretchToSelect) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2*-3", "error: expression expected @2+0"},
      {"+", "error: expression expected @1+0"},
      {"2+", "error: expression expected @2+0"},
      {"7/0", "error: division by zero @3+0"},
      {"/0", "error: division by zero @2+0"},
      {"4/(2-2)", "error: division by zero @7+0"},
      {"(2+3", "error: closing bracket \")\" expected @4+0"},
      {"12 apples", "error: invalid number \"apples\" @3+6"},
      {"2 3", "error: invalid number \"2 3\" @0+3"},
      {"2e", "error: invalid number \"e\" @1+1"},
      {"1,000.50", "error: invalid number \"1.000.50\" @0+8"},
      {"1e4000*1e4000", "error: overflow @0+13"},
      {"1e5000", "error: invalid number \"1e5000\" @0+6"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(Calc(expression), expected) << expression;
  const std::string longNumber(70, 'x');
  EXPECT_EQ(Calc(longNumber), "error: invalid number \"" + std::string(64, 'x') + "...\" @0+70");
}

TEST_F(ExpressionCalculator, TheLocaleSeparatorIsUsedForReadingAndWriting) {
  TFormatSettings comma;
  comma.DecimalSeparator = ",";
  SetFormatSettings(comma);
  EXPECT_EQ(Calc("2.5 + 1,25"), "3,75");
  EXPECT_EQ(Calc("19,99 + 5,01"), "25,00");
  EXPECT_EQ(Calc("1,000.50"), "error: invalid number \"1,000,50\" @0+8");
}

TEST_F(ExpressionCalculator, PartsAddUpAndEveryFailingPartIsReported) {
  TCalcResult r = CalculateParts({u"10", u"20", u"", u"30"});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Text, u"60");
  r = CalculateParts({u"2+2", u"3"});
  EXPECT_EQ(r.Text, u"7");
  r = CalculateParts({u"1/0", u"5", u"x"});
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Text.empty());
  ASSERT_EQ(r.Errors.size(), 2u);
  EXPECT_EQ(r.Errors[0].Part, 0);
  EXPECT_EQ(r.Errors[1].Part, 2);
  EXPECT_TRUE(CalculateParts({}).Ok);
  EXPECT_EQ(CalculateParts({}).Text, u"0");
}

TEST_F(ExpressionCalculator, ASumThatLeavesTheRangeIsAnOverflowNotInfinity) {
  // Each part is finite; their sum is not.
  const std::u16string big = u"1e4932";
  const TCalcResult r = CalculateParts({big, big});
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Text.empty());
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(r.Errors[0].Part, 1);
  EXPECT_EQ(r.Errors[0].ErrorText, "overflow");
  EXPECT_EQ(r.Errors[0].ErrorLength, 6);
}

TEST_F(ExpressionCalculator, ScannersFindTheLoosestOperator) {
  TSplitResult s;
  FindAdditiveSplit(u"-5+2", s);
  EXPECT_EQ(s.LeadingOp, u'-');
  EXPECT_EQ(s.LeadingIndex, 0);
  EXPECT_EQ(s.Split, 2);
  FindAdditiveSplit(u"(1+2)", s);
  EXPECT_EQ(s.Split, 5);
  FindAdditiveSplit(u"1E-2", s);  // an exponent sign is no split
  EXPECT_EQ(s.Split, 4);
  FindMultiplicativeSplit(u"12 apples", s);
  EXPECT_EQ(s.Split, 3);
  FindMultiplicativeSplit(u"2e5", s);
  EXPECT_EQ(s.Split, 3);
  FindMultiplicativeSplit(u"x 2", s);
  EXPECT_EQ(s.Split, 2);
  EXPECT_EQ(IsPercentSign(u'%'), 1);
  EXPECT_EQ(IsPercentSign(u'x'), 0);
}

TEST_F(ExpressionCalculator, DetectionSelectsTheLongestExpressionThroughTheCaret) {
  const std::u16string par = u"the total 12*3 units";  // caret inside "12"
  const int32_t caret = 11;
  int32_t left = 0, right = 0;
  ExpressionWindow(caret, static_cast<int32_t>(par.size()) + 1, left, right);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, static_cast<int32_t>(par.size()) - caret);
  int32_t start = -1, end = -1;
  ASSERT_TRUE(
      DetectExpressionInText(std::u16string_view(par).substr(caret - left, left + right), left, right, start, end));
  EXPECT_EQ(par.substr(caret - left + start, end - start), u"12*3");
  // Nothing around a caret in an empty paragraph.
  ExpressionWindow(0, 1, left, right);
  EXPECT_EQ(left + right, 0);
  EXPECT_FALSE(DetectExpressionInText(u"", 0, 0, start, end));
  EXPECT_FALSE(DetectExpressionInText(u"only words", 4, 6, start, end));
}

TEST_F(ExpressionCalculator, TheWindowTakesUpToSixtyFourCharacters) {
  int32_t left = 0, right = 0;
  ExpressionWindow(100, 200, left, right);
  EXPECT_EQ(left, 32);
  EXPECT_EQ(right, 32);
  ExpressionWindow(100, 105, left, right);  // four characters after the caret
  EXPECT_EQ(right, 4);
  EXPECT_EQ(left, 60);
  ExpressionWindow(3, 200, left, right);
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, 61);
}
