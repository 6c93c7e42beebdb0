/*
 * Writes paragraph, character, border and padding formats of the document model as CSS
 * declarations, and character formats also as inline HTML tags. Small converters for numbers,
 * lengths, colours and font names supply the values, and AppendDecl joins them into lists in which
 * each declaration ends with ";". Undefined paragraph and character properties are mostly left out
 * of the list, so that they are inherited in the page as well. The escaping functions cover
 * separate contexts, namely element text, attribute values, CSS strings and URL paths, and can't
 * stand in for one another.
 */
#include "filters/html/HtmlFormatCss.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "document/model/formats/Borders.h"
#include "document/model/managers/FontManager.h"
#include "filters/html/HtmlColors.h"
#include "platform/base/SysUtils.h"

namespace {

// The value goes in unescaped, so it must already be valid CSS. The closing ";" lets lists be
// joined by plain concatenation; TrimCssList drops the last one.
void AppendDecl(std::string& out, const char* name, std::string_view value) {
  out += name;
  out += ':';
  out += value;
  out += ';';
}

// The keyword of a border style, nil when the style has none.
const char* BorderKeyword(int32_t style) {
  switch (style) {
    case 1:
    case 2:
    case 5:
    case 20: return "solid";
    case 3:
    case 10:
    case 21: return "double";
    case 6:
    case 9: return "dotted";
    case 24: return "ridge";
    case 25: return "groove";
    case 26: return "outset";
    case 27: return "inset";
    case 0:
    case 4: return nullptr;
    // Styles without a case of their own up to 27, such as 7, 8 or 22, are approximated by dashed;
    // numbers above 27 get no keyword.
    default: return style > 27 ? nullptr : "dashed";
  }
}

std::string CssColor(int32_t color) {
  if (color == AutoColor) return "black";
  // The mask removes the top byte so that ColorToCss can find a name by exact value: 0x020000FF
  // becomes 0x0000FF, which is "red".
  return ColorToCss(static_cast<TColor>(color) & 0xFFFFFF);
}

}  // namespace

// Works in two passes: spaces first, on UTF-16, then the markup characters on the UTF-8 bytes.
// Double quotes are left alone, so the result suits element text but not an attribute value.
std::string HtmlEscapeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Browsers collapse a run of spaces into one. A space followed by another becomes a no-break
    // space and the last stays ordinary, so three spaces give two no-break ones and a normal one,
    // where the line can still wrap.
    if (c == u' ' && i + 1 < text.size() && text[i + 1] == u' ') {
      out += u'\u00A0';
      continue;
    }
    out += c;
  }
  std::string utf8 = Utf16ToUtf8(out);
  std::string result;
  result.reserve(utf8.size());
  // Going byte by byte is sound because the bytes of a multi-byte UTF-8 character are all 0x80 or
  // above and can't equal "&", "<" or ">".
  for (const char c : utf8) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      default: result += c;
    }
  }
  return result;
}

// The result belongs between double quotes; an apostrophe is not escaped. Apply it once, as a
// second pass would turn "&amp;" into "&amp;amp;".
std::string HtmlAttrValue8(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&': result += "&amp;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      case '"': result += "&quot;"; break;
      default: result += c;
    }
  }
  return result;
}

std::string HtmlAttrValue(std::u16string_view text) { return HtmlAttrValue8(Utf16ToUtf8(text)); }

