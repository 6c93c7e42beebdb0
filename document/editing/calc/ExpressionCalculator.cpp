/*
 * Evaluates arithmetic found in document text by recursive descent: a span is split at its
 * additive operators, then at its multiplicative ones, and what is left is a percentage, a bracket
 * or a number. Faults travel as exceptions up to TryEvaluateExpression, which turns them into a
 * false return with the reason and stretch left in the TCalcContext. The same context gathers
 * currency words and the two-decimals mark over the parts of a sum, and both shape the final text.
 * The command reads the selection paragraph by paragraph and delivers a result only when no part
 * failed.
 */
#include "document/editing/calc/ExpressionCalculator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Clipboard.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

// A longer word must stand before its own prefix: with "dollar" removed first, "dollars" would
// leave an "s" that no number can hold. DecorateWithCurrency tests these indexes as literals, so
// the two change together.
const char* const CurrencyWords[10] = {"dollars", "dollar", "euros",  "euro",   "usd",
                                       "eur",     "$",      "\u20AC", "\u00A3", "\u00A5"};

namespace {

// Ends the evaluation of a part; the context already holds the reason.
struct ECalculationError {};
// An arithmetic result outside the extended range.
struct ECalculationOverflow {};
// An expression nested deeper than the calculator goes.
struct ECalculationTooDeep {};

// One level of nesting for the life of the object.
class TDepthStep {
 public:
  explicit TDepthStep(TCalcContext& context) : FContext(context) {
    if (++FContext.Depth > MaxCalcDepth) {
      // The destructor does not run for a constructor that throws, so the step is taken back here.
      --FContext.Depth;
      throw ECalculationTooDeep{};
    }
  }
  ~TDepthStep() { --FContext.Depth; }
  TDepthStep(const TDepthStep&) = delete;
  TDepthStep& operator=(const TDepthStep&) = delete;

