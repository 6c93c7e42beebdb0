/*
 * Holds the default, undefined and writer base records and the operations that combine, compare
 * and strip character and paragraph formats. Character properties are plain 32-bit slots, while
 * paragraph properties are packed, so their access goes through the size and offset tables, and
 * the get and set functions translate between the narrow undefined markers and UndefinedProp. The
 * shared records are built together on first use; the start-up setters then put in fonts and
 * language and rebuild the writer base. The format brush is a separate shared record filled from a
 * paragraph format.
 */
#include "document/model/formats/FormatRecords.h"

#include <algorithm>

#include "foundation/core/Memory.h"

const int32_t UnderlineKinds[UnderlineKindCount] = {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 20, 23, 25, 26, 27, 39, 43, 55};

int UnderlineKindIndex(int32_t kind) {
  for (int i = 0; i < UnderlineKindCount; ++i)
    if (UnderlineKinds[i] == kind) return i;
  return -1;
}

namespace {

// The module records, filled once.
struct TFormatDefaults {
  TCharFormat DefaultChar;
  TCharFormat WriterBaseChar;
  TCharFormat UndefinedChar;
  TParFormat DefaultPar;
  TParFormat UndefinedPar;
  TParFormat WriterBasePar[2];
  TParFormat RowEndPar;
  int32_t ArialFont = 0;

  // Runs inside the first call of Defaults(), so it must not call a function that itself uses
  // Defaults(), such as ParFormatClear; the undefined paragraph is therefore built property by
  // property.
  TFormatDefaults() {
    static const int32_t charDefaults[CharPropCount] = {
        0,          // font: set when the fonts are registered
        24,         // size
        0, 0, 0, 0, 0,
        AutoColor,  // underline colour
        -1,         // character style
        0, 0, 0, 0, 0, 0,
        AutoColor,  // colour
        AutoColor,  // highlight
        0,
        100,        // scale
        0, 0, 0,
        0x0409,     // language: replaced by the user's default at start-up
    };
    std::memcpy(DefaultChar.Props, charDefaults, sizeof charDefaults);
    CharFormatClear(UndefinedChar);
    MakeWriterBaseChar();

    std::memset(DefaultPar.Bytes, 0, sizeof DefaultPar.Bytes);
    ParFormatSetProp(DefaultPar, ppLineSpacing, 240);
    ParFormatSetProp(DefaultPar, ppLineRule, 1);
    ParFormatSetProp(DefaultPar, ppOutlineLevel, 9);
    ParFormatSetProp(DefaultPar, ppShading, AutoColor);

    // The 24 properties cover the 40 bytes without gaps, so this writes the whole record and it
    // can be compared as bytes.
    for (int n = 0; n < ParPropCount; ++n) ParFormatSetProp(UndefinedPar, n, UndefinedProp);

    TParFormat& base = WriterBasePar[0];
    std::memset(base.Bytes, 0, sizeof base.Bytes);
    // An undefined base value equals no defined one, so ParFormatRemoveEqual against this base
    // keeps indents and alignment even when they are 0.
    for (int n : {ppFirstIndent, ppLeftIndent, ppRightIndent, ppAlignment}) ParFormatClearProp(base, n);
    ParFormatSetProp(base, ppLineSpacing, 240);
    ParFormatSetProp(base, ppLineRule, 1);
    ParFormatSetProp(base, ppOutlineLevel, 9);
    WriterBasePar[1] = base;
    ParFormatSetProp(WriterBasePar[1], ppWidowControl, 1);

    RowEndPar = DefaultPar;
    ParFormatSetProp(RowEndPar, ppTableLevel, 1);
  }

