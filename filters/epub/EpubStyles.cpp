// The EPUB export's formats: paragraph and character formats counted per
// level (body text and Heading 1 to 9) in order of first appearance, the
// class of each, and the style sheet "style.css" made of them.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/epub/internal/EpubWriteState.h"
#include "filters/html/HtmlColors.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"

namespace {

// A marker in the space before or after a paragraph, not a length. EpubParFormat replaces it with
// 280 twips, which is 14 points, or with 0 before the first paragraph of a story.
constexpr int32_t AutoSpace = -20;
constexpr int32_t AutoSpaceTwips = 280;

// Black or white, whichever shows better on the shading.
int32_t ContrastColor(int32_t shading) {
  const uint32_t c = static_cast<uint32_t>(shading);
  // Red is the low byte. The weights add up to 1000, so the result stays within 0 to 255: pure red
  // gives 255 * 299 / 1000 = 76, which is below 128 and gets white text.
  const uint32_t luminance = ((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114) / 1000;
  return luminance < 128 ? 0xFFFFFF : 0;
}

// Formats are equal only when their bytes are. The position is the class number, so entries are
// appended and never moved.
int32_t FindOrAdd(std::vector<TParFormat>& list, const TParFormat& f) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::memcmp(list[i].Bytes, f.Bytes, sizeof f.Bytes) == 0) return static_cast<int32_t>(i);
  list.push_back(f);
  return static_cast<int32_t>(list.size() - 1);
}

// CharFormats and CharWeights run in parallel: an entry added to or inserted in one needs its
// partner at the same index in the other.
void AddChar(TEpubLevel& level, const TEpubCharKey& key, int64_t weight) {
  for (size_t i = 0; i < level.CharFormats.size(); ++i)
    if (level.CharFormats[i] == key) {
      level.CharWeights[i] += weight;
      return;
    }
  level.CharFormats.push_back(key);
  level.CharWeights.push_back(weight);
}

}  // namespace