 private:
  TCalcContext& FContext;
};

// The offset counts from the start of the whole part, not of the span being evaluated; that is why
// EvaluateExpression passes a growing offset down.
[[noreturn]] void RaiseCalculationError(TCalcContext& context, std::string text, int32_t offset, int32_t length) {
  context.ErrorText = std::move(text);
  context.ErrorOffset = offset;
  context.ErrorLength = length;
  throw ECalculationError{};
}

// Stops infinity and NaN at the step that yields them. Later steps could hide them, as 1 divided
// by infinity is a plain 0.
long double Checked(long double v) {
  if (!std::isfinite(v)) throw ECalculationOverflow{};
  return v;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetterAZ(char16_t c) {
  const char16_t u = UpperCaseChar16(c);
  return u >= u'A' && u <= u'Z';
}
bool IsMulOp(char16_t c) { return c == u'*' || c == u'/' || c == u':' || c == u'\u00B7'; }

std::u16string LocaleDecimalSeparator() {
  const std::u16string s = Utf8ToUtf16(FormatSettings().DecimalSeparator);
  // ReadExtended would match an empty separator at any position, hence the fallback.
  return s.empty() ? std::u16string(u".") : s;
}

std::u16string Utf16(const char* s) { return Utf8ToUtf16(s); }

// Removes every currency word from text (compared without case), word after
// word in index order, noting each removal.
void RemoveCurrencyWords(std::u16string& text, TCalcContext& context) {
  for (int32_t i = 0; i < 10; ++i) {
    const std::u16string word = Utf16(CurrencyWords[i]);
    for (;;) {
      // The copy is lowered unit by unit, so an index found in it is also valid in text. It is
      // rebuilt after each removal because the positions have moved.
      std::u16string lower = text;
      for (auto& c : lower) c = LowerCaseChar16(c);
      const size_t at = lower.find(word);
      if (at == std::u16string::npos) break;
      text.erase(at, word.size());
      context.CurrencyFound.push_back(i);
    }
  }
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads blanks, digits with at most one decimal separator, an optional
// exponent and blanks.  The separator is the given one.
bool ReadExtended(std::u16string_view text, std::u16string_view separator, long double& value) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  std::string ascii;
  bool digits = false, separatorSeen = false;
  while (i < n) {
    if (IsDigit(text[i])) {
      ascii += char(text[i]);
      digits = true;
      ++i;
    } else if (!separatorSeen && text.substr(i, separator.size()) == separator) {
      ascii += '.';
      separatorSeen = true;
      i += separator.size();
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ascii += 'e';
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ascii += char(text[i++]);
    bool expDigits = false;
    while (i < n && IsDigit(text[i])) {
      ascii += char(text[i++]);
      expDigits = true;
    }
    // An exponent mark without digits, as in "2e", is not a number.
    if (!expDigits) return false;
  }
  while (i < n && IsBlank(text[i])) ++i;
  if (i != n) return false;
  if (ascii.size() > 4096) return false;
  if (ascii[0] == '.') ascii.insert(ascii.begin(), '0');
  // from_chars ignores the locale, which is why the separator was rewritten as a point above. A
  // value too large for the type fails here as well, so 1e9999 is reported as an invalid number
  // and not as an overflow.
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return ec == std::errc() && end == ascii.data() + ascii.size() && std::isfinite(value);
}

long double ReadNumber(std::u16string_view t, int32_t offset, bool& empty, TCalcContext& context) {
  std::u16string text(t);
  RemoveCurrencyWords(text, context);
  size_t first = text.find_first_not_of(u' ');
  // Nothing but currency words and spaces was left, as in the "dollars" of "3 dollars". The caller
  // learns this through empty, and a product then counts the operand as 1 instead of 0.
  if (first == std::u16string::npos) {
    empty = true;
    return 0;
  }
  const std::u16string separator = LocaleDecimalSeparator();
  std::u16string converted;
  // Comma and point both become the user's separator, so 1,234 reads as 1.234, and 1,234.50 fails
  // because it then holds two separators.
  for (char16_t c : text) {
    if (c == u',' || c == u'.')
      converted += separator;
    else
      converted += c;
  }
  long double value = 0;
  if (!ReadExtended(converted, separator, value)) {
    std::u16string shown = converted;
    if (shown.size() > 64) shown = shown.substr(0, 64) + u"...";
    RaiseCalculationError(context, Format(Txt(txtCalcInvalidNumber), {Utf16ToUtf8(shown)}), offset,
                          static_cast<int32_t>(t.size()));
  }
  const size_t b = converted.find_first_not_of(u" \t");
  const size_t e = converted.find_last_not_of(u" \t");
  const std::u16string_view trimmed = std::u16string_view(converted).substr(b, e - b + 1);
  // Looks for the separator third from the end: 12.50 qualifies, 12.5 does not, and .50 is too
  // short. The mark is never cleared here, so one such operand is enough for the whole
  // calculation.
  if (trimmed.size() > 3 && trimmed.substr(trimmed.size() - 3, separator.size()) == separator)
    context.TwoDecimals = true;
  return value;
}

// Adds a part's value to the running total.  A total that leaves the
// extended range is that part's overflow (false): no "inf" is ever written.
bool AddToSum(long double& sum, long double value, int32_t partLength, TCalcContext& context) {
  // The total is tested before it is changed, so a rejected part leaves it usable for the parts
  // that follow.
  if (!std::isfinite(sum + value)) {
    context.ErrorText = Txt(txtCalcOverflow);
    context.ErrorOffset = 0;
    context.ErrorLength = partLength;
    return false;
  }
  sum += value;
  return true;
}

}  // namespace

int IsPercentSign(char16_t c) { return c == u'%' ? 1 : 0; }

// Stops at the first + or - outside brackets that has something other than a space or a sign
// before it. Earlier signs are leading ones; only the first is recorded, since the evaluator
// recurses on what follows it and meets the others there, which makes --5 come out as 5. For -2+3
// the leading index is 0 and the split is 2.
void FindAdditiveSplit(std::u16string_view span, TSplitResult& result) {
  result = TSplitResult{};
  const int32_t n = static_cast<int32_t>(span.size());
  result.Split = n;
  int32_t depth = 0;
  bool seen = false;
  for (int32_t i = 0; i < n; ++i) {
    const char16_t c = span[i];
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u'+' || c == u'-') {
      if (!seen) {
        if (result.LeadingIndex < 0) {
          result.LeadingOp = c;
          result.LeadingIndex = i;
        }
        continue;
      }
      if (depth <= 0) {
        // The sign in 1E+5 belongs to the number: a digit and an E stand before it and a digit
        // after it.
        const bool exponent = i >= 2 && (span[i - 1] == u'E' || span[i - 1] == u'e') && IsDigit(span[i - 2]) &&
                              n - i >= 2 && IsDigit(span[i + 1]);
        if (!exponent) {
          result.Split = i;
          return;
        }
      }
    }
    if (c != u' ') seen = true;
  }
}

// Works like the additive scan, but also splits where a factor starts without an operator: at a
// bracket after a digit or bracket, as in 2(3+4), at a letter after a digit, as in 3 dollars, and
// at a word or digit after a blank and a letter, as in dollars 5. A split needs an earlier
// operand, so it is never 0 and the evaluator's loops move forward.
void FindMultiplicativeSplit(std::u16string_view span, TSplitResult& result) {
  result = TSplitResult{};
  const int32_t n = static_cast<int32_t>(span.size());
  result.Split = n;
  int32_t depth = 0;
  bool seen = false;
  char16_t prev = 0;
  for (int32_t i = 0; i < n; ++i) {
    const char16_t c = span[i];
    if (c == u'(') {
      if (depth <= 0 && seen && (prev == u')' || IsDigit(prev))) {
        result.Split = i;
        return;
      }
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (IsMulOp(c)) {
      if (!seen) {
        if (result.LeadingIndex < 0) {
          result.LeadingOp = c;
          result.LeadingIndex = i;
        }
        prev = c;
        continue;
      }
      if (depth <= 0) {
        result.Split = i;
        return;
      }
    } else if (c != u' ' && depth <= 0 && seen) {
      const bool digitOrLetter = IsDigit(c) || IsLetterAZ(c);
      bool split = false;
      if (prev == u')' && digitOrLetter) {
        split = true;
      } else if (IsDigit(prev) && IsLetterAZ(c)) {
        // In 2e5 the E touches the digit and a digit or sign follows, so it stays in the number.
        // In 2 eur a blank comes between, and in 2eur a letter follows, so both split into a
        // number and a currency word.
        const bool exponent = (c == u'E' || c == u'e') && i > 0 && span[i - 1] == prev && n - i >= 2 &&
                              (span[i + 1] == u'+' || span[i + 1] == u'-' || IsDigit(span[i + 1]));
        split = !exponent;
      } else if (IsLetterAZ(prev) && i > 0 && span[i - 1] == u' ' && digitOrLetter) {
        split = true;
      }
      if (split) {
        result.Split = i;
        return;
      }
    }
    if (c != u' ') {
      seen = true;
      prev = c;
    }
  }
}

// Trims the span and tries the loosest reading first: a sum, then a product, then a single
// operand. Each piece is evaluated by a recursive call, so tighter operators are worked out before
// looser ones. The flags empty and percent describe this span for its caller; those of the pieces
// go to subEmpty and subPercent and are used up here.
long double EvaluateExpression(std::u16string_view span, int32_t offset, bool& empty, bool& percent,
                               TCalcContext& context) {
  const TDepthStep step(context);
  empty = false;
  percent = false;
  const size_t b = span.find_first_not_of(u' ');
  // A missing operand is marked as a zero-length stretch at the end of the blank span; for "3+"
  // that is offset 2.
  if (b == std::u16string_view::npos)
    RaiseCalculationError(context, Txt(txtCalcExpressionExpected), offset + static_cast<int32_t>(span.size()), 0);
  const size_t e = span.find_last_not_of(u' ');
  const std::u16string_view t = span.substr(b, e - b + 1);
  const int32_t toff = offset + static_cast<int32_t>(b);
  const int32_t n = static_cast<int32_t>(t.size());
  bool subEmpty = false, subPercent = false;

  // A sum.
  TSplitResult split;
  FindAdditiveSplit(t, split);
  if (split.Split < n || split.LeadingIndex >= 0) {
    const int32_t from = split.LeadingIndex >= 0 ? split.LeadingIndex + 1 : 0;
    long double value =
        EvaluateExpression(t.substr(from, split.Split - from), toff + from, subEmpty, subPercent, context);
    // The sign covers only the first term, so -2+3 is 1.
    if (split.LeadingOp == u'-') value = -value;
    int32_t pos = split.Split;
    while (pos < n) {
      const std::u16string_view rest = t.substr(pos);
      TSplitResult r;
      FindAdditiveSplit(rest, r);
      const char16_t op = rest[0];
      long double term = EvaluateExpression(rest.substr(1, r.Split - 1), toff + pos + 1, subEmpty, subPercent, context);
      // A percentage is taken of the running total: in 12,5*4 + 10% the total is 50, so the term
      // becomes 50 * 10 * 0.01 = 5 and the sum 55. Inside a product it is plain hundredths, so 200
      // + 2*5% gives 200.1.
      if (subPercent) term = Checked(value * term * 0.01L);
      value = Checked(op == u'-' ? value - term : value + term);
      pos += r.Split;
    }
    return value;
  }

  // A product.
  FindMultiplicativeSplit(t, split);
  if (split.Split < n || split.LeadingIndex >= 0) {
    const int32_t from = split.LeadingIndex >= 0 ? split.LeadingIndex + 1 : 0;
    long double value =
        EvaluateExpression(t.substr(from, split.Split - from), toff + from, subEmpty, subPercent, context);
    // A bare currency word must not change the product: 3 dollars is 3 * 1.
    if (subEmpty) value = 1;
    if (subPercent) value = Checked(value * 0.01L);
    // A leading division sign takes the reciprocal of the first factor, so /4*8 is 0.25 * 8 = 2. A
    // leading multiplication sign has no effect.
    if (split.LeadingOp == u'/' || split.LeadingOp == u':') {
      if (value == 0) RaiseCalculationError(context, Txt(txtCalcDivisionByZero), toff + split.Split, 0);
      value = Checked(1 / value);
    }
    int32_t pos = split.Split;
    while (pos < n) {
      const std::u16string_view rest = t.substr(pos);
      TSplitResult r;
      FindMultiplicativeSplit(rest, r);
      // An implicit factor starts right at rest[0], so nothing is skipped and it multiplies:
      // 2(3+4) has the rest "(3+4)" and gives 14.
      const char16_t op = IsMulOp(rest[0]) ? rest[0] : u'*';
      const int32_t skip = IsMulOp(rest[0]) ? 1 : 0;
      long double factor =
          EvaluateExpression(rest.substr(skip, r.Split - skip), toff + pos + skip, subEmpty, subPercent, context);
      if (subEmpty) factor = 1;
      if (subPercent) factor = Checked(factor * 0.01L);
      if (op == u'/' || op == u':') {
        if (factor == 0) RaiseCalculationError(context, Txt(txtCalcDivisionByZero), toff + pos + r.Split, 0);
        value = Checked(value / factor);
      } else {
        value = Checked(value * factor);
      }
      pos += r.Split;
    }
    return value;
  }

  // A primary.
  if (IsPercentSign(t[n - 1])) {
    const long double value = EvaluateExpression(t.substr(0, n - 1), toff, subEmpty, subPercent, context);
    empty = false;
    percent = true;
    return value;
  }
  if (t[0] == u'(') {
    // A bracket followed by another factor was already split off as a product, so the closing one
    // has to be the last character. For "(2+3" the error lies at offset 4, the end of the span.
    if (t[n - 1] != u')' || n < 2) RaiseCalculationError(context, Txt(txtCalcClosingBracketExpected), toff + n, 0);
    return EvaluateExpression(t.substr(1, n - 2), toff + 1, subEmpty, subPercent, context);
  }
  return ReadNumber(t, toff, empty, context);
}

// Resets the error stretch and the depth, but keeps CurrencyFound and TwoDecimals, so that calls
// sharing a context add to them. ErrorText is meaningful only after a false return.
bool TryEvaluateExpression(std::u16string_view span, bool silent, long double& value, TCalcContext& context) {
  context.Silent = silent;
  context.ErrorOffset = 0;
  context.ErrorLength = static_cast<int32_t>(span.size());
  context.Depth = 0;
  try {
    bool empty = false, percent = false;
    value = EvaluateExpression(span, 0, empty, percent, context);
    return true;
  } catch (const ECalculationError&) {
  } catch (const ECalculationOverflow&) {
    // An overflow is thrown without a position, so the whole part is marked.
    context.ErrorText = Txt(txtCalcOverflow);
    context.ErrorOffset = 0;
    context.ErrorLength = static_cast<int32_t>(span.size());
  } catch (...) {
    // Nesting beyond MaxCalcDepth ends here, as does any other exception, such as a failed
    // allocation.
    context.ErrorText = Txt(txtCalcUnknownError);
    context.ErrorOffset = 0;
    context.ErrorLength = static_cast<int32_t>(span.size());
  }
  return false;
}

std::u16string FormatCalculationResult(long double value, bool twoDecimals) {
  char buf[128];
  std::string text;
  if (std::fabs(value) < 1e10L) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    text.assign(buf, r.ptr);
    const size_t dot = text.find('.');
    // Fixed output has six decimals, so removing at most four zeros keeps two: 12.5 gives 12.50
    // with the mark and 12.5 without it. A whole number loses all six and then its point.
    int32_t removable = twoDecimals ? 4 : 6;
    while (removable > 0 && dot != std::string::npos && text.back() == '0') {
      text.pop_back();
      --removable;
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A tiny negative value such as -0.0000001 rounds to -0.000000 and would otherwise show as -0.
    if (text == "-0") text = "0";
  } else {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 5);
    text.assign(buf, r.ptr);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    char sign = '+';
    // to_chars writes at least two exponent digits and the result needs three: 12345678901 comes
    // as 1.23457e+10 and leaves as 1.23457E+010.
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      sign = exponent[0];
      exponent.erase(0, 1);
    }
    while (exponent.size() < 3) exponent.insert(exponent.begin(), '0');
    text = mantissa + "E" + sign + exponent;
  }
  std::u16string out;
  const std::u16string separator = LocaleDecimalSeparator();
  for (char c : text) {
    if (c == '.')
      out += separator;
    else
      out += char16_t(c);
  }
  return out;
}

