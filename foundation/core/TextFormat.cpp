/*
 * Fills "%" placeholders in a pattern with typed arguments, checks that two patterns ask for the
 * same arguments, and picks one field out of a text divided by bars. Format and SamePlaceholders
 * share one parser, ParsePlaceholder, so both read a pattern alike; they differ in what they do
 * with a "*" and with the result. A running argument index goes through the parser by reference
 * and carries over from one placeholder to the next. In Format each parsed placeholder then passes
 * through FormatOne for its text and Pad for its width.
 */
#include "foundation/core/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxWidth = 4096;  // width and precision are capped here

// For Width and Precision -1 means not given: no padding, and the default precision of the type.
struct TPlaceholder {
  int Index = -1;  // argument of the value, -1 none
  bool Left = false;
  int Width = -1;
  int Precision = -1;
  char Type = 0;  // lower-case type letter
  size_t End = 0;  // just after the placeholder
};

bool IsType(char c) {
  switch (c) {
    case 'd': case 'u': case 'x': case 'e': case 'f': case 'g': case 'n': case 'm': case 'p': case 's':
      return true;
    default:
      return false;
  }
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Parses the placeholder that starts with "%" at pos.  A "*" takes its
// value through takeInt(argument index), which consumes that argument.
// False when the text there is not a placeholder.
template <class TakeInt>
bool ParsePlaceholder(std::string_view s, size_t pos, int& next, TPlaceholder& ph, TakeInt takeInt) {
  // The form is %[index:][-][width][.precision]type. "%2:-8d" sets next to 2, then Left and Width
  // 8, and takes argument 2; the placeholder after it continues with argument 3.
  size_t i = pos + 1;
  auto number = [&](int& out) -> bool {
    if (i < s.size() && s[i] == '*') {
      ++i;
      // The "*" argument is consumed before the value's own, so "%*d" takes its width from
      // argument 0 and its value from argument 1.
      out = takeInt(next++);
      return true;
    }
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // The cap keeps a long run of digits from overflowing.
      v = std::min<long>(v * 10 + (s[i] - '0'), 1000000);
      ++i;
    }
    out = static_cast<int>(v);
    return true;
  };
  int value;
  bool haveWidth = false;
  // A leading number is an index or a width; only the ":" after it tells which.
  if (number(value)) {
    if (i < s.size() && s[i] == ':') {
      ++i;
      // An index read through "*" may be negative; it then counts as 0.
      next = std::max(value, 0);
    } else {
      ph.Width = value;
      haveWidth = true;
    }
  }
  if (!haveWidth) {
    if (i < s.size() && s[i] == '-') {
      ph.Left = true;
      ++i;
    }
    if (number(value)) ph.Width = value;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    // A point needs a number after it, so "%.d" is no placeholder.
    if (!number(value)) return false;
    ph.Precision = value;
  }
  if (i >= s.size() || !IsType(Lower(s[i]))) return false;
  ph.Type = Lower(s[i]);
  ph.Index = next++;
  ph.End = i + 1;
  // Width -12 becomes Left with width 12. The test stops short of -1 because that value marks a
  // missing width.
  if (ph.Width < -1) {  // a negative width from an argument: left-justified
    ph.Left = true;
    ph.Width = -ph.Width;
  }
  ph.Width = std::min(ph.Width, kMaxWidth);
  ph.Precision = std::min(ph.Precision, kMaxWidth);
  return true;
}

