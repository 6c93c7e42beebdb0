// Character, paragraph, tab and table-row properties as Word 97 sprms.
#include <algorithm>
#include <vector>

#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordWriteContext.h"
#include "foundation/core/Memory.h"

namespace wordwrite {

namespace {

// Passed as the excluded colour when a highlight is matched, so that a white highlight never takes
// a standard number and goes out as shading instead.
constexpr uint32_t WhiteColor = 0x00FFFFFF;

// A sprm is its 16-bit code followed directly by the operand. These three helpers differ only in
// operand width, which must be the one the code calls for, since a reader finds the next sprm by
// it. Negative values go out in two's complement, -20 in 16 bits as 0xFFEC.
void Sprm8(std::string& out, uint16_t sprm, int32_t v) {
  Put16(out, sprm);
  Put8(out, static_cast<uint32_t>(v));
}
void Sprm16(std::string& out, uint16_t sprm, int32_t v) {
  Put16(out, sprm);
  Put16(out, static_cast<uint32_t>(v));
}
void Sprm32(std::string& out, uint16_t sprm, int32_t v) {
  Put16(out, sprm);
  Put32(out, static_cast<uint32_t>(v));
}

// Gives the number of a standard colour, an index into StandardColors, for the older sprms that
// have no room for a full colour.
int32_t Nearest(int32_t color, uint32_t excluded = 0xFFFFFFFF) {
  return NearestStandardColor(static_cast<uint32_t>(color), excluded);
}

// The automatic colour counts as standard, so it does not by itself call for the extra full-colour
// records.
bool IsStandard(int32_t color) { return color == AutoColor || !IsNonStandardColor(static_cast<uint32_t>(color)); }

// The tab stops of a tab-table index (none for 0).
std::vector<TTabStop> Stops(int32_t index) {
  // An undefined index and 0 both give an empty list. A caller that must tell "not set" from "no
  // stops" has to look at the index itself.
  std::vector<TTabStop> stops;
  if (index == UndefinedProp || index <= 0) return stops;
  const TTabTable& table = GetTabManager().Get(index);
  for (int i = 0; i < table.Count(); ++i) stops.push_back(table.Stop(i));
  return stops;
}

// Compares positions only; a stop with another alignment or leader at the same place still counts
// as present.
bool HasPos(const std::vector<TTabStop>& stops, int32_t pos) {
  return std::any_of(stops.begin(), stops.end(), [pos](TTabStop s) { return TabStopPos(s) == pos; });
}

// Null for an index the style list does not know, so callers test the result before using it.
const TStyle* StyleAt(const TWordWriteContext& c, int32_t index) {
  const TStyleList& styles = *DocFormats(c.Doc).Styles;
  return styles.IsValidIndex(index) ? styles.Style(index) : nullptr;
}

}  // namespace

// Packs a border into four bytes, lowest first: width in eighths of a point, style, standard
// colour number, spacing in points. Lengths come in twips, so a width of 15 gives 15 * 8 / 20 = 6
// and a spacing of 40 gives 2. The width byte holds widths below 640 twips. No border is all ones,
// not zero.
uint32_t EncodeBrc80(int32_t width, int32_t style, int32_t color, int32_t spacing) {
  if (style == BorderNone || style == UndefinedProp) return 0xFFFFFFFF;
  // Styles 26 and 27 are replaced here by 14 and 15; for table cells EncodeRowSprms adds the real
  // numbers in a record of their own.
  int32_t s = style == 26 ? 14 : style == 27 ? 15 : style;
  return (static_cast<uint32_t>(width * 8 / 20) & 0xFF) | (static_cast<uint32_t>(s) & 0xFF) << 8 |
         (static_cast<uint32_t>(Nearest(color)) & 0xFF) << 16 | (static_cast<uint32_t>(spacing / 20) & 0xFF) << 24;
}

// The eight-byte border with its full colour and unmapped style. The length byte is left to the
// caller, unlike in PutShading.
void PutBrc97(std::string& out, int32_t width, int32_t style, int32_t color, int32_t spacing) {
  Put32(out, static_cast<uint32_t>(color));
  Put8(out, static_cast<uint32_t>(width * 8 / 20));
  Put8(out, static_cast<uint32_t>(style));
  Put16(out, static_cast<uint32_t>(spacing / 20));
}

// Writes the length byte and its ten bytes: an automatic foreground (high byte 0xFF), the colour
// as background, and pattern 0, which lets the background show plain. The caller has already
// written the sprm code.
void PutShading(std::string& out, int32_t color) {
  Put8(out, 10);
  Put32(out, 0xFF000000);
  Put32(out, static_cast<uint32_t>(color));
  Put16(out, 0);
}

// Appends a sprm for each defined property that has one and leaves out undefined ones, which then
// keep the value of the style. Sprms apply in order, so the reference style of a note goes first
// and the explicit properties after it override what it brings.
void EncodeCharSprms(const TWordWriteContext& c, const TCharFormat& f, std::string& out) {
  if (c.NoteReference) Sprm16(out, 0x4A30, c.IstdOfBuiltIn(c.Endnote ? 42 : 38));
  for (int n = 0; n < CharPropCount; ++n) {
    const int32_t v = f[n];
    if (v == UndefinedProp) continue;
    switch (n) {
      case cpFont:
        // One model font fills two of the font slots, so that plain Latin text and the other
        // non-East Asian characters look the same.
        Sprm16(out, 0x4A4F, c.FontNumber(v));
        Sprm16(out, 0x4A51, c.FontNumber(v));
        break;
      case cpSize: Sprm16(out, 0x4A43, v); break;
      case cpBold: Sprm8(out, 0x0835, v); break;
      case cpItalic: Sprm8(out, 0x0836, v); break;
      case cpStrike: Sprm8(out, 0x0837, v); break;
      case cpDoubleStrike: Sprm8(out, 0x2A53, v); break;
      case cpUnderline: Sprm8(out, 0x2A3E, v); break;
      case cpUnderlineColor: Sprm32(out, 0x6877, v); break;
      // No sprm is written for a character style; the only style number this function puts out is
      // that of note references.
      case cpCharStyle: break;
      case cpSmallCaps: Sprm8(out, 0x083A, v); break;
      case cpAllCaps: Sprm8(out, 0x083B, v); break;
      case cpShadow: Sprm8(out, 0x0839, v); break;
      case cpOutline: Sprm8(out, 0x0838, v); break;
      case cpEmboss: Sprm8(out, 0x0858, v); break;
      case cpEngrave: Sprm8(out, 0x0854, v); break;
      case cpColor:
        // The nearest standard colour serves readers that know only the old sprm. The exact colour
        // must follow it, because the later sprm wins where both are understood.
        Sprm8(out, 0x2A42, Nearest(v));
        Sprm32(out, 0x6870, v);
        break;
      case cpHighlight: {
        // The highlight sprm can hold only a standard colour number. An automatic colour gives 0
        // and an exact match its number; any other colour, white included, is kept exactly as
        // character shading.
        const int32_t ico = Nearest(v, WhiteColor);
        if (v == AutoColor || (ico > 0 && static_cast<int32_t>(StandardColors[ico]) == v)) {
          Sprm8(out, 0x2A0C, v == AutoColor ? 0 : ico);
        } else {
          Put16(out, 0xCA71);
          PutShading(out, v);
        }
        break;
      }
      case cpScript: Sprm8(out, 0x2A48, v); break;
      case cpScale: Sprm16(out, 0x4852, v); break;
      case cpSpacing: Sprm16(out, 0x8840, v); break;
      // The sprm counts half-points, so an offset of 3 is written as 6.
      case cpOffset: Sprm16(out, 0x4845, v * 2); break;
      case cpKerning: Sprm16(out, 0x484B, v); break;
      case cpLanguage:
        Sprm16(out, 0x486D, v);
        Sprm16(out, 0x4873, v);
        break;
      default: break;
    }
  }
}

// Writes the tab stops as a change against what is inherited: positions to delete, then stops to
// add. A reader applies the deletions first, so a position may stand in both lists and the added
// stop remains.
void EncodeTabSprm(const TWordWriteContext& c, const TParFormat& f, std::string& out, bool styleMode) {
  const int32_t own = ParFormatGetProp(f, ppTabTable);
  const std::vector<TTabStop> stops = Stops(own);
  std::vector<int32_t> deletes;
  std::vector<TTabStop> adds;
  if (styleMode) {
    // Every stop of the based-on chain is cleared, then the style's own set.
    const TStyle* style = StyleAt(c, ParFormatGetProp(f, ppStyle));
    // Without a style or its owning list there is no chain to walk, and nothing is deleted. Styles
    // of the chain may share positions, so each position is taken once to save room in the
    // operand.
    if (style && style->Owner) {
      std::vector<int32_t> chain;
      style->Owner->GetBaseChain(ParFormatGetProp(f, ppStyle), chain);
      for (const int32_t base : chain)
        for (const TTabStop s : Stops(ParFormatGetProp(style->Owner->Style(base)->ParFormat, ppTabTable)))
          if (std::find(deletes.begin(), deletes.end(), TabStopPos(s)) == deletes.end())
            deletes.push_back(TabStopPos(s));
    }
    adds = stops;
  } else {
    // Only the difference from the paragraph's style is written. With style stops at 720 and 1440
    // and own stops at 1440 and 2160, 720 is deleted and 2160 added.
    const std::vector<TTabStop> styleStops = Stops(ParFormatGetProp(c.StylePar, ppTabTable));
    for (const TTabStop s : styleStops)
      if (!HasPos(stops, TabStopPos(s))) deletes.push_back(TabStopPos(s));
    // Here the whole stop is compared, not just its position: one that changes only alignment or
    // leader is added again and replaces the style's stop without a deletion.
    for (const TTabStop s : stops)
      if (std::find(styleStops.begin(), styleStops.end(), s) == styleStops.end()) adds.push_back(s);
  }
  // The operand holds at most 255 bytes: 2 + 2 per deleted stop + 3 per added one.
  deletes.resize(std::min<size_t>(deletes.size(), 64));
  // Deletions have first claim on the space and stops past the limit are dropped from the end.
  // With 64 deletions, (253 - 128) / 3 = 41 stops fit, and the size is 2 + 128 + 123 = 253.
  adds.resize(std::min<size_t>(adds.size(), (253 - 2 * deletes.size()) / 3));
  Put16(out, 0xC60D);
  Put8(out, static_cast<uint32_t>(2 + 2 * deletes.size() + 3 * adds.size()));
  Put8(out, static_cast<uint32_t>(deletes.size()));
  for (const int32_t pos : deletes) Put16(out, static_cast<uint32_t>(pos));
  Put8(out, static_cast<uint32_t>(adds.size()));
  for (const TTabStop s : adds) Put16(out, static_cast<uint32_t>(TabStopPos(s)));
  // The descriptors follow as a second array in the same order as the positions. Alignment is in
  // the low three bits and the leader above it: alignment 2 with leader 1 gives 10.
  for (const TTabStop s : adds) Put8(out, static_cast<uint32_t>(TabStopAlign(s) | TabStopLeader(s) << 3));
}

// Appends the paragraph's style number, list membership and defined properties. Undefined
// properties are left out so that they stay inherited. In style mode the format is a style's own,
// which changes how tab stops are written.
void EncodeParSprms(const TWordWriteContext& c, const TParFormat& f, std::string& out, bool styleMode) {
  const int32_t style = ParFormatGetProp(f, ppStyle);
  // The style number goes out bare, without a sprm code, and must therefore come before every
  // sprm.
  if (style != UndefinedProp) Put16(out, static_cast<uint32_t>(c.IstdOf(style)));
  const int32_t level = ParFormatGetProp(f, ppListLevel);
  if (level != UndefinedProp) Sprm8(out, 0x260A, level);
  const int32_t list = ParFormatGetProp(f, ppList);
  if (list != UndefinedProp && list != 0) Sprm16(out, 0x460B, c.ListNumber(static_cast<uint32_t>(list)));
  // The style whose built-in identity decides about the outline level.
  const TStyle* ownStyle = StyleAt(c, style != UndefinedProp ? style : c.GroupStyle);
  for (int n = 0; n < ParPropCount; ++n) {
    const int32_t v = ParFormatGetProp(f, n);
    const bool defined = v != UndefinedProp;
    switch (n) {
      case ppFirstIndent:
        // The value is written under the older and the newer code for the same property, so
        // readers of either find it. The other indents and the alignment do likewise.
        if (defined) Sprm16(out, 0x8411, v), Sprm16(out, 0x8460, v);
        break;
      case ppLeftIndent:
        if (defined) Sprm16(out, 0x840F, v), Sprm16(out, 0x845E, v);
        break;
      case ppLineSpacing:
        if (defined) {
          // The operand is two 16-bit halves, the amount and the rule. An undefined rule is taken
          // as 1, a multiple in 240ths of a line, so 360 means one and a half lines. A rule
          // without a spacing writes nothing.
          const int32_t rule = ParFormatGetProp(f, ppLineRule);
          Put16(out, 0x6412);
          Put16(out, static_cast<uint32_t>(v));
          Put16(out, static_cast<uint32_t>(rule == UndefinedProp ? 1 : rule));
        }
        break;
      case ppRightIndent:
        if (defined) Sprm16(out, 0x840E, v), Sprm16(out, 0x845D, v);
        break;
      case ppAlignment:
        if (defined) Sprm8(out, 0x2403, v), Sprm8(out, 0x2461, v);
        break;
      case ppKeepWithNext:
        if (defined) Sprm8(out, 0x2406, v);
        break;
      case ppKeepTogether:
        if (defined) Sprm8(out, 0x2405, v);
        break;
      case ppPageBreakBefore:
        if (defined) Sprm8(out, 0x2407, v);
        break;
      case ppWidowControl:
        if (defined) Sprm8(out, 0x2431, v);
        break;
      case ppNoHyphenation:
        if (defined) Sprm8(out, 0x242A, v);
        break;
      case ppSpaceBefore:
      case ppSpaceAfter:
        if (defined) {
          // The value -20 stands for automatic spacing. It is written as 280 twips for readers
          // that ignore the flag, plus the flag itself. For other values the flag is written as 0,
          // so an automatic setting of the style does not override the amount.
          const bool automatic = v == -20;
          Sprm16(out, n == ppSpaceBefore ? 0xA413 : 0xA414, automatic ? 280 : v);
          Sprm8(out, n == ppSpaceBefore ? 0x245B : 0x245C, automatic ? 1 : 0);
        }
        break;
      case ppNoSpaceSameStyle:
        if (defined) Sprm8(out, 0x246D, v);
        break;
      case ppNoLineNumbers:
        if (defined) Sprm8(out, 0x240C, v);
        break;
      case ppOutlineLevel:
        // A heading style already fixes the level by its identity, so no level is written for it.
        if (defined && !(ownStyle && ownStyle->IsHeading())) Sprm8(out, 0x2640, v);
        break;
      case ppTabTable: {
        // Table 0 means no stops. For a paragraph it still needs a sprm when its style has some:
        // with a style stop at 720, the result is one deletion and no additions.
        const bool styleHasStops = !styleMode && !Stops(ParFormatGetProp(c.StylePar, ppTabTable)).empty();
        if (defined && (v != 0 || styleHasStops)) EncodeTabSprm(c, f, out, styleMode);
        break;
      }
      case ppTableLevel:
        // Only where it holds: other readers take the sprm's presence, even
        // with 0, for a paragraph in a table.
        if (defined && v > 0 && c.Save.WithTables) Sprm8(out, 0x2416, 1);
        break;
      case ppBorderSet:
        if (defined) {
          // The order of the sprm codes from 0x6424 on, which differs from the model's. All five
          // sides are written whenever the set is defined; an empty set writes "no border" five
          // times and so clears the borders of the style.
          static constexpr int Order[5] = {bsTop, bsLeft, bsBottom, bsRight, bsBetween};
          const TBorderSet* set = v > 0 ? GetBorderSet(v) : nullptr;
          bool nonStandard = false;
          for (int i = 0; i < 5; ++i) {
            Put16(out, static_cast<uint32_t>(0x6424 + i));
            if (!set) {
              Put32(out, 0xFFFFFFFF);
              continue;
            }
            const TBorderSide& s = set->Sides[Order[i]];
            Put32(out, EncodeBrc80(s.Width, s.Style, s.Color, s.Spacing));
            if (s.Style != BorderNone && !IsStandard(s.Color)) nonStandard = true;
          }
          // The first pass rounded colours to standard ones, so the real colours follow for
          // readers that know the newer codes. The flag is raised only when a set exists, which is
          // why the set is used here without a test.
          if (nonStandard)
            for (int i = 0; i < 5; ++i) {
              const TBorderSide& s = set->Sides[Order[i]];
              if (s.Style == BorderNone) continue;
              Put16(out, static_cast<uint32_t>(0xC64E + i));
              Put8(out, 8);
              PutBrc97(out, s.Width, s.Style, s.Color, s.Spacing);
            }
        }
        break;
      case ppShading:
        if (defined) {
          Put16(out, 0xC64D);
          PutShading(out, v);
        }
        break;
      default: break;
    }
  }
}

// Finds the row record through the row-end code in the paragraph's text and appends the sprms
// describing the row. Nothing is written when the paragraph has no such code. The record is
// copied, because edges and cells are changed below for output only.
void EncodeRowSprms(const TWordWriteContext& c, const TPar& rowEnd, std::string& out) {
  const uint8_t* text = rowEnd.Text->Data();
  const uint8_t* end = text + rowEnd.Text->Length();
  const TTableRow* row = nullptr;
  for (const uint8_t* p = text; p < end; p += ItemSizeAt(p))
    if (IsCodeAt(p) && CodeAt(p) == icRowEnd) row = TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(p)));
  if (!row) return;
  // The cells kept: the first starts at the row's left edge.
  TRowDefinition def = row->Def;
  const std::vector<int32_t> edges = WrittenCellEdges(c.Doc, def);
  for (int32_t i = 0; i < def.CellCount(); ++i) def.Cells[i].RightEdge = edges[static_cast<size_t>(i)];
  // The kept range is forced into the row, with the last cell never before the first. A row
  // without cells gives 0 and 0 and is not cut.
  const int32_t first = std::clamp(c.KeptFirstCell, 0, std::max(def.CellCount() - 1, 0));
  const int32_t last = std::clamp(c.KeptLastCell, first, std::max(def.CellCount() - 1, 0));
  if (first > 0 || last < def.CellCount() - 1) {
    // Must be computed before the loop, which overwrites the cells in front. With a left edge of 0
    // and right edges 1000, 2500 and 4000, keeping the last two gives a shift of 1000 and edges
    // 1500 and 3000. Copying forwards is sound because the target never lies past the source.
    const int32_t shift = first > 0 ? def.Cells[first - 1].RightEdge - def.Left : 0;
    for (int32_t i = first; i <= last; ++i) {
      def.Cells[i - first] = def.Cells[i];
      def.Cells[i - first].RightEdge -= shift;
    }
    if (!def.SetCellCount(last - first + 1)) return;
  }
  const int32_t n = def.CellCount();
  // The borders of the cells: top, left, bottom and right of the model's
  // left, top, right and bottom.
  static constexpr int BorderSides[4] = {1, 0, 3, 2};
  Sprm8(out, 0x2417, 1);
  Sprm16(out, 0x9602, def.Padding[0]);
  // The table definition: edges and one entry per cell.
  Put16(out, 0xD608);
  // This length has 16 bits and is by definition one more than the bytes after it: one for the
  // count, 2 * (n + 1) for the edges and 20 per cell. Two cells take 1 + 6 + 40 = 47 bytes,
  // written as 48.
  Put16(out, static_cast<uint32_t>(22 * n + 4));
  Put8(out, static_cast<uint32_t>(n));
  Put16(out, static_cast<uint32_t>(def.Left));
  for (int i = 0; i < n; ++i) Put16(out, static_cast<uint32_t>(def.Cells[i].RightEdge));
  for (int i = 0; i < n; ++i) {
    const TTableCell& cell = def.Cells[i];
    uint32_t flags = 0;
    if (cell.Merged) flags |= 1u << 5;
    if (cell.MergeFirst) flags |= 1u << 6;
    // Masked to its two bits so that it cannot spill into the neighbouring flags; a value of 2
    // becomes 0x100.
    flags |= (cell.VertAlign & 3u) << 7;
    if (cell.RelativeWidth) flags |= 1u << 14;
    Put16(out, flags);
    Put16(out, 0);
    for (const int side : BorderSides) {
      const TBorderSide& s = cell.Borders[side];
      Put32(out, EncodeBrc80(s.Width, s.Style, s.Color, s.Spacing));
    }
  }
  // The sign must survive: a negative height means exactly that height, a positive one at least
  // that height.
  Sprm16(out, 0x9407, static_cast<int16_t>(def.Height));
  if (def.PreferredWidth != 0 && def.PreferredWidth != UndefinedProp) {
    Put16(out, 0xF614);
    // The unit of the width: 2 stands for fiftieths of a percent, so 5000 is the full width. This
    // operand has a fixed size and no length byte.
    Put8(out, 2);
    Put16(out, static_cast<uint32_t>(def.PreferredWidth));
  }
  if (def.Keep) Sprm8(out, 0x3403, 1);
  if (def.Header) Sprm8(out, 0x3404, 1);
  Sprm16(out, 0x5400, def.Alignment);
  Sprm16(out, 0x548A, def.Alignment);
  // The count up to the last coloured cell. If only the second of four cells is coloured this is
  // 2: the first still needs its entry to keep the position, the rest are left out.
  int32_t shaded = 0;
  for (int i = 0; i < n; ++i)
    if (def.Cells[i].BgColor != AutoColor) shaded = i + 1;
  if (shaded > 0) {
    Put16(out, 0xD609);
    Put8(out, static_cast<uint32_t>(2 * shaded));
    for (int i = 0; i < shaded; ++i) {
      const int32_t bg = def.Cells[i].BgColor;
      // The background number sits above the five bits of the foreground, which stay 0 for
      // automatic; number 7 gives 0xE0.
      Put16(out, static_cast<uint32_t>(Nearest(bg) << 5));
    }
  }
  if (def.BgColor != AutoColor) {
    Put16(out, 0xD660);
    PutShading(out, def.BgColor);
  }
  static constexpr uint8_t SideBits[4] = {1, 2, 4, 8};
  // The cells' own margins: top, left, bottom, right of the model's top,
  // left, right and bottom.
  static constexpr int CellSides[4] = {0, 1, 3, 2};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      // Each margin is a record of its own: the cell range with its end exclusive, the side bit,
      // unit 3 for twips, and the value. A left margin of 100 in cell 2 gives 2, 3, 2, 3, 100. A
      // margin of 0 is written too, since it overrides the row's default.
      const int32_t margin = def.Cells[i].Padding[CellSides[k]];
      if (margin == UndefinedProp) continue;
      Put16(out, 0xD632);
      Put8(out, 6);
      Put8(out, static_cast<uint32_t>(i));
      Put8(out, static_cast<uint32_t>(i + 1));
      Put8(out, SideBits[k]);
      Put8(out, 3);
      Put16(out, static_cast<uint32_t>(margin));
    }
  // The row's default margins: top, left, bottom, right.
  static constexpr int Sides[4] = {1, 0, 3, 2};
  for (int i = 0; i < 4; ++i) {
    const int32_t margin = def.Padding[Sides[i]];
    // Unlike for single cells, 0 needs no record here, as it is what holds without one.
    if (margin == 0 || margin == UndefinedProp) continue;
    Put16(out, 0xD634);
    Put8(out, 6);
    Put8(out, 0);
    Put8(out, 1);
    Put8(out, SideBits[i]);
    Put8(out, 3);
    Put16(out, static_cast<uint32_t>(margin));
  }
  // The table indent: the left edge plus the first cell's left margin.
  if (n > 0) {
    // A cell keeps its left margin at index 1, the row at index 0. With a left edge of -108 and a
    // margin of 108 the indent is 0, so the text lines up with the text outside the table.
    const int32_t cellLeft = def.Cells[0].Padding[1];
    Put16(out, 0xF661);
    Put8(out, 3);
    Put16(out, static_cast<uint32_t>(def.Left + (cellLeft != UndefinedProp ? cellLeft : def.Padding[0])));
  }
  bool wideStyles = false, ownColors = false;
  for (int i = 0; i < n; ++i)
    for (const TBorderSide& side : def.Cells[i].Borders) {
      if (side.Style == 26 || side.Style == 27) wideStyles = true;
      if (side.Style != BorderNone && !IsStandard(side.Color)) ownColors = true;
    }
  // The table definition holds 14 and 15 in place of styles 26 and 27. This record gives the real
  // styles of all cells, four bytes each with the top side lowest: top 26 and left 1, the others
  // 0, give 0x011A.
  if (wideStyles) {
    Put16(out, 0xD662);
    Put8(out, static_cast<uint32_t>(4 * n));
    for (int i = 0; i < n; ++i) {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k)
        v |= (static_cast<uint32_t>(def.Cells[i].Borders[BorderSides[k]].Style) & 0xFF) << (8 * k);
      Put32(out, v);
    }
  }
  // One record per side, in the order top, left, bottom, right, with a colour for every cell. One
  // nonstandard colour brings in all four, because entries are matched to cells by position.
  if (ownColors)
    for (int k = 0; k < 4; ++k) {
      Put16(out, static_cast<uint32_t>(0xD61A + k));
      Put8(out, static_cast<uint32_t>(4 * n));
      for (int i = 0; i < n; ++i) Put32(out, static_cast<uint32_t>(def.Cells[i].Borders[BorderSides[k]].Color));
    }
  // The exact cell colours, after the rounded ones above, under two codes for different readers.
  // One length byte covers all entries, so PutShading, which writes a length each time, does not
  // fit here.
  if (shaded > 0)
    for (const uint16_t sprm : {0xD612, 0xD670}) {
      Put16(out, sprm);
      Put8(out, static_cast<uint32_t>(10 * shaded));
      for (int i = 0; i < shaded; ++i) {
        Put32(out, 0xFF000000);
        Put32(out, static_cast<uint32_t>(def.Cells[i].BgColor));
        Put16(out, 0);
      }
    }
  Put8(out, 6);
}

}  // namespace wordwrite