// The order of these tests decides, not the order of the operands: 2 euros + 3 dollars gives $5.
std::u16string DecorateWithCurrency(const std::u16string& number, const std::vector<int32_t>& found) {
  auto has = [&](std::initializer_list<int32_t> words) {
    for (int32_t f : found)
      for (int32_t w : words)
        if (f == w) return true;
    return false;
  };
  if (has({0, 1, 6})) return u"$" + number;
  if (has({4})) return u"USD" + number;
  if (has({5})) return number + u" EUR";
  if (has({2, 3, 7})) return number + u" \u20AC";
  if (has({8})) return u"\u00A3" + number;
  if (has({9})) return number + u"\u00A5";
  return number;
}

// All parts share one context, so a mark from any of them shapes the total: "3 dollars" and "2.50"
// give $5.50 where the separator is a point. A failing part does not stop the loop, so every fault
// is listed. If there are no parts, or only empty ones, the result is Ok with the text 0.
TCalcResult CalculateParts(const std::vector<std::u16string>& parts) {
  TCalcResult result;
  TCalcContext context;
  long double sum = 0;
  bool allGood = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    long double value = 0;
    if (TryEvaluateExpression(parts[i], false, value, context) &&
        AddToSum(sum, value, static_cast<int32_t>(parts[i].size()), context))
      continue;
    allGood = false;
    result.Errors.push_back({static_cast<int32_t>(i), context.ErrorOffset, context.ErrorLength, context.ErrorText});
  }
  if (allGood) {
    result.Ok = true;
    result.Text = DecorateWithCurrency(FormatCalculationResult(sum, context.TwoDecimals), context.CurrencyFound);
  }
  return result;
}

