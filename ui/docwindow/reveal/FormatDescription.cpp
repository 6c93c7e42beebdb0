/*
 * Turns the defined properties of a character and a paragraph format into one line of localized
 * items. DescribeFormat creates a TDescriber, passes it to DescribeChar and then DescribePar for
 * the records it was given, and takes the joined text from Finish. Both walk their properties in a
 * fixed order, which is the order the reader sees, and skip a property whose value is
 * UndefinedProp. The describer holds the text built so far, the separator and the option bits, so
 * an option is tested where an item is worded and not in a later pass.
 */
#include "ui/docwindow/reveal/FormatDescription.h"

#include <cstdio>
#include <cstdlib>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "foundation/TextIds.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"

namespace {

// The two UTF-8 bytes of U+00A0. Putting it in place of a plain space makes a string one byte
// longer.
constexpr const char* kNoBreakSpace = "\xC2\xA0";
// The two highlight values that are not colours. DescribeChar compares against them before it asks
// for a colour name.
constexpr int32_t kHighlightNone = int32_t(0xff000000);
constexpr int32_t kHighlightAny = int32_t(0xfe000000);

// Indexed by the result of UnderlineKindIndex, so the order must follow that function's numbering.
// A kind added without a text here would read a zero id.
const uint16_t kUnderlineTexts[UnderlineKindCount] = {
    txtDfUlNone,        txtDfUlSingle,     txtDfUlWord,         txtDfUlDouble,          txtDfUlDotted,
    txtDfUlThick,       txtDfUlDash,       txtDfUlDashDot,      txtDfUlDashDotDot,      txtDfUlWave,
    txtDfUlThickDotted, txtDfUlThickDash,  txtDfUlThickDashDot, txtDfUlThickDashDotDot, txtDfUlHeavyWave,
    txtDfUlLongDash,    txtDfUlDoubleWave, txtDfUlThickLongDash};

// Zero is a defined value: it means the property is switched off or has no size, and it usually
// gets a wording of its own.
bool Defined(int32_t v) { return v != UndefinedProp; }

// Works byte by byte on UTF-8 text, because the byte of a plain space never occurs inside a
// multi-byte character.
std::string ReplaceSpaces(std::string s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s)
    if (c == ' ')
      out += kNoBreakSpace;
    else
      out += c;
  return out;
}

// The shortest decimal form without trailing zeros ("1.5", "12").
std::string GeneralNumber(double value) {
  // Ten significant digits hide the noise of binary fractions, and the longest such result, with
  // sign and exponent, fits the buffer.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", value);
  return buf;
}

// Collects the items of one description. The separator is held as a view, so the caller's string
// must live as long as the describer.
class TDescriber {
 public:
  TDescriber(std::string_view separator, uint32_t options) : FSeparator(separator), FOptions(options) {}

  // The separator is put in front of an item once there is text, so the result neither starts nor
  // ends with one.
  void Add(std::string_view item) {
    if (!FText.empty()) FText += FSeparator;
    FText += item;
  }
  void Add(uint16_t id) { Add(std::string_view(Txt(id))); }
  // Whatever is not zero counts as on. The caller must have ruled out UndefinedProp, which would
  // otherwise read as on.
  void AddOnOff(int32_t value, uint16_t on, uint16_t off) { Add(value != 0 ? on : off); }

  bool Has(uint32_t option) const { return (FOptions & option) != 0; }
  std::string Spaced(std::string s) const { return Has(dfNoBreakSpaces) ? ReplaceSpaces(std::move(s)) : s; }
  std::string PointUnit() const { return Spaced(std::string(" ") + Txt(txtDfPointUnit)); }

  // A colour as the Part's colour text: the name in lower case, with the
  // swatch mark in front unless it is the automatic colour.
  std::string ColorText(int32_t color) const {
    // Lower case is made through UTF-16 so that letters outside ASCII change too. The swatch is
    // the colour as an unsigned decimal number between two 0x13 characters, so colour 255 gives
    // 255 between the marks. The space after it stays an ordinary one, since only the name goes
    // through Spaced.
    std::string name = ColorName(color);
    std::u16string wide = Utf8ToUtf16(name);
    for (char16_t& c : wide) c = LowerCaseChar16(c);
    name = Utf16ToUtf8(wide);
    std::string out;
    if (Has(dfSwatches) && color != AutoColor) out = "\x13" + std::to_string(uint32_t(color)) + "\x13 ";
    return out + Spaced(name);
  }
  static std::string ColorName(int32_t color) { return ColorNameOf(uint32_t(color)); }

