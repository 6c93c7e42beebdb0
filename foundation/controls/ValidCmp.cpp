/*
 * Keeps a 32-bit number and its displayed text in step inside an edit box, in several notations. A
 * value set by the program goes through FormatValue into the text; typed text comes back through
 * Change, ParseText and GetValueText, which reduces each notation to a plain integer that
 * ReadInt32 reads. FLiveChange is off while the program writes the text, so its own output is not
 * parsed again. While a form is read, the text waits until Loaded. The up-down variant adds
 * stepping and a button that follows the edit, and the last method applies scroll requests to a
 * scroll bar.
 */
#include "foundation/controls/ValidCmp.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/base/Locale.h"
#include "platform/base/TextCompare.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"

namespace {

// Doubles as the failure mark, so INT32_MIN itself cannot be entered as a number.
constexpr int32_t kInvalid = INT32_MIN;

// The note symbols of format 9.
const char16_t kNoteSymbols[4] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};

// A 32-bit integer with optional leading blanks and sign, decimal or
// hexadecimal after "$" or "0x"; kInvalid when the text is not one.
int32_t ReadInt32(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return kInvalid;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return kInvalid;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after each digit, so the 64-bit accumulator cannot overflow however long the text
    // is.
    if (v > 0xFFFFFFFFull) return kInvalid;
  }
  // Unsigned hexadecimal is taken as a 32-bit pattern: "$FFFFFFFF" gives -1, while decimal
  // 4294967295 is refused.
  if (base == 16 && !neg) return static_cast<int32_t>(static_cast<uint32_t>(v));
  if (neg ? v > 2147483648ull : v > 2147483647ull) return kInvalid;
  return neg ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
}

std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string ScaleDecimalText(std::string_view text, int32_t decimals) {
  // Text without a digit gives "", which ParsedValue treats as no number.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return "";
  std::string s(text);
  if (decimals <= 0) return s;
  std::string sep = FormatSettings().DecimalSeparator;
  size_t p = sep.empty() ? std::string::npos : s.find(sep);
  // The locale's separator is tried first, then comma, then point, so either is understood
  // whatever the locale.
  if (p == std::string::npos) p = s.find(','), sep = ",";
  if (p == std::string::npos) p = s.find('.'), sep = ".";
  if (p == std::string::npos) return s + std::string(static_cast<size_t>(decimals), '0');
  // A missing integer part gets a zero: ".5" becomes "0.5" and "-.5" becomes "-0.5".
  if (p == 0 || (p == 1 && s[0] == '-')) s.insert(p++, "0");
  std::string frac = s.substr(p + sep.size());
  // Pads or cuts without rounding: with 2 decimals "1.5" gives "150" and "1.239" gives "123".
  frac.resize(static_cast<size_t>(decimals), '0');
  return s.substr(0, p) + frac;
}

bool IsAutoText(std::string_view text) { return AnsiSameText(text, Txt(txtAuto)); }

// ---------------------------------------------------------------- TValEdit

TValEdit::TValEdit(TComponent* owner) : TEdit(owner) { SetWidth(70); }

void TValEdit::SetSepDigits(int32_t d) {
  FSepDigits = d;
  UpdateText();
}

void TValEdit::SetTailString(const std::string& tail) {
  FTailString = tail;
  // The full tail is for display, the trimmed one for finding it in typed text, which may lack the
  // characters trimmed off.
  FTrimmedTail = TrimControlChars(tail);
  UpdateText();
}

void TValEdit::SetNumberFormat(int32_t f) {
  FNumberFormat = f;
  UpdateText();
}

void TValEdit::SetTextQuietly(const std::string& s) {
  // The previous state is restored rather than simply set to true, so a caller that switched
  // parsing off, such as Step, keeps it off; an exception from SetText restores it too.
  const bool live = FLiveChange;
  FLiveChange = false;
  try {
    SetText(s);
  } catch (...) {
    FLiveChange = live;
    throw;
  }
  FLiveChange = live;
}

bool TValEdit::ParsedValue(int32_t& v) const {
  const std::string t = GetValueText();
  if (t.empty()) return false;
  // On failure v may be overwritten with kInvalid, so callers may use it only after a true result.
  v = ReadInt32(t);
  return v != kInvalid;
}