// The paragraph mark is left out of the right side. Room that a short side does not need goes to
// the other: at offset 100 of 111 characters, 10 remain on the right, so the left grows from 32 to
// 54.
void ExpressionWindow(int32_t offset, int32_t length, int32_t& left, int32_t& right) {
  const int32_t after = std::max(0, length - offset - 1);
  left = std::min(32, offset);
  right = std::min(32, after);
  if (left == 32 && right < 32)
    left = std::min(64 - right, offset);
  else if (right == 32 && left < 32)
    right = std::min(64 - left, after);
}

bool DetectExpressionInText(std::u16string_view text, int32_t left, int32_t right, int32_t& start, int32_t& end) {
  if (left + right <= 0 || static_cast<size_t>(left + right) > text.size()) return false;
  int32_t bestStart = 0, bestEnd = 0;
  bool found = false;
  TCalcContext context;
  // Tries every pair of n characters before and m after the caret, at most 33 by 33 for an even
  // window. Only a strictly longer stretch replaces the best one, so among equals the first tried
  // stays.
  for (int32_t n = left; n >= 0; --n) {
    for (int32_t m = 0; m <= right; ++m) {
      if (n + m <= 0) continue;
      const std::u16string_view candidate = text.substr(left - n, n + m);
      long double value = 0;
      if (!TryEvaluateExpression(candidate, true, value, context)) continue;
      // A leading "/" or ":" evaluates as a reciprocal, but in running text it is usually
      // punctuation: after "Total: 3*4" the stretch ": 3*4" is valid, and the cut leaves "3*4".
      int32_t s = left - n, e = left + m;
      while (s < e && (text[s] == u' ' || text[s] == u'/' || text[s] == u':')) ++s;
      while (e > s && text[e - 1] == u' ') --e;
      if (!found || e - s > bestEnd - bestStart) {
        bestStart = s;
        bestEnd = e;
        found = true;
      }
    }
  }
  if (found) {
    start = bestStart;
    end = bestEnd;
  }
  return found;
}