// The name is put in single quotes so that it can stand inside a style attribute written with
// double quotes. The HTML special characters are escaped the CSS way, so HtmlAttrValue8 finds
// nothing to change in it later.
std::string CssFontFamily(std::u16string_view name) {
  std::string out = "'";
  for (const char c : Utf16ToUtf8(name)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
      char escape[8];
      // The space after the hex digits ends the escape; without it a following letter or digit
      // such as "a" or "1" would be read as part of the code. An apostrophe becomes "\27 ".
      std::snprintf(escape, sizeof escape, "\\%x ", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

// Backslashes become "/", and blanks, control characters, quotes, angle brackets and non-ASCII
// bytes become "%" with two hex digits: a space, 0x20, gives "%20". Multi-byte UTF-8 characters
// are encoded byte by byte. An "&" is kept, so an attribute still needs its HTML escaping.
std::string HtmlUrlPath(std::string_view path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += '/';
    } else if (u <= 0x20 || u >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\'' || c == '`') {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Uses to_chars because it writes a "." whatever the locale, as CSS requires. digits counts
// significant digits, not decimals. Infinities and NaN have no CSS form and become "0".
std::string CssNumber(double value, int digits) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  std::string out(text, result.ptr);
  // General format keeps no trailing zeros, but may choose an exponent for
  // tiny or huge values, which CSS does not read everywhere: fall back.
  if (out.find('e') != std::string::npos) {
    // With digits 6, for example, 1234567 first gives "1.23457e+06" and is then rewritten as
    // "1234567.00".
    const auto fixed = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    out.assign(text, fixed.ptr);
  }
  return out;
}

// A point is 20 twips, so 30 gives "1.5pt"; zero is written without a unit. UndefinedProp isn't
// recognised here and has to be filtered out by the caller.
std::string TwipsToCssPt(int32_t twips) {
  const std::string number = CssNumber(twips / 20.0);
  return number == "0" ? number : number + "pt";
}

std::string TrimCssList(std::string list) {
  if (!list.empty() && list.back() == ';') list.pop_back();
  return list;
}

std::string ParFormatToCss(const TParFormat& f) {
  std::string out;
  const auto get = [&](int n) { return ParFormatGetProp(f, n); };
  if (get(ppFirstIndent) != UndefinedProp) AppendDecl(out, "text-indent", TwipsToCssPt(get(ppFirstIndent)));
  if (get(ppLeftIndent) != UndefinedProp) AppendDecl(out, "margin-left", TwipsToCssPt(get(ppLeftIndent)));
  const int32_t spacing = get(ppLineSpacing);
  if (spacing != UndefinedProp) {
    // A defined rule other than 0 makes the spacing a multiple in 240ths of a line: 360 gives
    // "1.5". Otherwise a negative spacing is a fixed height, so -240 gives "12pt", and a spacing
    // of zero or more is written as "1".
    const int32_t rule = get(ppLineRule);
    std::string value = "1";
    if (rule != 0 && rule != UndefinedProp)
      value = CssNumber(spacing / 240.0);
    else if (spacing < 0)
      value = TwipsToCssPt(-spacing);
    AppendDecl(out, "line-height", value);
  }
  if (get(ppRightIndent) != UndefinedProp) AppendDecl(out, "margin-right", TwipsToCssPt(get(ppRightIndent)));
  static const char* const aligns[] = {"left", "center", "right", "justify"};
  const int32_t align = get(ppAlignment);
  // The range test protects the index into aligns; any other value writes no declaration.
  if (align >= 0 && align <= 3) AppendDecl(out, "text-align", aligns[align]);
  const int32_t pageBreak = get(ppPageBreakBefore);
  // An explicit "auto" is written for 0 so that it can override a page break set by a style.
  if (pageBreak != UndefinedProp) AppendDecl(out, "page-break-before", pageBreak ? "always" : "auto");
  if (get(ppSpaceBefore) != UndefinedProp) AppendDecl(out, "margin-top", TwipsToCssPt(get(ppSpaceBefore)));
  if (get(ppSpaceAfter) != UndefinedProp) AppendDecl(out, "margin-bottom", TwipsToCssPt(get(ppSpaceAfter)));
  return out;
}

// Gives one declaration in the order width, keyword, colour: style 3, width 20 and red as
// "border-top" give "border-top:1pt double red;". An undefined style is written as none.
std::string BorderSideToCss(const TBorderSide& side, const char* name) {
  std::string out = name;
  if (side.Style == BorderNone || side.Style == UndefinedProp) return out + ":none;";
  out += ':';
  out += TwipsToCssPt(side.Width);
  const char* keyword = BorderKeyword(side.Style);
  if (keyword) {
    out += ' ';
    out += keyword;
  }
  // For 26 and 27, outset and inset, no colour is written; CSS then uses the text colour of the
  // element.
  if (side.Style != 26 && side.Style != 27) {
    out += ' ';
    out += CssColor(side.Color);
  }
  out += ';';
  return out;
}

std::string BorderSetToCss(const TBorderSide& left, const TBorderSide& right, const TBorderSide& top,
                           const TBorderSide& bottom) {
  // The sides are compared byte by byte. Should they differ in something the CSS doesn't show, the
  // outcome is just the longer form with four declarations, which means the same.
  if (std::memcmp(&left, &right, sizeof left) == 0 && std::memcmp(&left, &top, sizeof left) == 0 &&
      std::memcmp(&left, &bottom, sizeof left) == 0)
    return BorderSideToCss(left, "border");
  return BorderSideToCss(left, "border-left") + BorderSideToCss(right, "border-right") +
         BorderSideToCss(top, "border-top") + BorderSideToCss(bottom, "border-bottom");
}

// The parameters come as left, right, top, bottom, but CSS wants top, right, bottom, left. With
// 100 at left and right and 0 elsewhere the result is "padding:0 5pt 0 5pt;"; four equal values
// shrink to one.
std::string PaddingToCss(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  std::string out = "padding:" + TwipsToCssPt(top);
  if (!(left == right && right == top && top == bottom))
    out += ' ' + TwipsToCssPt(right) + ' ' + TwipsToCssPt(bottom) + ' ' + TwipsToCssPt(left);
  return out + ';';
}

// With ruleMode the whole format becomes declarations for a style rule, returned in Open with an
// empty Close. Without it the run gets a span for what needs CSS, and tags for bold, italic,
// strike, underline, script and offset. The adjustments below are made on a copy, so the caller's
// format is untouched.
TCssRun CharFormatToCss(const TCharFormat& source, bool ruleMode, int32_t autoColor, int32_t commonSize) {
  TCharFormat f = source;
  // Shadow is shown as bold. Switching shadow off therefore also writes normal weight, unless bold
  // is set itself, to undo the bold that a style with shadow has produced.
  if (f[cpShadow] == 1) f[cpBold] = 1;
  if (f[cpShadow] == 0 && f[cpBold] == UndefinedProp) f[cpBold] = 0;
  // Embossed and engraved text loses its own colour: a run gets autoColor, a rule writes no
  // colour.
  if (f[cpEmboss] == 1 || f[cpEngrave] == 1) f[cpColor] = ruleMode ? UndefinedProp : autoColor;
  const auto defined = [&](int n) { return f[n] != UndefinedProp; };

  std::string list;
  if (defined(cpFont))
    if (const TRegFont* font = RegFontFromHandle(f[cpFont])) AppendDecl(list, "font-family", CssFontFamily(font->Name));
  // Sizes are in half-points: 21 gives "10.5pt".
  if (defined(cpSize) && f[cpSize] > 0) AppendDecl(list, "font-size", CssNumber(f[cpSize] / 2.0) + "pt");
  // For a run, switching bold on is left to the tag below, but switching it off has no tag and
  // needs a declaration here. Italic, script and offset follow the same split.
  if (defined(cpBold) && (f[cpBold] == 0 || ruleMode)) AppendDecl(list, "font-weight", f[cpBold] ? "bold" : "normal");
  if (defined(cpItalic) && (f[cpItalic] == 0 || ruleMode))
    AppendDecl(list, "font-style", f[cpItalic] ? "italic" : "normal");
  if (defined(cpSmallCaps)) AppendDecl(list, "font-variant", f[cpSmallCaps] ? "small-caps" : "normal");
  if (defined(cpAllCaps)) AppendDecl(list, "text-transform", f[cpAllCaps] ? "uppercase" : "none");
  // The automatic colour is first replaced by autoColor; if that is automatic too, CssColor makes
  // it "black".
  if (defined(cpColor)) AppendDecl(list, "color", CssColor(f[cpColor] == AutoColor ? autoColor : f[cpColor]));
  if (defined(cpHighlight) && f[cpHighlight] != AutoColor) AppendDecl(list, "background", CssColor(f[cpHighlight]));
  if (defined(cpScript) && (f[cpScript] == 0 || ruleMode))
    AppendDecl(list, "vertical-align", f[cpScript] == 1 ? "super" : f[cpScript] == 2 ? "sub" : "baseline");
  if (defined(cpSpacing)) AppendDecl(list, "letter-spacing", TwipsToCssPt(f[cpSpacing]));
  if (defined(cpOffset) && (f[cpOffset] == 0 || ruleMode))
    AppendDecl(list, "vertical-align",
               f[cpOffset] == 0 ? std::string("baseline") : CssNumber(f[cpOffset] / 20.0) + "pt");

  TCssRun run;
  if (ruleMode) {
    run.Open = std::move(list);
    return run;
  }
  if (!list.empty()) {
    // The list is escaped as a whole, after it is complete; the font name has had its CSS escaping
    // by then.
    run.Open = "<span style=\"" + HtmlAttrValue8(TrimCssList(list)) + "\">";
    run.Close = "</span>";
  }
  // Opening tags are appended and closing tags put in front, so the nesting mirrors itself: bold
  // and italic give "<b><i>" and "</i></b>", inside the span if there is one.
  const auto tag = [&](const char* open, const char* close) {
    run.Open += open;
    run.Close.insert(0, close);
  };
  const auto on = [&](int n) { return defined(n) && f[n] != 0; };
  if (on(cpBold)) tag("<b>", "</b>");
  if (on(cpItalic)) tag("<i>", "</i>");
  if (on(cpStrike)) tag("<s>", "</s>");
  if (on(cpDoubleStrike)) tag("<s>", "</s>");
  if (on(cpUnderline)) tag("<u>", "</u>");
  if (on(cpScript) && (f[cpScript] == 1 || f[cpScript] == 2)) {
    const int32_t size = defined(cpSize) ? f[cpSize] : commonSize;
    // The factor 0.4 is half for half-points to points times 80 percent: size 24, or 12 points,
    // gives "9.6pt". commonSize stands in when the run has no size of its own.
    const std::string inner = "<span style=\"font-size:" + CssNumber(size * 0.4) + "pt;\">";
    if (f[cpScript] == 1)
      tag(("<sup>" + inner).c_str(), "</span></sup>");
    else
      tag(("<sub>" + inner).c_str(), "</span></sub>");
  }
  if (on(cpOffset)) {
    // Zero was excluded by on(), so below 1 means negative, a lowered text. The tag carries just
    // the direction, not the distance.
    if (f[cpOffset] < 1)
      tag("<sub>", "</sub>");
    else
      tag("<sup>", "</sup>");
  }
  return run;
}