void TValEdit::SetValue(int32_t v) {
  // An out-of-range value is silently ignored: no text change and no event.
  if (RangeCheck && (v < Min || v > Max)) return;
  int32_t cur;
  // Compares with the text rather than FValue, which keeps its last good number while the text is
  // invalid. With FValue 5 and "abc" typed, SetValue(5) must still rewrite the text.
  if (!FBlank && ParsedValue(cur) && (!RangeCheck || (cur >= Min && cur <= Max)) && cur == v) return;
  FValue = v;
  FBlank = false;
  UpdateText();
  if (OnValChange) OnValChange(this);
}

void TValEdit::SetBlank(bool on) {
  // FValue survives blanking, so switching blank off shows the former number again.
  FBlank = on;
  if (on)
    SetTextQuietly("");
  else
    UpdateText();
}

std::string TValEdit::FormatValue(int32_t v) const {
  switch (FNumberFormat) {
    case nfDecimal: {
      const int64_t v64 = v;
      // Negated in 64 bits because the magnitude of INT32_MIN does not fit 32.
      std::string digits = std::to_string(v64 < 0 ? -v64 : v64);
      const int32_t d = FSepDigits;
      if (d > 0) {
        // Zeros are added so that at least one digit stays before the separator. With 2 digits, 5
        // becomes "005" and shows as 0.05; trailing zeros then go, so 150 shows as 1.5 and 200 as
        // 2.
        if (static_cast<int32_t>(digits.size()) <= d) digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
        std::string intPart = digits.substr(0, digits.size() - static_cast<size_t>(d));
        std::string frac = digits.substr(digits.size() - static_cast<size_t>(d));
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        digits = frac.empty() ? intPart : intPart + FormatSettings().DecimalSeparator + frac;
      }
      return (v < 0 ? "-" : "") + digits + FTailString;
    }
    case nfNoteSymbols: {
      if (v <= 0) return std::to_string(v);
      // The symbols cycle every four values and are repeated once more per cycle: 5 is the first
      // symbol twice, 6 the second twice.
      const char16_t sym = kNoteSymbols[(v - 1) % 4];
      return Utf16ToUtf8(std::u16string(static_cast<size_t>((v + 3) / 4), sym));
    }
    case nfUpperRoman: return RomanNumber(v);
    case nfLowerRoman: return LowerAscii(RomanNumber(v));
    case nfUpperLetter: return LetterNumber(v);
    case nfLowerLetter: return LowerAscii(LetterNumber(v));
    case nfTwoDigits: return Format("%.2d", {v});
    default: return std::to_string(v);
  }
}

std::string TValEdit::GetValueText() const {
  // Undoes FormatValue: the result is a plain integer text, or "" when the text does not fit the
  // notation.
  const std::string text = Text();
  switch (FNumberFormat) {
    case nfNoteSymbols: {
      const std::u16string w = Utf8ToUtf16(text);
      if (w.empty()) return "";
      const auto* sym = std::find(std::begin(kNoteSymbols), std::end(kNoteSymbols), w[0]);
      if (sym == std::end(kNoteSymbols)) return "";
      if (std::any_of(w.begin(), w.end(), [&](char16_t c) { return c != w[0]; })) return "";
      // Two of the second symbol give 2 + 1 * 4 = 6.
      return std::to_string((sym - std::begin(kNoteSymbols) + 1) + static_cast<int64_t>(w.size() - 1) * 4);
    }
    case nfUpperRoman:
    case nfLowerRoman: {
      std::string up = text;
      for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const int32_t v = ParseRoman(up, 0);
      // Zero serves as the sign of an unreadable numeral, so it becomes "" and counts as invalid.
      return v == 0 ? "" : std::to_string(v);
    }
    case nfUpperLetter:
    case nfLowerLetter: {
      if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])) ||
          static_cast<unsigned char>(text[0]) >= 0x80)
        return "";
      if (std::any_of(text.begin(), text.end(), [&](char c) { return c != text[0]; })) return "";
      const int place = std::toupper(static_cast<unsigned char>(text[0])) - 'A' + 1;
      // The repeated letter adds 26 each time: "C" is 3 and "CC" is 29. Mixed case such as "cC"
      // was refused above.
      return std::to_string(place + static_cast<int64_t>(text.size() - 1) * 26);
    }
    default: {
      std::string s = text;
      if (!FTrimmedTail.empty()) {
        // The tail goes first and the blanks before it next, so "1.5 cm" with tail "cm" reaches
        // the scaling as "1.5".
        const size_t p = s.find(FTrimmedTail);
        if (p != std::string::npos) s.erase(p, FTrimmedTail.size());
      }
      while (!s.empty() && s.back() == ' ') s.pop_back();
      int32_t custom = 0;
      // The handler sees the text without its tail, and its number is taken as it is, without
      // decimal scaling.
      if (OnParseText && OnParseText(s, custom)) return std::to_string(custom);
      return ScaleDecimalText(s, FSepDigits);
    }
  }
}

