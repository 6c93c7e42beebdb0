// The CSS of the HTML reader: the property table, declaration blocks, the
// rules of a page's style sheet with their selectors, numbers with units
// and the splitting of values into words.  Everything is forgiving: what
// cannot be read is dropped one piece at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TXML;

// Property numbers: positions in the sorted table of property names.
enum THtmlCssProp : int16_t {
  cssBackground = 0,
  cssBackgroundColor,
  cssBorder,
  cssBorderBottom,
  cssBorderBottomColor,
  cssBorderBottomStyle,
  cssBorderBottomWidth,
  cssBorderColor,
  cssBorderLeft,
  cssBorderLeftColor,
  cssBorderLeftStyle,
  cssBorderLeftWidth,
  cssBorderRight,
  cssBorderRightColor,
  cssBorderRightStyle,
  cssBorderRightWidth,
  cssBorderStyle,
  cssBorderTop,
  cssBorderTopColor,
  cssBorderTopStyle,
  cssBorderTopWidth,
  cssBorderWidth,
  cssColor,
  cssFloat,
  cssFont,
  cssFontFamily,
  cssFontSize,
  cssFontStyle,
  cssFontVariant,
  cssFontWeight,
  cssHeight,
  cssLineHeight,
  cssListStyle,
  cssListStyleType,
  cssMargin,
  cssMarginBottom,
  cssMarginLeft,
  cssMarginRight,
  cssMarginTop,
  cssPadding,
  cssPaddingBottom,
  cssPaddingLeft,
  cssPaddingRight,
  cssPaddingTop,
  cssQuotes,
  cssTextAlign,
  cssTextDecoration,
  cssTextDecorationColor,
  cssTextDecorationLine,
  cssTextDecorationStyle,
  cssTextIndent,
  cssTextTransform,
  cssVerticalAlign,
  cssWidth,
  CssPropCount
};
static_assert(CssPropCount == 54);

// The number of a property name (ASCII case ignored), -1 when unknown.
int32_t LookupCssProperty(std::string_view name);

// One entry of the property list.
struct TCssEntry {
  int16_t Prop;
  std::u16string Value;
  // The value with lower-case ASCII letters, and that narrowed to 8 bits
  // (filled by the property list of the reader).
  std::u16string Lower;
  std::string LowerNarrow;
};

// Reads a declaration block ("name: value; ...") and appends an entry for
// every known property; at most maxEntries are appended.
void ParseCssDeclarations(std::u16string_view block, std::vector<TCssEntry>& out, size_t maxEntries);

// The rules of a style sheet: selector groups (8-bit) and declaration
// blocks, trimmed, both non-empty.
struct TCssRule {
  std::string Selectors;
  std::u16string Declarations;
};
// Appends the rules of a style element's text (at most maxRules in all).
void ParseCssRules(std::u16string_view text, std::vector<TCssRule>& rules, size_t maxRules);
// Whether one selector (trimmed) matches an element: "*", "#id", "name",
// ".class" or "name.class"; an empty selector or one with a space never
// does.  ASCII case is ignored.
bool CssSelectorMatches(std::string_view selector, const TXML& element);

// A number with its unit.
constexpr uint8_t cuPercent = 0, cuCm = 1, cuEm = 2, cuIn = 3, cuMm = 4, cuPc = 5, cuPt = 6, cuPx = 7, cuRem = 8,
                  cuOther = 255;
struct TCSS_NumAttrVal {
  uint8_t Valid = 0;
  uint8_t UnitIndex = cuOther;
  double Number = 0;
  std::string UnitText;
  int32_t Twips = INT32_MIN;  // INT32_MIN: none (percentages, other units)
};
// Reads a number and its unit; em counts fontSize and rem rootSize (both in
// half-points).  The number is the leading "-", "." and digits.
TCSS_NumAttrVal ParseCssNumber(std::string_view text, int32_t fontSize, int32_t rootSize);

// The words of a value: spaces outside double quotes and parentheses
// separate them; a word longer than two characters in double quotes loses
// them.
std::vector<std::u16string> SplitCssValue(std::u16string_view value);

// Lower-case ASCII letters of a UTF-16 text, other units kept.
std::u16string LowerCssText(std::u16string_view text);
// The text narrowed to 8 bits (units above 255 become "?").
std::string NarrowCssText(std::u16string_view text);
