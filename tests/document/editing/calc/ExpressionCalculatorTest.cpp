/*
 * Tests arithmetic on text at two levels. The first fixture hands strings to CalculateParts and to
 * the scanners below it, and compares result texts, or error reasons with the stretch they point
 * at. The second runs CalculateExpression on a small document and looks at what the user would
 * notice: text, selection, caret, clipboard, undo, sound and message boxes. Both fixtures change
 * process-wide state, above all the decimal separator, so each saves the old settings in SetUp and
 * puts them back in TearDown. Document tests must attach a window and set the selection or caret
 * before they run the command.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <deque>
#include <string>
#include <vector>

#include "document/editing/calc/ExpressionCalculator.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/ScopedSeam.h"

namespace {

// Fixes the decimal separator to a dot for each test, since results are written with the current
// separator and the expected texts would otherwise depend on the machine's locale.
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
    // A failed result must carry at least one error. at() throws if the list is empty, so that
    // case ends as a test failure instead of a read out of bounds.
    const TCalcPartError& e = r.Errors.at(0);
    return "error: " + e.ErrorText + " @" + std::to_string(e.ErrorOffset) + "+" + std::to_string(e.ErrorLength);
  }

 private:
  TFormatSettings FOld;
};

}  // namespace

// Less obvious rules among the cases: a percentage after plus or minus is taken of the left
// operand, so 100 + 10% is 100 + 10 = 110, while a lone 10% stays 10. A missing dividend counts as
// 1, so /4 is 0.25. A comma is a decimal separator, never a thousands mark, so 1,000 is 1. An
// operand written with two decimals keeps two in the result, as in 25.00 and 3.50. Plain digits
// end at 9999999999; from 10000000000 on the result has an exponent.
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

// The unit is decoration and no exchange rate is applied: 5 euro + 3 usd adds 5 and 3 and takes
// the later unit, giving USD8. Where the unit stands in the result depends on the unit, not on the
// input: "5 dollars" becomes $5-style text and "€2" ends with the sign behind the number. A unit
// without a number counts as 0.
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
  // The message quotes at most 64 characters and then dots, but the stretch to select still covers
  // all 70.
  const std::string longNumber(70, 'x');
  EXPECT_EQ(Calc(longNumber), "error: invalid number \"" + std::string(64, 'x') + "...\" @0+70");
}

TEST_F(ExpressionCalculator, NestingBeyondTheLimitIsAnErrorNotACrash) {
  // Brackets, signs and percent signs each nest one level deeper.
  const size_t deep = 20000;
  // One bracket pair per level makes this text 40001 characters long, the other two 20001. The
  // expected error covers the whole text, so its length is taken from each string's size.
  const std::string brackets = std::string(deep, '(') + "1" + std::string(deep, ')');
  const std::string signs = std::string(deep, '-') + "1";
  const std::string percents = "1" + std::string(deep, '%');
  for (const std::string* expression : {&brackets, &signs, &percents})
    EXPECT_EQ(Calc(*expression), "error: unknown error @0+" + std::to_string(expression->size()))
        << expression->substr(0, 4);
  // Ordinary nesting is far below the limit; long flat sums and products
  // do not nest at all.
  EXPECT_EQ(Calc(std::string(50, '(') + "2+3" + std::string(50, ')') + "*(" + std::string(50, '-') + "2)"), "10");
  // Each of the 5000 rounds adds 1*1, so the total is 1 + 5000 = 5001. This guards the flat case:
  // a depth count that grew with each operator would reject it.
  std::string sum = "1";
  for (int i = 0; i < 5000; ++i) sum += "+1*1";
  EXPECT_EQ(Calc(sum), "5001");
}

// Dot and comma are both read as decimal separators under either setting; the setting decides only
// how numbers are written, including the number quoted in an error.
TEST_F(ExpressionCalculator, TheLocaleSeparatorIsUsedForReadingAndWriting) {
  TFormatSettings comma;
  comma.DecimalSeparator = ",";
  SetFormatSettings(comma);
  EXPECT_EQ(Calc("2.5 + 1,25"), "3,75");
  EXPECT_EQ(Calc("19,99 + 5,01"), "25,00");
  EXPECT_EQ(Calc("1,000.50"), "error: invalid number \"1,000,50\" @0+8");
}

// Parts are calculated separately and then added: 2+2 and 3 give 4 + 3 = 7. An empty part adds 0,
// and no parts at all succeed with 0. A failing part does not stop the others from being checked,
// so parts 0 and 2 are both reported, by their index in the input, and no text is returned.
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

// Split is the index of the operator, or the text's length when there is none: 2 in "-5+2", where
// the leading minus is reported apart, but 5 in "(1+2)", whose plus is inside brackets. For
// products a blank also splits, as an implied multiplication, and the index is that of the
// following factor: 3 in "12 apples". The same result object is reused, so each call must
// overwrite the previous split.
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
  // The length passed includes the paragraph mark, hence the + 1. The text has 20 characters, so
  // the window reaches 11 to the left and 9 to the right, the whole paragraph.
  ExpressionWindow(caret, static_cast<int32_t>(par.size()) + 1, left, right);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, static_cast<int32_t>(par.size()) - caret);
  int32_t start = -1, end = -1;
  ASSERT_TRUE(
      DetectExpressionInText(std::u16string_view(par).substr(caret - left, left + right), left, right, start, end));
  // Start and end count from the window's first character, so the window's own offset, caret -
  // left, is added to get back to the paragraph.
  EXPECT_EQ(par.substr(caret - left + start, end - start), u"12*3");
  // Nothing around a caret in an empty paragraph.
  ExpressionWindow(0, 1, left, right);
  // A length of 1 is the paragraph mark alone, which the window leaves out.
  EXPECT_EQ(left + right, 0);
  EXPECT_FALSE(DetectExpressionInText(u"", 0, 0, start, end));
  EXPECT_FALSE(DetectExpressionInText(u"only words", 4, 6, start, end));
}

// Each side gets 32 characters at first, and what one side cannot use goes to the other. With
// caret 100 and length 105, 4 remain on the right once the mark is excluded, so the left gets 32 +
// 28 = 60. With caret 3, the right gets 64 - 3 = 61.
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

// ---------------------------------------------------------------------------
// The "Calculate" command on a document

namespace {

class TRecordedSounds : public NullSoundService {
 public:
  void FireSoundEvent(uint32_t eventId) override { Events.push_back(eventId); }
  std::vector<uint32_t> Events;
};

// Runs the command with recorded sounds, scripted message boxes and a known clipboard text, so
// that a test can also show what the command did not do. Tests choose with ReplaceSelection
// whether the result goes into the document or to the clipboard.
class CalculateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    FOldFormat = FormatSettings();
    TFormatSettings dot;
    dot.DecimalSeparator = ".";
    SetFormatSettings(dot);
    FOldFlags = GeneralOptions.FlagsDOff;
    // A marker text: finding it unchanged later shows that the command did not write to the
    // clipboard.
    Clipboard().SetAsText(u"before");
    Boxes.Begin();
  }
  void TearDown() override {
    Boxes.End();
    GeneralOptions.FlagsDOff = FOldFlags;
    SetFormatSettings(FOldFormat);
  }
  // The bit set means that the result replaces the selection, despite the "Off" in the field's
  // name.
  static void ReplaceSelection(bool on) {
    if (on)
      GeneralOptions.FlagsDOff |= goCalcReplacesSelection;
    else
      GeneralOptions.FlagsDOff &= ~goCalcReplacesSelection;
  }
  // Each range is start paragraph, start offset, end paragraph, end offset. After Reset the
  // selection still has its item 0, so the first range is written into it; adding that range as
  // well would leave an extra item in front.
  static void Select(TDoc& doc, const std::vector<std::array<int32_t, 4>>& ranges) {
    DocSelection(doc).Selection->Reset();
    for (size_t i = 0; i < ranges.size(); ++i) {
      const auto& r = ranges[i];
      if (i == 0)
        MakeRange(*DocSelection(doc).Selection->GetItem(0), r[0], r[1], r[2], r[3]);
      else
        DocSelection(doc).Selection->Add(r[0], r[1], r[2], r[3]);
    }
  }
  // Writes each range as par:offset-par:offset with blanks between, for example 0:3-0:9. Empty
  // ranges are written too, so callers that expect no selection check HasSelection first.
  static std::string Ranges(const TCompoundFragment& f) {
    std::string out;
    for (int32_t i = 0; i < f.Count(); ++i) {
      const TTextRange& r = *f.GetItem(i);
      if (i) out += " ";
      out += std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + "-" +
             std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset);
    }
    return out;
  }
  int CalcSounds() const { return static_cast<int>(std::count(Sounds.Events.begin(), Sounds.Events.end(), 2660u)); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const TShownMessage& m : Boxes.Shown()) out.push_back(m.Text);
    return out;
  }

  TFakeDocHost Host;
  TLineLayoutService View;
  // Must stay declared before SoundSeam, which holds its address: members are destroyed in reverse
  // order, so the recorder outlives the seam.
  TRecordedSounds Sounds;
  TScopedSeam<TSoundService> SoundSeam{SetSoundService, GetSoundService, &Sounds};
  TMessageBoxScript& Boxes = TMessageBoxScript::Instance();

 private:
  TFormatSettings FOldFormat;
  uint32_t FOldFlags = 0;
};

}  // namespace

TEST_F(CalculateCommand, TheTotalOfEveryParagraphShareReplacesTheSelectionAsOneUndoStep) {
  ReplaceSelection(true);
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::array<int32_t, 4>> Ranges;
    std::string After;
  };
  // A range is cut at paragraph ends and each share is one term: 10 + 20 + 30 = 60. In the second
  // case offsets 6 to 19 hold "5 dollars + 3", and the text around it stays. In the third both
  // shares are empty, so the total is 0, and replacing the selected paragraph mark joins the two
  // paragraphs.
  const std::vector<TCase> cases = {
      {"a column of numbers", "10\n20\n30", {{0, 0, 2, 2}}, "60"},
      {"part of a paragraph", "total 5 dollars + 3 here", {{0, 6, 0, 19}}, "total $8 here"},
      {"only a paragraph mark", "a\nb", {{0, 1, 1, 0}}, "a0b"},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Text);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    const std::string before = t.DescribeAll();
    Select(doc, c.Ranges);
    Sounds.Events.clear();
    CalculateExpression(doc);
    std::string after = t.DescribeAll();
    EXPECT_EQ(after, c.After) << c.Name;
    EXPECT_TRUE(Messages().empty()) << c.Name;
    EXPECT_EQ(CalcSounds(), 1) << c.Name;
    EXPECT_EQ(Clipboard().AsText(), u"before") << c.Name;
    // A single Undo has to restore the whole text, even where the command removed paragraph marks
    // as well as inserting the result.
    DocUndo(doc).Undo();
    EXPECT_EQ(t.DescribeAll(), before) << c.Name;
  }
}

TEST_F(CalculateCommand, TheResultGoesToTheClipboardWithTheNativeWord) {
  ReplaceSelection(false);
  TTestDoc t("19.99 + 5.01");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  Select(doc, {{0, 0, 0, 12}});
  CalculateExpression(doc);
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(Clipboard().AsText(), u"25.00");
  // The length 2 is given explicitly because the second byte is zero and would end a plain C
  // string. The bytes are the 16-bit value 4, low byte first.
  EXPECT_EQ(Clipboard().GetData(RegisterClipboardFormat("KDR Data")), std::string("\x04\x00", 2));
  EXPECT_EQ(CalcSounds(), 1);
  // With the result on the clipboard the document is not edited, so no undo step may exist.
  EXPECT_EQ(DocUndo(doc).UndoIndex, -1);
  // Two ranges add up.
  Select(doc, {{0, 0, 0, 5}, {0, 8, 0, 12}});
  CalculateExpression(doc);
  EXPECT_EQ(Clipboard().AsText(), u"25.00");
  // The ranges cover "19" and "5", so the sum is 24 without decimals, unlike the 25.00 from the
  // full numbers before.
  Select(doc, {{0, 0, 0, 2}, {0, 8, 0, 9}});
  CalculateExpression(doc);
  EXPECT_EQ(Clipboard().AsText(), u"24");
}

TEST_F(CalculateCommand, EveryFailingRangeIsSelectedAndReportedAndNothingIsDelivered) {
  ReplaceSelection(true);
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::array<int32_t, 4>> Ranges;
    std::vector<std::string> Messages;
    TTextPos Caret;        // at the start of the last error's stretch
    std::string Selected;  // that stretch, when it is not empty
  };
  // Error offsets count from the start of the failing share and the command moves them into the
  // document: 7/0 selected from offset 2 fails at 3, so the caret goes to 5. With several failing
  // ranges there is one message each, and the caret ends at the last one.
  const std::vector<TCase> cases = {
      {"division by zero", "x 7/0", {{0, 2, 0, 5}}, {"Calculation error: division by zero."}, MakePos(0, 5), ""},
      {"a word",
       "12 apples",
       {{0, 0, 0, 9}},
       {"Calculation error: invalid number \"apples\"."},
       MakePos(0, 3),
       "0:3-0:9"},
      {"the second range",
       "1+1 (2+3",
       {{0, 0, 0, 3}, {0, 4, 0, 8}},
       {"Calculation error: closing bracket \")\" expected."},
       MakePos(0, 8),
       ""},
      {"the first and the second range",
       "2*-3\n7/0",
       {{0, 0, 0, 4}, {1, 0, 1, 3}},
       {"Calculation error: expression expected.", "Calculation error: division by zero."},
       MakePos(1, 3),
       ""},
      // The rest of a failing range is skipped: the bad third paragraph is
      // not reported.
      {"the rest of a range",
       "1\nx\ny",
       {{0, 0, 2, 1}},
       {"Calculation error: invalid number \"x\"."},
       MakePos(1, 0),
       "1:0-1:1"},
      // Every paragraph is finite, their total is not.
      {"a total out of range",
       "1e4932\n1e4932",
       {{0, 0, 1, 6}},
       {"Calculation error: overflow."},
       MakePos(1, 0),
       "1:0-1:6"},
  };
  for (const TCase& c : cases) {
    TTestDoc t(c.Text);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    const std::string before = t.DescribeAll();
    Select(doc, c.Ranges);
    // Restarts the script for each case with one OK answer per expected message, so that
    // Messages() holds this case's boxes alone.
    Boxes.End();
    Boxes.Begin(std::deque<int32_t>(c.Messages.size(), idOK));
    Sounds.Events.clear();
    CalculateExpression(doc);
    EXPECT_EQ(Messages(), c.Messages) << c.Name;
    EXPECT_EQ(DocSelection(doc).Caret.Pos, c.Caret) << c.Name;
    EXPECT_EQ(DocSelection(doc).HasSelection() ? Ranges(*DocSelection(doc).Selection) : "", c.Selected) << c.Name;
    EXPECT_EQ(t.DescribeAll(), before) << c.Name;
    EXPECT_EQ(CalcSounds(), 0) << c.Name;
    EXPECT_EQ(DocUndo(doc).UndoIndex, -1) << c.Name;
  }
}

TEST_F(CalculateCommand, WithoutASelectionItOffersToFindAnExpressionAndOnlySelectsIt) {
  ReplaceSelection(true);
  // The final line break creates an empty paragraph 1, used at the end of the test.
  TTestDoc t("the total 12*3 units\n");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // No: nothing happens.
  DocSelection(doc).PlaceCaret(0, 11, 0, 0);
  Boxes.End();
  Boxes.Begin({idNo});
  CalculateExpression(doc);
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_EQ(Boxes.Shown()[0].Kind, mkConfirm);
  // Yes: the expression is selected, not calculated.
  Boxes.End();
  Boxes.Begin({idYes});
  CalculateExpression(doc);
  EXPECT_EQ(Ranges(*DocSelection(doc).Selection), "0:10-0:14");
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(CalcSounds(), 0);
  // Running the command again calculates it.
  CalculateExpression(doc);
  // The selection left by the previous run is now the input, so the command calculates at once:
  // 12*3 is replaced by 36.
  EXPECT_EQ(t.Describe(0), "the total 36 units");
  // In an empty paragraph nothing is found, and the user is told so.
  DocSelection(doc).PlaceCaret(1, 0, 0, 0);
  Boxes.End();
  // Two answers are needed here: Yes to the offer to search, then OK to the notice that nothing
  // was found.
  Boxes.Begin({idYes, idOK});
  CalculateExpression(doc);
  ASSERT_EQ(Boxes.Shown().size(), 2u);
  EXPECT_EQ(Boxes.Shown()[1].Kind, mkInformation);
  EXPECT_NE(Boxes.Shown()[1].Text.find("could not detect"), std::string::npos);
  EXPECT_FALSE(DocSelection(doc).HasSelection());
}
