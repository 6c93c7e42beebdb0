// The Word binary reader's properties: sprm lengths and appliers for
// paragraphs, tables, characters and sections, the property pages (FKPs)
// that give the properties of a text position, and the run formats.
#include <algorithm>
#include <cstring>

#include "document/files/readers/ReaderContext.h"
#include "document/files/readers/ReaderHelpers.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordDates.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordReaderState.h"
#include "platform/base/CodePages.h"

namespace {

// Operand sizes of the Word 6 sprms: 255 a byte length follows, 254 the
// tab rule, 253 a 16-bit length follows, 0 unknown.
struct TWord6Sizes {
  // Zero marks a sprm whose size is not known. WordSprmLength passes it on as length 0, and the
  // loops that walk a property list stop there, since the start of the next sprm cannot be found.
  uint8_t Size[256] = {};
  TWord6Sizes() {
    // Each call gives one size to a group of sprm numbers. A number listed in two groups would
    // take the size of the later call, so the order of the calls matters if the lists are ever
    // made to overlap.
    auto set = [this](std::initializer_list<int> sprms, uint8_t size) {
      for (int s : sprms) Size[s] = size;
    };
    set({2}, 2);
    set({3, 12, 15, 52, 68, 74, 81, 82, 103, 105, 106, 108, 120, 133, 191}, 255);
    set({4,   5,   6,   7,   8,   9,   10,  11,  13,  14,  24,  25,  29,  37,  44,  50,  51,  53,  54,  55,  56,
         57,  58,  65,  66,  67,  71,  75,  85,  86,  87,  88,  89,  90,  91,  92,  94,  98,  100, 102, 104, 117,
         118, 119, 131, 132, 138, 139, 142, 143, 146, 147, 150, 151, 152, 153, 158, 159, 162, 163, 185, 186},
        1);
    set({16,  17,  18,  19,  21,  22,  26,  27,  28,  30,  31,  32,  33,  34,  35,  36,  38,  39,
         40,  41,  42,  43,  45,  46,  47,  48,  49,  59,  60,  69,  72,  80,  93,  96,  97,  99,
         101, 107, 109, 110, 121, 122, 123, 124, 140, 141, 144, 145, 148, 149, 154, 155, 156, 157,
         160, 161, 164, 165, 166, 167, 168, 169, 170, 171, 182, 183, 184, 189, 195, 197, 198},
        2);
    set({73, 95, 136, 137}, 3);
    set({20, 70, 192, 194, 196, 200}, 4);
    set({193, 199}, 5);
    set({187}, 12);
    set({23}, 254);
    set({188, 190}, 253);
    // The zero here does not mean unknown, as it does elsewhere in the table: WordSprmLength
    // answers for sprm 83 before it looks at the table.
    Size[83] = 0;  // sprmCPlain takes no operand: length 1, marked below
  }
};

// The table is built on the first call and shared by the later ones; nothing changes it after its
// constructor has run.
const TWord6Sizes& Word6Sizes() {
  static const TWord6Sizes sizes;
  return sizes;
}

// The tab-change rule: cb, and when cb is 255 the length from the counts.
uint32_t TabChangeLength(const uint8_t* op, size_t size) {
  // A result larger than size tells the caller that the operand is cut off. The same holds for the
  // other early returns, and callers must compare the length with the bytes they have left before
  // reading on.
  if (size < 1) return 1;
  if (op[0] != 255) return 1u + op[0];
  if (size < 2) return 2;
  const uint32_t d = op[1];
  // Each deleted tab takes four bytes, two for its position and two for its tolerance, and each
  // added tab three, two for its position and one for its description. With 2 deletes and 3 adds
  // the add count is at 2 + 8 = 10 and the length is 10 + 1 + 9 = 20.
  const size_t aAt = 2 + 4 * size_t(d);
  // When the add count itself lies past the end, zero is used; the length returned is then still
  // at least aAt + 1, which is more than size, so the caller stops.
  const uint32_t a = aAt < size ? op[aAt] : 0;
  return static_cast<uint32_t>(aAt + 1 + 3 * size_t(a));
}

// Colour number n is kept at index n - 1. Numbers outside 1 to 16 do not reach the table, because
// IcoColor turns them into AutoColor first.
constexpr int32_t IcoColors[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                   0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};

// 0 and 1 are plain values, 128 means as the style has it and 129 the opposite of the style. Any
// other byte counts by its lowest bit, so 2 gives 0 and 0xFF gives 1.
int32_t ToggleOf(uint8_t v) { return v == 0 || v == 1 ? v : v == 0x80 ? 128 : v == 0x81 ? 129 : (v & 1); }

}  // namespace

// Gives the whole length of the sprm at bytes, its code included. The result is 0 for an unknown
// Word 6 sprm and larger than size for one that is cut off, so each caller tests both cases before
// it applies the sprm or steps over it.
uint32_t WordSprmLength(const uint8_t* bytes, size_t size, bool word97) {
  if (word97) {
    if (size < 2) return 2;
    const uint16_t sprm = word::Get16(bytes);
    // The top three bits of a Word 97 sprm give its operand size. 0x2403 gives 1, a one-byte
    // operand and 3 bytes in all; 0x6412 gives 3, a four-byte operand and 6 bytes in all. Value 6
    // has a variable length and is handled below the switch.
    switch (sprm >> 13) {
      case 0:
      case 1: return 3;
      case 2:
      case 4:
      case 5: return 4;
      case 3: return 6;
      case 7: return 5;
      default: break;
    }
    if (sprm == 0xC615) return 2 + TabChangeLength(bytes + 2, size - 2);
    // These two begin with a 16-bit length that is one more than the bytes after it. A stored 10
    // means 9 bytes follow, so the whole is 2 + 2 + 9 = 13, which is the stored value plus 3.
    if (sprm == 0xD606 || sprm == 0xD608) return size < 4 ? 4 : word::Get16(bytes + 2) + 3u;
    return size < 3 ? 3 : bytes[2] + 3u;
  }
  if (size < 1) return 1;
  const uint8_t sprm = bytes[0];
  // Must come before the table lookup, where the zero of sprm 83 would be taken for an unknown
  // sprm and end the walk over the list.
  if (sprm == 83) return 1;
  const uint8_t s = Word6Sizes().Size[sprm];
  switch (s) {
    case 0: return 0;
    case 255: return size < 2 ? 2 : bytes[1] + 2u;
    case 254: return 1 + TabChangeLength(bytes + 1, size - 1);
    // The stored 16-bit length is again one more than the bytes after it, so the total is the
    // length plus 2. The lower limit of 3 covers a stored 0, which would otherwise give 2, less
    // than the code and the length field take up themselves.
    case 253: return size < 3 ? 3 : std::max<uint32_t>(word::Get16(bytes + 1) + 2u, 3);
    default: return 1u + s;
  }
}

