/*
 * Checks the paragraph and character format records and the places they travel through: access by
 * property number, merging and stripping against a base, the document's interned table, the format
 * brush and fragment buffers. A paragraph record packs fields of different widths into 40 bytes,
 * while a character record holds 32-bit values; in both, one reserved value marks a property as
 * undefined, and the merging functions depend on it. CharFormats and SelectionFormat replay a
 * paragraph's inline codes to find the format of each character. Default fonts, default language
 * and the brush are shared state, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// The character format of every character of a paragraph, replaying its
// codes over the document default.
std::vector<TCharFormat> CharFormats(const TPar& par) {
  // Starts from the default and lets each format code change one property for all that follows.
  // The result has one entry per character or object, so its indices are text positions with
  // format codes left out.
  std::vector<TCharFormat> formats;
  TCharFormat f = GetDefaultCharFormat();
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (!IsCodeAt(p)) {
      formats.push_back(f);
      // A character takes 2 bytes and a code InlineCodeSize bytes; a wrong step would make the
      // rest of the text be read out of phase.
      p += 2;
      continue;
    }
    if (IsFormatCode(CodeAt(p))) f[CodeAt(p)] = CodeValueAt(p);
    // An object stands in the text like a character and gets an entry; a format code gets none.
    if (IsObjectCode(CodeAt(p))) formats.push_back(f);
    p += InlineCodeSize;
  }
  return formats;
}

// The format common to the characters first..last.
TCharFormat SelectionFormat(const TPar& par, size_t first, size_t last) {
  const std::vector<TCharFormat> formats = CharFormats(par);
  // Both bounds are inclusive and unchecked, so the caller must keep them inside the paragraph.
  // The first character seeds the result, and each further one can only turn properties undefined.
  TCharFormat common = formats[first];
  for (size_t i = first + 1; i <= last; ++i) CharFormatKeepCommon(common, formats[i]);
  return common;
}

// Copies into a vector so that a failed comparison prints the bytes.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// ---------------------------------------------------------------------------
// Paragraph properties by number

TEST(ParFormatProps, EachPropertyHasItsWidthAndMarker) {
  TParFormat f;
  // A non-zero fill makes a setter that writes too few bytes show up as a wrong value.
  std::memset(f.Bytes, 0x11, sizeof f.Bytes);
  // Every property written and read back by number; neighbours untouched.
  for (int n = 0; n < ParPropCount; ++n) ParFormatSetProp(f, n, n % 2 ? -(n + 1) : n + 100);
  for (int n = 0; n < ParPropCount; ++n) EXPECT_EQ(ParFormatGetProp(f, n), n % 2 ? -(n + 1) : n + 100) << n;

  // The marker is the lowest value of the field's own width, stored low byte first: -128 for one
  // byte, -32768 for two, INT32_MIN for four. The list field starts at offset 27, so it is not
  // aligned and cannot be read through a plain int32_t pointer.
  const struct {
    int Prop;
    int Offset;
    std::vector<uint8_t> Marker;
  } cases[] = {
      {ppAlignment, 10, {0x80}},
      {ppStyle, 22, {0x00, 0x80}},
      {ppFirstIndent, 0, {0x00, 0x80}},
      {ppList, 27, {0x00, 0x00, 0x00, 0x80}},
      {ppShading, 36, {0x00, 0x00, 0x00, 0x80}},
      {ppTableLevel, 32, {0x80}},
  };
  for (const auto& c : cases) {
    ParFormatClearProp(f, c.Prop);
    EXPECT_EQ(Bytes(f.Bytes + c.Offset, c.Marker.size()), c.Marker) << c.Prop;
    EXPECT_EQ(ParFormatGetProp(f, c.Prop), UndefinedProp) << c.Prop;
    EXPECT_TRUE(ParFormatIsUndefined(f, c.Prop));
    ParFormatSetProp(f, c.Prop, 1);
    // Setting UndefinedProp must give the same bytes as clearing. The 1 written before makes sure
    // that the marker is really stored again.
    ParFormatSetProp(f, c.Prop, UndefinedProp);
    EXPECT_EQ(Bytes(f.Bytes + c.Offset, c.Marker.size()), c.Marker) << c.Prop;
  }
  // Values widen with their sign.
  ParFormatSetProp(f, ppFirstIndent, -360);
  EXPECT_EQ(ParFormatGetProp(f, ppFirstIndent), -360);
  ParFormatSetProp(f, ppSpaceBefore, -20);
  EXPECT_EQ(ParFormatGetProp(f, ppSpaceBefore), -20);
  ParFormatSetProp(f, ppShading, AutoColor);
  EXPECT_EQ(ParFormatGetProp(f, ppShading), AutoColor);
  TParFormat g = f;
  // Clearing one property and copying it back must restore the whole record, which also shows that
  // the copy touches nothing else.
  ParFormatClearProp(g, ppLeftIndent);
  ParFormatCopyProp(g, f, ppLeftIndent);
  EXPECT_TRUE(ParFormatsEqual(g, f));
}

// Values from outside are limited to what the property holds: they never
// wrap (40000 would read back as -25536) nor become the undefined marker
// (32768 would read back as undefined).
TEST(ParFormatProps, ClampedSetterNeverWrapsOrBecomesUndefined) {
  // The lowest value of each width is reserved as the marker, so the ranges are symmetric: -127 to
  // 127, -32767 to 32767 and INT32_MIN + 1 to INT32_MAX. Plain truncation would turn 65536 + 240
  // into a believable 240, and 1 << 40 into 0.
  const struct {
    int Prop;
    int64_t Value;
    int32_t Stored;
  } cases[] = {
      {ppLeftIndent, 32768, 32767},
      {ppLeftIndent, 40000, 32767},
      {ppFirstIndent, -32768, -32767},
      {ppFirstIndent, -1000000, -32767},
      {ppRightIndent, -360, -360},
      {ppSpaceBefore, 65536 + 240, 32767},
      {ppAlignment, 200, 127},
      {ppAlignment, -128, -127},
      {ppOutlineLevel, 3, 3},
      {ppShading, int64_t(INT32_MIN), INT32_MIN + 1},
      {ppShading, int64_t(1) << 40, INT32_MAX},
      {ppList, 7, 7},
  };
  for (const auto& c : cases) {
    TParFormat f = GetDefaultParFormat();
    ParFormatSetPropClamped(f, c.Prop, c.Value);
    EXPECT_EQ(ParFormatGetProp(f, c.Prop), c.Stored) << c.Prop << " " << c.Value;
    EXPECT_FALSE(ParFormatIsUndefined(f, c.Prop)) << c.Prop;
    EXPECT_EQ(ClampParPropValue(c.Prop, c.Value), c.Stored);
  }
  // The character properties are 32-bit: only the marker is kept out.
  TCharFormat cf = GetDefaultCharFormat();
  CharFormatSetPropClamped(cf, cpSpacing, int64_t(INT32_MIN));
  EXPECT_EQ(cf[cpSpacing], INT32_MIN + 1);
  CharFormatSetPropClamped(cf, cpSpacing, int64_t(1) << 35);
  EXPECT_EQ(cf[cpSpacing], INT32_MAX);
  // 40000 exceeds a 16-bit paragraph property but passes unchanged here.
  CharFormatSetPropClamped(cf, cpSize, 40000);
  EXPECT_EQ(cf[cpSize], 40000);
}

TEST(ParFormatProps, ModuleRecords) {
  const TParFormat d = GetDefaultParFormat();
  // Listed by property number, so a new or moved property shifts the entries after it.
  const int32_t defaults[ParPropCount] = {0, 0, 240, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, AutoColor};
  for (int n = 0; n < ParPropCount; ++n) EXPECT_EQ(ParFormatGetProp(d, n), defaults[n]) << n;
  EXPECT_TRUE(ParFormatIsEmpty(UndefinedParFormat()));
  TParFormat cleared = d;
  ParFormatClear(cleared);
  EXPECT_TRUE(ParFormatIsEmpty(cleared));
  EXPECT_FALSE(ParFormatIsEmpty(d));

  TParFormat rowEnd = d;
  ParFormatSetProp(rowEnd, ppTableLevel, 1);
  EXPECT_TRUE(ParFormatsEqual(RowEndParFormat(), rowEnd));

  // The indents and the alignment are undefined in this base, so comparing with it never drops
  // them as equal. Its shading is 0, unlike the default record, which has AutoColor.
  const TParFormat& base = WriterBaseParFormat(false);
  for (int n : {ppFirstIndent, ppLeftIndent, ppRightIndent, ppAlignment}) EXPECT_TRUE(ParFormatIsUndefined(base, n));
  EXPECT_EQ(ParFormatGetProp(base, ppLineSpacing), 240);
  EXPECT_EQ(ParFormatGetProp(base, ppLineRule), 1);
  EXPECT_EQ(ParFormatGetProp(base, ppOutlineLevel), 9);
  EXPECT_EQ(ParFormatGetProp(base, ppShading), 0);
  EXPECT_EQ(ParFormatGetProp(base, ppWidowControl), 0);
  TParFormat widow = base;
  ParFormatSetProp(widow, ppWidowControl, 1);
  // The flag may change widow control and nothing else, hence the comparison of whole records.
  EXPECT_TRUE(ParFormatsEqual(WriterBaseParFormat(true), widow));
}

TEST(ParFormatProps, RemoveEqualComparesPairs) {
  auto make = [](int32_t first, int32_t left, int32_t spacing, int32_t rule, int32_t align) {
    TParFormat f = GetDefaultParFormat();
    ParFormatSetProp(f, ppFirstIndent, first);
    ParFormatSetProp(f, ppLeftIndent, left);
    ParFormatSetProp(f, ppLineSpacing, spacing);
    ParFormatSetProp(f, ppLineRule, rule);
    ParFormatSetProp(f, ppAlignment, align);
    return f;
  };
  const int32_t U = UndefinedProp;
  // R is stripped of what it shares with B, and the last five fields are what must remain, U
  // meaning removed. Indents are judged together: -360/720 against 0/720 keeps both, although the
  // left indents match. Alignment is judged alone.
  const struct {
    TParFormat R, B;
    int32_t First, Left, Spacing, Rule, Align;
  } cases[] = {
      // Only the first-line indent goes when both are 0 but the left indents differ.
      {make(0, 0, 240, 1, 0), make(0, 720, 240, 1, 0), U, 0, U, U, U},
      {make(-360, 720, 240, 1, 1), make(-360, 720, 240, 1, 0), U, U, U, U, 1},
      {make(-360, 720, 240, 1, 1), make(0, 720, 240, 1, 1), -360, 720, U, U, U},
      {make(360, 0, 240, 1, 1), make(0, 0, 240, 1, 1), 360, 0, U, U, U},
      // The line spacing and its rule go only together.
      {make(0, 0, 240, 0, 0), make(0, 0, 240, 1, 0), U, U, 240, 0, U},
      {make(0, 0, 360, 1, 0), make(0, 0, 240, 1, 0), U, U, 360, 1, U},
  };
  for (const auto& c : cases) {
    TParFormat r = c.R;
    ParFormatRemoveEqual(r, c.B);
    EXPECT_EQ(ParFormatGetProp(r, ppFirstIndent), c.First);
    EXPECT_EQ(ParFormatGetProp(r, ppLeftIndent), c.Left);
    EXPECT_EQ(ParFormatGetProp(r, ppLineSpacing), c.Spacing);
    EXPECT_EQ(ParFormatGetProp(r, ppLineRule), c.Rule);
    EXPECT_EQ(ParFormatGetProp(r, ppAlignment), c.Align);
    // Shading is the same default in both records and so must go in each case.
    EXPECT_TRUE(ParFormatIsUndefined(r, ppShading));
  }
}

TEST(ParFormatProps, FillOverlayAndCommon) {
  TParFormat change = UndefinedParFormat();
  ParFormatSetProp(change, ppAlignment, 2);
  ParFormatSetProp(change, ppLeftIndent, 1440);
  TParFormat par = GetDefaultParFormat();
  // Defined properties of the change win and undefined ones leave the target alone, so the line
  // spacing stays 240.
  ParFormatOverlay(par, change);
  EXPECT_EQ(ParFormatGetProp(par, ppAlignment), 2);
  EXPECT_EQ(ParFormatGetProp(par, ppLeftIndent), 1440);
  EXPECT_EQ(ParFormatGetProp(par, ppLineSpacing), 240);

  TParFormat filled = change;
  ParFormatFillUndefined(filled, GetDefaultParFormat());
  // Filling the gaps of the change from the default must equal laying the change over the default;
  // the two functions are the same merge seen from opposite ends.
  EXPECT_TRUE(ParFormatsEqual(filled, par));
}

// ---------------------------------------------------------------------------
// Reading the format of a selection

TEST(SelectionFormat, PropertiesThatDifferBecomeUndefined) {
  TTestDoc doc(
      "ab{b}cd{/b}{i}ef\n"
      "[align=1]x\n"
      "[align=2 left=720]y\n"
      "[align=1 left=720 table=1]z{cell}");
  const TPar& par = doc.Par(0);
  // a b | c d (bold) | e f (italic)
  TCharFormat inBold = SelectionFormat(par, 2, 3);
  EXPECT_EQ(inBold[cpBold], 1);
  EXPECT_FALSE(CharFormatHasUndefined(inBold));
  // Characters 1 to 4 are b, c, d and e. Bold runs 0, 1, 1, 0 and italic 0, 0, 0, 1, so both are
  // mixed, while the size is 24 throughout.
  TCharFormat mixed = SelectionFormat(par, 1, 4);
  EXPECT_EQ(mixed[cpBold], UndefinedProp);
  EXPECT_EQ(mixed[cpItalic], UndefinedProp);
  EXPECT_EQ(mixed[cpSize], 24);
  EXPECT_TRUE(CharFormatHasUndefined(mixed));
  for (int n = 0; n < CharPropCount; ++n) {
    if (n != cpBold && n != cpItalic) {
      EXPECT_EQ(mixed[n], GetDefaultCharFormat()[n]) << n;
    }
  }

  // Paragraphs: the alignment is mixed over all three, the left indent only
  // over the first two.
  TParFormat all = doc.Par(1).Format;
  // Alignment runs 1, 2, 1 over the three paragraphs. Once it is undefined, the third paragraph
  // matching the first must not bring it back.
  for (int i = 2; i <= 3; ++i) ParFormatKeepCommon(all, doc.Par(i).Format);
  // Looks at the raw byte, because the getter widens the marker and would hide how it is stored.
  EXPECT_EQ(all.Bytes[ParPropOffset[ppAlignment]], 0x80);
  EXPECT_EQ(ParFormatGetProp(all, ppAlignment), UndefinedProp);
  EXPECT_EQ(ParFormatGetProp(all, ppLeftIndent), UndefinedProp);
  EXPECT_EQ(ParFormatGetProp(all, ppTableLevel), UndefinedProp);
  EXPECT_EQ(ParFormatGetProp(all, ppLineSpacing), 240);
  TParFormat last = doc.Par(2).Format;
  ParFormatKeepCommon(last, doc.Par(3).Format);
  EXPECT_EQ(ParFormatGetProp(last, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(last, ppAlignment), UndefinedProp);
}

// ---------------------------------------------------------------------------
// Character formats

TEST(CharFormats, DefaultsAndMerging) {
  const TCharFormat d = GetDefaultCharFormat();
  const int32_t defaults[CharPropCount] = {0, 24, 0, 0, 0, 0, 0, AutoColor, -1, 0, 0, 0, 0, 0, 0,
                                           AutoColor, AutoColor, 0, 100, 0, 0, 0, 0x0409};
  for (int n = 0; n < CharPropCount; ++n) EXPECT_EQ(d[n], defaults[n]) << n;
  EXPECT_TRUE(CharFormatIsEmpty(UndefinedCharFormat()));
  TCharFormat base = d;
  // Font and size are the two properties in which the writer's base differs from the default.
  base[cpFont] = base[cpSize] = UndefinedProp;
  EXPECT_TRUE(CharFormatsEqual(WriterBaseCharFormat(), base));

  TCharFormat change;
  CharFormatClear(change);
  change[cpItalic] = 1;
  change[cpColor] = 0xFF;
  TCharFormat run = d;
  CharFormatOverlay(run, change);
  EXPECT_EQ(run[cpItalic], 1);
  EXPECT_EQ(run[cpColor], 0xFF);
  EXPECT_EQ(run[cpSize], 24);
  CharFormatFillUndefined(change, d);
  EXPECT_TRUE(CharFormatsEqual(change, run));
  // Undoes the overlay: what equals the default becomes undefined, leaving just the changed
  // properties.
  CharFormatRemoveEqual(run, d);
  EXPECT_EQ(run[cpItalic], 1);
  EXPECT_EQ(run[cpColor], 0xFF);
  EXPECT_EQ(run[cpSize], UndefinedProp);

  // Maps an underline value to its place in a list of known kinds, with -1 for a value that is not
  // in it.
  EXPECT_EQ(UnderlineKindIndex(0), 0);
  EXPECT_EQ(UnderlineKindIndex(55), 17);
  EXPECT_EQ(UnderlineKindIndex(5), -1);
}

TEST(CharFormats, FontsAndLanguageFromStartUp) {
  SetDefaultFormatFonts(7, 8);
  SetDefaultFormatLanguage(1031);
  EXPECT_EQ(GetDefaultCharFormat()[cpFont], 7);
  EXPECT_EQ(GetDefaultCharFormat()[cpLanguage], 1031);
  EXPECT_EQ(GetArialCharFormat()[cpFont], 8);
  EXPECT_EQ(GetArialCharFormat()[cpBold], 0);
  EXPECT_EQ(GetArialBoldCharFormat()[cpBold], 1);
  // The writer's base follows the language set at start-up but leaves the font undefined even
  // after one has been set.
  EXPECT_EQ(WriterBaseCharFormat()[cpFont], UndefinedProp);
  EXPECT_EQ(WriterBaseCharFormat()[cpLanguage], 1031);
  // Other tests compare against font 0 and language 0x0409. The checks above are non-fatal, so
  // these lines run even when one of them fails.
  SetDefaultFormatFonts(0, 0);
  SetDefaultFormatLanguage(0x0409);
}

TEST(CharFormats, CodesForTheDefinedProperties) {
  TTestDoc names("");
  TCharFormat f;
  CharFormatClear(f);
  f[cpColor] = 0xFF;
  f[cpBold] = 1;
  f[cpSize] = 20;
  TMemory buffer;
  AppendCharFormatCodes(buffer, f);
  // The codes come out as size, bold, colour although they were assigned in another order, so
  // equal formats give equal text.
  EXPECT_EQ(names.DescribeText(buffer), "{size=20}{b}{color=0xFF}");
  TCharFormat run = GetDefaultCharFormat();
  run[cpBold] = 1;
  run[cpLanguage] = 1036;
  buffer.SetLength(0);
  const TCharFormat base = GetDefaultCharFormat();
  // With a base, properties equal to it are skipped; a full record then yields codes for just the
  // two that differ.
  AppendCharFormatCodes(buffer, run, &base);
  EXPECT_EQ(names.DescribeText(buffer), "{b}{lang=1036}");
}

// ---------------------------------------------------------------------------
// The document's table of character formats

TEST(DocCharFormats, InternedOnceAndReadBackInHalfPoints) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TCharFormat f = GetDefaultCharFormat();
  f[cpSize] = 24 * 16;
  const int32_t a = DocCore(doc).InternCharFormat(f);
  f[cpBold] = 1;
  const int32_t b = DocCore(doc).InternCharFormat(f);
  EXPECT_NE(a, b);
  EXPECT_EQ(DocCore(doc).InternCharFormat(f), b);
  f[cpBold] = 0;
  EXPECT_EQ(DocCore(doc).InternCharFormat(f), a);
  // Four calls with two distinct formats leave two entries. The exact count works because this
  // table belongs to a document created for this test.
  EXPECT_EQ(DocCore(doc).CharFormatCount(), 2);
  EXPECT_EQ(DocCore(doc).GetCharFormat(a)[cpSize], 24);

  // Sizes are stored in sixteenths of the unit read back, and reading rounds to the nearest with
  // halves away from zero: 23 gives 1, 24 gives 2 and -24 gives -2. Kerning is converted the same
  // way when positive, but a negative value such as -8 comes back untouched.
  const struct {
    int32_t Stored, Size, Kerning;
  } cases[] = {
      {23, 1, 1},   {24, 2, 2},   {8, 1, 1},    {7, 0, 0},    {0, 0, 0},
      {-8, -1, -8}, {-7, 0, -7},  {-24, -2, -24}, {16, 1, 1},
  };
  for (const auto& c : cases) {
    TCharFormat g = GetDefaultCharFormat();
    g[cpSize] = c.Stored;
    g[cpKerning] = c.Stored;
    const TCharFormat back = DocCore(doc).GetCharFormat(DocCore(doc).InternCharFormat(g));
    EXPECT_EQ(back[cpSize], c.Size) << c.Stored;
    // Kerning is divided only when it is on.
    EXPECT_EQ(back[cpKerning], c.Kerning) << c.Stored;
  }
}

// ---------------------------------------------------------------------------
// Format brush

TEST(FormatBrush, KeepsTheFormatWithoutStructure) {
  TParFormat f = GetDefaultParFormat();
  ParFormatSetProp(f, ppAlignment, 3);
  ParFormatSetProp(f, ppStyle, 4);
  ParFormatSetProp(f, ppOutlineLevel, 1);
  ParFormatSetProp(f, ppList, 77);
  ParFormatSetProp(f, ppListLevel, 2);
  ParFormatSetProp(f, ppTableLevel, 1);
  ParFormatSetProp(f, ppCollapsed, 1);
  TParFormatClipboard& brush = ParFormatBrush();
  brush.CharCodes = NewMemory();
  // A code is put in beforehand so that the length of 0 below proves that copying a paragraph
  // format empties the character codes.
  AppendFormatCode(*brush.CharCodes, cpBold, 1);
  CopyParFormatToBrush(f, u"Heading 2");
  EXPECT_EQ(brush.Valid, 1);
  EXPECT_EQ(brush.StyleName, u"Heading 2");
  EXPECT_EQ(brush.CharCodes->Length(), 0);
  EXPECT_EQ(ParFormatGetProp(brush.Format, ppAlignment), 3);
  // Style, outline, list and table membership are dropped from the record; the style survives as
  // its name alone.
  for (int n : {ppStyle, ppOutlineLevel, ppList, ppListLevel, ppTableLevel, ppCollapsed})
    EXPECT_TRUE(ParFormatIsUndefined(brush.Format, n)) << n;
  // The brush is shared, so the buffer is freed and the record reset; otherwise it would keep a
  // dangling pointer.
  delete brush.CharCodes;
  brush = TParFormatClipboard{};
}

// ---------------------------------------------------------------------------
// Fragment buffers

TEST(FragmentBuffers, ParagraphsWithAndWithoutTheirFormat) {
  TTestDoc names("");
  TMemory buffer;
  // The first paragraph ends with its format attached, the last with a bare separator, which is
  // where the 2 + 40 extra bytes in the length come from.
  names.BuildBuffer(buffer, "[left=720 align=1]one{b}\ntwo");
  EXPECT_EQ(names.DescribeBuffer(buffer), "[left=720 align=1]one{b}\ntwo");
  // "one", bold, mark, 0x1D, 0x1E, 40 bytes, "two", mark, 0x1D.
  EXPECT_EQ(buffer.Length(), 6 + 9 + 9 + 2 + 2 + 40 + 6 + 9 + 2);
  // Skips "one", the bold code and the paragraph mark, 24 bytes in all, to reach the separator.
  const uint8_t* p = buffer.Data() + 6 + 9 + 9;
  EXPECT_EQ(CharAt(p), chParSeparator);
  EXPECT_EQ(CharAt(p + 2), chParFormatFollows);
  TParFormat f;
  // Copied out of the byte buffer instead of being read in place, after the two 2-byte characters.
  std::memcpy(f.Bytes, p + 4, 40);
  EXPECT_EQ(ParFormatGetProp(f, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(f, ppAlignment), 1);

  TMemory direct;
  AppendFormatCode(direct, icSpecialChar, chParMark);
  AppendParBreakWithFormat(direct, GetDefaultParFormat());
  EXPECT_EQ(names.DescribeBuffer(direct), "[]");
  // The mark is appended separately and takes 9 bytes; the break adds two characters and the
  // 40-byte record, 53 in total.
  EXPECT_EQ(direct.Length(), 9 + 4 + 40);
}

}  // namespace
