// The DOCX writer's property elements ("w:rPr", "w:pPr", tabs, borders)
// and the parts made of whole-document data: styles, numbering, settings
// and the document properties.
#include <algorithm>
#include <cstdio>
#include <set>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/docx/internal/DocxWriteState.h"
#include "filters/xml/XML.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "platform/base/DateTime.h"
#include "platform/base/Locales.h"
#include "platform/base/SysUtils.h"

namespace {

// Undefined means that the format says nothing about a property. It is not the same as 0, which is
// written out as a value and can switch off what a style turns on.
bool Defined(int32_t v) { return v != UndefinedProp; }

// Gives null for a number without a name here, and WriteBorder then leaves the value attribute
// out.
const char* BorderStyleName(int32_t style) {
  switch (style) {
    case 1: return "single";
    case 2: return "thick";
    case 3: return "double";
    case 6: return "dotted";
    case 7: return "dashed";
    case 8: return "dotDash";
    case 9: return "dotDotDash";
    case 10: return "triple";
    case 11: return "thinThickSmallGap";
    case 12: return "thickThinSmallGap";
    case 13: return "thinThickThinSmallGap";
    case 14: return "thinThickMediumGap";
    case 15: return "thickThinMediumGap";
    case 16: return "thinThickThinMediumGap";
    case 17: return "thinThickLargeGap";
    case 18: return "thickThinLargeGap";
    case 19: return "thinThickThinLargeGap";
    case 20: return "wave";
    case 21: return "doubleWave";
    case 22: return "dashSmallGap";
    case 23: return "dashDotStroked";
    case 24: return "threeDEmboss";
    case 25: return "threeDEngrave";
    case 26: return "outset";
    case 27: return "inset";
    case 255: return "none";
    default: return nullptr;
  }
}

// Unlisted kinds give null. The underline element may then still be written, with its colour but
// without a value.
const char* UnderlineName(int32_t kind) {
  switch (kind) {
    case 0: return "none";
    case 1: return "single";
    case 2: return "words";
    case 3: return "double";
    case 4: return "dotted";
    case 6: return "thick";
    case 7: return "dash";
    case 9: return "dotDash";
    case 10: return "dotDotDash";
    case 11: return "wave";
    case 20: return "dottedHeavy";
    case 23: return "dashedHeavy";
    case 25: return "dashDotHeavy";
    case 26: return "dashDotDotHeavy";
    case 27: return "wavyHeavy";
    case 39: return "dashLong";
    case 43: return "wavyDouble";
    case 55: return "dashLongHeavy";
    default: return nullptr;
  }
}

// By the index of the standard colour (0 automatic).
constexpr const char* HighlightNames[17] = {"none",        "black",   "blue",       "cyan",     "green",    "magenta",
                                            "red",         "yellow",  "white",      "darkBlue", "darkCyan", "darkGreen",
                                            "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray"};

// For a type not listed the level is written without a number format element.
const char* NumberFormatName(int32_t type) {
  switch (type) {
    case ntArabic: return "decimal";
    case ntUpperRoman: return "upperRoman";
    case ntLowerRoman: return "lowerRoman";
    case ntUpperLetter: return "upperLetter";
    case ntLowerLetter: return "lowerLetter";
    case ntOrdinal: return "ordinal";
    case ntCardinalText: return "cardinalText";
    case ntOrdinalText: return "ordinalText";
    case ntArabicLeadingZero: return "decimalZero";
    case ntBullet: return "bullet";
    case ntNone: return "none";
    default: return nullptr;
  }
}

// An on/off element: no value when on, w:val="0" when off.
void OnOff(TXML* parent, const char* name, int32_t value) {
  TXML* e = parent->AddWChild(name);
  // Off has to be said explicitly, since a missing element would let the style's value through.
  if (value == 0) e->AddWVal("0");
}

TXML* Val(TXML* parent, const char* name, std::string_view value) {
  TXML* e = parent->AddWChild(name);
  e->AddWVal(value);
  return e;
}

TXML* ValInt(TXML* parent, const char* name, int32_t value) { return Val(parent, name, std::to_string(value)); }

// A private item: written as a comment "kdr:name=text".
void AddPrivateItem(TXML* parent, std::string_view name, std::u16string_view text) {
  TXML* item = parent->AddChild(std::string("kdr:") + std::string(name));
  item->Text = text;
  item->Tag = 1;
}

std::string W3cTime(double time) {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(time, year, month, day);
  DecodeTime(time, hour, minute, second, msec);
  char text[40];
  // Month, day and time are padded to two digits, as in 2024-03-05T09:07:00Z. Milliseconds are
  // decoded but not written.
  std::snprintf(text, sizeof text, "%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", year, month, day, hour, minute, second);
  return text;
}

// Packs a list handle and a level into one map key, with the level in the low byte: list 5, level
// 2 gives 5 * 256 + 2 = 1282. The handle is widened first, so the shift loses no bits.
uint64_t LevelKey(uint32_t list, int32_t level) { return (static_cast<uint64_t>(list) << 8) | (level & 0xFF); }

// A picture bullet's bytes by their signature: "png", "jpeg" or empty.
std::string_view PictureExtension(const std::vector<uint8_t>& data) {
  // The size is tested before the bytes, so short or empty data is never read past its end. Data
  // of another kind gives an empty name, and the caller then writes no picture bullet.
  if (data.size() > 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return "png";
  if (data.size() > 3 && data[0] == 0xFF && data[1] == 0xD8) return "jpeg";
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Run and paragraph properties

void TDocxWriter::WriteRunProperties(const TCharFormat& format, TXML* parent) {
  // Callers pass a format reduced to what has to be stated, and each defined property is written.
  // An empty format adds no element, so a caller that looks for the new child has to test for that
  // first.
  if (CharFormatIsEmpty(format)) return;
  const TCharFormat& f = format;
  TXML* rPr = parent->AddWChild("rPr");
  if (Defined(f[cpFont]))
    if (const TRegFont* font = RegFontFromHandle(f[cpFont])) {
      TXML* fonts = rPr->AddWChild("rFonts");
      fonts->AddWAttrW("ascii", font->Name);
      fonts->AddWAttrW("hAnsi", font->Name);
      fonts->AddWAttrW("eastAsia", font->Name);
    }
  // The element counts half points, and the value is written unchanged. A size of 20 is therefore
  // 10 points.
  if (Defined(f[cpSize])) ValInt(rPr, "sz", f[cpSize]);
  // Two tables, so that the character style's element comes after the first four switches and
  // before the others.
  static constexpr struct {
    int Prop;
    const char* Name;
  } onOff1[] = {{cpBold, "b"}, {cpItalic, "i"}, {cpStrike, "strike"}, {cpDoubleStrike, "dstrike"}},
    onOff2[] = {{cpSmallCaps, "smallCaps"}, {cpAllCaps, "caps"},  {cpShadow, "shadow"},
                {cpOutline, "outline"},     {cpEmboss, "emboss"}, {cpEngrave, "imprint"}};
  for (const auto& p : onOff1)
    if (Defined(f[p.Prop])) OnOff(rPr, p.Name, f[p.Prop]);
  if (Defined(f[cpCharStyle]) && f[cpCharStyle] != -1) Val(rPr, "rStyle", Utf16ToUtf8(StyleId(f[cpCharStyle])));
  for (const auto& p : onOff2)
    if (Defined(f[p.Prop])) OnOff(rPr, p.Name, f[p.Prop]);
  if (Defined(f[cpColor])) Val(rPr, "color", DocxColor(f[cpColor]));
  if (Defined(f[cpHighlight])) {
    const int32_t color = f[cpHighlight];
    const int32_t nearest = NearestStandardColor(static_cast<uint32_t>(color), 0xFFFFFF);
    // A highlight can only name one of the standard colours, so the colour must match exactly: the
    // one at index 7 becomes "yellow". A colour that is merely close is written as shading with
    // its own value.
    if (nearest == 0 || (nearest > 0 && nearest <= 16 && StandardColors[nearest] == static_cast<uint32_t>(color))) {
      Val(rPr, "highlight", HighlightNames[nearest]);
    } else {
      TXML* shd = rPr->AddWChild("shd");
      shd->AddWVal("clear");
      shd->AddWAttr("fill", DocxColor(color));
    }
  }
  if (Defined(f[cpScript]))
    Val(rPr, "vertAlign", f[cpScript] == 1 ? "superscript" : f[cpScript] == 2 ? "subscript" : "baseline");
  if (Defined(f[cpScale])) ValInt(rPr, "w", f[cpScale]);
  if (Defined(f[cpSpacing])) ValInt(rPr, "spacing", f[cpSpacing]);
  // The file counts the raised or lowered position in half points, so an offset of 3 is written as
  // 6.
  if (Defined(f[cpOffset])) ValInt(rPr, "position", f[cpOffset] * 2);
  if (Defined(f[cpKerning])) ValInt(rPr, "kern", f[cpKerning]);
  if (Defined(f[cpLanguage])) {
    // The value 1024 is written as the mark for text without proofing instead of a language. For
    // other values without a language tag the number itself is used.
    if (f[cpLanguage] == 1024) {
      Val(rPr, "noProof", "1");
    } else {
      std::string tag = LanguageTag(static_cast<uint32_t>(f[cpLanguage]));
      if (tag.empty()) tag = std::to_string(f[cpLanguage]);
      Val(rPr, "lang", tag);
    }
  }
  // The kind and the colour share one element, which is written if either is defined.
  if (Defined(f[cpUnderline]) || Defined(f[cpUnderlineColor])) {
    TXML* u = rPr->AddWChild("u");
    if (Defined(f[cpUnderline]))
      if (const char* name = UnderlineName(f[cpUnderline])) u->AddWVal(name);
    if (Defined(f[cpUnderlineColor])) u->AddWAttr("color", DocxColor(f[cpUnderlineColor]));
  }
}

// Appends the properties element to the parent and returns it, or returns null when there is
// nothing to write. Callers have to allow for null. StyleMode leaves out the style reference and
// the drop cap frame, and changes what the tab stops are compared with.
TXML* TDocxWriter::WriteParagraphProperties(const TParFormat& format, TXML* parent) {
  const TParFormat& f = format;
  const auto get = [&](int n) { return ParFormatGetProp(f, n); };
  const bool frame = DropCap != nullptr && !StyleMode;
  // Properties that this writer does not write count as undefined.
  TParFormat written = f;
  ParFormatSetProp(written, ppTableLevel, UndefinedProp);
  ParFormatSetProp(written, ppLineRule, UndefinedProp);
  // Style 0 is the default paragraph style of the styles part, so a paragraph that has only this
  // style needs no properties element.
  if (StyleMode || get(ppStyle) == 0) ParFormatSetProp(written, ppStyle, UndefinedProp);
  // The same condition decides further down whether the collapsed element is written. The two have
  // to stay alike, or an empty properties element could appear.
  if (!(Defined(get(ppCollapsed)) && get(ppCollapsed) > 0 && EditOptions.ColH == 0))
    ParFormatSetProp(written, ppCollapsed, UndefinedProp);
  if (ParFormatIsEmpty(written) && !frame) return nullptr;
  TXML* pPr = parent->AddWChild("pPr");

  if (Defined(get(ppFirstIndent)) || Defined(get(ppLeftIndent)) || Defined(get(ppRightIndent))) {
    TXML* ind = pPr->AddWChild("ind");
    if (Defined(get(ppLeftIndent))) ind->AddWAttrInt("left", get(ppLeftIndent));
    if (Defined(get(ppFirstIndent))) {
      // A negative first-line indent is written as a positive hanging one: -360 becomes hanging
      // 360.
      if (get(ppFirstIndent) < 0)
        ind->AddWAttrInt("hanging", -get(ppFirstIndent));
      else
        ind->AddWAttrInt("firstLine", get(ppFirstIndent));
    }
    if (Defined(get(ppRightIndent))) ind->AddWAttrInt("right", get(ppRightIndent));
  }
  if (Defined(get(ppSpaceBefore)) || Defined(get(ppSpaceAfter)) || Defined(get(ppLineSpacing))) {
    TXML* spacing = pPr->AddWChild("spacing");
    const auto space = [&](int prop, const char* name, const char* autoName) {
      const int32_t v = get(prop);
      if (!Defined(v)) return;
      // The value -20 stands for automatic spacing. It is written as 280 with the automatic
      // attribute set, and any other value is written as it is with the attribute off.
      spacing->AddWAttrInt(name, v == -20 ? 280 : v);
      spacing->AddWAttr(autoName, v == -20 ? "1" : "0");
    };
    space(ppSpaceBefore, "before", "beforeAutospacing");
    space(ppSpaceAfter, "after", "afterAutospacing");
    const int32_t line = get(ppLineSpacing);
    if (Defined(line)) {
      const int32_t rule = get(ppLineRule);
      // With a rule other than 0 the line value is a multiple of single spacing, where 240 is one
      // line. With rule 0 it is a height whose sign tells the kind: -300 means exactly 300 and 300
      // at least 300.
      if (rule != 0) {
        spacing->AddWAttrInt("line", line);
        spacing->AddWAttr("lineRule", "auto");
      } else if (line < 0) {
        spacing->AddWAttrInt("line", -line);
        spacing->AddWAttr("lineRule", "exact");
      } else {
        spacing->AddWAttrInt("line", line);
        spacing->AddWAttr("lineRule", "atLeast");
      }
    }
  }
  if (Defined(get(ppList)) || Defined(get(ppListLevel))) {
    TXML* numPr = pPr->AddWChild("numPr");
    if (Defined(get(ppListLevel))) ValInt(numPr, "ilvl", get(ppListLevel));
    // The list's handle is turned into its number in the numbering part. List 0 gives numId 0,
    // which takes a paragraph out of its style's list.
    if (Defined(get(ppList))) ValInt(numPr, "numId", ListNumber(static_cast<uint32_t>(get(ppList))));
  }
  if (Defined(get(ppAlignment))) {
    static constexpr const char* jc[] = {"left", "center", "right", "both"};
    const int32_t a = get(ppAlignment);
    // An alignment outside the four names writes no element, and the style's alignment then holds.
    if (a >= 0 && a <= 3) Val(pPr, "jc", jc[a]);
  }
  static constexpr struct {
    int Prop;
    const char* Name;
  } onOff[] = {{ppKeepWithNext, "keepNext"},
               {ppKeepTogether, "keepLines"},
               {ppPageBreakBefore, "pageBreakBefore"},
               {ppWidowControl, "widowControl"},
               {ppNoHyphenation, "suppressAutoHyphens"}};
  for (const auto& p : onOff)
    if (Defined(get(p.Prop))) OnOff(pPr, p.Name, get(p.Prop));
  if (Defined(get(ppNoSpaceSameStyle))) OnOff(pPr, "contextualSpacing", get(ppNoSpaceSameStyle));
  if (Defined(get(ppNoLineNumbers))) OnOff(pPr, "suppressLineNumbers", get(ppNoLineNumbers));
  if (!StyleMode && Defined(get(ppStyle)) && get(ppStyle) != 0) Val(pPr, "pStyle", Utf16ToUtf8(StyleId(get(ppStyle))));
  if (Defined(get(ppOutlineLevel))) ValInt(pPr, "outlineLvl", get(ppOutlineLevel));
  if (Defined(get(ppTabTable))) WriteTabs(f, pPr);
  if (Defined(get(ppCollapsed)) && get(ppCollapsed) > 0 && EditOptions.ColH == 0) pPr->AddChild("w15:collapsed");
  const int32_t setIndex = get(ppBorderSet);
  if (Defined(setIndex)) {
    if (const TBorderSet* set = GetBorderSet(setIndex)) {
      TXML* pBdr = pPr->AddWChild("pBdr");
      static constexpr struct {
        int Side;
        const char* Name;
      } sides[] = {{bsLeft, "left"}, {bsRight, "right"}, {bsTop, "top"}, {bsBottom, "bottom"}, {bsBetween, "between"}};
      // Makes WriteBorder add the distance to the text. It is switched off again straight after
      // the sides.
      BorderMode = true;
      for (const auto& s : sides)
        if (set->Sides[s.Side].Style != BorderNone || setIndex == 0)
          WriteBorder(set->Sides[s.Side], pBdr->AddWChild(s.Name));
      BorderMode = false;
      // If no side was written the element goes away again. It was appended last, so it is the
      // last child of the properties.
      if (pBdr->Count() == 0) {
        pPr->Delete(pPr->Count() - 1);
        ReleaseXmlTree(pBdr);
      }
    }
  }
  if (Defined(get(ppShading))) {
    TXML* shd = pPr->AddWChild("shd");
    shd->AddWVal("clear");
    shd->AddWAttr("fill", DocxColor(get(ppShading)));
  }
  if (frame) {
    TXML* fp = pPr->AddWChild("framePr");
    // For a drop cap, the field's NoteClass holds the kind (1 dropped, 2 in the margin), Number
    // the height in lines and Scratch the distance to the text.
    const int kind = DropCap->NoteClass;
    fp->AddWAttr("dropCap", kind == 1 ? "drop" : kind == 2 ? "margin" : "none");
    fp->AddWAttrInt("lines", DropCap->Number);
    if (DropCap->Scratch > 0) fp->AddWAttrInt("hSpace", DropCap->Scratch);
    fp->AddWAttr("wrap", "auto");
    fp->AddWAttr("vAnchor", "text");
    fp->AddWAttr("hAnchor", kind == 1 ? "text" : "page");
  }
  return pPr;
}

void TDocxWriter::WriteBorder(const TBorderSide& side, TXML* element) {
  if (const char* name = BorderStyleName(side.Style)) element->AddWVal(name);
  // Converts twips to eighths of a point, dropping any fraction: 15 twips are 15 * 8 / 20 = 6,
  // which is three quarters of a point. The spacing below becomes whole points.
  element->AddWAttrInt("sz", side.Width * 8 / 20);
  if (BorderMode) element->AddWAttrInt("space", side.Spacing / 20);
  element->AddWAttr("color", DocxColor(side.Color));
}

// Writes tab stops as changes to a base set. With base stops at 720 and 1440 and own stops at 720
// and 2880, it clears 1440 and adds 2880.
void TDocxWriter::WriteTabs(const TParFormat& format, TXML* parent) {
  const int32_t own = ParFormatGetProp(format, ppTabTable);
  // An index of 0 or less means no stops, and each stop of the base is then cleared.
  const TTabTable* mine = own > 0 ? &GetTabManager().Get(own) : nullptr;
  // The stops the format is compared with: the paragraph style's, or for a
  // style the stops of its based-on chain.
  int32_t baseStyle = -1;
  if (StyleMode) {
    const int32_t self = ParFormatGetProp(format, ppStyle);
    // A style is compared with the style it is based on. Without a valid one there is no base, so
    // nothing is cleared and its own stops are simply written.
    if (self >= 0 && self < DocFormats(D).Styles->Count()) baseStyle = DocFormats(D).Styles->Style(self)->BasedOn;
  } else {
    baseStyle = ParStyle;
  }
  const TTabTable* base = nullptr;
  if (baseStyle >= 0 && baseStyle < static_cast<int32_t>(StylePars.size())) {
    const int32_t t = ParFormatGetProp(StylePars[baseStyle], ppTabTable);
    if (t > 0) base = &GetTabManager().Get(t);
  }
  std::vector<int32_t> clear;
  std::vector<TTabStop> add;
  if (base)
    for (int i = 0; i < base->Count(); ++i)
      if (!mine || !TabListHasPos(*mine, TabStopPos(base->Stop(i)))) clear.push_back(TabStopPos(base->Stop(i)));
  if (mine)
    for (int i = 0; i < mine->Count(); ++i) {
      const TTabStop stop = mine->Stop(i);
      bool inBase = false;
      // A style writes all its own stops, including those its base has. Only paragraphs leave out
      // the stops they share with their style.
      if (base && !StyleMode)
        for (int k = 0; k < base->Count(); ++k) inBase = inBase || base->Stop(k) == stop;
      if (!inBase) add.push_back(stop);
    }
  if (clear.empty() && add.empty()) return;
  TXML* tabs = parent->AddWChild("tabs");
  for (const int32_t pos : clear) {
    TXML* tab = tabs->AddWChild("tab");
    tab->AddWVal("clear");
    tab->AddWAttrInt("pos", pos);
  }
  static constexpr const char* align[] = {"left", "center", "right", "decimal", "bar"};
  static constexpr const char* leader[] = {"none", "dot", "hyphen", "underscore"};
  for (const TTabStop stop : add) {
    TXML* tab = tabs->AddWChild("tab");
    // Alignments and leaders beyond the tables are held to the last entry, so an unexpected number
    // cannot read outside them.
    tab->AddWVal(align[std::min<int>(TabStopAlign(stop), 4)]);
    tab->AddWAttrInt("pos", TabStopPos(stop));
    tab->AddWAttr("leader", leader[std::min<int>(TabStopLeader(stop), 3)]);
  }
}

// ---------------------------------------------------------------------------
// Styles

int32_t TDocxWriter::ListNumber(uint32_t listHandle) const {
  // A list's number is its place in ListNumbers plus one, the same number that WriteNumberingPart
  // gives its elements. No list, or a list that was not collected, gives 0.
  if (listHandle == 0) return 0;
  for (size_t i = 0; i < ListNumbers.size(); ++i)
    if (DocLists(D).AutoLists[static_cast<size_t>(ListNumbers[i])]->Handle() == listHandle)
      return static_cast<int32_t>(i) + 1;
  return 0;
}

// Out-of-range indexes get the document defaults, so callers may pass -1 for no style.
const TCharFormat& TDocxWriter::StyleChar(int32_t style) const {
  if (style < 0 || style >= static_cast<int32_t>(StyleChars.size())) return DefaultChar;
  return StyleChars[static_cast<size_t>(style)];
}

const TParFormat& TDocxWriter::StylePar(int32_t style) const {
  if (style < 0 || style >= static_cast<int32_t>(StylePars.size())) return DefaultPar;
  return StylePars[static_cast<size_t>(style)];
}

std::u16string TDocxWriter::StyleId(int32_t style) const {
  if (style < 0 || style >= static_cast<int32_t>(StyleIds.size())) return u"Style";
  return StyleIds[static_cast<size_t>(style)];
}

// Collects what the other steps look up: style ids, complete style formats, list numbers and
// linked levels. It has to run before the body, the styles and the numbering are written. It also
// appends note-reference styles to the document's own list, which RemoveTemporaryStyles has to
// take out again.
void TDocxWriter::PrepareDocxStyles() {
  TStyleList& styles = *DocFormats(D).Styles;
  // The temporary note-reference styles.
  const bool wants[2] = {Save.HasFootnotes, Save.HasEndnotes};
  for (int kind = 0; kind < 2; ++kind) {
    if (!wants[kind]) continue;
    TStyle* style = styles.NewStyle();
    style->BuiltInId = kind == 0 ? 38 : 42;
    style->InternalName = kind == 0 ? u"Footnote Reference" : u"Endnote Reference";
    style->DisplayName = style->InternalName;
    style->CharFormat = DocNotes(D).NoteReferenceFormats[kind];
    style->Next = 0;
    // Taken before the append, so it is the index of the first temporary style. Everything from
    // there on counts as temporary.
    if (FirstTempStyle < 0) FirstTempStyle = styles.Count();
    RefStyle[kind] = styles.Append(style);
  }

  // Ids, from the last style to the first.
  const int32_t count = styles.Count();
  StyleIds.assign(static_cast<size_t>(count), std::u16string());
  std::set<std::u16string> taken;
  int32_t counter = 0;
  // Going backwards gives the plain name to the later of two styles that clash, and the temporary
  // ones come first of all. "Heading 1" becomes "Heading1", and an earlier style with the same
  // letters gets a counted id such as "Style0".
  for (int32_t i = count - 1; i >= 0; --i) {
    const TStyle& style = *styles.Style(i);
    const std::u16string& name = style.InternalName.empty() ? style.DisplayName : style.InternalName;
    std::u16string id;
    for (const char16_t c : name)
      if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) id += c;
    // A name without ASCII letters or digits leaves nothing to build an id from, so it gets a
    // counted one too. The loop below also covers a style that is really called "Style0".
    if (id.empty() || taken.count(id)) id = Utf8ToUtf16("Style" + std::to_string(counter++));
    while (taken.count(id)) id = Utf8ToUtf16("Style" + std::to_string(counter++));
    taken.insert(id);
    StyleIds[static_cast<size_t>(i)] = id;
  }

  // The defaults and the computed formats.
  DefaultChar = GetDefaultCharFormat();
  // Ten points, in half points. WriteStylesPart writes the same size as the document default, and
  // the two have to agree, because a run equal to the default leaves its size out.
  DefaultChar[cpSize] = 20;
  const int32_t firstMain = std::max(0, DocCore(D).StoryStart(stMain));
  if (firstMain < DocCore(D).ParCount()) {
    const TPar& par = *DocCore(D).GetPar(firstMain);
    TCharFormat first = GetDefaultCharFormat();
    const uint8_t* p = par.Text->Data();
    const uint8_t* e = p + par.Text->Length();
    // Only the codes in front of the first character are read. The language in force there becomes
    // the document's default language.
    for (; p < e && IsCodeAt(p); p += InlineCodeSize)
      if (IsFormatCode(CodeAt(p))) first[CodeAt(p)] = CodeValueAt(p);
    DefaultChar[cpLanguage] = first[cpLanguage];
  }
  TParFormat& defaultPar = DefaultPar;
  ParFormatClear(defaultPar);
  // Each property gets a value, so that comparing with these defaults never meets an undefined
  // one. The lines below set those whose default is not 0, such as a line spacing of 240 with rule
  // 1, which is single spacing.
  for (int n = 0; n < ParPropCount; ++n) ParFormatSetProp(defaultPar, n, 0);
  ParFormatSetProp(defaultPar, ppLineSpacing, 240);
  ParFormatSetProp(defaultPar, ppLineRule, 1);
  ParFormatSetProp(defaultPar, ppOutlineLevel, 9);
  ParFormatSetProp(defaultPar, ppShading, AutoColor);
  StyleChars.assign(static_cast<size_t>(count), DefaultChar);
  StylePars.assign(static_cast<size_t>(count), defaultPar);
  for (int32_t i = 0; i < count; ++i) {
    TCharFormat c;
    TParFormat p;
    CharFormatClear(c);
    ParFormatClear(p);
    // Collects what the style and its based-on chain define, and the fill below completes it from
    // the defaults. The stored formats are thus complete, as the comparison that reduces a
    // paragraph or run to its differences needs.
    ApplyStyleChain(*styles.Style(i), &c, &p, scOnlyDefined);
    CharFormatFillUndefined(c, DefaultChar);
    ParFormatFillUndefined(p, defaultPar);
    ParFormatSetProp(p, ppStyle, i);
    StyleChars[static_cast<size_t>(i)] = c;
    StylePars[static_cast<size_t>(i)] = p;
  }

  // The lists in use: those of the paragraphs and of the styles.
  std::set<uint32_t> used;
  for (int32_t i = 0; i < DocCore(D).ParCount(); ++i) {
    const int32_t list = ParFormatGetProp(DocCore(D).GetPar(i)->Format, ppList);
    if (Defined(list) && list != 0) used.insert(static_cast<uint32_t>(list));
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t list = ParFormatGetProp(styles.Style(i)->ParFormat, ppList);
    if (Defined(list) && list != 0) used.insert(static_cast<uint32_t>(list));
  }
  // Holds indexes into AutoLists in document order, skipping unused lists. If only lists 0 and 3
  // are used, they get the numbers 1 and 2.
  ListNumbers.clear();
  for (size_t i = 0; i < DocLists(D).AutoLists.size(); ++i)
    if (used.count(DocLists(D).AutoLists[i]->Handle())) ListNumbers.push_back(static_cast<int32_t>(i));

  // A style with its own list level is that level's linked style.
  LevelStyles.clear();
  for (int32_t i = 0; i < count; ++i) {
    const TParFormat& f = styles.Style(i)->ParFormat;
    const int32_t list = ParFormatGetProp(f, ppList), level = ParFormatGetProp(f, ppListLevel);
    // When several styles claim the same level of a list, the last one keeps it, since the later
    // entry replaces the earlier. Only values in the style's own format count, not inherited ones.
    if (Defined(list) && list != 0 && Defined(level)) LevelStyles[LevelKey(static_cast<uint32_t>(list), level)] = i;
  }
}

// Works from the end of the list, so it relies on nothing having been appended behind the
// temporary styles. Each is taken out of the list and then freed, and resetting the index makes a
// second call do nothing.
void TDocxWriter::RemoveTemporaryStyles() {
  if (FirstTempStyle < 0) return;
  TStyleList& styles = *DocFormats(D).Styles;
  while (styles.Count() > FirstTempStyle) {
    const int last = styles.Count() - 1;
    TStyle* style = styles.Style(last);
    styles.Delete(last);
    delete style;
  }
  FirstTempStyle = -1;
}

void TDocxWriter::WriteStylesPart() {
  // Stays on for the whole part, so the property writer omits style references and drop cap frames
  // and compares tabs with the based-on style. It is reset at the end, before body paragraphs can
  // use it.
  StyleMode = true;
  AddOverride("/word/styles.xml", BuildWmlContentType("styles"));
  AddRelationship(Document, BuildRelationshipType("styles"), "styles.xml");
  TXML* root = AddPart("word/styles.xml", "w:styles");
  root->AddNamespaceAttrs({"xmlns:r", "xmlns:w"},
                          {"/officeDocument/2006/relationships", "/wordprocessingml/2006/main"});

  TXML* defaults = root->AddWChild("docDefaults");
  TCharFormat runDefaults;
  CharFormatClear(runDefaults);
  // These defaults have to match DefaultChar and DefaultPar. Properties equal to those are left
  // out elsewhere, so a reader would get a different value if the two drifted apart.
  runDefaults[cpFont] = DefaultChar[cpFont];
  runDefaults[cpSize] = 20;
  runDefaults[cpLanguage] = DefaultChar[cpLanguage];
  WriteRunProperties(runDefaults, defaults->AddWChild("rPrDefault"));
  TParFormat parDefaults;
  ParFormatClear(parDefaults);
  ParFormatSetProp(parDefaults, ppLineSpacing, 240);
  ParFormatSetProp(parDefaults, ppLineRule, 1);
  // Written as an explicit off, because DefaultPar counts widow control as 0.
  ParFormatSetProp(parDefaults, ppWidowControl, 0);
  WriteParagraphProperties(parDefaults, defaults->AddWChild("pPrDefault"));

  const TStyleList& styles = *DocFormats(D).Styles;
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyle& style = *styles.Style(i);
    // The temporary note-reference styles are the character styles of the package. The document's
    // own are written as paragraph styles.
    const bool character = FirstTempStyle >= 0 && i >= FirstTempStyle;
    TXML* e = root->AddWChild("style");
    e->AddWAttr("type", character ? "character" : "paragraph");
    if (i == 0) e->AddWAttr("default", "1");
    e->AddWAttrW("styleId", StyleId(i));
    std::u16string name = style.InternalName.empty() ? style.DisplayName : style.InternalName;
    if (style.HasLowerCaseWordName())
      for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    root->Child(root->Count() - 1)->AddWChild("name")->AddWValW(name);
    TCharFormat ownChar = style.CharFormat;
    TParFormat ownPar = style.ParFormat;
    // A style that names itself or a missing style as its base is written without one.
    const bool based = style.BasedOn >= 0 && style.BasedOn < styles.Count() && style.BasedOn != i;
    if (based) {
      e->AddWChild("basedOn")->AddWValW(StyleId(style.BasedOn));
      const TCharFormat& base = StyleChar(style.BasedOn);
      for (const int p : {cpBold, cpItalic, cpStrike, cpDoubleStrike, cpSmallCaps, cpAllCaps, cpShadow, cpOutline,
                          cpEmboss, cpEngrave})
        if (ownChar[p] == 1 && base[p] == 1) ownChar[p] = UndefinedProp;
    }
    const int32_t list = ParFormatGetProp(ownPar, ppList);
    // Being in no list needs saying only when the base style has one, where numId 0 turns it off.
    // Otherwise the list and a level of 0 are dropped.
    if (list == 0 && (!based || ParFormatGetProp(StylePar(style.BasedOn), ppList) == 0)) {
      ParFormatSetProp(ownPar, ppList, UndefinedProp);
      if (ParFormatGetProp(ownPar, ppListLevel) == 0) ParFormatSetProp(ownPar, ppListLevel, UndefinedProp);
    }
    if (style.Next >= 0 && style.Next < styles.Count() && style.Next != i)
      e->AddWChild("next")->AddWValW(StyleId(style.Next));
    if (ownChar[cpCharStyle] == -1) ownChar[cpCharStyle] = UndefinedProp;
    WriteRunProperties(ownChar, e);
    if (!character) WriteParagraphProperties(ownPar, e);
    if (style.Shortcut != 0) AddPrivateItem(e, "hotKey", Utf8ToUtf16(std::to_string(style.Shortcut)));
  }
  StyleMode = false;
}

// ---------------------------------------------------------------------------
// Numbering

void TDocxWriter::WriteNumberingPart() {
  // Without lists in use there is no part, and so no content type and no relationship for it
  // either.
  if (ListNumbers.empty()) return;
  AddOverride("/word/numbering.xml", BuildWmlContentType("numbering"));
  AddRelationship(Document, BuildRelationshipType("numbering"), "numbering.xml");
  TXML* root = AddPart("word/numbering.xml", "w:numbering");
  root->AddNamespaceAttrs(
      {"xmlns:ve", "xmlns:o", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:wp", "xmlns:w10", "xmlns:w", "xmlns:wne"},
      {"/markup-compatibility/2006", "urn:schemas-microsoft-com:office:office", "/officeDocument/2006/relationships",
       "/officeDocument/2006/math", "urn:schemas-microsoft-com:vml", "/drawingml/2006/wordprocessingDrawing",
       "urn:schemas-microsoft-com:office:word", "/wordprocessingml/2006/main",
       "http://schemas.microsoft.com/office/word/2006/wordml"});
  TXML* savedMediaPart = MediaPart;
  // The bullets' pictures are registered while this part is the current one, so that their
  // relationship ids belong to it. The earlier part is put back at the end.
  MediaPart = root;
  const int n = static_cast<int>(ListNumbers.size());

  // Picture bullets.
  PictureBulletIds.clear();
  int32_t nextBullet = 0;
  // A pass of its own, because the format wants all picture bullets before the list definitions,
  // and the definitions before the w:num elements. The levels later find their bullet's id through
  // the map.
  for (int i = n - 1; i >= 0; --i) {
    const TAutoList& list = *DocLists(D).AutoLists[static_cast<size_t>(ListNumbers[static_cast<size_t>(i)])];
    const int levels = list.IsSimple() ? 1 : ListLevelCount;
    for (int l = 0; l < levels; ++l) {
      const TListLevel& level = list.Levels[l];
      if (!level.Picture) continue;
      const std::string_view extension = PictureExtension(level.Picture->Data);
      // A picture of another kind gets no id and no entry in the map, so its level is written
      // without a picture bullet and the ids stay consecutive.
      if (extension.empty()) continue;
      const int32_t id = nextBullet++;
      PictureBulletIds[LevelKey(list.Handle(), l)] = id;
      const std::string rel =
          AddMediaBytes(std::string(level.Picture->Data.begin(), level.Picture->Data.end()), extension);
      TXML* bullet = root->AddWChild("numPicBullet");
      bullet->AddWAttrInt("numPicBulletId", id);
      WriteVmlPicture(rel, level.Picture->Width, level.Picture->Height, 100, 100, bullet);
    }
  }

  for (int i = n - 1; i >= 0; --i) {
    const TAutoList& list = *DocLists(D).AutoLists[static_cast<size_t>(ListNumbers[static_cast<size_t>(i)])];
    TXML* abstract = root->AddWChild("abstractNum");
    // The loops run from the last list to the first, but the number comes from the list's place
    // and not from the order of writing. It is the number that ListNumber returns for the
    // paragraphs.
    abstract->AddWAttrInt("abstractNumId", i + 1);
    Val(abstract, "multiLevelType", list.IsSimple() ? "singleLevel" : "multilevel");
    const int levels = list.IsSimple() ? 1 : ListLevelCount;
    for (int l = 0; l < levels; ++l) {
      const TListLevel& level = list.Levels[l];
      TXML* lvl = abstract->AddWChild("lvl");
      lvl->AddWAttrInt("ilvl", l);
      ValInt(lvl, "start", level.StartNumber);
      if (const char* format = NumberFormatName(level.NumberType)) Val(lvl, "numFmt", format);
      const auto bullet = PictureBulletIds.find(LevelKey(list.Handle(), l));
      if (bullet != PictureBulletIds.end()) ValInt(lvl, "lvlPicBulletId", bullet->second);
      TCharFormat labelChar = level.CharFormat;
      labelChar[cpCharStyle] = UndefinedProp;
      // A picture bullet follows the size of its level's label, so a fixed
      // picture size is written as that size.
      if (level.Picture && bullet != PictureBulletIds.end() && level.PictureSize != VariablePictureSize)
        labelChar[cpSize] = level.PictureSize;
      WriteRunProperties(labelChar, lvl);
      TParFormat labelPar = level.ParFormat;
      // A level must not name a style or a list in its paragraph properties. The style linked to
      // it is written as an element of the level itself, further down.
      ParFormatSetProp(labelPar, ppStyle, UndefinedProp);
      ParFormatSetProp(labelPar, ppList, UndefinedProp);
      ParFormatSetProp(labelPar, ppListLevel, UndefinedProp);
      // Keeps the tab stops from being compared with the style of the paragraph written last, and
      // keeps a drop cap frame out.
      StyleMode = true;
      WriteParagraphProperties(labelPar, lvl);
      StyleMode = false;
      Val(lvl, "lvlJc", level.Alignment == laCentre ? "center" : level.Alignment == laRight ? "right" : "left");
      std::u16string text;
      for (const char16_t c : level.LevelText)
        if (c <= 8) {
          text += u'%';
          text += static_cast<char16_t>(u'1' + c);
        } else {
          text += c;
        }
      lvl->AddWChild("lvlText")->AddWValW(text);
      Val(lvl, "suff", level.Follow == lfSpace ? "space" : level.Follow == lfNothing ? "nothing" : "tab");
      // A restart value of 0 means that the level's numbering goes on and is not reset by a higher
      // level.
      if (level.NoRestart) ValInt(lvl, "lvlRestart", 0);
      if (level.Legal) lvl->AddWChild("isLgl");
      const auto linked = LevelStyles.find(LevelKey(list.Handle(), l));
      if (linked != LevelStyles.end()) lvl->AddWChild("pStyle")->AddWValW(StyleId(linked->second));
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    TXML* num = root->AddWChild("num");
    num->AddWAttrInt("numId", i + 1);
    ValInt(num, "abstractNumId", i + 1);
  }
  MediaPart = savedMediaPart;
}

// ---------------------------------------------------------------------------
// Settings and document properties

void TDocxWriter::WriteSettingsPart() {
  AddOverride("/word/settings.xml", BuildWmlContentType("settings"));
  AddRelationship(Document, BuildRelationshipType("settings"), "settings.xml");
  TXML* root = AddPart("word/settings.xml", "w:settings");
  root->AddNamespaceAttrs(
      {"xmlns:o", "xmlns:r", "xmlns:m", "xmlns:v", "xmlns:w10", "xmlns:w", "xmlns:sl"},
      {"urn:schemas-microsoft-com:office:office", "/officeDocument/2006/relationships", "/officeDocument/2006/math",
       "urn:schemas-microsoft-com:vml", "urn:schemas-microsoft-com:office:word", "/wordprocessingml/2006/main",
       "/schemaLibrary/2006/main"});
  static constexpr const char* zoomKinds[] = {"none", "bestFit", "textFit", "fullPage", "fullPage"};
  TXML* zoom = root->AddWChild("zoom");
  // A fit mode above 4 is written as "none", which also keeps the index inside the table.
  zoom->AddWVal(zoomKinds[DocView(D).FitMode <= 4 ? DocView(D).FitMode : 0]);
  zoom->AddWAttrInt("percent", DocZoom(D).Zoom);
  ValInt(root, "defaultTabStop", DocFormats(D).DefaultTabInterval);
  // The hyphenation settings, in the order the settings part keeps them.
  if (DocFormats(D).HyphSettings.Automatic) root->AddWChild("autoHyphenation");
  // Kept between 0 and 31680 twips, which is 22 inches.
  ValInt(root, "hyphenationZone", std::clamp(DocFormats(D).HyphSettings.Zone, 0, 31680));
  if (!DocFormats(D).HyphSettings.Capitals) root->AddWChild("doNotHyphenateCaps");
  const auto notes = [&](const char* props, const char* name) {
    TXML* pr = root->AddWChild(props);
    // Names the two separator notes, 0 and 1, that EnsureNotesPart puts at the head of each notes
    // part. A change to the ids has to be made in both places.
    for (int id = 0; id < 2; ++id) pr->AddWChild(name)->AddWAttrInt("id", id);
  };
  if (Save.HasFootnotes) notes("footnotePr", "footnote");
  if (Save.HasEndnotes) notes("endnotePr", "endnote");
  // These switches hold for the whole document in the package, while the model keeps them per
  // section. The section at the start of the main text decides.
  if (const TSection* first = DocSections(D).GetSectionOfPar(std::max(0, DocCore(D).StoryStart(stMain)))) {
    const TPageParams& g = first->PageParams;
    if (g.OddEvenHeaders == 1) root->AddWChild("evenAndOddHeaders");
    if (g.MirrorMargins == 1) root->AddWChild("mirrorMargins");
  }
}

void TDocxWriter::WriteDocPropsParts() {
  const TDocProps& props = DocInfo(D).Properties;
  AddOverride("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  TXML* core = AddPart("docProps/core.xml", "cp:coreProperties");
  core->AddNamespaceAttrs(
      {"xmlns:cp", "xmlns:dc", "xmlns:dcterms", "xmlns:dcmitype", "xmlns:xsi"},
      {"/package/2006/metadata/core-properties", "http://purl.org/dc/elements/1.1/", "http://purl.org/dc/terms/",
       "http://purl.org/dc/dcmitype/", "http://www.w3.org/2001/XMLSchema-instance"});
  const auto text = [](TXML* parent, const char* name, const std::u16string& value) {
    // An empty property is left out instead of being written as an empty element.
    if (!value.empty()) parent->AddChild(name)->Text = value;
  };
  // The properties the user gave, else what the document keeps itself.
  const std::u16string& author = props.Author.empty() ? DocFiles(D).Author : props.Author;
  const std::u16string& savedBy = props.Auto.LastSavedBy.empty() ? DocFiles(D).LastSavedBy : props.Auto.LastSavedBy;
  const double created = props.Auto.Created != 0 ? props.Auto.Created : DocFiles(D).CreationTime;
  // For the last change the document's own save time comes first, the other way round from the
  // creation time, where the stored property wins.
  const double modified = DocFiles(D).LastSaveTime != 0 ? DocFiles(D).LastSaveTime : props.Auto.Modified;
  if (!author.empty()) {
    text(core, "dc:creator", author);
    // The last editor is written only if there is an author, and the author's name stands in when
    // no editor is known.
    text(core, "cp:lastModifiedBy", savedBy.empty() ? author : savedBy);
  }
  const auto time = [&](const char* name, double value) {
    TXML* e = core->AddChild(name);
    e->AddAttr("xsi:type", "dcterms:W3CDTF");
    e->Text = Utf8ToUtf16(W3cTime(value));
  };
  if (created != 0) time("dcterms:created", created);
  // A time of 0 means unknown. A change time equal to the creation time is not written, as it
  // would add nothing.
  if (modified != 0 && modified != created) time("dcterms:modified", modified);
  if (props.Auto.Printed != 0) core->AddChild("cp:lastPrinted")->Text = Utf8ToUtf16(W3cTime(props.Auto.Printed));
  text(core, "dc:title", props.Title);
  text(core, "dc:subject", props.Subject);
  text(core, "cp:category", props.Category);
  text(core, "cp:keywords", props.Keywords);
  // A save of only a fragment carries no revision number.
  if (!(Save.Options.Flags & sfFragment)) core->AddChild("cp:revision")->SetTextInt(props.Auto.Revision);
  text(core, "cp:version", props.Auto.Version);
  text(core, "dc:description", props.Comments);

  AddOverride("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
  TXML* app = AddPart("docProps/app.xml", "Properties");
  app->AddNamespaceAttrs({"xmlns", "xmlns:vt"},
                         {"/officeDocument/2006/extended-properties", "/officeDocument/2006/docPropsVTypes"});
  const auto number = [&](const char* name, int32_t value) {
    // Counts of 0 are left out here, whereas the paragraph count below is written whatever its
    // value.
    if (value > 0) app->AddChild(name)->SetTextInt(value);
  };
  number("Characters", props.Auto.Characters);
  number("CharactersWithSpaces", props.Auto.CharactersWithSpaces);
  number("Words", props.Auto.Words);
  number("Pages", props.Auto.Pages);
  text(app, "Manager", props.Manager);
  text(app, "Company", props.Company);
  app->AddChild("Paragraphs")->SetTextInt(DocCore(D).StoryCounts[stMain]);
  app->AddChild("Application")->Text = u"Kestrane Word Processor";
  AddPrivateItem(app, "appVersion", u"4.4.5.6");
  // The caret is stored only when the option flag asks for it and the save is not a copy. A
  // paragraph or offset of 0 is left out, so a missing item stands for the start.
  if ((LoadSaveOptions.Flags & 0x08) && !(Save.Options.Flags & sfCopy)) {
    const TTextPos caret = DocSelection(D).Caret.Pos;
    if (caret.Par > 0) AddPrivateItem(app, "caretPosPar", Utf8ToUtf16(std::to_string(caret.Par)));
    if (caret.Offset > 0) AddPrivateItem(app, "caretPosChar", Utf8ToUtf16(std::to_string(caret.Offset)));
  }
}