// ---------------------------------------------------------------------------
// The command

namespace {

constexpr uint8_t kCalcTextFlags = rtPlainSpaces | rtOptionalHyphenAsSpace;
constexpr uint8_t kDetectExpressionMessage = 28;
constexpr uint32_t kCalculateSound = 2660;
// The native flag word on the clipboard: not one plain range of whole words.
constexpr uint16_t kCalcNativeFlags = 4;

// Selects the faulty stretch of a part (in paragraph par from offset
// start), puts the caret at its start and names the fault.
void ShowCalculationError(TDoc& doc, int32_t par, int32_t start, const TCalcContext& context) {
  if (context.Silent) return;
  // The context counts from the start of the part, so the part's own place in the paragraph is
  // added.
  DocSelection(doc).SelectInPar(par, start + context.ErrorOffset, context.ErrorLength, 0);
  DocSelection(doc).PlaceCaret(par, start + context.ErrorOffset, 0, 0);
  DocSelection(doc).ScrollCaretIntoView(1);
  ErrorMsg(Format(Txt(txtCalcErrorMessage), {context.ErrorText}));
}

void DeliverResult(TDoc& doc, const std::u16string& result) {
  if (GeneralOptions.FlagsDOff & goCalcReplacesSelection) {
    std::u16string text = result;
    DocState(doc).DoDataOperation(ocTypeText, &text);
  } else {
    TDataObject data;
    data.SetText(result);
    const char flags[2] = {static_cast<char>(kCalcNativeFlags & 0xff), static_cast<char>(kCalcNativeFlags >> 8)};
    // The length is given because the second byte is zero and would end a C string.
    data.SetData(RegisterClipboardFormat("KDR Data"), std::string(flags, 2));
    Clipboard().SetDataObject(data);
  }
  FireSoundEvent(kCalculateSound);
  if (ProgramHooks().UpdateUiNow) ProgramHooks().UpdateUiNow();
}

}  // namespace

