// The expression calculator: evaluates an arithmetic expression typed in
// the document text (12,5*4 + 10%, 3 dollars + 2.50), formats the result
// with the currency the operands named, and finds an expression around the
// caret.  Sums bind loosest, brackets tightest, operators of one level work
// from left to right; "," and "." are both decimal separators; "*", U+00B7,
// "/" and ":" multiply and divide, and a factor may follow another without
// an operator (2(3+4)).  Values are 80-bit extended numbers throughout.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDoc;

// The currency words the operands may carry, in the order they are removed.
extern const char* const CurrencyWords[10];

// The state of one calculation: where the failing stretch lies (characters
// from the start of the part being evaluated) and what went wrong, the
// currency words found (indexes into CurrencyWords, one per removal) and
// whether a number was written with two decimals.
struct TCalcContext {
  int32_t ErrorOffset = 0;
  int32_t ErrorLength = 0;
  std::string ErrorText;  // the reason, an interface text ("division by zero")
  bool Silent = false;
  std::vector<int32_t> CurrencyFound;
  bool TwoDecimals = false;
  // How deep the evaluation is nested (brackets, signs, "%").
  int32_t Depth = 0;
};

// The deepest nesting an expression may have; deeper ones fail with
// "unknown error" over the whole part instead of exhausting the stack.
constexpr int32_t MaxCalcDepth = 256;

// What a scan for the loosest operator found: the leading operator (a space
// when the span has none) and its index, and the index of the split (the
// operator, or the first character of an implicit factor; the span's length
// when there is none).
struct TSplitResult {
  char16_t LeadingOp = u' ';
  int32_t LeadingIndex = -1;
  int32_t Split = 0;
};

void FindAdditiveSplit(std::u16string_view span, TSplitResult& result);
void FindMultiplicativeSplit(std::u16string_view span, TSplitResult& result);
int IsPercentSign(char16_t c);

// Evaluates a span that lies offset characters after the part's start.
// empty: the operand was a number made only of currency words; percent: the
// operand ended in "%".  Throws ECalculationError (the context holds the
// reason and the stretch) on any fault.
long double EvaluateExpression(std::u16string_view span, int32_t offset, bool& empty, bool& percent,
                               TCalcContext& context);

// Evaluates a whole part.  False after an error; the context then holds the
// reason and the stretch to select ("overflow" and "unknown error" cover the
// whole part).  Reporting the error is the caller's (unless silent).
[[nodiscard]] bool TryEvaluateExpression(std::u16string_view span, bool silent, long double& value,
                                         TCalcContext& context);

// The result as the calculator writes it: below 10^10 fixed with up to six
// decimals (trailing zeros dropped, two kept when an operand had two), else
// scientific with six significant digits and a three-digit exponent; the
// decimal separator is the user's.
std::u16string FormatCalculationResult(long double value, bool twoDecimals);
// The formatted result with the currency of the first matching word found.
std::u16string DecorateWithCurrency(const std::u16string& number, const std::vector<int32_t>& found);

// The sum of parts, each evaluated as a range of its own:
// parts that fail are listed in Errors (with the part's index and the
// stretch to select) and make the whole sum fail; so does a sum that
// leaves the extended range.  Empty parts are skipped.
struct TCalcPartError {
  int32_t Part = 0;
  int32_t ErrorOffset = 0;
  int32_t ErrorLength = 0;
  std::string ErrorText;
};
struct TCalcResult {
  bool Ok = false;
  std::u16string Text;  // formatted and decorated
  std::vector<TCalcPartError> Errors;
};
TCalcResult CalculateParts(const std::vector<std::u16string>& parts);

// Looks for the longest expression through a caret: text holds the left
// characters before the caret and the right characters after it.  Gives the
// candidate's start and end in text (spaces, "/" and ":" cut at its start,
// spaces at its end); false when no candidate evaluates.
[[nodiscard]] bool DetectExpressionInText(std::u16string_view text, int32_t left, int32_t right, int32_t& start,
                                          int32_t& end);
// The window of text read around a caret at offset in a paragraph of
// length characters (its mark included): at most 32 on a side, up to 64 in
// all when one side is short.
void ExpressionWindow(int32_t offset, int32_t length, int32_t& left, int32_t& right);

// The bit of the general flag word "FlagsDOff" that makes the "Calculate"
// command type its result over the selection (clear: the result goes to
// the clipboard).
constexpr uint32_t goCalcReplacesSelection = 0x10;

// The "Calculate" command.  With a selection: every paragraph's share of
// every selected range is evaluated and the values are added; the result
// replaces the selection (as typing does, one undo step) or goes to the
// clipboard as plain text, as the option says.  A failing part selects its
// faulty stretch and says what is wrong; the other ranges are still
// evaluated and reported, and nothing is delivered.  Without a selection
// it offers to find an expression around the caret and only selects it.
void CalculateExpression(TDoc& doc);
// Selects the longest expression through the caret in its paragraph; false
// when none evaluates.
[[nodiscard]] bool DetectExpressionAtCaret(TDoc& doc);