  // Must run again after a change to DefaultChar, since WriterBaseChar is a copy and would keep
  // the old language.
  void MakeWriterBaseChar() {
    WriterBaseChar = DefaultChar;
    WriterBaseChar[cpFont] = UndefinedProp;
    WriterBaseChar[cpSize] = UndefinedProp;
  }
};

TFormatDefaults& Defaults() {
  static TFormatDefaults d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// Character formats

bool CharFormatsEqual(const TCharFormat& a, const TCharFormat& b) {
  return std::memcmp(&a, &b, sizeof(TCharFormat)) == 0;
}

void CharFormatFillUndefined(TCharFormat& dest, const TCharFormat& source) {
  for (int n = 0; n < CharPropCount; ++n)
    if (dest[n] == UndefinedProp) dest[n] = source[n];
}

void CharFormatOverlay(TCharFormat& dest, const TCharFormat& source) {
  for (int n = 0; n < CharPropCount; ++n)
    if (source[n] != UndefinedProp) dest[n] = source[n];
}

// Starting from a copy of the first run and folding in the others leaves what they share; a
// property once undefined stays so, whatever other holds.
void CharFormatKeepCommon(TCharFormat& dest, const TCharFormat& other) {
  for (int n = 0; n < CharPropCount; ++n)
    if (dest[n] != other[n]) dest[n] = UndefinedProp;
}

// CharFormatFillUndefined with the same base restores the record, provided it had no undefined
// property before.
void CharFormatRemoveEqual(TCharFormat& dest, const TCharFormat& base) {
  for (int n = 0; n < CharPropCount; ++n)
    if (dest[n] == base[n]) dest[n] = UndefinedProp;
}

void CharFormatClear(TCharFormat& f) {
  for (int n = 0; n < CharPropCount; ++n) f[n] = UndefinedProp;
}

bool CharFormatIsEmpty(const TCharFormat& f) {
  for (int n = 0; n < CharPropCount; ++n)
    if (f[n] != UndefinedProp) return false;
  return true;
}

bool CharFormatHasUndefined(const TCharFormat& f) {
  for (int n = 0; n < CharPropCount; ++n)
    if (f[n] == UndefinedProp) return true;
  return false;
}

void CharFormatSetPropClamped(TCharFormat& f, int n, int64_t value) {
  f[n] = static_cast<int32_t>(std::clamp<int64_t>(value, int64_t(INT32_MIN) + 1, INT32_MAX));
}

TCharFormat GetDefaultCharFormat() { return Defaults().DefaultChar; }

TCharFormat GetArialCharFormat() {
  TCharFormat f = Defaults().DefaultChar;
  f[cpFont] = Defaults().ArialFont;
  return f;
}

TCharFormat GetArialBoldCharFormat() {
  TCharFormat f = GetArialCharFormat();
  f[cpBold] = 1;
  return f;
}

// Refers to the shared record and so shows later start-up changes, unlike the copies returned
// above.
const TCharFormat& WriterBaseCharFormat() { return Defaults().WriterBaseChar; }

const TCharFormat& UndefinedCharFormat() { return Defaults().UndefinedChar; }

void SetDefaultFormatFonts(int32_t timesNewRoman, int32_t arial) {
  Defaults().DefaultChar[cpFont] = timesNewRoman;
  Defaults().ArialFont = arial;
  Defaults().MakeWriterBaseChar();
}

void SetDefaultFormatLanguage(int32_t language) {
  Defaults().DefaultChar[cpLanguage] = language;
  Defaults().MakeWriterBaseChar();
}

// ---------------------------------------------------------------------------
// Paragraph formats

const uint8_t ParPropSize[ParPropCount] = {2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 2,
                                           2, 1, 1, 2, 1, 2, 4, 1, 1, 1, 2, 4};
// Running sums of ParPropSize: property 17 starts at 25 and takes 2 bytes, so property 18 starts
// at 27. The two tables must change together. Some wider properties start at odd offsets, so their
// values are moved with memcpy.
const uint8_t ParPropOffset[ParPropCount] = {0,  2,  4,  6,  8,  10, 11, 12, 13, 14, 15, 16,
                                             18, 20, 21, 22, 24, 25, 27, 31, 32, 33, 34, 36};

int32_t ParFormatGetProp(const TParFormat& f, int n) {
  const uint8_t* p = f.Bytes + ParPropOffset[n];
  switch (ParPropSize[n]) {
    case 1: {
      const int8_t v = static_cast<int8_t>(*p);
      // The narrow marker is widened here, other values keep their sign: byte 0x80 gives
      // UndefinedProp, 0xFF gives -1.
      return v == INT8_MIN ? UndefinedProp : v;
    }
    case 2: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v == INT16_MIN ? UndefinedProp : v;
    }
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

bool ParFormatIsUndefined(const TParFormat& f, int n) { return ParFormatGetProp(f, n) == UndefinedProp; }

// Narrow properties drop the high bytes: 300 in a 1-byte property becomes 44, and 128 becomes the
// marker 0x80, so values of unknown range belong in ParFormatSetPropClamped.
void ParFormatSetProp(TParFormat& f, int n, int32_t value) {
  uint8_t* p = f.Bytes + ParPropOffset[n];
  switch (ParPropSize[n]) {
    case 1:
      *p = value == UndefinedProp ? 0x80 : static_cast<uint8_t>(value);
      break;
    case 2: {
      const int16_t v = value == UndefinedProp ? INT16_MIN : static_cast<int16_t>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    default:
      std::memcpy(p, &value, 4);
  }
}

int32_t ClampParPropValue(int n, int64_t value) {
  switch (ParPropSize[n]) {
    case 1: return static_cast<int32_t>(std::clamp<int64_t>(value, -INT8_MAX, INT8_MAX));
    case 2: return static_cast<int32_t>(std::clamp<int64_t>(value, -INT16_MAX, INT16_MAX));
    default: return static_cast<int32_t>(std::clamp<int64_t>(value, -INT32_MAX, INT32_MAX));
  }
}

void ParFormatSetPropClamped(TParFormat& f, int n, int64_t value) {
  ParFormatSetProp(f, n, ClampParPropValue(n, value));
}

void ParFormatCopyProp(TParFormat& dest, const TParFormat& source, int n) {
  // The marker has the width of its property, so the raw bytes carry an undefined value over
  // unchanged.
  std::memcpy(dest.Bytes + ParPropOffset[n], source.Bytes + ParPropOffset[n], ParPropSize[n]);
}

void ParFormatClearProp(TParFormat& f, int n) { ParFormatSetProp(f, n, UndefinedProp); }

void ParFormatFillUndefined(TParFormat& dest, const TParFormat& source) {
  for (int n = 0; n < ParPropCount; ++n)
    if (ParFormatIsUndefined(dest, n)) ParFormatCopyProp(dest, source, n);
}

void ParFormatOverlay(TParFormat& dest, const TParFormat& source) {
  for (int n = 0; n < ParPropCount; ++n)
    if (!ParFormatIsUndefined(source, n)) ParFormatCopyProp(dest, source, n);
}

void ParFormatKeepCommon(TParFormat& dest, const TParFormat& other) {
  for (int n = 0; n < ParPropCount; ++n)
    if (ParFormatGetProp(dest, n) != ParFormatGetProp(other, n)) ParFormatClearProp(dest, n);
}

void ParFormatRemoveEqual(TParFormat& dest, const TParFormat& base) {
  // Reads dest as it is at the moment of the call, so both halves of a pair must be tested before
  // either is cleared.
  auto same = [&](int n) { return ParFormatGetProp(dest, n) == ParFormatGetProp(base, n); };
  // The first-line and left indents are one pair.
  if (same(ppFirstIndent) && same(ppLeftIndent)) {
    ParFormatClearProp(dest, ppFirstIndent);
    ParFormatClearProp(dest, ppLeftIndent);
  } else if (ParFormatGetProp(dest, ppFirstIndent) == 0 && ParFormatGetProp(base, ppFirstIndent) == 0) {
    // The left indents differ here, but a first indent of 0 in both records can go alone: 0 and
    // 720 against 0 and 0 leaves just the 720.
    ParFormatClearProp(dest, ppFirstIndent);
  }
  // So are the line spacing and its rule.
  if (same(ppLineSpacing) && same(ppLineRule)) {
    // The rule decides how the spacing number is read, so 240 with rule 1 against 240 with rule 0
    // keeps both.
    ParFormatClearProp(dest, ppLineSpacing);
    ParFormatClearProp(dest, ppLineRule);
  }
  // Starts past the four paired properties; testing those singly would split the pairs.
  for (int n = ppRightIndent; n < ParPropCount; ++n)
    if (same(n)) ParFormatClearProp(dest, n);
}

void ParFormatClear(TParFormat& f) { f = Defaults().UndefinedPar; }

TParFormat GetDefaultParFormat() { return Defaults().DefaultPar; }

bool ParFormatIsEmpty(const TParFormat& f) { return ParFormatsEqual(f, Defaults().UndefinedPar); }

bool ParFormatsEqual(const TParFormat& a, const TParFormat& b) {
  return std::memcmp(a.Bytes, b.Bytes, sizeof a.Bytes) == 0;
}

const TParFormat& UndefinedParFormat() { return Defaults().UndefinedPar; }

const TParFormat& WriterBaseParFormat(bool widowControl) { return Defaults().WriterBasePar[widowControl ? 1 : 0]; }

const TParFormat& RowEndParFormat() { return Defaults().RowEndPar; }

// ---------------------------------------------------------------------------
// Format brush

TParFormatClipboard& ParFormatBrush() {
  static TParFormatClipboard brush;
  return brush;
}

void CopyParFormatToBrush(const TParFormat& format, const std::u16string& styleName) {
  TParFormatClipboard& brush = ParFormatBrush();
  brush.Format = format;
  // Cleared properties are undefined, so overlaying the brush leaves the target's own values. The
  // style index refers to one document's list, hence the style travels by name; the border set
  // index can stay because its table serves the whole program run.
  for (int n : {ppStyle, ppOutlineLevel, ppList, ppListLevel, ppTableLevel, ppCollapsed})
    ParFormatClearProp(brush.Format, n);
  brush.StyleName = styleName;
  // The code buffer is emptied but kept for reuse; null means that none has been created yet.
  if (brush.CharCodes) brush.CharCodes->SetLength(0);
  brush.Valid = 1;
}