  // Moves the text out, so it has to be the last call on a describer.
  std::string Finish() {
    if (!Has(dfNoBreakSpaces)) return std::move(FText);
    // A space before "!", ":" or "?" keeps the mark on its word's line.
    for (size_t i = FText.size(); i-- > 1;) {
      // The scan runs from the end because each replacement adds a byte: the positions still to be
      // visited, all lower, do not shift. It stops at index 1, so looking at i - 1 stays inside
      // the text, and an empty text is not entered.
      const char c = FText[i];
      if ((c == '!' || c == ':' || c == '?') && FText[i - 1] == ' ') FText.replace(i - 1, 1, kNoBreakSpace);
    }
    return std::move(FText);
  }

 private:
  std::string FText;
  std::string_view FSeparator;
  uint32_t FOptions;
};

void DescribeChar(TDescriber& d, const TCharFormat& format) {
  // A copy, because the document defaults may be filled in below and the caller's record must stay
  // as it was.
  TCharFormat f = format;
  if (d.Has(dfDefaultFont)) {
    // Only font and size are taken from the defaults; other undefined properties still produce no
    // item.
    const TCharFormat defaults = GetDefaultCharFormat();
    if (!Defined(f[cpFont])) f[cpFont] = defaults[cpFont];
    if (!Defined(f[cpSize])) f[cpSize] = defaults[cpSize];
  }
  if (Defined(f[cpFont])) {
    // A handle without a registered font gives an item with an empty name instead of a failure.
    const TRegFont* font = RegFontFromHandle(f[cpFont]);
    d.Add(Format(Txt(txtDfFont), {d.Spaced(font ? Utf16ToUtf8(font->Name) : std::string())}));
  }
  // Sizes are stored in half points: 21 is shown as 10.5.
  if (Defined(f[cpSize])) d.Add(Format(Txt(txtDfFontSize), {GeneralNumber(f[cpSize] * 0.5), d.PointUnit()}));
  if (Defined(f[cpBold])) d.AddOnOff(f[cpBold], txtDfBold, txtDfNotBold);
  if (Defined(f[cpItalic])) d.AddOnOff(f[cpItalic], txtDfItalic, txtDfNotItalic);
  if (Defined(f[cpStrike])) {
    // Without dfNegatives, "not strike" is said only when double strike is explicitly off.
    // Otherwise it would stand beside a "double strike" item and seem to contradict it.
    if (f[cpStrike] == 1)
      d.Add(txtDfStrike);
    else if (f[cpDoubleStrike] == 0 || d.Has(dfNegatives))
      d.Add(txtDfNotStrike);
  }
  if (Defined(f[cpDoubleStrike])) {
    if (f[cpDoubleStrike] == 1)
      d.Add(txtDfDoubleStrike);
    else if (d.Has(dfNegatives))
      d.Add(txtDfNotDoubleStrike);
  }
  if (Defined(f[cpUnderline])) {
    // A negative index means a kind the table does not have; the raw number then goes into a
    // general wording.
    const int index = UnderlineKindIndex(f[cpUnderline]);
    d.Add(index >= 0 ? std::string(Txt(kUnderlineTexts[index])) : Format(Txt(txtDfUlOther), {f[cpUnderline]}));
  }
  if (Defined(f[cpUnderlineColor])) d.Add(Format(Txt(txtDfUnderlineColor), {d.ColorText(f[cpUnderlineColor])}));
  // On/off effects that need no special case. A new one needs just a row here, and the rows' order
  // is the order of the items.
  const struct {
    int prop;
    uint16_t on, off;
  } effects[] = {{cpSmallCaps, txtDfSmallCaps, txtDfNoSmallCaps}, {cpAllCaps, txtDfAllCaps, txtDfNoAllCaps},
                 {cpShadow, txtDfShadow, txtDfNoShadow},          {cpOutline, txtDfOutline, txtDfNoOutline},
                 {cpEmboss, txtDfEmboss, txtDfNoEmboss},          {cpEngrave, txtDfEngrave, txtDfNoEngrave}};
  for (const auto& e : effects)
    if (Defined(f[e.prop])) d.AddOnOff(f[e.prop], e.on, e.off);
  if (Defined(f[cpColor])) d.Add(Format(Txt(txtDfFontColor), {d.ColorText(f[cpColor])}));
  if (Defined(f[cpHighlight])) {
    const int32_t h = f[cpHighlight];
    // The special values are sorted out first, because ColorText would treat them as colours and
    // look up a name.
    const std::string value = h == kHighlightNone  ? std::string(Txt(txtDfHighlightNone))
                              : h == kHighlightAny ? std::string(Txt(txtDfHighlightAny))
                                                   : d.ColorText(h);
    d.Add(Format(Txt(txtDfHighlightColor), {value}));
  }
  if (Defined(f[cpScript])) {
    // A value other than 0, 1 or 2 adds no item.
    if (f[cpScript] == 0) d.Add(txtDfNoScripts);
    if (f[cpScript] == 1) d.Add(txtDfSuperscript);
    if (f[cpScript] == 2) d.Add(txtDfSubscript);
  }
  if (Defined(f[cpScale]))
    d.Add(f[cpScale] == 100 ? std::string(Txt(txtDfNoScaling)) : Format(Txt(txtDfScale), {f[cpScale]}));
  // Spacing is stored in twentieths of a point: 30 is shown as 1.5. Zero has its own wording.
  if (Defined(f[cpSpacing]))
    d.Add(f[cpSpacing] == 0 ? std::string(Txt(txtDfNormalSpacing))
                            : Format(Txt(txtDfSpacing), {GeneralNumber(f[cpSpacing] / 20.0), d.PointUnit()}));
  if (Defined(f[cpOffset])) {
    // The sign chooses the wording and the number is shown without it: -3 gives the "down" text
    // with 3. Widening to 64 bits before taking the absolute value keeps the lowest 32-bit number
    // from overflowing.
    const int32_t v = f[cpOffset];
    if (v == 0)
      d.Add(txtDfNoOffset);
    else
      d.Add(Format(Txt(v > 0 ? txtDfOffsetUp : txtDfOffsetDown), {int64_t(std::llabs(int64_t(v))), d.PointUnit()}));
  }
  if (Defined(f[cpKerning]))
    d.Add(f[cpKerning] == 0 ? std::string(Txt(txtDfNoKerning))
                            : Format(Txt(txtDfKerning), {f[cpKerning] / 2, d.PointUnit()}));
}