namespace word {

int32_t IcoColor(uint32_t ico) { return ico >= 1 && ico <= 16 ? IcoColors[ico - 1] : AutoColor; }

// A top byte of 0xFF stands for the automatic colour. Any other top byte is dropped and the low 24
// bits are the colour.
int32_t CvColor(uint32_t cv) { return (cv >> 24) == 0xFF ? AutoColor : static_cast<int32_t>(cv & 0xFFFFFF); }

namespace {
TBorderSide Side(int32_t width, int32_t style, int32_t color, int32_t spacing) {
  TBorderSide s;
  s.Width = width;
  // Styles above 27 become style 1, a single line, so a border with an unknown style stays
  // visible.
  s.Style = style > 27 ? 1 : style;
  s.Color = color;
  s.Spacing = spacing;
  return s;
}
// Not through Side, which takes an unknown style for a single line.
TBorderSide NoBorder() {
  TBorderSide s = Side(0, 0, AutoColor, 0);
  s.Style = BorderNone;
  return s;
}
// A border stored as all zeros has style 0 and colour 0, where NoBorder has BorderNone and
// AutoColor. ApplyPapx and MakeRow both treat the two styles as no visible line.
TBorderSide ZeroBorder() { return Side(0, 0, 0, 0); }
}  // namespace

// Reads 8 bytes: a 32-bit colour, the width in eighths of a point, the style, and the spacing in
// points in the low 5 bits of the seventh byte. Widths and spacing become twips, so a width of 4,
// half a point, gives 4 * 20 / 8 = 10. The division rounds down, and 3 gives 7.
TBorderSide Brc97(const uint8_t* p) {
  if (p[4] == 0xFF && p[5] == 0xFF && p[6] == 0xFF && p[7] == 0xFF) return NoBorder();
  if (Get32(p) == 0 && Get32(p + 4) == 0) return ZeroBorder();
  return Side(p[4] * 20 / 8, p[5], CvColor(Get32(p)), (p[6] & 0x1F) * 20);
}

// The four-byte form has width, style, colour number and spacing in one byte each, in the units
// Brc97 uses. The empty values are tested on the whole 32 bits first, since all ones would
// otherwise read as a wide line of an unknown style.
TBorderSide Brc80(const uint8_t* p) {
  const uint32_t v = Get32(p);
  if (v == 0xFFFFFFFF) return NoBorder();
  if (v == 0) return ZeroBorder();
  return Side(p[0] * 20 / 8, p[1], IcoColor(p[2]), static_cast<int32_t>((v >> 24) & 0x1F) * 20);
}

TBorderSide Brc6(uint16_t brc) {
  if (brc == 0xFFFF) return NoBorder();
  if (brc == 0) return ZeroBorder();
  const int32_t w = brc & 7;
  // Widths 6 and 7 are not sizes but choose a kind of line: both are 15 twips wide and take style
  // 6 or 22 in place of the two style bits.
  if (w == 6) return Side(15, 6, IcoColor(brc >> 6 & 0x1F), (brc >> 11) * 20);
  if (w == 7) return Side(15, 22, IcoColor(brc >> 6 & 0x1F), (brc >> 11) * 20);
  return Side(w * 15, brc >> 3 & 3, IcoColor(brc >> 6 & 0x1F), (brc >> 11) * 20);
}

// Puts the state back to nothing set, so that what a later sprm sets can be told from what was
// left alone. MakeRow and the format computation test for UndefinedProp to choose their defaults.
void TParState::Reset() {
  ParFormatClear(Format);
  Style = UndefinedProp;
  Ttp = InnerTtp = InnerCell = Depth = UndefinedProp;
  RowAlignment = GapHalf = RowHeight = CantSplit = HeaderRow = TableShading = PreferredWidth = UndefinedProp;
  for (int32_t& p : DefaultPadding) p = UndefinedProp;
  CellCount = UndefinedProp;
  // The edges have no undefined value of their own. Whether they belong to a table definition is
  // told by CellCount, which must be checked before they are moved.
  Edges.fill(0);
  for (TTableCell& c : Cells) ResetCellDefinition(c);
  for (TBorderSide& s : TableBorders) s = NoBorder();
  // Kept apart from the border values, because MakeRow lets the table borders fill open cell sides
  // when a sprm has set them, even if the values are those of no border.
  TableBordersSet = false;
  Dcs = DropCapDistance = UndefinedProp;
  Ilfo = UndefinedProp;
  ClearBorderSet(Borders);
  BordersSet = false;
}

// ApplyChpx and ApplyCharSprm add to whatever the state holds, so this must run before a state is
// used for another run.
void TCharState::Reset() {
  CharFormatClear(Format);
  Special = SymbolFont = SymbolChar = Object = Data = Ole2 = UndefinedProp;
  PicLocation = ObjLocation = Deleted = EastAsianFont = Hint = Charset = UndefinedProp;
}

// A section starts from Word's defaults, since its sprms name just what differs from them.
// SectionStateAt can therefore return a state with no sprm applied when a section has no property
// block.
TSectionState::TSectionState() {
  const TWordSectionDefaults& d = WordSectionDefaults;
  Orientation = d.Orientation;
  PageWidth = d.PageWidth;
  PageHeight = d.PageHeight;
  Left = d.LeftMargin;
  Right = d.RightMargin;
  Top = d.TopMargin;
  Bottom = d.BottomMargin;
  HeaderTop = d.HeaderDistance;
  FooterBottom = d.FooterDistance;
  TitlePage = d.TitlePage;
  Columns = d.Columns;
  BreakCode = d.BreakCode;
  EvenlySpaced = d.EvenlySpaced;
  ColumnSpacing = d.ColumnSpacing;
  LineBetween = d.LineBetween;
  PageNumberFormat = d.PageNumberFormat;
  PageNumberStart = d.PageNumberStart;
  PageNumberRestart = d.PageNumberRestart;
  LineNumberRestart = d.LineNumberRestart;
  LineNumberStep = d.LineNumberStep;
  LineNumberDistance = d.LineNumberDistance;
  LineNumberStart = d.LineNumberStart;
}

// ---------------------------------------------------------------------------
// Paragraph and table sprms

int32_t TReader::StyleIndexOfIstd(int32_t istd) const {
  // An istd is the file's style number and the table turns it into the document's. A number beyond
  // the table, or one with a negative entry, falls back to style 0.
  if (istd >= 0 && static_cast<size_t>(istd) < FIstdToStyle.size() && FIstdToStyle[istd] >= 0)
    return FIstdToStyle[istd];
  return 0;
}

// Reads the sprms one by one into a fresh state, then settles what depends on several of them
// together: the list, the left indent and the borders. In style mode the bytes have no style
// number in front, and baseStyle is where tab changes start.
void TReader::ApplyPapx(const uint8_t* grpprl, size_t size, TParState& state, bool styleMode, int32_t baseStyle) {
  // The sprms that follow the style number (two bytes in Word 97, one
  // byte and a spare in Word 6).
  state.Reset();
  if (!styleMode) {
    const int32_t istd = FFib.Word97 ? (size >= 2 ? Get16(grpprl) : 0) : (size >= 1 ? grpprl[0] : 0);
    state.Style = StyleIndexOfIstd(istd);
  }
  // Both versions skip two bytes here, although Word 6 uses just the first. With fewer than two
  // bytes the loop does not run, and the paragraph keeps the style found above.
  size_t at = styleMode ? 0 : 2;
  while (at < size) {
    const uint32_t length = WordSprmLength(grpprl + at, size - at, FFib.Word97);
    // A length of 0 or one past the end means the next sprm cannot be located. The sprms applied
    // so far are kept and the rest of the list is given up.
    if (length == 0 || length > size - at) break;
    ApplyParaSprm(grpprl + at, length, state, styleMode, baseStyle);
    at += length;
  }
  // Done after all the sprms, because the list number and the list level may come in either order,
  // and because the level's properties may fill just those that no sprm has set.
  if (state.Ilfo != UndefinedProp) {
    ApplyListLevel(state);
    // The handle comes from the table MakeLists fills, so MakeLists has to run before paragraphs
    // are read. List number 0 gives handle 0, which is stored too and so replaces a list the style
    // would give.
    ParFormatSetProp(state.Format, ppList, ListHandleOfIndex(state.Ilfo));
    // A paragraph in a list that names no level is on the first one, which is level 0.
    if (ParFormatGetProp(state.Format, ppListLevel) == UndefinedProp && ListHandleOfIndex(state.Ilfo) != 0)
      ParFormatSetProp(state.Format, ppListLevel, 0);
  }
  const int32_t first = ParFormatGetProp(state.Format, ppFirstIndent);
  // A first-line indent with no left indent, neither from the paragraph nor from its list level,
  // sets the left indent to 0. Left undefined, it would let the style's left indent through when
  // ComputeParFormat lays this format over the style.
  if (!styleMode && first != UndefinedProp && ParFormatGetProp(state.Format, ppLeftIndent) == UndefinedProp)
    ParFormatSetProp(state.Format, ppLeftIndent, 0);
  if (state.BordersSet) {
    bool any = false;
    // A border set with no visible side is stored as 0 and not left undefined, so it switches off
    // the borders of the style.
    for (const TBorderSide& s : state.Borders.Sides) any = any || (s.Style != 0 && s.Style != BorderNone);
    ParFormatSetProp(state.Format, ppBorderSet, any ? InternBorderSet(state.Borders) : 0);
  }
}

void TReader::ApplyListLevel(TParState& state) {
  // The level's paragraph properties where the paragraph sets none; the
  // paragraph's list and its label are the list model's.
  const int32_t list = FLists.ListOfIndex(state.Ilfo);
  // A negative result means the number leads to no list definition, and the paragraph keeps what
  // it has.
  if (list < 0) return;
  const TWordListDef& def = FLists.Lists[static_cast<size_t>(list)];
  const int32_t level = ParFormatGetProp(state.Format, ppListLevel);
  // A simple list has one level that serves every paragraph, so the paragraph's own level number
  // is passed over. A level that is not set also means the first.
  const size_t index = def.Simple || level == UndefinedProp || level < 0 ? 0 : static_cast<size_t>(level);
  if (index >= def.Levels.size()) return;
  const std::string& g = def.Levels[index].GrpprlPapx;
  TParState levelState;
  // The level's sprms go into a state of their own, so their values stay apart from the
  // paragraph's until the fill at the end decides which ones are wanted.
  levelState.Reset();
  const auto* p = reinterpret_cast<const uint8_t*>(g.data());
  for (size_t at = 0; at < g.size();) {
    const uint32_t l = WordSprmLength(p + at, g.size() - at, true);
    if (l == 0 || l > g.size() - at) break;
    if (Get16(p + at) != 0x460B) ApplyParaSprm(p + at, l, levelState, false, -1);
    at += l;
  }
  // These three belong to the paragraph itself. Without the clearing, a level whose sprms set them
  // could give the paragraph another level, table depth or style.
  for (int prop : {ppListLevel, ppTableLevel, ppStyle}) ParFormatClearProp(levelState.Format, prop);
  ParFormatFillUndefined(state.Format, levelState.Format);
}

// Turns the file's list definitions and overrides into the document's lists and records a handle
// for each override. Paragraphs name an override, not a definition, so the handle table has one
// entry per override, in file order.
void TReader::MakeLists() {
  TDoc& doc = FContext.Doc;
  auto fill = [this](TListLevel& level, const TWordListLevel& w) {
    level.StartNumber = BoundListStartNumber(w.StartAt);
    level.NumberType = w.Nfc;
    level.Alignment = w.Alignment;
    level.Follow = w.Follow;
    level.NoRestart = w.NoRestart;
    level.Legal = w.Legal;
    level.LevelText = w.Text;
    level.PictureSize = VariablePictureSize;
    TCharState chars;
    chars.Reset();
    ApplyChpx(reinterpret_cast<const uint8_t*>(w.GrpprlChpx.data()), w.GrpprlChpx.size(), chars);
    // Values 128 and 129 refer to the style of a text run. A list label has no such run behind it,
    // so they are dropped and the property stays unset.
    for (int32_t& v : chars.Format.Props)
      if (v == 128 || v == 129) v = UndefinedProp;
    level.CharFormat = chars.Format;
    // A picture bullet: the number of its picture in the document's
    // picture-bullet bookmark, which the open pipeline resolves.
    {
      const auto* c = reinterpret_cast<const uint8_t*>(w.GrpprlChpx.data());
      const size_t size = w.GrpprlChpx.size();
      int64_t number = -1;
      bool isPicture = false, noAutoSize = false;
      // A second walk over the same bytes, because ApplyCharSprm does not handle the two picture
      // sprms. One carries the picture's number, the other the flags: bit 0 for a picture bullet,
      // bit 1 for one that keeps its size.
      for (size_t at = 0; at < size;) {
        const uint32_t l = WordSprmLength(c + at, size - at, true);
        if (l == 0 || l > size - at) break;
        const uint16_t sprm = Get16(c + at);
        if (sprm == 0x6887 && l >= 6) number = static_cast<int64_t>(Get32(c + at + 2));
        if (sprm == 0x4888 && l >= 4) {
          const uint16_t flags = Get16(c + at + 2);
          isPicture = (flags & 1) != 0;
          noAutoSize = (flags & 2) != 0;
        }
        at += l;
      }
      // A picture that keeps its size has the label's font size as its
      // size; one outside the sizes a picture may have stays the label's.
      if (isPicture && noAutoSize && level.CharFormat[cpSize] != UndefinedProp) {
        level.PictureSize = BoundPictureBulletSize(level.CharFormat[cpSize]);
        if (level.PictureSize != VariablePictureSize) level.CharFormat[cpSize] = UndefinedProp;
      }
      // The sprms may come in either order, so number and flag are judged after the loop. The
      // entry pushed here holds a pointer to the level itself, which must stay at its address
      // until the entry has been handled.
      if (isPicture && number >= 0 && number < 0x10000)
        FContext.PendingPictureBullets.push_back({&level, static_cast<int32_t>(number)});
    }
    TParState par;
    par.Reset();
    const auto* p = reinterpret_cast<const uint8_t*>(w.GrpprlPapx.data());
    for (size_t at = 0; at < w.GrpprlPapx.size();) {
      const uint32_t l = WordSprmLength(p + at, w.GrpprlPapx.size() - at, true);
      if (l == 0 || l > w.GrpprlPapx.size() - at) break;
      if (Get16(p + at) != 0x460B) ApplyParaSprm(p + at, l, par, false, -1);
      at += l;
    }
    // Besides the level, table depth and style, the list is cleared as well: the level is part of
    // a list and must not name one in its own format.
    for (int prop : {ppListLevel, ppTableLevel, ppStyle, ppList}) ParFormatClearProp(par.Format, prop);
    level.ParFormat = par.Format;
  };
  // Copies the definition's levels first and then puts the override's changes on top. An override
  // with a full format replaces the whole level, while one with just a start value changes that
  // number and leaves the rest.
  auto make = [&](const TWordListDef& def, const TWordListOverride* override) {
    std::unique_ptr<TAutoList> list = NewAutoList();
    list->Simple = def.Simple ? 1 : 0;
    for (size_t l = 0; l < def.Levels.size() && l < size_t(ListLevelCount); ++l) fill(list->Levels[l], def.Levels[l]);
    if (override)
      for (const TWordListOverride::TLevel& o : override->Levels) {
        // Level numbers come from the file, so those that would index outside the level array are
        // passed over.
        if (o.Level < 0 || o.Level >= ListLevelCount) continue;
        if (o.HasFormat)
          fill(list->Levels[o.Level], o.Format);
        else if (o.HasStart)
          list->Levels[o.Level].StartNumber = BoundListStartNumber(o.StartAt);
      }
    list->FileListNumbers.push_back(def.Lsid);
    return DocLists(doc).AddAutoList(std::move(list));
  };
  // One list for each definition that overrides share unchanged, one of
  // its own for an override that changes levels.
  std::vector<TAutoList*> shared(FLists.Lists.size(), nullptr);
  // Overrides that lead to no definition keep handle 0, which ListHandleOfIndex also returns for
  // no list.
  FListHandles.assign(FLists.Overrides.size(), 0);
  for (size_t i = 0; i < FLists.Overrides.size(); ++i) {
    const TWordListOverride& o = FLists.Overrides[i];
    if (o.List < 0) continue;
    const TWordListDef& def = FLists.Lists[static_cast<size_t>(o.List)];
    TAutoList* list = nullptr;
    if (o.Levels.empty()) {
      // The shared list is made when the first override asks for it, so a definition that no
      // override uses makes none. If overrides 1 and 3 use a definition unchanged and 2 changes a
      // level, 1 and 3 get the same handle and 2 its own.
      if (!shared[static_cast<size_t>(o.List)]) shared[static_cast<size_t>(o.List)] = make(def, nullptr);
      list = shared[static_cast<size_t>(o.List)];
    } else {
      list = make(def, &o);
    }
    FListHandles[i] = list->Handle();
  }
}

int32_t TReader::ListHandleOfIndex(int32_t ilfo) const {
  // List numbers start at 1, so number 1 is entry 0 of the table. Zero, negative numbers and those
  // past the table give 0, no list.
  if (ilfo < 1 || static_cast<size_t>(ilfo) > FListHandles.size()) return 0;
  return static_cast<int32_t>(FListHandles[static_cast<size_t>(ilfo - 1)]);
}

// A tab sprm holds changes and not a full set, so the current stops are gathered first, then the
// deletions and the additions are worked in and the result is stored as a new table. op must start
// at the length byte.
void TReader::ApplyTabChanges(const uint8_t* op, size_t size, TParState& state, bool withClose, bool styleMode,
                              int32_t baseStyle) {
  // The table the changes start from.
  TTabTable tabs;
  int32_t from = ParFormatGetProp(state.Format, ppTabTable);
  const TStyleList& styles = *DocFormats(FContext.Doc).Styles;
  const int32_t style = styleMode ? baseStyle : state.Style;
  // A paragraph that has already changed its tabs goes on from that result; otherwise its style's
  // tabs are the start. In style mode a valid base style is the start even if the format already
  // holds a table.
  if (styleMode || from == UndefinedProp) {
    if (styles.IsValidIndex(style)) {
      TParFormat chain;
      ApplyStyleChain(*styles.Style(style), nullptr, &chain, 0);
      from = ParFormatGetProp(chain, ppTabTable);
    } else if (styleMode) {
      from = 0;
    }
  }
  if (from != UndefinedProp && from > 0) {
    const TTabTable& base = GetTabManager().Get(from);
    // The stops are copied to a local table, because the interned one may belong to other formats
    // too and must not change with this paragraph.
    for (int i = 0; i < base.Count(); ++i) AddPackedTabStop(tabs, base.Stop(i));
  }
  TBoundedReader in(op, size);
  if (in.Left() < 1) return;
  in.Skip(1);  // cb
  // The fields are grouped by kind: all positions to delete, then all their tolerances, then the
  // add count, all added positions and last their description bytes. Values that lie past the end
  // are read as 0.
  const uint8_t deletes = in.Has(1) ? in.U8() : 0;
  std::vector<int32_t> deleted(deletes), close(deletes, 0);
  for (auto& d : deleted) d = in.Has(2) ? in.I16LE() : 0;
  if (withClose)
    for (auto& c : close) c = in.Has(2) ? in.I16LE() : 0;
  for (size_t i = 0; i < deleted.size(); ++i) {
    if (withClose) {
      // Removes each stop within the tolerance of the position: with position 720 and tolerance
      // 25, those from 695 to 745. The loop runs backwards so that a deletion does not move stops
      // still to be looked at.
      for (int t = tabs.Count() - 1; t >= 0; --t)
        if (std::abs(TabStopPos(tabs.Stop(t)) - deleted[i]) <= std::abs(close[i])) tabs.Delete(t);
    } else {
      RemoveTabAt(tabs, deleted[i]);
    }
  }
  const uint8_t adds = in.Has(1) ? in.U8() : 0;
  std::vector<int32_t> added(adds);
  for (auto& a : added) a = in.Has(2) ? in.I16LE() : 0;
  for (size_t i = 0; i < added.size(); ++i) {
    const uint8_t tbd = in.Has(1) ? in.U8() : 0;
    // The low three bits are the alignment and the next three the leader. A byte of 0x0A gives
    // alignment 2 and leader 1.
    uint8_t jc = tbd & 7, tlc = tbd >> 3 & 7;
    // A stop already at this position is taken out first, so the new one replaces it and does not
    // stand beside it. Alignment 6 ends there: it removes a stop and adds none.
    RemoveTabAt(tabs, added[i]);
    if (jc == 6) continue;
    // Alignments 5 and 7 become 0 and leaders from 4 up become 3, so the table holds just the
    // values known here.
    if (jc > 4) jc = 0;
    if (tlc >= 4) tlc = 3;
    if (added[i] >= MinTabPos && added[i] < NoTabPos) AddTabStop(tabs, added[i], jc, tlc);
  }
  // The additions come in the file's order. Sorting before the table is interned gives equal sets
  // of stops the same content, whatever order they were added in.
  SortTabStops(tabs);
  ParFormatSetProp(state.Format, ppTabTable, GetTabManager().Intern(tabs));
}

// Sets up the cells and edges that the other table sprms then change. Those sprms take their
// limits from CellCount, so they have an effect on cells only when they come after the definition.
void TReader::ApplyDefTable(const uint8_t* op, size_t size, TParState& state, bool word6) {
  // op: the cell count, count + 1 edges, then one TC per cell while they fit.
  TBoundedReader in(op, size);
  if (!in.Has(1)) return;
  const int32_t count = in.U8();
  if (count > MaxRowCells) {
    // More cells than a row holds: the definition is damaged; the row keeps
    // no definition of its own.
    state.CellCount = UndefinedProp;
    return;
  }
  // A row of n cells has n + 1 edges of two bytes each, so 3 cells need 8 bytes. If they are not
  // all there, the state is left as it was.
  if (!in.Has(2 * size_t(count + 1))) return;
  state.CellCount = count;
  for (int32_t i = 0; i <= count; ++i) state.Edges[static_cast<size_t>(i)] = in.I16LE();
  const size_t tcSize = word6 ? 10 : 20;
  for (int32_t i = 0; i < count; ++i) {
    TTableCell& cell = state.Cells[static_cast<size_t>(i)];
    // The cell is reset before its block is looked for, so a cell whose block is not in the
    // operand has plain defaults and nothing left over from an earlier definition.
    ResetCellDefinition(cell);
    if (!in.Has(tcSize)) continue;
    const uint8_t* tc = in.Block(tcSize);
    const uint16_t flags = Get16(tc);
    if (word6) {
      // In Word 6 the first two bits are the merge flags, and the borders that follow are stored
      // in the order top, left, bottom, right.
      cell.MergeFirst = flags & 1;
      cell.Merged = (flags >> 1) & 1;
      const TBorderSide top = Brc6(Get16(tc + 2)), left = Brc6(Get16(tc + 4)), bottom = Brc6(Get16(tc + 6)),
                        right = Brc6(Get16(tc + 8));
      cell.Borders[bsLeft] = left, cell.Borders[bsTop] = top, cell.Borders[bsRight] = right,
      cell.Borders[bsBottom] = bottom;
    } else {
      cell.Merged = (flags >> 5) & 1;
      cell.MergeFirst = (flags >> 6) & 1;
      // A cell that starts a merge counts as merged itself, even when just its start bit is set:
      // flags of 0x0040 give both MergeFirst and Merged.
      if (cell.MergeFirst) cell.Merged = 1;
      // Two bits can hold 3, but there are three alignments, so 3 is taken as 2.
      cell.VertAlign = static_cast<uint8_t>(std::min(2, (flags >> 7) & 3));
      cell.RelativeWidth = (flags >> 14) == 1;
      cell.Borders[bsTop] = Brc80(tc + 4);
      cell.Borders[bsLeft] = Brc80(tc + 8);
      cell.Borders[bsBottom] = Brc80(tc + 12);
      cell.Borders[bsRight] = Brc80(tc + 16);
    }
  }
}

void TReader::ApplyTableSprm(uint16_t sprm, const uint8_t* op, size_t size, TParState& state) {
  // Reads a first cell and a limit, the limit not included, and holds both within the row: first
  // <= lim <= count. In a row of 3 cells, 1 and 9 give 1 to 3, and the reversed pair 2 and 1 gives
  // an empty range at 2.
  auto itcRange = [&](int32_t& first, int32_t& lim) {
    first = size >= 1 ? op[0] : 0;
    lim = size >= 2 ? op[1] : 0;
    const int32_t count = state.CellCount == UndefinedProp ? 0 : state.CellCount;
    first = std::min(first, count);
    lim = std::clamp(lim, first, count);
  };
  // Without a table definition the count is 0, so the loops below touch no cell.
  const int32_t count = state.CellCount == UndefinedProp ? 0 : state.CellCount;
  switch (sprm) {
    case 0xD605:
    case 0xD613: {
      // The two sprms differ in the size of a border, 4 bytes or 8. Six are read as far as the
      // operand reaches, beginning with top, left, bottom and right, and the last of them lies
      // between columns, as MakeRow uses them.
      const size_t each = sprm == 0xD605 ? 4 : 8;
      for (size_t i = 0; i < 6 && (i + 1) * each <= size; ++i)
        state.TableBorders[i] = each == 4 ? Brc80(op + 4 * i) : Brc97(op + 8 * i);
      state.TableBordersSet = true;
      return;
    }
    case 0xD609:
      for (int32_t i = 0; i < count && size_t(i + 1) * 2 <= size; ++i) {
        const uint16_t shd = Get16(op + 2 * i);
        // Bits 0 to 4 are the foreground colour, 5 to 9 the background and 10 to 15 the pattern.
        // Pattern 1 is solid foreground, so 0x0406 gives colour number 6 from the low bits; for
        // other patterns the background stands for the cell.
        const uint32_t ipat = shd >> 10 & 0x3F;
        state.Cells[static_cast<size_t>(i)].BgColor = ipat == 1 ? IcoColor(shd & 0x1F) : IcoColor(shd >> 5 & 0x1F);
      }
      return;
    case 0xD612:
      for (int32_t i = 0; i < count && size_t(i + 1) * 10 <= size; ++i) {
        const uint8_t* shd = op + 10 * i;
        state.Cells[static_cast<size_t>(i)].BgColor =
            Get16(shd + 8) == 1 ? CvColor(Get32(shd)) : CvColor(Get32(shd + 4));
      }
      return;
    case 0xD61A:
    case 0xD61B:
    case 0xD61C:
    case 0xD61D: {
      const int side = sprm == 0xD61A ? bsTop : sprm == 0xD61B ? bsLeft : sprm == 0xD61C ? bsBottom : bsRight;
      // Changes just the colour of a side. It gives the full colour for borders that the
      // definition stored with a colour number, and would be overwritten if the definition came
      // later.
      for (int32_t i = 0; i < count && size_t(i + 1) * 4 <= size; ++i)
        state.Cells[static_cast<size_t>(i)].Borders[side].Color = CvColor(Get32(op + 4 * i));
      return;
    }
    case 0xD62B:
      if (size >= 2 && op[0] < count) {
        TTableCell& cell = state.Cells[op[0]];
        // Value 3 starts a merge, any other value but 0 continues one, and 0 takes the cell out.
        cell.Merged = op[1] != 0;
        cell.MergeFirst = op[1] == 3;
      }
      return;
    case 0xD62C: {
      int32_t first, lim;
      itcRange(first, lim);
      if (size >= 3)
        for (int32_t i = first; i < lim; ++i)
          state.Cells[static_cast<size_t>(i)].VertAlign = std::min<uint8_t>(op[2], 2);
      return;
    }
    case 0xD632:
    case 0xD634: {
      if (size < 6) return;
      // The sides are bits: 1 top, 2 left, 4 bottom and 8 right. A value of 0x0A sets left and
      // right and leaves the other two as they were.
      const uint8_t sides = op[2];
      const int32_t width = Get16(op + 4);
      if (sprm == 0xD634) {
        // Row paddings: left, top, right, bottom.
        if (sides & 2) state.DefaultPadding[0] = width;
        if (sides & 1) state.DefaultPadding[1] = width;
        if (sides & 8) state.DefaultPadding[2] = width;
        if (sides & 4) state.DefaultPadding[3] = width;
        return;
      }
      int32_t first, lim;
      itcRange(first, lim);
      for (int32_t i = first; i < lim; ++i) {
        // Cell paddings: top, left, right, bottom.
        int32_t* p = state.Cells[static_cast<size_t>(i)].Padding;
        if (sides & 1) p[0] = width;
        if (sides & 2) p[1] = width;
        if (sides & 8) p[2] = width;
        if (sides & 4) p[3] = width;
      }
      return;
    }
    case 0xD660:
      if (size >= 10) state.TableShading = Get16(op + 8) == 1 ? CvColor(Get32(op)) : CvColor(Get32(op + 4));
      return;
    case 0xD662:
      for (int32_t i = 0; i < count && size_t(i + 1) * 4 <= size; ++i)
        for (int s = 0; s < 4; ++s) {
          const int side = s == 0 ? bsTop : s == 1 ? bsLeft : s == 2 ? bsBottom : bsRight;
          const uint8_t style = op[4 * i + s];
          // Styles above 27 become a single line as in Side, but 255 is kept as it stands.
          state.Cells[static_cast<size_t>(i)].Borders[side].Style = style > 27 && style != 255 ? 1 : style;
        }
      return;
    case 0xF614:
      // Just type 2 carries a width that is used. Other types store 0, which MakeRow turns into a
      // row with no preferred width.
      if (size >= 3) state.PreferredWidth = op[0] == 2 ? Get16(op + 1) : 0;
      return;
    default: break;
  }
}

// Applies one whole sprm, whose length the caller has checked with WordSprmLength. Word 6 and Word
// 97 codes have separate switches that set the same fields. Values that need other sprms, such as
// the list number and the border set, are just noted here and finished in ApplyPapx.
void TReader::ApplyParaSprm(const uint8_t* sprm, size_t length, TParState& state, bool styleMode, int32_t baseStyle) {
  TParFormat& f = state.Format;
  // 129, the opposite of the style, is kept as 127 in a paragraph format. Any other value but 0
  // counts as on, 128 included.
  auto toggle = [&](int prop, uint8_t v) { ParFormatSetProp(f, prop, v == 129 ? 127 : (v ? 1 : 0)); };
  auto word97Border = [&](int side, const TBorderSide& s) {
    // The sides are collected one at a time; ApplyPapx interns them as one set after the last
    // sprm.
    state.Borders.Sides[side] = s;
    state.BordersSet = true;
  };
  if (!FFib.Word97) {
    // Word 6 sprms: one byte, then the operand.
    const uint8_t s = sprm[0];
    const uint8_t* op = sprm + 1;
    const size_t size = length - 1;
    // The operand is read as a byte and as a signed word ahead of the switch. Where it is too
    // short both are 0, so the simple cases need no length test of their own.
    const uint8_t b = size >= 1 ? op[0] : 0;
    const int16_t w = size >= 2 ? static_cast<int16_t>(Get16(op)) : 0;
    switch (s) {
      // In style mode the number stays as the file has it; elsewhere it is mapped to the
      // document's style index.
      case 2: state.Style = styleMode ? w : StyleIndexOfIstd(w); return;
      case 5: ParFormatSetProp(f, ppAlignment, b > 3 ? 0 : b); return;
      case 7: toggle(ppKeepTogether, b); return;
      case 8: toggle(ppKeepWithNext, b); return;
      case 9: toggle(ppPageBreakBefore, b); return;
      case 14: toggle(ppNoLineNumbers, b); return;
      case 15: ApplyTabChanges(op, size, state, false, styleMode, baseStyle); return;
      case 23: ApplyTabChanges(op, size, state, true, styleMode, baseStyle); return;
      case 16: ParFormatSetPropClamped(f, ppRightIndent, w); return;
      case 17: ParFormatSetPropClamped(f, ppLeftIndent, w); return;
      case 19: ParFormatSetPropClamped(f, ppFirstIndent, w); return;
      case 20:
        if (size >= 4) {
          ParFormatSetPropClamped(f, ppLineSpacing, w);
          ParFormatSetProp(f, ppLineRule, Get16(op + 2) ? 1 : 0);
        }
        return;
      case 21: ParFormatSetPropClamped(f, ppSpaceBefore, w); return;
      case 22: ParFormatSetPropClamped(f, ppSpaceAfter, w); return;
      case 24:
        // When tables are flattened the flag is ignored, so the paragraph gets no table level and
        // the document is not marked as having tables.
        if (!DocCore(FContext.Doc).Mode(mfFlattenTables)) {
          ParFormatSetProp(f, ppTableLevel, b ? 1 : 0);
          if (b) FContext.Settings.HasTables = true;
        }
        return;
      case 25: state.Ttp = b; return;
      case 38:
      case 39:
      case 40:
      case 41:
      case 42: {
        static constexpr int sides[] = {bsTop, bsLeft, bsBottom, bsRight, bsBetween};
        word97Border(sides[s - 38], Brc6(static_cast<uint16_t>(w)));
        return;
      }
      case 44: toggle(ppNoHyphenation, b); return;
      case 46: state.Dcs = static_cast<uint16_t>(w); return;
      case 47: {
        const uint16_t shd = static_cast<uint16_t>(w);
        // Just a plain background is taken: no pattern, an automatic foreground and a colour
        // number up to 16. For 0x00C0 the background is number 6. Patterned shading leaves the
        // property unset.
        if ((shd & 0x1F) == 0 && (shd >> 10) == 0 && (shd >> 5 & 0x1F) <= 16)
          ParFormatSetProp(f, ppShading, IcoColor(shd >> 5 & 0x1F));
        return;
      }
      case 49: state.DropCapDistance = w; return;
      case 51: ParFormatSetProp(f, ppWidowControl, b ? 1 : 0); return;
      case 182: state.RowAlignment = w; return;
      case 183:
      case 184: break;
      case 185: state.CantSplit = b; return;
      case 186: state.HeaderRow = b; return;
      case 187:
        for (int i = 0; i < 6 && size >= size_t(2 * i + 2); ++i) state.TableBorders[i] = Brc6(Get16(op + 2 * i));
        state.TableBordersSet = true;
        return;
      case 189: state.RowHeight = w; return;
      case 190:
        if (size >= 2) ApplyDefTable(op + 2, std::min<size_t>(size - 2, Get16(op)), state, true);
        return;
      case 191: ApplyTableSprm(0xD609, op + 1, size >= 1 ? std::min<size_t>(size - 1, b) : 0, state); return;
      default: return;
    }
    // Row left edge and half gap share the Word 97 rules.
    uint8_t word97[4] = {static_cast<uint8_t>(s == 183 ? 0x01 : 0x02), 0x96, op[0], size >= 2 ? op[1] : uint8_t(0)};
    ApplyParaSprm(word97, 4, state, styleMode, baseStyle);
    return;
  }
  const uint16_t code = Get16(sprm);
  const uint8_t* op = sprm + 2;
  size_t size = length - 2;
  // Variable operands (spra 6) begin with their length.
  if ((code >> 13) == 6 && code != 0xC615 && code != 0xD606 && code != 0xD608 && size >= 1) {
    ++op;
    --size;
  }
  const uint8_t b = size >= 1 ? op[0] : 0;
  const int16_t w = size >= 2 ? static_cast<int16_t>(Get16(op)) : 0;
  switch (code) {
    case 0x2403:
    case 0x2461: ParFormatSetProp(f, ppAlignment, b > 3 ? 0 : b); return;
    case 0x2405: toggle(ppKeepTogether, b); return;
    case 0x2406: toggle(ppKeepWithNext, b); return;
    case 0x2407: toggle(ppPageBreakBefore, b); return;
    case 0x240C: toggle(ppNoLineNumbers, b); return;
    case 0x242A: toggle(ppNoHyphenation, b); return;
    case 0x246D: toggle(ppNoSpaceSameStyle, b); return;
    case 0x2416:
      if (!DocCore(FContext.Doc).Mode(mfFlattenTables)) {
        ParFormatSetProp(f, ppTableLevel, b ? 1 : 0);
        if (b) FContext.Settings.HasTables = true;
      }
      return;
    case 0x2417: state.Ttp = b; return;
    case 0x244B: state.InnerCell = b; return;
    case 0x244C: state.InnerTtp = b; return;
    case 0x6649: state.Depth = static_cast<int32_t>(Get32(op)); return;
    case 0x2431: ParFormatSetProp(f, ppWidowControl, b ? 1 : 0); return;
    case 0x245B:
    case 0x245C: {
      const int prop = code == 0x245B ? ppSpaceBefore : ppSpaceAfter;
      // -20 marks automatic spacing. Switching it off resets the value only when the mark is
      // there, so a distance that another sprm has set is not lost.
      if (b == 1)
        ParFormatSetProp(f, prop, -20);
      else if (ParFormatGetProp(f, prop) == -20)
        ParFormatSetProp(f, prop, 0);
      return;
    }
    case 0x260A: ParFormatSetProp(f, ppListLevel, b > 8 ? 0 : b); return;
    case 0x2640: ParFormatSetProp(f, ppOutlineLevel, b > 9 ? 9 : b); return;
    case 0x3403: state.CantSplit = b; return;
    case 0x3404: state.HeaderRow = b; return;
    case 0x442C: state.Dcs = static_cast<uint16_t>(w); return;
    case 0x4600: state.Style = styleMode ? w : StyleIndexOfIstd(static_cast<uint16_t>(w)); return;
    case 0x460B: state.Ilfo = static_cast<uint16_t>(w); return;
    case 0x5400: state.RowAlignment = w; return;
    case 0x6412:
      if (size >= 4) {
        ParFormatSetPropClamped(f, ppLineSpacing, w);
        ParFormatSetProp(f, ppLineRule, Get16(op + 2) ? 1 : 0);
      }
      return;
    case 0x6424: word97Border(bsTop, Brc80(op)); return;
    case 0x6425: word97Border(bsLeft, Brc80(op)); return;
    case 0x6426: word97Border(bsBottom, Brc80(op)); return;
    case 0x6427: word97Border(bsRight, Brc80(op)); return;
    case 0x6428: word97Border(bsBetween, Brc80(op)); return;
    case 0xC64E: word97Border(bsTop, Brc97(op)); return;
    case 0xC64F: word97Border(bsLeft, Brc97(op)); return;
    case 0xC650: word97Border(bsBottom, Brc97(op)); return;
    case 0xC651: word97Border(bsRight, Brc97(op)); return;
    case 0xC652: word97Border(bsBetween, Brc97(op)); return;
    case 0x6645:
    case 0x6646: {
      // Properties kept in the data stream: a 16-bit length, then sprms.
      const uint32_t at = Get32(op);
      if (!FHasData || at > FData.size() || FData.size() - at < 2) return;
      // The stored length is cut to what the data stream still holds after its two bytes.
      const size_t n = std::min<size_t>(Get16(FData, at), FData.size() - at - 2);
      const auto* grpprl = reinterpret_cast<const uint8_t*>(FData.data()) + at + 2;
      for (size_t p = 0; p < n;) {
        const uint32_t l = WordSprmLength(grpprl + p, n - p, true);
        if (l == 0 || l > n - p) break;
        const uint16_t inner = Get16(grpprl + p);
        // A block may not lead to another block. Without this test, one that pointed at itself
        // would call this method without end.
        if (inner != 0x6645 && inner != 0x6646) ApplyParaSprm(grpprl + p, l, state, styleMode, baseStyle);
        p += l;
      }
      return;
    }
    case 0x840E:
    case 0x845D: ParFormatSetPropClamped(f, ppRightIndent, w); return;
    case 0x840F:
    case 0x845E: ParFormatSetPropClamped(f, ppLeftIndent, w); return;
    case 0x8411:
    case 0x8460: ParFormatSetPropClamped(f, ppFirstIndent, w); return;
    case 0x842F: state.DropCapDistance = w; return;
    case 0x9407: state.RowHeight = w; return;
    case 0x9601: {
      if (state.CellCount == UndefinedProp) return;
      const int32_t gap = state.GapHalf == UndefinedProp ? 0 : state.GapHalf;
      // The operand is where the text of the row starts, so the edge lies half a gap to its left.
      // With operand 0, gap 108 and a first edge of -50, the shift is -58 and the edge becomes
      // -108. All edges move alike, so the cell widths stay.
      const int32_t shift = w - gap - state.Edges[0];
      for (int32_t i = 0; i <= state.CellCount; ++i) state.Edges[static_cast<size_t>(i)] += shift;
      return;
    }
    case 0x9602: {
      const int32_t old = state.GapHalf == UndefinedProp ? 0 : state.GapHalf;
      // Keeps the first edge plus the half gap the same, so the text does not move. When the gap
      // goes from 0 to 108, an edge at 0 goes to -108. The other edges stay, so the first cell
      // takes the difference.
      if (state.CellCount != UndefinedProp) state.Edges[0] += old - w;
      state.GapHalf = w;
      return;
    }
    case 0xA413: ParFormatSetPropClamped(f, ppSpaceBefore, w); return;
    case 0xA414: ParFormatSetPropClamped(f, ppSpaceAfter, w); return;
    // ApplyTabChanges expects the length byte that was stepped over above, so pointer and size go
    // back by one. 0xC615 was excepted there and is passed on as it is.
    case 0xC60D: ApplyTabChanges(op - 1, size + 1, state, false, styleMode, baseStyle); return;
    case 0xC615: ApplyTabChanges(op, size, state, true, styleMode, baseStyle); return;
    case 0xC64D:
      // Shading counts only as a plain background: the foreground must be automatic and the
      // pattern 0.
      if (size >= 10 && (Get32(op) >> 24) == 0xFF && Get16(op + 8) == 0)
        ParFormatSetProp(f, ppShading, CvColor(Get32(op + 4)));
      return;
    case 0xD608:
      if (size >= 2)
        ApplyDefTable(op + 2, std::min<size_t>(size - 2, Get16(op) > 0 ? Get16(op) - 1u : 0), state, false);
      return;
    case 0x7621: {  // insert cells: first, count, width
      if (size < 4 || state.CellCount == UndefinedProp) return;
      const int32_t first = std::min<int32_t>(op[0], state.CellCount), n = op[1], width = Get16(op + 2);
      if (state.CellCount + n > MaxRowCells) return;
      // Goes from the last edge down, since going up would overwrite cells before they were moved.
      // With edges 0, 100, 200 and one cell of 50 inserted at 1, the edges become 0, 100, 150,
      // 250.
      for (int32_t i = state.CellCount; i >= first; --i) {
        state.Edges[static_cast<size_t>(i + n)] = state.Edges[static_cast<size_t>(i)] + n * width;
        if (i < state.CellCount) state.Cells[static_cast<size_t>(i + n)] = state.Cells[static_cast<size_t>(i)];
      }
      for (int32_t i = 0; i < n; ++i) {
        state.Edges[static_cast<size_t>(first + i + 1)] = state.Edges[static_cast<size_t>(first + i)] + width;
        ResetCellDefinition(state.Cells[static_cast<size_t>(first + i)]);
      }
      state.CellCount += n;
      return;
    }
    case 0x5622: {  // delete cells: first, limit
      if (size < 2 || state.CellCount == UndefinedProp) return;
      const int32_t first = std::min<int32_t>(op[0], state.CellCount);
      const int32_t lim = std::clamp<int32_t>(op[1], first, state.CellCount);
      const int32_t n = lim - first;
      if (n == 0) return;
      // Cells after the gap move down and their edges move left by the removed width, so they keep
      // their own widths. With edges 0, 100, 250, 400, deleting cell 1 removes 150 and leaves 0,
      // 100, 250.
      const int32_t removed = state.Edges[static_cast<size_t>(lim)] - state.Edges[static_cast<size_t>(first)];
      for (int32_t i = first; i + n < state.CellCount; ++i)
        state.Cells[static_cast<size_t>(i)] = state.Cells[static_cast<size_t>(i + n)];
      for (int32_t j = first + 1; j + n <= state.CellCount; ++j)
        state.Edges[static_cast<size_t>(j)] = state.Edges[static_cast<size_t>(j + n)] - removed;
      state.CellCount -= n;
      return;
    }
    case 0x7623: {  // set cell widths: first, limit, width
      if (size < 4 || state.CellCount == UndefinedProp) return;
      const int32_t first = std::min<int32_t>(op[0], state.CellCount);
      const int32_t lim = std::clamp<int32_t>(op[1], first, state.CellCount);
      const int32_t width = Get16(op + 2);
      for (int32_t i = first; i < lim; ++i) {
        // Each changed cell pushes all edges to its right along, so later cells keep their widths.
        // With edges 0, 100, 200, 300 and width 150 for the first two cells, the edges become 0,
        // 150, 300, 400.
        const int32_t change = state.Edges[static_cast<size_t>(i)] + width - state.Edges[static_cast<size_t>(i + 1)];
        for (int32_t j = i + 1; j <= state.CellCount; ++j) state.Edges[static_cast<size_t>(j)] += change;
      }
      return;
    }
    default: ApplyTableSprm(code, op, size, state); return;
  }
}

// ---------------------------------------------------------------------------
// Character sprms

void TReader::ApplyChpx(const uint8_t* grpprl, size_t size, TCharState& state) {
  // Unlike ApplyPapx, this does not reset the state, so the caller has to. The walk ends at the
  // first sprm that is unknown or cut off.
  for (size_t at = 0; at < size;) {
    const uint32_t length = WordSprmLength(grpprl + at, size - at, FFib.Word97);
    if (length == 0 || length > size - at) break;
    ApplyCharSprm(grpprl + at, length, state);
    at += length;
  }
}

void TReader::ApplyCharSprm(const uint8_t* sprm, size_t length, TCharState& state) {
  TCharFormat& f = state.Format;
  auto toggle = [&](int prop, uint8_t v) {
    // Relative values stay as 128 and 129 here. The style is not known at this point, and
    // ComputeCharFormat works them out once it has the style's format.
    const int32_t t = ToggleOf(v);
    // The opposite of the opposite is the style's value again.
    f[prop] = t == 129 && f[prop] == 129 ? UndefinedProp : t;
  };
  auto font = [&](int32_t ftc, bool withCharset) {
    if (ftc >= 0 && static_cast<size_t>(ftc) < FFonts.size()) {
      f[cpFont] = FFonts[static_cast<size_t>(ftc)].Handle;
      if (withCharset) state.Charset = FFonts[static_cast<size_t>(ftc)].Charset;
    } else {
      // A font number beyond the font table takes the default font and character set 0, so no
      // index from the file reaches the table unchecked.
      f[cpFont] = FDefaultChar[cpFont];
      if (withCharset) state.Charset = 0;
    }
  };
  auto charStyle = [&](int32_t istd) {
    if (istd < 0 || static_cast<size_t>(istd) >= FCharStyles.size()) return;
    const TCharFormat& cs = FCharStyles[static_cast<size_t>(istd)];
    // The character style's defined properties are written straight into the format, over whatever
    // earlier sprms set. Sprms that come after it override the style in turn, so the order in the
    // file has to be kept.
    for (int n = 0; n < CharPropCount; ++n)
      if (cs[n] != UndefinedProp && n != cpCharStyle) f[n] = cs[n];
  };
  if (!FFib.Word97) {
    const uint8_t s = sprm[0];
    const uint8_t* op = sprm + 1;
    const size_t size = length - 1;
    const uint8_t b = size >= 1 ? op[0] : 0;
    const int16_t w = size >= 2 ? static_cast<int16_t>(Get16(op)) : 0;
    switch (s) {
      case 65: state.Deleted = b; return;
      // This sprm has a variable length, so its first operand byte is the length and the location
      // starts one byte later. Having a picture also makes the run special.
      case 68: state.PicLocation = size >= 5 ? static_cast<int32_t>(Get32(op + 1)) : 0, state.Special = 1; return;
      case 71: state.Data = b; return;
      case 74:
        if (size >= 4) {
          state.SymbolFont = Get16(op + 1);
          state.SymbolChar = op[3];
          state.Special = 1;
        }
        return;
      case 75: state.Ole2 = b; return;
      case 80: charStyle(w); return;
      case 85: toggle(cpBold, b); return;
      case 86: toggle(cpItalic, b); return;
      case 87: toggle(cpStrike, b); return;
      case 88: toggle(cpOutline, b); return;
      case 89: toggle(cpShadow, b); return;
      case 90: toggle(cpSmallCaps, b); return;
      case 91: toggle(cpAllCaps, b); return;
      case 93: font(static_cast<uint16_t>(w), true); return;
      // An underline kind that is not known becomes kind 1, so the text stays underlined.
      case 94: f[cpUnderline] = UnderlineKindIndex(b) >= 0 ? b : 1; return;
      case 96: f[cpSpacing] = w; return;
      case 97: f[cpLanguage] = NormalizeLanguageId(static_cast<uint16_t>(w)); return;
      case 98: f[cpColor] = IcoColor(b & 0x1F); return;
      case 99:
        // The size is in half points. One out of range is ignored, not clamped, so the size set
        // before it or the style's stays in force.
        if (w >= 2 && w <= 2000) f[cpSize] = w;
        return;
      case 101: f[cpOffset] = w / 2; return;
      case 104: f[cpScript] = b <= 2 ? b : 0; return;
      case 107:
        // 0 is let through beside the range of sizes, because it switches kerning off.
        if (w == 0 || (w >= 2 && w <= 2000)) f[cpKerning] = w;
        return;
      case 117: state.Special = b; return;
      case 118: state.Object = b; return;
      default: return;
    }
  }
  const uint16_t code = Get16(sprm);
  const uint8_t* op = sprm + 2;
  size_t size = length - 2;
  if ((code >> 13) == 6 && size >= 1) {
    ++op;
    --size;
  }
  const uint8_t b = size >= 1 ? op[0] : 0;
  const int16_t w = size >= 2 ? static_cast<int16_t>(Get16(op)) : 0;
  switch (code) {
    case 0x0835: toggle(cpBold, b); return;
    case 0x0836: toggle(cpItalic, b); return;
    case 0x0837: toggle(cpStrike, b); return;
    case 0x0838: toggle(cpOutline, b); return;
    case 0x0839: toggle(cpShadow, b); return;
    case 0x083A: toggle(cpSmallCaps, b); return;
    case 0x083B: toggle(cpAllCaps, b); return;
    case 0x0854: toggle(cpEngrave, b); return;
    case 0x0858: toggle(cpEmboss, b); return;
    case 0x2A53: toggle(cpDoubleStrike, b); return;
    case 0x0800: state.Deleted = b; return;
    case 0x0806: state.Data = b; return;
    case 0x080A: state.Ole2 = b; return;
    case 0x0855: state.Special = b; return;
    case 0x0856: state.Object = b; return;
    case 0x286F: state.Hint = b; return;
    case 0x2A0C: f[cpHighlight] = IcoColor(b & 0x1F); return;
    case 0x2A3E: f[cpUnderline] = UnderlineKindIndex(b) >= 0 ? b : 1; return;
    case 0x2A42: f[cpColor] = IcoColor(b); return;
    case 0x2A48: f[cpScript] = b <= 2 ? b : 0; return;
    // Half points become whole points; the division rounds towards zero, so 5 gives 2 and -5 gives
    // -2.
    case 0x4845: f[cpOffset] = w / 2; return;
    case 0x484B:
      if (w == 0 || (w >= 2 && w <= 2000)) f[cpKerning] = w;
      return;
    case 0x4852:
      if (w >= 1 && w <= 600) f[cpScale] = w;
      return;
    case 0x486D:
    case 0x4873: f[cpLanguage] = NormalizeLanguageId(static_cast<uint16_t>(w)); return;
    case 0x4A30: charStyle(static_cast<uint16_t>(w)); return;
    case 0x4A43:
      if (w >= 2 && w <= 2000) f[cpSize] = w;
      return;
    case 0x4A4F: font(static_cast<uint16_t>(w), true); return;
    case 0x4A50:
      // The East Asian font is just recorded. ComputeCharFormat puts it in place of the run's font
      // when the hint asks for it.
      state.EastAsianFont =
          static_cast<uint16_t>(w) < FFonts.size() ? FFonts[static_cast<uint16_t>(w)].Handle : FDefaultChar[cpFont];
      return;
    case 0x680E: state.ObjLocation = static_cast<int32_t>(Get32(op)); return;
    case 0x6870: f[cpColor] = CvColor(Get32(op)); return;
    case 0x6877: f[cpUnderlineColor] = CvColor(Get32(op)); return;
    case 0x6A03:
      state.PicLocation = static_cast<int32_t>(Get32(op));
      state.Special = 1;
      return;
    case 0x6A09:
      if (size >= 4) {
        const uint16_t ftc = Get16(op);
        state.SymbolFont = ftc < FFonts.size() ? FFonts[ftc].Handle : UndefinedProp;
        state.SymbolChar = Get16(op + 2);
        state.Special = 1;
      }
      return;
    case 0x8840: f[cpSpacing] = w; return;
    case 0xCA71:
      if (size >= 10 && (Get32(op) >> 24) == 0xFF && Get16(op + 8) == 0) f[cpHighlight] = CvColor(Get32(op + 4));
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Bin tables and property pages

void TReader::ReadBinTables() {
  auto read = [this](const TFcLcb& pair, std::vector<uint32_t>& fcs, std::vector<uint32_t>& pages) {
    const std::string_view t = TableBytes(pair, false);
    const size_t each = FFib.Word97 ? 8 : 6;
    if (t.size() < 4) return false;
    // The table holds n + 1 text offsets of 4 bytes and then n page numbers, of 4 bytes in Word 97
    // and 2 in Word 6. A table of 28 bytes therefore has 3 entries in Word 97 and 4 in Word 6.
    const size_t n = (t.size() - 4) / each;
    fcs.resize(n + 1);
    pages.resize(n);
    for (size_t i = 0; i <= n; ++i) fcs[i] = Get32(t, 4 * i);
    for (size_t i = 0; i < n; ++i)
      pages[i] = FFib.Word97 ? Get32(t, 4 * (n + 1) + 4 * i) : Get16(t, 4 * (n + 1) + 2 * i);
    return n > 0;
  };
  FPapValid = read(FFib.BtePapx, FPapFcs, FPapPages);
  FChpValid = read(FFib.BteChpx, FChpFcs, FChpPages);
}

namespace {

// Loads a 512-byte page of the main stream into the cache with its run
// table; false when the page lies outside the stream or its run count does
// not fit it.
bool LoadPage(TFkpCache& cache, const std::string& stream, uint32_t page, bool paragraph, bool word97) {
  // Widened to 64 bits before the multiplication, so a large page number cannot wrap round to an
  // offset inside the stream.
  const uint64_t at = uint64_t(page) * 512;
  if (at + 512 > stream.size()) return false;
  cache.Bytes.assign(stream, static_cast<size_t>(at), 512);
  const auto* p = reinterpret_cast<const uint8_t*>(cache.Bytes.data());
  const size_t runs = p[511];
  // The last byte of a page counts its runs. After the runs + 1 offsets comes one entry per run,
  // whose first byte locates the properties; paragraph entries hold further bytes that are stepped
  // over. In a Word 97 paragraph page 29 runs still fit, since 4 * 30 + 13 * 29 = 497.
  const size_t entry = paragraph ? (word97 ? 13 : 7) : 1;
  if (runs == 0 || 4 * (runs + 1) + entry * runs > 511) return false;
  cache.Page = page;
  cache.Fcs.resize(runs + 1);
  cache.Offsets.resize(runs);
  for (size_t i = 0; i <= runs; ++i) cache.Fcs[i] = Get32(p + 4 * i);
  // The offset is stored in units of two bytes, which lets one byte reach the whole page. It stays
  // 0 for a run without properties, and the format methods test for that.
  for (size_t i = 0; i < runs; ++i) cache.Offsets[i] = static_cast<uint16_t>(p[4 * (runs + 1) + entry * i] * 2);
  return true;
}

}  // namespace

// Returns true only when a new run has been put into the cache, so the caller knows that formats
// must be computed again. False means the position is still in the cached run or that no run was
// found.
bool TReader::FindRun(TFkpCache& cache, const std::vector<uint32_t>& binFcs, const std::vector<uint32_t>& binPages,
                      uint32_t fc, bool paragraph) {
  if (cache.RunStart <= fc && fc < cache.RunEnd) return false;
  auto findInPage = [&]() {
    for (size_t i = 0; i + 1 < cache.Fcs.size(); ++i)
      if (cache.Fcs[i] <= fc && fc < cache.Fcs[i + 1]) {
        cache.RunStart = cache.Fcs[i];
        cache.RunEnd = cache.Fcs[i + 1];
        cache.RunOffset = cache.Offsets[i];
        return true;
      }
    return false;
  };
  // The bin-table entry whose next fc lies above the fc.
  const auto it = std::upper_bound(binFcs.begin(), binFcs.end(), fc);
  // Entry i covers the offsets from its own up to the next one. With 1024, 3000 and 5000, offset
  // 3000 belongs to entry 1, while an offset below 1024 or from 5000 on has no entry.
  if (it != binFcs.begin() && it != binFcs.end()) {
    const size_t index = static_cast<size_t>(it - binFcs.begin()) - 1;
    if (index < binPages.size()) {
      // The page is loaded only when it is not the one in the cache, as neighbouring runs mostly
      // share a page.
      if (cache.Page != int64_t(binPages[index]) && !LoadPage(cache, FMain, binPages[index], paragraph, FFib.Word97))
        return false;
      if (findInPage()) return true;
    }
  }
  // A file without a piece table reads its pages one after the other when
  // the bin table stops short of them.
  if (!FFib.Complex && !FFib.Word97 && cache.Page >= 0) {
    const int64_t current = cache.Page;
    // Tries the page in the cache again and then the one after it, so text read in order moves on
    // page by page.
    for (int64_t page = current; page <= current + 1; ++page) {
      if (page != cache.Page && !LoadPage(cache, FMain, static_cast<uint32_t>(page), paragraph, false)) return false;
      if (findInPage()) return true;
    }
  }
  return false;
}

void TReader::UpdateRuns(uint32_t fc, const TPiece& piece) {
  bool par = false;
  // Paragraph properties come first because ComputeCharFormat takes its paragraph style from
  // FParFormat. For the same reason a new paragraph run makes the character format be computed
  // again, even when the character run has not changed.
  if (FPapValid && FindRun(FPapCache, FPapFcs, FPapPages, fc, true)) {
    ComputeParFormat(piece);
    par = true;
  }
  const bool chars = FChpValid && FindRun(FChpCache, FChpFcs, FChpPages, fc, false);
  if (chars || par) ComputeCharFormat(piece);
}

void TReader::ApplyPieceSprms(const TPiece& piece, TParState* par, TCharState* chars) {
  if (piece.Prm == 0) return;
  auto apply = [&](const uint8_t* sprm, size_t length) {
    // Bits 10 to 12 of a Word 97 sprm give its kind: 0x2403 gives 1, a paragraph sprm, 0x0835
    // gives 2, a character sprm, and 0xD608 gives 5, a table sprm. Word 6 has no such bits, so the
    // number ranges decide.
    const int kind = FFib.Word97 ? (Get16(sprm) >> 10 & 7)
                                 : (sprm[0] < 65 || (sprm[0] >= 182) ? 1
                                    : sprm[0] < 119                  ? 2
                                                                     : 0);
    if (kind == 1 || kind == 5) {
      if (par) ApplyParaSprm(sprm, length, *par, false, -1);
    } else if (kind == 2) {
      if (chars) ApplyCharSprm(sprm, length, *chars);
    }
  };
  // The lowest bit chooses the form. When set, the rest is an index into the stored property
  // lists, so 0x0005 means list 2. When clear, seven bits name one sprm and the high byte is its
  // operand, so 0x0118 is index 12 with value 1.
  if (piece.Prm & 1) {
    const size_t index = piece.Prm >> 1;
    if (index >= FPrcs.size()) return;
    const std::string& g = FPrcs[index];
    const auto* p = reinterpret_cast<const uint8_t*>(g.data());
    for (size_t at = 0; at < g.size();) {
      const uint32_t l = WordSprmLength(p + at, g.size() - at, FFib.Word97);
      if (l == 0 || l > g.size() - at) break;
      // The style of a paragraph is not changed by piece properties.
      if (!(FFib.Word97 && Get16(p + at) == 0x4600)) apply(p + at, l);
      at += l;
    }
    return;
  }
  const uint8_t isprm = piece.Prm >> 1 & 0x7F;
  const uint8_t value = piece.Prm >> 8;
  if (FFib.Word97) {
    const uint16_t sprm = WordSprmOfPieceIndex(isprm);
    if (sprm == 0) return;
    // The sprm is rebuilt as it would stand in a file, low byte first, so the usual appliers can
    // read it.
    const uint8_t bytes[3] = {static_cast<uint8_t>(sprm & 0xFF), static_cast<uint8_t>(sprm >> 8), value};
    apply(bytes, 3);
  } else {
    const uint8_t bytes[2] = {isprm, value};
    // The piece has room for one operand byte, so just sprms that take exactly one are applied.
    if (WordSprmLength(bytes, 2, false) == 2) apply(bytes, 2);
  }
}

void TReader::ComputeParFormat(const TPiece& piece) {
  FPar.Reset();
  if (FPapValid && FPapCache.RunOffset != 0 && FPapCache.RunStart <= FPapCache.RunEnd) {
    const auto* page = reinterpret_cast<const uint8_t*>(FPapCache.Bytes.data());
    size_t at = FPapCache.RunOffset;
    size_t size = 0;
    if (at < 511) {
      const uint8_t cw = page[at++];
      if (FFib.Word97) {
        // In Word 97 a count byte above 0 means 2 * cw - 1 bytes, and a 0 means that the next byte
        // counts words. A count of 5 gives 9 bytes, and 0 followed by 6 gives 12. Word 6 simply
        // counts words.
        if (cw == 0 && at < 511)
          size = size_t(page[at++]) * 2;
        else
          size = cw > 0 ? size_t(cw) * 2 - 1 : 0;
      } else {
        size = size_t(cw) * 2;
      }
      // The list must end before byte 511, which holds the page's run count.
      size = std::min(size, 511 - at);
      ApplyPapx(page + at, size, FPar, false, -1);
    }
  } else {
    FPar.Style = 0;
  }
  // Piece properties come after the paragraph's own, so they win where both set the same one.
  ApplyPieceSprms(piece, &FPar, nullptr);
  // The format: the style chain, then what the paragraph sets.
  const TStyleList& styles = *DocFormats(FContext.Doc).Styles;
  TParFormat f = GetDefaultParFormat();
  // A style number that the document does not have falls back to style 0, and to -1 when there are
  // no styles at all.
  const int32_t style = styles.IsValidIndex(FPar.Style) ? FPar.Style : (styles.Count() > 0 ? 0 : -1);
  if (style >= 0) {
    ApplyStyleChain(*styles.Style(style), nullptr, &f, 0);
    ParFormatFillUndefined(f, GetDefaultParFormat());
    // Being in a table is a matter of the paragraph itself, so whatever the style chain or the
    // defaults gave is put back to 0 before the paragraph's format is laid on top.
    ParFormatSetProp(f, ppTableLevel, 0);
  }
  ParFormatOverlay(f, FPar.Format);
  ParFormatSetProp(f, ppStyle, std::max(style, 0));
  if (ParFormatGetProp(f, ppTableLevel) == UndefinedProp) ParFormatSetProp(f, ppTableLevel, 0);
  FParFormat = f;
}

void TReader::ComputeCharFormat(const TPiece& piece) {
  FChar.Reset();
  if (FChpValid && FChpCache.RunOffset != 0 && FChpCache.RunStart <= FChpCache.RunEnd) {
    const auto* page = reinterpret_cast<const uint8_t*>(FChpCache.Bytes.data());
    const size_t at = FChpCache.RunOffset;
    // The first byte is the length of the list. It is cut so that the list ends before the run
    // count in byte 511.
    if (at < 511) ApplyChpx(page + at + 1, std::min<size_t>(page[at], 510 - at), FChar);
  }
  // The piece's properties are kept apart from the run's, because a relative toggle in the piece
  // has to work on the run's finished value.
  TCharState pieceChars;
  pieceChars.Reset();
  ApplyPieceSprms(piece, nullptr, &pieceChars);
  // The default, the paragraph style's character properties, then the run.
  TCharFormat f = FDefaultChar;
  const TStyleList& styles = *DocFormats(FContext.Doc).Styles;
  const int32_t style = ParFormatGetProp(FParFormat, ppStyle);
  if (styles.IsValidIndex(style)) {
    TCharFormat sc;
    ApplyStyleChain(*styles.Style(style), &sc, nullptr, scOnlyDefined | scKeepLanguage);
    CharFormatOverlay(f, sc);
  }
  // Taken before the merges, so that 128 can bring back the style's value whatever has been set in
  // between.
  const TCharFormat styleFormat = f;
  static constexpr int Toggles[] = {cpBold,    cpItalic, cpStrike,  cpDoubleStrike, cpSmallCaps,
                                    cpAllCaps, cpShadow, cpOutline, cpEmboss,       cpEngrave};
  auto merge = [&](const TCharState& s) {
    for (int n = 0; n < CharPropCount; ++n) {
      const int32_t v = s.Format[n];
      if (v == UndefinedProp || n == cpCharStyle) continue;
      const bool isToggle = std::find(std::begin(Toggles), std::end(Toggles), n) != std::end(Toggles);
      if (isToggle && v == 128)
        f[n] = styleFormat[n];
      else if (isToggle && v == 129)
        f[n] = f[n] ? 0 : 1;
      else
        f[n] = v;
    }
  };
  merge(FChar);
  merge(pieceChars);
  auto ext = [&](int32_t a, int32_t b) { return b != UndefinedProp ? b : a; };
  FRunSpecial = ext(FChar.Special, pieceChars.Special) == 1;
  FRunDeleted = ext(FChar.Deleted, pieceChars.Deleted) == 1;
  // The symbol is used only for a special run; 0 says there is none.
  FSymbolChar = FRunSpecial && FChar.SymbolChar != UndefinedProp ? static_cast<char16_t>(FChar.SymbolChar) : 0;
  FSymbolFont = FChar.SymbolFont != UndefinedProp ? FChar.SymbolFont : -1;
  // East Asian text takes its own font.
  if (FChar.Hint == 1) {
    if (FChar.EastAsianFont != UndefinedProp) {
      f[cpFont] = FChar.EastAsianFont;
    } else {
      // Without one, the first font of a Japanese or Chinese character set.
      for (const TFontEntry& e : FFonts)
        if (e.Charset == 128 || e.Charset == 134 || e.Charset == 136) {
          f[cpFont] = e.Handle;
          break;
        }
    }
  }
  // The code page of 8-bit text: that of the font's character set.
  int32_t charset = FChar.Charset;
  if (charset == UndefinedProp) {
    // If no sprm gave a character set, that of the chosen font is looked up, with 0 as the answer
    // when the font is not in the file's table.
    charset = 0;
    for (const TFontEntry& e : FFonts)
      if (e.Handle == f[cpFont]) {
        charset = e.Charset;
        break;
      }
  }
  // Character set 2 is the symbol set, which has no code page of its own, so it is read as 1252.
  // That is also the choice for a code page that is not known.
  const int page = charset == 2 ? 1252 : CodePageOfCharset(charset);
  FCodePage = page > 0 && IsKnownCodePage(page) ? page : 1252;
  FRunFormat = f;
}

// ---------------------------------------------------------------------------
// Sections

void TReader::ReadSections() {
  FSedCps.clear();
  FSedFcs.clear();
  const std::string_view t = TableBytes(FFib.PlcfSed, false);
  if (t.size() < 4) return;
  // The table has n + 1 text positions of 4 bytes and n descriptors of 12, each with its file
  // offset 2 bytes in. A table of 36 bytes has 2 sections, and the offsets are at 14 and 26.
  const size_t n = (t.size() - 4) / 16;
  for (size_t i = 0; i <= n; ++i) FSedCps.push_back(static_cast<int32_t>(Get32(t, 4 * i)));
  for (size_t i = 0; i < n; ++i) FSedFcs.push_back(Get32(t, 4 * (n + 1) + 12 * i + 2));
  // Boundaries out of order are damage: the section breaks stop there.
  for (size_t i = 1; i < FSedCps.size(); ++i)
    if (FSedCps[i] < FSedCps[i - 1]) {
      // Keeps one position more than offsets, so each remaining section has a start and an end.
      // Positions 0, 50, 30, 90 are cut to 0, 50, which leaves one section.
      FSedCps.resize(i);
      FSedFcs.resize(std::min(FSedFcs.size(), i - 1));
      break;
    }
}

TSectionState TReader::SectionStateAt(size_t index) {
  TSectionState state;
  if (index >= FSedFcs.size()) return state;
  const uint32_t fc = FSedFcs[index];
  // An offset of all ones means the section has no property block. That, and an offset outside the
  // stream, leaves the section with the defaults.
  if (fc == 0xFFFFFFFF || fc > FMain.size() || FMain.size() - fc < 2) return state;
  const size_t size = std::min<size_t>(Get16(FMain, fc), FMain.size() - fc - 2);
  ApplySectionSprms(reinterpret_cast<const uint8_t*>(FMain.data()) + fc + 2, size, state);
  return state;
}

void TReader::ApplySectionSprms(const uint8_t* grpprl, size_t size, TSectionState& s) {
  for (size_t at = 0; at < size;) {
    const uint32_t length = WordSprmLength(grpprl + at, size - at, FFib.Word97);
    if (length == 0 || length > size - at) break;
    const uint8_t* sprm = grpprl + at;
    // Moved on before the switch, so a break in any of its cases goes on to the next sprm.
    at += length;
    int code;
    const uint8_t* op;
    if (FFib.Word97) {
      code = Get16(sprm);
      op = sprm + 2;
    } else {
      // Word 6 section sprms named by their Word 97 codes.
      static const std::pair<uint8_t, uint16_t> map[] = {
          {136, 0xF203}, {137, 0xF204}, {138, 0x3005}, {142, 0x3009}, {143, 0x300A}, {144, 0x500B},
          {145, 0x900C}, {147, 0x300E}, {150, 0x3011}, {152, 0x3013}, {154, 0x5015}, {155, 0x9016},
          {156, 0xB017}, {157, 0xB018}, {158, 0x3019}, {160, 0x501B}, {161, 0x501C}, {162, 0x301D},
          {164, 0xB01F}, {165, 0xB020}, {166, 0xB021}, {167, 0xB022}, {168, 0x9023}, {169, 0x9024}};
      // 0 matches no case below, so Word 6 sprms that are not in the map are stepped over.
      code = 0;
      for (const auto& m : map)
        if (m.first == sprm[0]) code = m.second;
      op = sprm + 1;
    }
    const size_t opSize = length - static_cast<size_t>(op - sprm);
    const uint8_t b = opSize >= 1 ? op[0] : 0;
    const int16_t w = opSize >= 2 ? static_cast<int16_t>(Get16(op)) : 0;
    const uint16_t uw = static_cast<uint16_t>(w);
    if (!FFib.Word97 && sprm[0] == 153) s.HeaderPresence = b;
    switch (code) {
      case 0x3005: s.EvenlySpaced = b; break;
      case 0x3009: s.BreakCode = b; break;
      case 0x300A: s.TitlePage = b; break;
      // The file keeps the number of columns less one, and ApplySectionState adds it back. A
      // stored 1 means two columns, and the limit of MaxColumns - 1 leaves room for that.
      case 0x500B: s.Columns = std::clamp<int32_t>(uw, 0, MaxColumns - 1); break;
      case 0x900C: s.ColumnSpacing = w; break;
      case 0xF203:
      case 0xF204:
        if (opSize >= 3) {
          const size_t column = b;
          if (column < MaxColumns) {
            // The list grows as far as the column named, and -1 marks what has not been given. If
            // column 2 comes first, columns 0 and 1 hold -1 and ApplySectionState leaves them
            // alone.
            if (s.ColumnWidths.size() <= column) s.ColumnWidths.resize(column + 1, {-1, -1});
            (code == 0xF203 ? s.ColumnWidths[column].first : s.ColumnWidths[column].second) = Get16(op + 1);
          }
        }
        break;
      case 0x300E: s.PageNumberFormat = b; break;
      case 0x3011: s.PageNumberRestart = b; break;
      case 0x3013: s.LineNumberRestart = b; break;
      case 0x5015: s.LineNumberStep = uw; break;
      case 0x9016: s.LineNumberDistance = w; break;
      case 0x501B: s.LineNumberStart = uw; break;
      case 0x501C: s.PageNumberStart = uw; break;
      case 0x3019: s.LineBetween = b; break;
      case 0x301D: s.Orientation = b; break;
      case 0xB01F: s.PageWidth = uw; break;
      case 0xB020: s.PageHeight = uw; break;
      case 0xB021: s.Left = uw; break;
      case 0xB022: s.Right = uw; break;
      // The sign of the top and bottom margins is not part of the distance, so the size alone is
      // kept.
      case 0x9023: s.Top = std::abs(w); break;
      case 0x9024: s.Bottom = std::abs(w); break;
      case 0x303B: s.FootnotePosition = b; break;
      case 0x303C: s.FootnoteRestart = b; break;
      case 0x303E: s.EndnoteRestart = b; break;
      case 0x503F: s.FootnoteStart = uw; break;
      case 0x5040: s.FootnoteFormat = w; break;
      case 0x5041: s.EndnoteStart = uw; break;
      case 0x5042: s.EndnoteFormat = w; break;
      case 0xB017: s.HeaderTop = uw; break;
      case 0xB018: s.FooterBottom = uw; break;
      default: break;
    }
  }
}

void TReader::ApplySectionState(TSection& section, const TSectionState& s) {
  TPageParams& p = section.PageParams;
  p.PageWidth = s.PageWidth;
  p.PageHeight = s.PageHeight;
  // The file uses 2 for landscape; any other value is taken as portrait.
  p.Orientation = s.Orientation == 2 ? 1 : 0;
  p.LeftMargin = s.Left;
  p.RightMargin = s.Right;
  p.TopMargin = s.Top;
  p.BottomMargin = s.Bottom;
  p.HeaderDistance = s.HeaderTop;
  p.FooterDistance = s.FooterBottom;
  p.TitlePage = s.TitlePage ? 1 : 0;
  // Line numbering: the file keeps the first number less one; values out of
  // range take the defaults.
  p.LineNumberStep = s.LineNumberStep >= 0 && s.LineNumberStep <= 100 ? s.LineNumberStep : 0;
  p.LineNumberDistance = s.LineNumberDistance >= 0 && s.LineNumberDistance <= 31680 ? s.LineNumberDistance : 0;
  // Added in 64 bits so that the largest value cannot overflow. A stored 4 gives 5, while 32767
  // gives 32768, which is out of range and becomes 1.
  const int64_t lineStart = int64_t(s.LineNumberStart) + 1;
  p.LineNumberStart = lineStart >= 1 && lineStart <= 32767 ? static_cast<int32_t>(lineStart) : 1;
  p.LineNumberRestart = static_cast<uint8_t>(std::clamp(s.LineNumberRestart, 0, 2));
  ClampPageParams(p);
  section.PageNumberFormat = WordNfcToPageNumberFormat(s.PageNumberFormat);
  // Note options: the first section's, with the values this one sets.
  const TSection& first = *DocSections(FContext.Doc).GetSection(0);
  // Section 0 must have been applied before the others, since they start from its note settings.
  // The first section is left out, as it would be copying itself.
  if (&section != &first) {
    section.Footnotes = first.Footnotes;
    section.Endnotes = first.Endnotes;
  }
  // Just the values that a sprm has set are written, held to their ranges; the others keep what
  // the section already has.
  auto notes = [](TNoteSettings& n, int32_t position, int32_t format, int32_t start, int32_t restart) {
    if (position != UndefinedProp) n.Position = static_cast<uint8_t>(std::clamp(position, 0, 3));
    if (format != UndefinedProp) n.NumberFormat = WordNfcToNoteNumberFormat(format);
    if (start != UndefinedProp) n.StartNumber = std::clamp(start, 1, 16383);
    if (restart != UndefinedProp) n.Restart = static_cast<uint8_t>(std::clamp(restart, 0, 2));
  };
  notes(section.Footnotes, s.FootnotePosition, s.FootnoteFormat, s.FootnoteStart, s.FootnoteRestart);
  notes(section.Endnotes, UndefinedProp, s.EndnoteFormat, s.EndnoteStart, s.EndnoteRestart);
  // -1 says that the section does not restart, so its page numbers carry on from the section
  // before.
  section.PageNumberStart = s.PageNumberRestart ? s.PageNumberStart : -1;
  TSectionProps& props = section.Props;
  props.ColumnCount = s.Columns + 1;
  props.EqualWidth = s.EvenlySpaced ? 1 : 0;
  props.Spacing = s.ColumnSpacing;
  props.LineBetween = s.LineBetween ? 1 : 0;
  for (size_t i = 0; i < s.ColumnWidths.size() && i < MaxColumns; ++i) {
    if (s.ColumnWidths[i].first >= 0) props.Columns[i].Width = s.ColumnWidths[i].first;
    if (s.ColumnWidths[i].second >= 0) props.Columns[i].Spacing = s.ColumnWidths[i].second;
  }
}

// ---------------------------------------------------------------------------
// Table rows

TTableRow* TReader::MakeRow(const TParState& state, int32_t cellsSeen) {
  TTableRow* row = DocTables(FContext.Doc).NewTableRow();
  TRowDefinition& def = row->Def;
  def.BgColor = state.TableShading != UndefinedProp ? state.TableShading : AutoColor;
  def.PatternColor = UndefinedProp;
  def.Shading = UndefinedProp;
  def.Alignment = state.RowAlignment != UndefinedProp ? std::clamp(state.RowAlignment, 0, 2) : 0;
  def.Left = state.Edges[0];
  def.Height = state.RowHeight != UndefinedProp ? state.RowHeight : 0;
  // The half gap serves as left and right padding where the row gives none, while top and bottom
  // padding fall back to 0. A negative gap counts as 0.
  const int32_t gap = state.GapHalf != UndefinedProp ? std::max(0, state.GapHalf) : 0;
  def.Padding[0] = state.DefaultPadding[0] != UndefinedProp ? state.DefaultPadding[0] : gap;
  def.Padding[1] = state.DefaultPadding[1] != UndefinedProp ? state.DefaultPadding[1] : 0;
  def.Padding[2] = state.DefaultPadding[2] != UndefinedProp ? state.DefaultPadding[2] : gap;
  def.Padding[3] = state.DefaultPadding[3] != UndefinedProp ? state.DefaultPadding[3] : 0;
  def.Keep = state.CantSplit == 1;
  def.Header = state.HeaderRow == 1;
  def.PreferredWidth = state.PreferredWidth != UndefinedProp ? state.PreferredWidth : 0;
  def.PreferredWidthType = def.PreferredWidth ? 2 : 0;
  const int32_t count = std::min(state.CellCount, MaxRowCells);
  for (int32_t i = 0; i < count; ++i) {
    TTableCell cell = state.Cells[static_cast<size_t>(i)];
    // A cell keeps just its right edge. Its left one is the right edge of the cell before it, or
    // the row's Left for the first cell.
    cell.RightEdge = state.Edges[static_cast<size_t>(i + 1)];
    // Sides the cell leaves open take the table's borders.
    if (state.TableBordersSet) {
      auto fill = [&](int side, const TBorderSide& from) {
        if (cell.Borders[side].Style == 0 || cell.Borders[side].Style == BorderNone) cell.Borders[side] = from;
      };
      fill(bsTop, state.TableBorders[0]);
      fill(bsBottom, state.TableBorders[2]);
      // The outer table borders go to the first cell's left side and the last cell's right side,
      // and the border between columns to the sides in between. In a row of 3 cells the middle one
      // takes entry 5 on both sides.
      fill(bsLeft, i == 0 ? state.TableBorders[1] : state.TableBorders[5]);
      fill(bsRight, i == count - 1 ? state.TableBorders[3] : state.TableBorders[5]);
    }
    if (!def.AddCell(cell)) break;
  }
  // More cells than the definition holds: cells 720 twips wide are added.
  while (def.CellCount() < std::min(cellsSeen, MaxRowCells)) {
    TTableCell cell;
    ResetCellDefinition(cell);
    // Each added cell starts where the last one ends, or at the row's left edge when there is
    // none. A row at 0 with no cells of its own and 3 cells seen gets right edges at 720, 1440 and
    // 2160.
    const int32_t last = def.CellCount() > 0 ? def.Cells[def.CellCount() - 1].RightEdge : def.Left;
    cell.RightEdge = last + 720;
    if (!def.AddCell(cell)) break;
  }
  return row;
}

}  // namespace word