bool DetectExpressionAtCaret(TDoc& doc) {
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  if (caret.Par < 0 || caret.Par >= DocCore(doc).ParCount()) return false;
  int32_t left = 0, right = 0;
  ExpressionWindow(caret.Offset, DocCore(doc).GetParLength(caret.Par), left, right);
  if (left + right <= 0) return false;
  TTextRange window;
  MakeRange(window, caret.Par, caret.Offset - left, caret.Par, caret.Offset + right);
  std::u16string text;
  DocText(doc).GetRangeText(window, kCalcTextFlags, text);
  int32_t start = 0, end = 0;
  if (!DetectExpressionInText(text, left, right, start, end)) return false;
  // Converts window indexes to paragraph offsets: with the caret at 40 and 32 characters to its
  // left, index 5 is offset 13.
  const int32_t base = caret.Offset - left;
  DocSelection(doc).SetSelection(caret.Par, base + start, caret.Par, base + end, 0);
  DocSelection(doc).ScrollCaretIntoView(0);
  return true;
}

void CalculateExpression(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) {
    // Without a selection nothing is calculated, even after a successful search; the found stretch
    // is only selected, ready for the command to be run again.
    if (ShowOptionalMessage(Txt(txtOptDetectExpression), mkConfirm, kDetectExpressionMessage) == idYes &&
        !DetectExpressionAtCaret(doc))
      InfoMsg(Txt(txtCalcNothingDetected));
    return;
  }
  // The ranges are taken first: reporting an error selects its stretch, and
  // the ranges after it are still to be evaluated.
  std::vector<TTextRange> ranges;
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
    ranges.push_back(*DocSelection(doc).Selection->GetItem(i));
  TCalcContext context;
  long double sum = 0;
  bool allGood = true;
  for (const TTextRange& range : ranges) {
    const int32_t lastPar = std::min(range.End.Pos.Par, DocCore(doc).ParCount() - 1);
    for (int32_t par = std::max(range.Start.Pos.Par, 0); par <= lastPar; ++par) {
      // The paragraph's share, never its mark.
      const int32_t length = DocCore(doc).GetParLength(par);
      const int32_t start = par == range.Start.Pos.Par ? std::clamp(range.Start.Pos.Offset, 0, length) : 0;
      int32_t end = par == range.End.Pos.Par ? std::clamp(range.End.Pos.Offset, 0, length) : length;
      // The length includes the mark, so a share reaching the end gives up one character; an empty
      // paragraph then has nothing left and is skipped.
      if (end == length) --end;
      if (end <= start) continue;
      TTextRange part;
      MakeRange(part, par, start, par, end);
      std::u16string text;
      DocText(doc).GetRangeText(part, kCalcTextFlags, text);
      long double value = 0;
      if (TryEvaluateExpression(text, false, value, context) &&
          AddToSum(sum, value, static_cast<int32_t>(text.size()), context))
        continue;
      allGood = false;
      ShowCalculationError(doc, par, start, context);
      break;  // the rest of this range; the next range is evaluated
    }
  }
  if (allGood)
    DeliverResult(doc, DecorateWithCurrency(FormatCalculationResult(sum, context.TwoDecimals), context.CurrencyFound));
}