std::string EpubNumber(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0" || s.empty()) s = "0";
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// An em of a size in half points is ten times as many twips: at 22 (11 points) it is 220, so 110
// twips give ".5em". Zero is written without a unit, and a size of 0 or less also gives "0", which
// avoids the division.
std::string EpubEm(int32_t twips, int32_t halfPoints) {
  if (twips == 0 || halfPoints <= 0) return "0";
  const std::string number = EpubNumber(static_cast<double>(twips) / (halfPoints * 10.0));
  return number == "0" ? number : number + "em";
}

// Returns the index into Levels: 0 for body text and for a style that is missing or not valid,
// otherwise the heading's built-in id, which must lie within 1 to 9.
int32_t TEpubWriter::ParLevel(int32_t par) const {
  const int32_t style = ParFormatGetProp(DocCore(D).GetPar(par)->Format, ppStyle);
  if (!DocFormats(D).Styles || !DocFormats(D).Styles->IsValidIndex(style)) return 0;
  const TStyle* s = DocFormats(D).Styles->Style(style);
  return s->IsHeading() ? s->BuiltInId : 0;
}

// Brings a paragraph format to the form in which classes are compared. Collecting and looking up
// both go through here; a change made on one side only would make ParClass miss the collected
// entries.
TParFormat TEpubWriter::EpubParFormat(int32_t par, bool firstOfStory) {
  TParFormat f = DocCore(D).GetPar(par)->Format;
  ParFormatSetProp(f, ppPageBreakBefore, UndefinedProp);
  for (int n = 13; n <= 23; ++n) ParFormatSetProp(f, n, UndefinedProp);
  int32_t before = ParFormatGetProp(f, ppSpaceBefore), after = ParFormatGetProp(f, ppSpaceAfter);
  if (before == AutoSpace) before = firstOfStory ? 0 : AutoSpaceTwips;
  if (after == AutoSpace) after = AutoSpaceTwips;
  ParFormatSetProp(f, ppSpaceBefore, before);
  ParFormatSetProp(f, ppSpaceAfter, after);
  // This comes last because it overrides the spacing set above: a full-page picture is centred
  // with no space around it.
  if (IsFullPagePicturePar(par)) {
    ParFormatSetProp(f, ppSpaceBefore, 0);
    ParFormatSetProp(f, ppSpaceAfter, 0);
    ParFormatSetProp(f, ppAlignment, 1);
  }
  return f;
}

// Reduces a character format to what the style sheet can express, so that runs which would look
// the same share a class. The lookup key must be normalised in the same way, or CharClass will not
// find it.
TCharFormat TEpubWriter::NormaliseEpubCharFormat(const TCharFormat& source, int32_t par) const {
  TCharFormat f = source;
  const int32_t shading = ParFormatGetProp(DocCore(D).GetPar(par)->Format, ppShading);
  // This must come before automatic colours are set to 0 further down. In the other order, text on
  // a dark shading would turn black instead of white.
  if (f[cpColor] == AutoColor && shading != UndefinedProp && shading != AutoColor) f[cpColor] = ContrastColor(shading);
  if (Options.Fonts == 0) f[cpFont] = UndefinedProp;
  if (f[cpDoubleStrike] > 0) f[cpStrike] = 1;
  if (f[cpShadow] > 0) f[cpBold] = 1;
  if (f[cpColor] == AutoColor || f[cpEmboss] > 0 || f[cpEngrave] > 0) f[cpColor] = 0;
  // Cleared only after double strike and shadow have been turned into strike and bold and the
  // relief effects into black. Small capitals vanish here too, so AddParFormats reads them from
  // the format as it was before.
  for (int n : {cpDoubleStrike, cpUnderlineColor, cpCharStyle, cpSmallCaps, cpAllCaps, cpShadow, cpOutline, cpEmboss,
                cpEngrave, cpScale, cpKerning, cpLanguage})
    f[n] = UndefinedProp;
  return f;
}

// Line spacing goes with the character formats only when it is a multiple (rule 1) and the book is
// not single spaced throughout. SingleSpacing must therefore be settled before the first call.
int32_t TEpubWriter::RunLineSpacing(int32_t par) const {
  if (SingleSpacing) return UndefinedProp;
  const TParFormat& f = DocCore(D).GetPar(par)->Format;
  const int32_t spacing = ParFormatGetProp(f, ppLineSpacing);
  return ParFormatGetProp(f, ppLineRule) == 1 ? spacing : UndefinedProp;
}

// Walks the paragraph's text and counts how many items stand under each character format. The
// counts are the weights by which ChooseBases picks the level's base format.
void TEpubWriter::AddParFormats(int32_t par, bool firstOfStory) {
  TEpubLevel& level = Levels[ParLevel(par)];
  FindOrAdd(level.ParFormats, EpubParFormat(par, firstOfStory));
  const TPar& p = *DocCore(D).GetPar(par);
  const int32_t lineSpacing = RunLineSpacing(par);
  TCharFormat running = GetDefaultCharFormat();
  const uint8_t* q = p.Text->Data();
  const uint8_t* e = q + p.Text->Length();
  int64_t count = 0;
  bool any = false;
  const auto flush = [&] {
    if (count == 0) return;
    const TCharFormat normal = NormaliseEpubCharFormat(running, par);
    AddChar(level, {normal, lineSpacing}, count);
    // Small capitals need a second format at 80% of the size, rounded: 24 half points give (192 +
    // 5) / 10 = 19. Both formats get the full count, since the letters are not told apart here.
    if (running[cpSmallCaps] > 0) {
      TCharFormat small = normal;
      small[cpSize] = (normal[cpSize] * 8 + 5) / 10;
      AddChar(level, {small, lineSpacing}, count);
    }
    count = 0;
    any = true;
  };
  for (; q < e; q += ItemSizeAt(q)) {
    if (IsCodeAt(q)) {
      const uint8_t code = CodeAt(q);
      if (IsFormatCode(code)) {
        // A code that repeats the current value does not end the run. The run is flushed before
        // the value changes, so that its count goes to the format it was set in.
        if (running[code] != CodeValueAt(q)) {
          flush();
          running[code] = CodeValueAt(q);
        }
        continue;
      }
      // Field marks, paragraph marks and section, cell and row ends are not counted as text. A
      // paragraph that holds nothing else counts as empty.
      if (IsFieldMark(code)) continue;
      if (code == icSpecialChar) {
        const int kind = CodeValueAt(q) & 0xFF;
        if (kind == chParMark || kind == chSectionBreak || kind == chCellEnd || kind == chRowEnd) continue;
      }
      if (code == icSectionBreak || code == icCellEnd || code == icRowEnd) continue;
    }
    ++count;
  }
  flush();
  // A paragraph without counted text still enters its format, with weight 1. Otherwise a level
  // made of such paragraphs would have no character format, and ChooseBases and WriteEpubStyles
  // would pass over it.
  if (!any) AddChar(level, {NormaliseEpubCharFormat(running, par), lineSpacing}, 1);
}

// The order matters: the first loop settles SingleSpacing, which the character formats depend on,
// FindHtmlLists must come before IsHtmlListPar, and ChooseBases needs the finished weights.
// Everything gathered by an earlier call is thrown away first, so class numbers start again from
// 0.
void TEpubWriter::CollectEpubFormats() {
  for (TEpubLevel& level : Levels) level = TEpubLevel();
  SingleSpacing = true;
  for (const TEpubFile& file : Files)
    for (int32_t p = file.First; p < file.End; ++p) {
      const TParFormat& f = DocCore(D).GetPar(p)->Format;
      // 240 with rule 1 is exactly one line. One paragraph with anything else makes line spacing
      // part of the character formats for the whole book.
      if (ParFormatGetProp(f, ppLineSpacing) != 240 || ParFormatGetProp(f, ppLineRule) != 1) SingleSpacing = false;
    }
  FindHtmlLists();
  ListItems.clear();
  for (const TEpubFile& file : Files)
    for (int32_t p = file.First; p < file.End; ++p) {
      if (DocCore(D).GetParLength(p) == 0 || DocTables(D).IsRowEndPar(p)) continue;
      AddParFormats(p, p == DocCore(D).GetStoryStart(DocCore(D).GetStoryOfPar(p)));
      if (IsHtmlListPar(p)) ListItemClass(p);
    }
  ChooseBases();
}

// Picks for each level the format that goes into the "p" or "h1" to "h9" rule itself, so that the
// bulk of the text needs no span. Levels without text formats are left as they are.
void TEpubWriter::ChooseBases() {
  for (TEpubLevel& level : Levels) {
    if (level.CharFormats.empty()) continue;
    size_t heaviest = 0;
    for (size_t i = 1; i < level.CharWeights.size(); ++i)
      if (level.CharWeights[i] > level.CharWeights[heaviest]) heaviest = i;
    TEpubCharKey base = level.CharFormats[heaviest];
    // Underline, strike and highlight must not be in the base. CSS draws a block's text decoration
    // through the spans inside it, and a transparent span still shows the block's background, so a
    // plain run could not switch them off.
    const bool decorated = base.Format[cpUnderline] > 0 || base.Format[cpStrike] > 0 ||
                           (base.Format[cpHighlight] != AutoColor && base.Format[cpHighlight] != UndefinedProp);
    level.Base = static_cast<int32_t>(heaviest);
    if (decorated) {
      base.Format[cpUnderline] = 0;
      base.Format[cpStrike] = 0;
      base.Format[cpHighlight] = AutoColor;
      const auto at = std::find(level.CharFormats.begin(), level.CharFormats.end(), base);
      if (at != level.CharFormats.end()) {
        level.Base = static_cast<int32_t>(at - level.CharFormats.begin());
      } else {
        // Inserting at the front moves each character format of the level up by one. This may
        // happen only before character class numbers are handed out. The weight 0 records that no
        // text was counted for this entry.
        level.CharFormats.insert(level.CharFormats.begin(), base);
        level.CharWeights.insert(level.CharWeights.begin(), 0);
        level.Base = 0;
      }
    }
    const int32_t size = level.CharFormats[level.Base].Format[cpSize];
    // The base size is the divisor for the em lengths of the level, so an undefined or zero size
    // is replaced by 22 half points, which is 11 points.
    level.BaseSize = size > 0 ? size : 22;
    level.NoSpan.assign(level.CharFormats.size(), false);
  }
  // Formats that differ from the base in nothing the style sheet shows
  // need no span.
  for (int l = 0; l < 10; ++l)
    for (size_t i = 0; i < Levels[l].CharFormats.size(); ++i)
      if (static_cast<int32_t>(i) != Levels[l].Base && CharClassCss(l, i).empty()) Levels[l].NoSpan[i] = true;
}

// Passes the same arguments to EpubParFormat as the collecting loop does, including the test for
// the first paragraph of its story, so that the search finds the entry made there.
int32_t TEpubWriter::ParClass(int32_t par) {
  TEpubLevel& level = Levels[ParLevel(par)];
  return FindOrAdd(level.ParFormats,
                   EpubParFormat(par, par == DocCore(D).GetStoryStart(DocCore(D).GetStoryOfPar(par))));
}

// Returns -1 when the text is to be written without a span: for the base format, for one that adds
// nothing visible to it, and for a format that was not collected.
int32_t TEpubWriter::CharClass(int32_t levelIndex, const TEpubCharKey& key) const {
  const TEpubLevel& level = Levels[levelIndex];
  for (size_t i = 0; i < level.CharFormats.size(); ++i)
    if (level.CharFormats[i] == key) {
      if (static_cast<int32_t>(i) == level.Base || level.NoSpan[i]) return -1;
      return static_cast<int32_t>(i);
    }
  return -1;
}

// Gives only what differs from the level's base, as the span inherits the rest from its paragraph.
// An empty result is what marks a format as NoSpan.
std::string TEpubWriter::CharClassCss(int l, size_t i) const {
  const TEpubLevel& level = Levels[l];
  const TEpubCharKey& base = level.CharFormats[level.Base];
  TCharFormat f = level.CharFormats[i].Format;
  const bool script = f[cpScript] != UndefinedProp && f[cpScript] != 0;
  const int32_t size = f[cpSize];
  CharFormatRemoveEqual(f, base.Format);
  // The size is put back for superscript and subscript even when it equals the base, because
  // EpubCharCss reduces it only where it writes a size. With 22 on a base of 22 this gives 22 * 65
  // / 100 = 14, so ".636em"; without it the run would keep its full size.
  if (script) f[cpSize] = size;
  const int32_t spacing =
      level.CharFormats[i].LineSpacing == base.LineSpacing ? UndefinedProp : level.CharFormats[i].LineSpacing;
  return EpubCharCss(f, spacing, false, level.BaseSize, l > 0);
}

// Writes only the defined properties, so the caller decides by removing or restoring them what the
// rule contains. The base is a size in half points and turns twips into em.
std::string TEpubWriter::EpubParCss(const TParFormat& f, int32_t base) const {
  std::string css;
  const auto defined = [&](int n) { return !ParFormatIsUndefined(f, n); };
  const auto get = [&](int n) { return ParFormatGetProp(f, n); };
  if (defined(ppFirstIndent)) css += "text-indent:" + EpubEm(get(ppFirstIndent), base) + ";";
  if (defined(ppLeftIndent)) css += "margin-left:" + EpubEm(get(ppLeftIndent), base) + ";";
  if (defined(ppLineSpacing)) {
    const int32_t spacing = get(ppLineSpacing);
    const bool multiple = defined(ppLineRule) && get(ppLineRule) == 1;
    // A multiple is in 240ths of a line, so 360 gives 150%. Under another rule a negative value is
    // a fixed height: -240 at a base of 24 gives "1em". A positive one is written as a line height
    // of 1.
    if (multiple)
      css += "line-height:" + std::to_string(spacing * 100 / 240) + "%;";
    else if (spacing < 0)
      css += "line-height:" + EpubEm(-spacing, base) + ";";
    else
      css += "line-height:1;";
  }
  if (defined(ppRightIndent)) css += "margin-right:" + EpubEm(get(ppRightIndent), base) + ";";
  if (defined(ppAlignment)) {
    static const char* const aligns[] = {"left", "center", "right", "justify"};
    css += std::string("text-align:") + aligns[std::clamp(get(ppAlignment), 0, 3)] + ";";
  }
  if (defined(ppKeepWithNext)) css += std::string("page-break-after:") + (get(ppKeepWithNext) ? "avoid" : "auto") + ";";
  if (defined(ppKeepTogether))
    css += std::string("page-break-inside:") + (get(ppKeepTogether) ? "avoid" : "auto") + ";";
  if (defined(ppWidowControl)) {
    // The property is 0 or 1 while CSS counts lines: with control on, 2 lines stay together, and
    // with it off, 1.
    const std::string n = std::to_string(get(ppWidowControl) + 1);
    css += "widows:" + n + ";orphans:" + n + ";";
  }
  if (defined(ppNoHyphenation) && get(ppNoHyphenation)) css += "hyphens:none;";
  if (defined(ppSpaceBefore)) css += "margin-top:" + EpubEm(get(ppSpaceBefore), base) + ";";
  if (defined(ppSpaceAfter)) css += "margin-bottom:" + EpubEm(get(ppSpaceAfter), base) + ";";
  // The last semicolon is removed; ListItemCss relies on this and puts its own between the parts
  // it joins.
  if (!css.empty()) css.pop_back();
  return css;
}

// Serves two kinds of rule. With "percent" it writes the base rule of an element, with sizes
// against 11 points and without values that are already the element's default; otherwise it writes
// a span's rule, with sizes against the level's base.
std::string TEpubWriter::EpubCharCss(const TCharFormat& f, int32_t lineSpacing, bool percent, int32_t baseSize,
                                     bool heading) const {
  std::string css;
  const auto defined = [&](int n) { return f[n] != UndefinedProp; };
  if (defined(cpFont)) {
    if (const TRegFont* font = RegFontFromHandle(f[cpFont])) {
      const std::string name = Utf16ToUtf8(font->Name);
      css += "font-family:" + (name.find(' ') != std::string::npos ? "\"" + name + "\"" : name);
      // The high four bits hold the Windows font family: 0x10 is roman and 0x50 decorative. They
      // add a generic name for readers that lack the font; a symbol font gets none, as ordinary
      // letters could not replace its signs.
      const uint8_t family = font->PitchAndFamily & 0xF0;
      if (!font->Symbol && family == 0x10) css += ",serif";
      if (!font->Symbol && family == 0x50) css += ",fantasy";
      css += ";";
    }
  }
  if (defined(cpSize) && f[cpSize] > 0) {
    int32_t size = f[cpSize];
    if (defined(cpScript) && f[cpScript] != 0) size = size * 65 / 100;
    if (percent)
      css += "font-size:" + std::to_string((size * 100 + 11) / 22) + "%;";
    else
      css += "font-size:" + EpubNumber(static_cast<double>(size) / std::max(baseSize, 1)) + "em;";
  }
  if (lineSpacing != UndefinedProp && lineSpacing > 0)
    css += "line-height:" + std::to_string(lineSpacing * 100 / 240) + "%;";
  if (defined(cpBold)) {
    if (f[cpBold] > 0)
      css += "font-weight:bold;";
    else if (!percent || heading)
      css += "font-weight:normal;";
  }
  if (defined(cpItalic)) css += std::string("font-style:") + (f[cpItalic] > 0 ? "italic" : "normal") + ";";
  // Black is left out of the base rule, so the reader's own text colour applies there. A span
  // still writes it, as it may stand in a coloured paragraph.
  if (defined(cpColor) && !(percent && f[cpColor] == 0))
    css += "color:" + ColorToCss(static_cast<TColor>(f[cpColor])) + ";";
  if (defined(cpHighlight))
    css +=
        "background:" +
        (f[cpHighlight] == AutoColor ? std::string("transparent") : ColorToCss(static_cast<TColor>(f[cpHighlight]))) +
        ";";
  if (defined(cpScript) && !percent) {
    static const char* const scripts[] = {"baseline", "super", "sub"};
    css += std::string("vertical-align:") + scripts[std::clamp(f[cpScript], 0, 2)] + ";";
  }
  // An em in these properties refers to the element's own font size, so the run's size is the
  // divisor if it has one. An offset of 3 at size 24 gives 60 twips of 240, which is ".25em".
  const int32_t runSize = defined(cpSize) && f[cpSize] > 0 ? f[cpSize] : baseSize;
  if (defined(cpSpacing) && f[cpSpacing] != 0) css += "letter-spacing:" + EpubEm(f[cpSpacing], runSize) + ";";
  if (defined(cpOffset) && !percent)
    css += "vertical-align:" + (f[cpOffset] == 0 ? std::string("baseline") : EpubEm(f[cpOffset] * 20, runSize)) + ";";
  // Both lines share one CSS property, and a second declaration would replace the first, so they
  // are combined. "none" is written when a property is defined but switched off.
  if (defined(cpUnderline) || defined(cpStrike)) {
    const bool underline = defined(cpUnderline) && f[cpUnderline] > 0;
    const bool strike = defined(cpStrike) && f[cpStrike] > 0;
    const char* decoration = !underline && !strike  ? "none"
                             : strike && !underline ? "line-through"
                             : underline && !strike ? "underline"
                                                    : "underline line-through";
    css += std::string("text-decoration:") + decoration + ";";
  }
  if (!css.empty()) css.pop_back();
  return css;
}

// Builds the sheet from what CollectEpubFormats gathered, so that must have run first. Font rules
// come first, then the elements, then the classes. An element rule and its classes use the same
// indices that ParClass, ListItemClass and CharClass return.
std::string TEpubWriter::WriteEpubStyles() {
  std::string css;
  const auto line = [&](const std::string& rule) { css += rule + "\r\n"; };
  if (Options.Fonts == 2) SaveFontFiles(css);
  if (Options.SavePageMargins) {
    static const char* const units[] = {"%", "in", "cm", "em", "pt", "px"};
    const std::string unit = units[std::clamp(Options.MarginUnit, 0, 5)];
    // CSS accepts only a period as decimal sign, so "0,5" becomes "0.5".
    const auto value = [](std::string text) {
      std::replace(text.begin(), text.end(), ',', '.');
      return text;
    };
    line("@page{margin:" + value(Options.MarginTop) + unit + " " + value(Options.MarginRight) + unit + " " +
         value(Options.MarginBottom) + unit + " " + value(Options.MarginLeft) + unit + "}");
    // The body's own margin is set to 0, as it would otherwise be added to the page margins.
    line("body{margin:0}");
  }
  line("a{text-decoration:inherit;color:inherit}");
  const TParFormat defaults = GetDefaultParFormat();
  for (int l = 0; l < 10; ++l) {
    const TEpubLevel& level = Levels[l];
    if (level.CharFormats.empty()) continue;
    const std::string tag = l == 0 ? "p" : "h" + std::to_string(l);
    const TEpubCharKey& base = level.CharFormats[level.Base];
    const std::string baseCss = EpubCharCss(base.Format, base.LineSpacing, true, level.BaseSize, l > 0);
    line(tag + "{" + baseCss + "}");
    // Text of a list item stands in "li" and not in "p", so it needs the body's base rule a second
    // time. The bare "linone" items hold nested lists where levels are skipped.
    if (l == 0 && !ListItems.empty()) {
      line("ol,ul{margin:0}");
      line("li{" + baseCss + "}");
      line(".linone{list-style-type:none}");
    }
    for (size_t i = 0; i < level.ParFormats.size(); ++i) {
      const TParFormat& f = level.ParFormats[i];
      TParFormat reduced = f;
      ParFormatRemoveEqual(reduced, defaults);
      // These are written even when they equal the document's defaults, because readers give "p"
      // and the headings margins of their own that would otherwise show.
      for (int n : {ppFirstIndent, ppLeftIndent, ppRightIndent, ppWidowControl, ppSpaceBefore, ppSpaceAfter})
        ParFormatCopyProp(reduced, f, n);
      // The class name is the element's name and the index: ".p0" is the first body format, ".h23"
      // the fourth format of Heading 2.
      line("." + tag + std::to_string(i) + "{" + EpubParCss(reduced, level.BaseSize) + "}");
    }
  }
  for (size_t i = 0; i < ListItems.size(); ++i) line(".li" + std::to_string(i) + "{" + ListItemCss(ListItems[i]) + "}");
  for (int l = 0; l < 10; ++l) {
    const TEpubLevel& level = Levels[l];
    const std::string prefix = l == 0 ? "" : "h" + std::to_string(l);
    for (size_t i = 0; i < level.CharFormats.size(); ++i) {
      // The skipped formats are those for which CharClass returns -1. The rest keep their index,
      // so the numbers may have gaps: ".t5" belongs to body text, ".th25" to Heading 2.
      if (static_cast<int32_t>(i) == level.Base || level.NoSpan[i]) continue;
      line(".t" + prefix + std::to_string(i) + "{" + CharClassCss(l, i) + "}");
    }
  }
  for (size_t i = 0; i < CellClasses.size(); ++i) line(".td" + std::to_string(i) + "{" + CellClasses[i] + "}");
  for (size_t i = 0; i < RuleClasses.size(); ++i) line(".hr" + std::to_string(i) + "{" + RuleClasses[i] + "}");
  return css;
}