bool TValEdit::IsValid() const {
  int32_t v;
  if (!ParsedValue(v)) return false;
  return !RangeCheck || (v >= Min && v <= Max);
}

bool TValEdit::Validate() {
  if (IsValid()) return true;
  ShowInvalidValueMessage();
  return false;
}

bool TValEdit::ValidateOrBlank() {
  if (FBlank || IsValid()) return true;
  ShowInvalidValueMessage();
  return false;
}

void TValEdit::ShowInvalidValueMessage() {
  if (CanFocus()) SetFocus();
  int32_t v;
  // Called after IsValid failed, so text that does parse must be out of range; the limits are
  // shown in the box's own notation and tail.
  if (!ParsedValue(v))
    WarningMsg(Txt(txtInvalidNumber));
  else
    WarningMsgFmt(Txt(txtNumberOutOfRange), {FormatValue(Min), FormatValue(Max)});
}

void TValEdit::GetValueIfValid(int32_t& value) const {
  // Leaves the caller's variable untouched when the text is invalid.
  if (IsValid()) ParsedValue(value);
}

// Converts the last accepted value, which may differ from the text while that is invalid.
int32_t TValEdit::GetValueInTwips() const { return FromCurrentUnit(FValue); }

void TValEdit::SetValueInTwips(int32_t twips) { SetValue(ToCurrentUnit(twips)); }

void TValEdit::UseMeasurementUnitTail() {
  // Measures are held in hundredths of the unit.
  SetSepDigits(2);
  SetTailString(MeasurementUnitText());
}

void TValEdit::UpdateText() {
  if (FLoading) return;
  SetTextQuietly(FormatValue(FValue));
}

void TValEdit::ParseText() {
  int32_t v;
  if (ParsedValue(v) && (!RangeCheck || (v >= Min && v <= Max))) {
    if (!FBlank && v == FValue) {
      FBlank = false;
    } else {
      FBlank = false;
      FValue = v;
    }
  } else {
    // Invalid text keeps the old FValue but still ends the blank state and fires OnValChange, so a
    // handler that needs a good number must check IsValid.
    FBlank = false;
  }
  if (OnValChange) OnValChange(this);
}

void TValEdit::Change() {
  // Parsed before the inherited call, so anything that call triggers already finds the new value.
  if (FLiveChange) ParseText();
  TEdit::Change();
}

void TValEdit::Loaded() {
  TEdit::Loaded();
  // Must be cleared before UpdateText, which does nothing while it is set.
  FLoading = false;
  FLoaded = true;
  FLiveChange = !FBlank;
  UpdateText();
  FLiveChange = true;
}

bool TValEdit::SetProperty(const std::string& name, const TPropValue& v) {
  // While the form is read the text waits for all the properties (Loaded
  // shows it); a property set later (a translated form) shows at once.
  if (!FLoaded) FLoading = true;
  const bool isInt = v.Kind == TPropValue::vkInteger;
  const auto n = [&](const char* s) { return SameText(name, s); };
  bool known = true;
  // Value below is stored directly: SetValue could refuse it against a Min or Max not read yet,
  // and would fire OnValChange.
  if (isInt && n("Max"))
    Max = static_cast<int32_t>(v.Int);
  else if (isInt && n("Min"))
    Min = static_cast<int32_t>(v.Int);
  else if (isInt && n("SepDigits"))
    SetSepDigits(static_cast<int32_t>(v.Int));
  else if (isInt && n("Value"))
    FValue = static_cast<int32_t>(v.Int);
  else if (isInt && n("NumberFormat"))
    SetNumberFormat(static_cast<int32_t>(v.Int));
  else if (v.Kind == TPropValue::vkString && n("TailString"))
    SetTailString(v.Str);
  else if (v.Kind == TPropValue::vkBoolean && n("RangeCheck"))
    RangeCheck = v.Bool;
  else
    known = false;
  if (!known) return TEdit::SetProperty(name, v);
  if (FLoaded) UpdateText();
  return true;
}