// Uses the plain colour name, without the lower case and the swatch that ColorText adds.
std::string BorderSideText(const TDescriber& d, const TBorderSide& side) {
  if (side.Style == BorderNone) return Txt(txtDfNoBorder);
  return Format(Txt(txtDfBorderSide), {FormatBorderWidth(side.Width), TDescriber::ColorName(side.Color)});
}

void DescribePar(TDescriber& d, const TParFormat& f) {
  auto prop = [&f](int n) { return ParFormatGetProp(f, n); };
  // Read ahead of the other properties because the left indent below depends on it too.
  const int32_t first = prop(ppFirstIndent);
  if (Defined(first)) {
    if (first == 0)
      d.Add(txtDfNoFirstIndent);
    else
      d.Add(Format(Txt(first < 0 ? txtDfFirstOutdent : txtDfFirstIndent),
                   {d.Spaced(FormatMeasurement(first < 0 ? -first : first))}));
  }
  // With a hanging first line the text shows where that line starts: left 720 and first -360 are
  // described as a left indent of 360 and an outdent of 360. A positive first-line indent leaves
  // the left value alone.
  if (const int32_t left = prop(ppLeftIndent); Defined(left))
    d.Add(Format(Txt(txtDfLeftIndent), {FormatMeasurement(left + (Defined(first) && first < 0 ? first : 0))}));
  // The number means nothing without its rule, so both must be defined. Under rule 0 it is twips,
  // zero or negative for an exact height: -240 is exactly 12 points, 240 at least 12. Under other
  // rules it counts 240ths of a line, so 300 is a multiple of 1.25.
  const int32_t spacing = prop(ppLineSpacing), rule = prop(ppLineRule);
  if (Defined(spacing) && Defined(rule)) {
    if (rule == 0)
      d.Add(Format(Txt(spacing <= 0 ? txtDfLineExactly : txtDfLineAtLeast),
                   {GeneralNumber(std::abs(spacing) / 20.0), d.PointUnit()}));
    else if (spacing == 240)
      d.Add(txtDfLineSingle);
    else if (spacing == 360)
      d.Add(txtDfLineOneAndHalf);
    else if (spacing == 480)
      d.Add(txtDfLineDouble);
    else
      d.Add(Format(Txt(txtDfLineMultiple), {GeneralNumber(spacing / 240.0)}));
  }
  if (const int32_t right = prop(ppRightIndent); Defined(right))
    d.Add(Format(Txt(txtDfRightIndent), {d.Spaced(FormatMeasurement(right))}));
  // Values above 2 are all worded as justified.
  if (const int32_t align = prop(ppAlignment); Defined(align))
    d.Add(align == 0   ? txtDfAlignLeft
          : align == 1 ? txtDfAlignCenter
          : align == 2 ? txtDfAlignRight
                       : txtDfAlignJustify);
  const struct {
    int prop;
    uint16_t on, off;
  } switches[] = {{ppKeepWithNext, txtDfKeepNext, txtDfNoKeepNext},
                  {ppKeepTogether, txtDfKeepTogether, txtDfNoKeepTogether},
                  {ppPageBreakBefore, txtDfPageBreak, txtDfNoPageBreak},
                  {ppWidowControl, txtDfWidow, txtDfNoWidow},
                  {ppNoHyphenation, txtDfNoHyphenate, txtDfNoHyphenateOff}};
  for (const auto& s : switches)
    if (Defined(prop(s.prop))) d.AddOnOff(prop(s.prop), s.on, s.off);
  // Spacing is in twentieths of a point, except that -20 stands for automatic and is written as a
  // word with an empty unit.
  for (const auto& [n, id] : {std::pair{ppSpaceBefore, txtDfSpaceBefore}, std::pair{ppSpaceAfter, txtDfSpaceAfter}}) {
    const int32_t v = prop(n);
    if (!Defined(v)) continue;
    if (v == -20)
      d.Add(Format(Txt(id), {Txt(txtDfAuto), ""}));
    else
      d.Add(Format(Txt(id), {GeneralNumber(v / 20.0), d.PointUnit()}));
  }
  if (Defined(prop(ppNoSpaceSameStyle)))
    d.AddOnOff(prop(ppNoSpaceSameStyle), txtDfNoSpaceSameStyle, txtDfNoSpaceSameStyleOff);
  if (Defined(prop(ppNoLineNumbers)))
    d.AddOnOff(prop(ppNoLineNumbers), txtDfSuppressLineNumbers, txtDfNoSuppressLineNumbers);
  // Levels are stored from 0 and shown from 1; 9 is the value for body text.
  if (const int32_t level = prop(ppOutlineLevel); Defined(level))
    d.Add(Format(Txt(txtDfOutlineLevel), {level == 9 ? std::string(Txt(txtDfBodyText)) : std::to_string(level + 1)}));
  // Index 0 stands for no custom stops and is mentioned only with dfNegatives.
  if (const int32_t tabs = prop(ppTabTable); Defined(tabs)) {
    if (tabs != 0) {
      const TTabTable& table = GetTabManager().Get(tabs);
      std::string stops;
      for (int i = 0; i < table.Count(); ++i) {
        int32_t position = 0;
        uint8_t alignment = 0, leader = 0;
        UnpackTabStop(table.Stop(i), position, alignment, leader);
        const std::string at = d.Spaced(FormatMeasurement(position));
        if (!stops.empty()) stops += ", ";
        switch (alignment) {
          case taCenter: stops += Format(Txt(txtDfTabCentered), {at}); break;
          case taRight: stops += Format(Txt(txtDfTabRight), {at}); break;
          case taDecimal: stops += Format(Txt(txtDfTabDecimal), {at}); break;
          case taBar: stops += Format(Txt(txtDfTabBar), {at}); break;
          // A left stop is the common case, so its position stands alone without a kind.
          default: stops += at; break;
        }
      }
      d.Add(Format(Txt(txtDfTabStops), {stops}));
    } else if (d.Has(dfNegatives)) {
      d.Add(txtDfNoTabStops);
    }
  }
  // A handle that no longer leads to a list adds no item.
  if (const int32_t handle = prop(ppList); Defined(handle) && handle != 0) {
    if (const TAutoList* list = TAutoList::FromHandle(uint32_t(handle))) {
      const int kind = list->GetKind();
      if (kind == lkSimpleBulleted)
        d.Add(txtDfBulletedList);
      else if (kind == lkSimpleNumbered)
        d.Add(txtDfNumberedList);
      else
        d.Add(Format(Txt(txtDfOutlineList), {Defined(prop(ppListLevel)) ? prop(ppListLevel) + 1 : 1}));
    }
  }
  // Zero, a negative index and an index without a set are all worded as no borders.
  if (const int32_t borders = prop(ppBorderSet); Defined(borders)) {
    const TBorderSet* set = borders > 0 ? GetBorderSet(borders) : nullptr;
    if (!set) {
      d.Add(txtDfNoBorders);
    } else {
      // The text takes five sides by position, so a side without a border still fills its place
      // with the "no border" wording.
      d.Add(Format(Txt(txtDfBorders), {BorderSideText(d, set->Sides[0]), BorderSideText(d, set->Sides[1]),
                                       BorderSideText(d, set->Sides[2]), BorderSideText(d, set->Sides[3]),
                                       BorderSideText(d, set->Sides[4])}));
    }
  }
  // Negative means no shading; zero is a colour like the others.
  if (const int32_t shading = prop(ppShading); Defined(shading))
    d.Add(shading < 0 ? std::string(Txt(txtDfNoShading)) : Format(Txt(txtDfShading), {TDescriber::ColorName(shading)}));
}

}  // namespace

// Character items come first, then paragraph items, joined by the same separator with nothing to
// mark the change between them.
std::string DescribeFormat(const TCharFormat* charFormat, const TParFormat* parFormat, std::string_view separator,
                           uint32_t options) {
  TDescriber d(separator, options);
  if (charFormat) DescribeChar(d, *charFormat);
  if (parFormat) DescribePar(d, *parFormat);
  return d.Finish();
}