std::string Digits(uint64_t v, int base) {
  if (v == 0) return "0";
  std::string out;
  while (v) {
    // Digits come out lowest first, hence the reversal at the end. Letters are upper-case for "%x"
    // and "%X" alike.
    const int d = static_cast<int>(v % static_cast<uint64_t>(base));
    out += static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v /= static_cast<uint64_t>(base);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Two's complement as the 32-bit value when the number fits 32 bits.
uint64_t AsUnsigned(int64_t v) {
  if (v >= 0) return static_cast<uint64_t>(v);
  // -1 gives 4294967295, so "%x" shows FFFFFFFF and not sixteen digits.
  if (v >= INT32_MIN) return static_cast<uint32_t>(static_cast<int32_t>(v));
  return static_cast<uint64_t>(v);
}

std::string GroupThousands(const std::string& fixed) {
  // fixed: optional "-", digits, optional "." and decimals.
  const size_t sign = !fixed.empty() && fixed[0] == '-' ? 1 : 0;
  size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string out = fixed.substr(0, sign);
  const std::string intPart = fixed.substr(sign, dot - sign);
  for (size_t k = 0; k < intPart.size(); ++k) {
    // A comma goes in where the digits left are a multiple of three: for "1234567" before k = 1 (6
    // left) and k = 4 (3 left), giving "1,234,567". No comma precedes the first digit.
    if (k > 0 && (intPart.size() - k) % 3 == 0) out += ',';
    out += intPart[k];
  }
  return out + fixed.substr(dot);
}

std::string FormatFloat(double v, char type, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // Ample room: the largest double has 309 digits before the point, and at most 18 decimals
  // follow.
  char buf[4200];
  switch (type) {
    case 'e': {
      // Precision counts significant digits here, one of them before the point, hence p - 1
      // decimals. 1500 with precision 3 prints as "1.50E+03" and leaves as "1.50E+003".
      const int p = precision < 0 ? 15 : std::clamp(precision, 1, 18);
      std::snprintf(buf, sizeof buf, "%.*E", p - 1, v);
      // Three exponent digits, as the class library writes them.
      std::string s = buf;
      const size_t e = s.find('E');
      if (e != std::string::npos && e + 2 < s.size()) {
        // e + 1 is the exponent's sign, so its digits start at e + 2.
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3) digits.insert(0, "0");
        s = s.substr(0, e + 2) + digits;
      }
      return s;
    }
    case 'g': {
      const int p = precision < 0 ? 15 : std::clamp(precision, 1, 18);
      std::snprintf(buf, sizeof buf, "%.*G", p, v);
      return buf;
    }
    case 'n':
    case 'm': {
      const int p = precision < 0 ? 2 : std::min(precision, 18);
      std::snprintf(buf, sizeof buf, "%.*f", p, v);
      return GroupThousands(buf);
    }
    default: {
      const int p = precision < 0 ? 2 : std::min(precision, 18);
      std::snprintf(buf, sizeof buf, "%.*f", p, v);
      return buf;
    }
  }
}

// Cuts a UTF-8 text after n characters.
std::string_view FirstChars(std::string_view s, int n) {
  size_t i = 0;
  int chars = 0;
  while (i < s.size()) {
    // Bytes of the form 10xxxxxx continue a character. The cut is made only at a byte that starts
    // one, so no character is split.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
    ++i;
  }
  return s.substr(0, i);
}

std::string FormatOne(const TPlaceholder& ph, const TFormatArg& a) {
  std::string body;
  bool negative = false;
  auto integerDigits = [&](int base, bool asUnsigned) {
    uint64_t mag = 0;
    switch (a.Kind) {
      case TFormatArg::akInteger:
        if (asUnsigned) {
          mag = AsUnsigned(a.Int);
        } else {
          negative = a.Int < 0;
          // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not fit
          // int64_t.
          mag = negative ? 0 - static_cast<uint64_t>(a.Int) : static_cast<uint64_t>(a.Int);
        }
        break;
      case TFormatArg::akUnsigned:
        mag = a.UInt;
        break;
      case TFormatArg::akFloat: {
        const double t = std::trunc(a.Float);
        if (!std::isfinite(t)) return std::string();
        negative = !asUnsigned && t < 0;
        const double m = std::fabs(t);
        // Converting a double beyond the range of uint64_t is undefined, so values from 1.8e19 up,
        // just under 2^64, become the maximum.
        mag = m >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(m);
        break;
      }
      case TFormatArg::akText:
        // A text given to a numeric type is shown as it is, not rejected.
        return std::string(a.Text);
    }
    std::string d = Digits(mag, base);
    // For integers precision is the least number of digits. The sign is added after the zeros: -42
    // with "%.5d" gives "-00042".
    if (ph.Precision > static_cast<int>(d.size())) d.insert(0, static_cast<size_t>(ph.Precision) - d.size(), '0');
    return (negative ? "-" : "") + d;
  };
  switch (ph.Type) {
    case 'd': body = integerDigits(10, false); break;
    case 'u': body = integerDigits(10, true); break;
    case 'x': body = integerDigits(16, true); break;
    case 'p':
      body = integerDigits(16, true);
      if (a.Kind != TFormatArg::akText && body.size() < 8) body.insert(0, 8 - body.size(), '0');
      break;
    case 's':
      if (a.Kind == TFormatArg::akText)
        body = ph.Precision >= 0 ? std::string(FirstChars(a.Text, ph.Precision)) : std::string(a.Text);
      else if (a.Kind == TFormatArg::akFloat)
        body = FormatFloat(a.Float, 'g', -1);
      else
        body = integerDigits(10, a.Kind == TFormatArg::akUnsigned);
      break;
    default:  // e f g n m
      if (a.Kind == TFormatArg::akText)
        body = std::string(a.Text);
      else
        body = FormatFloat(a.Kind == TFormatArg::akFloat      ? a.Float
                           : a.Kind == TFormatArg::akInteger ? static_cast<double>(a.Int)
                                                             : static_cast<double>(a.UInt),
                           ph.Type, ph.Precision);
      break;
  }
  return body;
}

std::string Pad(std::string body, const TPlaceholder& ph) {
  if (ph.Width > 0) {
    size_t chars = 0;
    // Counts characters, not bytes, so that accented text lines up. A body wider than the width is
    // not cut.
    for (unsigned char c : body) chars += (c & 0xC0) != 0x80;
    if (chars < static_cast<size_t>(ph.Width)) {
      const std::string fill(static_cast<size_t>(ph.Width) - chars, ' ');
      body = ph.Left ? body + fill : fill + body;
    }
  }
  return body;
}

// Types of one kind may replace each other in SamePlaceholders: "%d" matches "%x" but not "%s".
char KindOf(char type) {
  switch (type) {
    case 's': return 's';
    case 'e': case 'f': case 'g': case 'n': case 'm': return 'f';
    default: return 'i';
  }
}

// Being a set, the result ignores order and repeats: "%d %s" and "%1:s %0:d" both give argument 0
// as integer and 1 as text.
std::set<std::pair<int, char>> Placeholders(std::string_view s) {
  std::set<std::pair<int, char>> out;
  int next = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 1 < s.size() && s[i + 1] == '%') {
      ++i;
      continue;
    }
    TPlaceholder ph;
    if (!ParsePlaceholder(s, i, next, ph, [&](int index) {
          // An argument used as width or precision counts as an integer one.
          out.insert({index, 'i'});
          return 0;
        }))
      continue;
    out.insert({ph.Index, KindOf(ph.Type)});
    i = ph.End - 1;
  }
  return out;
}

}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<TFormatArg> args) {
  const std::vector<TFormatArg> list(args);
  std::string out;
  out.reserve(pattern.size() + 16 * list.size());
  int next = 0;
  auto takeInt = [&](int index) -> int {
    // A missing argument gives -1, as a text one does below, which reads as no width or default
    // precision.
    if (index < 0 || index >= static_cast<int>(list.size())) return -1;
    const TFormatArg& a = list[static_cast<size_t>(index)];
    int64_t v = a.Kind == TFormatArg::akInteger    ? a.Int
                : a.Kind == TFormatArg::akUnsigned ? static_cast<int64_t>(std::min<uint64_t>(a.UInt, kMaxWidth))
                : a.Kind == TFormatArg::akFloat    ? static_cast<int64_t>(std::clamp(a.Float, -1e6, 1e6))
                                                   : -1;
    return static_cast<int>(std::clamp<int64_t>(v, -kMaxWidth, kMaxWidth));
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    TPlaceholder ph;
    if (!ParsePlaceholder(pattern, i, next, ph, takeInt)) {
      // Only the "%" is copied; the loop then goes on with the next character as ordinary text.
      out += c;
      continue;
    }
    // A placeholder whose argument is missing adds nothing to the result, not even padding.
    if (ph.Index >= 0 && ph.Index < static_cast<int>(list.size()))
      out += Pad(FormatOne(ph, list[static_cast<size_t>(ph.Index)]), ph);
    // One short of the end, because the loop adds 1.
    i = ph.End - 1;
  }
  return out;
}

bool SamePlaceholders(std::string_view a, std::string_view b) { return Placeholders(a) == Placeholders(b); }

std::string TextPart(std::string_view text, size_t index) {
  // Each round drops one field and its bar: "a|b|c" with index 1 leaves "b|c", from which "b" is
  // returned. An index past the last field gives an empty text, as an empty field does.
  for (; index > 0; --index) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return {};
    text.remove_prefix(bar + 1);
  }
  return std::string(text.substr(0, text.find('|')));
}