// ---------------------------------------------------------------- TUpDownEdit

// The button belongs to the edit, so it goes with it and never calls an
// edit that is gone.
TUpDownEdit::TUpDownEdit(TComponent* owner) : TValEdit(owner), FUpDown(new TUpDown(this)) {
  // Counts, numbers and percentages are whole; a box that holds a measure
  // or a fraction says so.
  SetSepDigits(0);
  FUpDown->OnArrowClick = [this](TControl*, TUDBtnType b) { Step(b == TUDBtnType::btNext ? Increment : -Increment); };
}

void TUpDownEdit::SetParent(TWinControl* parent) {
  TValEdit::SetParent(parent);
  // The button is a sibling in the same parent, not a child, so it can be placed only once the
  // parent is known.
  PlaceUpDown();
}

void TUpDownEdit::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TValEdit::SetBounds(left, top, width, height);
  if (Parent()) PlaceUpDown();
}

void TUpDownEdit::Step(int32_t delta) {
  if (delta == 0) return;
  const int64_t mag = delta < 0 ? -static_cast<int64_t>(delta) : delta;
  // Drops the remainder first, so a step up lands on a multiple: 7 with delta 5 gives 7 - 2 + 5 =
  // 10. 64 bits keep the sum from overflowing near the limits.
  int64_t next = static_cast<int64_t>(Value()) - static_cast<int64_t>(Value()) % mag + delta;
  // Limited even when RangeCheck is off, and Min wins if the two cross. At a limit the value stays
  // put, yet OnStep still fires.
  next = std::min<int64_t>(next, Max);
  next = std::max<int64_t>(next, Min);
  const std::string before = Text();
  FLiveChange = false;
  SetValue(static_cast<int32_t>(next));
  const std::string after = Text();
  if (!before.empty() && before[0] == '+' && !after.empty() && after[0] != '+') SetTextQuietly("+" + after);
  FLiveChange = true;
  if (OnStep) OnStep(this);
}

void TUpDownEdit::PlaceUpDown() {
  FUpDown->SetParent(Parent());
  FUpDown->SetBounds(Left() + Width() + 1, Top(), FUpDown->Width(), Height());
  FUpDown->SetEnabled(Enabled());
  FUpDown->SetVisible(Visible());
}

void TUpDownEdit::KeyDown(uint16_t& key, TShiftState shift) {
  int64_t unit = 1;
  // One whole unit in stored digits: with 2 decimals it is 100, so Page Up adds 1.00 while the
  // arrow keys use Increment. The cap keeps it within 32 bits.
  for (int32_t i = 0; i < SepDigits() && unit < 1000000000; ++i) unit *= 10;
  switch (key) {
    case VK_UP: Step(Increment); key = 0; return;
    case VK_DOWN: Step(-Increment); key = 0; return;
    case VK_PRIOR: Step(static_cast<int32_t>(unit)); key = 0; return;
    case VK_NEXT: Step(static_cast<int32_t>(-unit)); key = 0; return;
    default: TValEdit::KeyDown(key, shift);
  }
}

void TUpDownEdit::Loaded() {
  TValEdit::Loaded();
  // Placed again because the properties just read may have changed the edit's bounds or state.
  PlaceUpDown();
}

void TUpDownEdit::SetEnabled(bool v) {
  TValEdit::SetEnabled(v);
  // As a sibling the button does not inherit the edit's state and has to be told.
  FUpDown->SetEnabled(v);
}

void TUpDownEdit::SetVisible(bool v) {
  TValEdit::SetVisible(v);
  FUpDown->SetVisible(v);
}

bool TUpDownEdit::SetProperty(const std::string& name, const TPropValue& v) {
  if (SameText(name, "Increment") && v.Kind == TPropValue::vkInteger) return Increment = static_cast<int32_t>(v.Int), true;
  return TValEdit::SetProperty(name, v);
}

// ---------------------------------------------------------------- TScrollBar95

void TScrollBar95::DoScroll(TScrollCode code, int32_t trackPos) {
  // Limited in 64 bits before narrowing, so a target beyond the range ends at Min or Max instead
  // of wrapping.
  int32_t p = static_cast<int32_t>(std::clamp<int64_t>(ScrollTarget(code, trackPos), Min(), Max()));
  // The handler is called with the limited position before SetParams applies it to the bar.
  if (OnScroll) OnScroll(this, code, p);
  SetParams(p, Min(), Max());
}
