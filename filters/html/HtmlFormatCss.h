// The HTML writer's CSS: paragraph and character formats, border sides and
// paddings as CSS declarations, and the text and attribute escaping every
// part of the writer uses.  Numbers are written with a decimal point
// whatever the locale.  Every string that comes from a document is escaped
// for the place it goes: text, a double-quoted attribute value, a CSS
// string (font names) inside a style attribute or the style element.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/formats/FormatRecords.h"

struct TBorderSide;

// ---- Escaping
// Text content: "&", "<" and ">" as entities; in every run of two or more
// spaces all but the last become U+00A0.  UTF-8.
std::string HtmlEscapeText(std::u16string_view text);
// A value inside double quotes: "&", "<", ">" and the double quote as
// entities.  UTF-8.
std::string HtmlAttrValue(std::u16string_view text);
std::string HtmlAttrValue8(std::string_view utf8);
// A font name as a CSS string in single quotes: quotes, backslashes, angle
// brackets, ampersands and control characters as CSS escapes, so the name
// can close neither the string, the declaration, the attribute nor the
// style element.
std::string CssFontFamily(std::u16string_view name);
// A path or address for an href or src value: backslashes become slashes;
// spaces, quotes, angle brackets, control characters and bytes above 127
// are percent-encoded (an existing "%" is kept).
std::string HtmlUrlPath(std::string_view path);

// ---- Numbers
// Twips as points: the value / 20 with at most 5 significant digits and
// "pt"; 0 gives "0".
std::string TwipsToCssPt(int32_t twips);
// A number with at most `digits` significant digits, decimal point.
std::string CssNumber(double value, int digits = 5);

// ---- Declarations (each "name:value;")
// text-indent, margin-left, line-height, margin-right, text-align,
// page-break-before, margin-top, margin-bottom for the defined properties.
std::string ParFormatToCss(const TParFormat& format);
// One border side: "name:none;" for an absent side, else the width, the
// style keyword and (except for outset and inset) the colour.
std::string BorderSideToCss(const TBorderSide& side, const char* name);
// One "border" declaration when the four sides are equal, else
// border-left, border-right, border-top and border-bottom.
std::string BorderSetToCss(const TBorderSide& left, const TBorderSide& right, const TBorderSide& top,
                           const TBorderSide& bottom);
// "padding:" with the top spacing, or top, right, bottom and left when they
// differ.
std::string PaddingToCss(int32_t left, int32_t right, int32_t top, int32_t bottom);

// A character format as CSS.  In rule mode Open receives the declaration
// list; in run mode (only the defined properties, which the caller has
// already reduced to those differing from the common format) Open is a
// span with a style and the tags of bold, italic, strike, underline and
// the scripts, Close their end tags.  autoColor: the resolved automatic
// text colour of the paragraph; commonSize: the common size in half-points
// (for the size of super- and subscripts when the run does not set one).
struct TCssRun {
  std::string Open;
  std::string Close;
};
TCssRun CharFormatToCss(const TCharFormat& format, bool ruleMode, int32_t autoColor, int32_t commonSize);

// Drops a trailing ";" of a declaration list.
std::string TrimCssList(std::string list);
