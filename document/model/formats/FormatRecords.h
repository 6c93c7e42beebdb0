// Character and paragraph format records.  The same records describe the
// format of a text run or a style, the format read from a selection (a
// property that differs inside it is undefined) and a change to apply (a
// property that is not to change is undefined).  Both are copied and
// compared as raw bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

class TMemory;

// The undefined marker of a 32-bit property (and the widened value of every
// undefined paragraph property).
constexpr int32_t UndefinedProp = INT32_MIN;
// The automatic colour.
constexpr int32_t AutoColor = int32_t(0xff000000);

// ---------------------------------------------------------------------------
// Character format: 23 signed 32-bit properties, property n at byte 4n.

enum TCharProp : int {
  cpFont = 0,        // handle of the registered font
  cpSize = 1,        // half-points
  cpBold = 2,
  cpItalic = 3,
  cpStrike = 4,
  cpDoubleStrike = 5,
  cpUnderline = 6,   // underline kind
  cpUnderlineColor = 7,
  cpCharStyle = 8,   // number of the character style, -1 none
  cpSmallCaps = 9,
  cpAllCaps = 10,
  cpShadow = 11,
  cpOutline = 12,
  cpEmboss = 13,
  cpEngrave = 14,
  cpColor = 15,
  cpHighlight = 16,
  cpScript = 17,     // 0 normal, 1 superscript, 2 subscript
  cpScale = 18,      // percent
  cpSpacing = 19,    // twips
  cpOffset = 20,     // points, positive raises
  cpKerning = 21,    // half-points, 0 no kerning
  cpLanguage = 22,   // language identifier
};
constexpr int CharPropCount = 23;

struct TCharFormat {
  int32_t Props[CharPropCount];
  int32_t& operator[](int n) { return Props[n]; }
  int32_t operator[](int n) const { return Props[n]; }
};
static_assert(sizeof(TCharFormat) == 92);

// The underline kinds in the order of their names.
constexpr int UnderlineKindCount = 18;
extern const int32_t UnderlineKinds[UnderlineKindCount];
// Position of an underline kind in UnderlineKinds, -1 for an unknown value.
int UnderlineKindIndex(int32_t kind);

bool CharFormatsEqual(const TCharFormat& a, const TCharFormat& b);
// Each undefined property of dest takes the source's value.
void CharFormatFillUndefined(TCharFormat& dest, const TCharFormat& source);
// Each defined property of the source overwrites dest.
void CharFormatOverlay(TCharFormat& dest, const TCharFormat& source);
// Each property of dest that differs from other becomes undefined.
void CharFormatKeepCommon(TCharFormat& dest, const TCharFormat& other);
// Each property equal to the base's becomes undefined.
void CharFormatRemoveEqual(TCharFormat& dest, const TCharFormat& base);
void CharFormatClear(TCharFormat& f);
bool CharFormatIsEmpty(const TCharFormat& f);
bool CharFormatHasUndefined(const TCharFormat& f);
// Stores a value that came from outside (a file, the clipboard): the
// properties are 32-bit, so only the undefined marker has to be kept out;
// INT32_MIN becomes INT32_MIN + 1.
void CharFormatSetPropClamped(TCharFormat& f, int n, int64_t value);

// The document default character format.
TCharFormat GetDefaultCharFormat();
// The default with the font "Arial", and the same in bold.
TCharFormat GetArialCharFormat();
TCharFormat GetArialBoldCharFormat();
// The default with font and size undefined: the base from which the writers
// strip properties that only repeat the defaults.
const TCharFormat& WriterBaseCharFormat();
const TCharFormat& UndefinedCharFormat();

// Set at start-up: the font handle of "Times New Roman" (the default font)
// and of "Arial", and the language of the user's default locale.
void SetDefaultFormatFonts(int32_t timesNewRoman, int32_t arial);
void SetDefaultFormatLanguage(int32_t language);

// ---------------------------------------------------------------------------
// Paragraph format: 24 properties of 1, 2 or 4 bytes packed into 40 bytes.
// Undefined markers: 0x80, 0x8000 and 0x80000000 by width.

enum TParProp : int {
  ppFirstIndent = 0,     // twips, relative to the left indent
  ppLeftIndent = 1,
  ppLineSpacing = 2,
  ppLineRule = 3,        // 1 multiple, 0 exact or at least
  ppRightIndent = 4,
  ppAlignment = 5,       // 0 left, 1 centred, 2 right, 3 justified
  ppKeepWithNext = 6,
  ppKeepTogether = 7,
  ppPageBreakBefore = 8,
  ppWidowControl = 9,
  ppNoHyphenation = 10,
  ppSpaceBefore = 11,    // twips, -20 automatic
  ppSpaceAfter = 12,
  ppNoSpaceSameStyle = 13,
  ppNoLineNumbers = 14,
  ppStyle = 15,          // index into the document's style list
  ppOutlineLevel = 16,   // 0-8, 9 body text
  ppTabTable = 17,       // shared tab table index, 0 none
  ppList = 18,           // handle of the paragraph's list, 0 none
  ppListLevel = 19,
  ppTableLevel = 20,     // 0 outside tables
  ppCollapsed = 21,
  ppBorderSet = 22,      // shared border set index, 0 none
  ppShading = 23,        // colour
};
constexpr int ParPropCount = 24;

struct TParFormat {
  uint8_t Bytes[40];
};
static_assert(sizeof(TParFormat) == 40);

extern const uint8_t ParPropSize[ParPropCount];
extern const uint8_t ParPropOffset[ParPropCount];

// Property n widened to a signed 32-bit value; UndefinedProp when it holds
// its marker.
int32_t ParFormatGetProp(const TParFormat& f, int n);
bool ParFormatIsUndefined(const TParFormat& f, int n);
// Stores the low bytes of the value; UndefinedProp stores the marker.
void ParFormatSetProp(TParFormat& f, int n, int32_t value);
// The value limited to what property n can hold without wrapping or
// becoming its undefined marker: -127..127 for 1-byte, -32767..32767 for
// 2-byte and INT32_MIN + 1..INT32_MAX for 4-byte properties.
int32_t ClampParPropValue(int n, int64_t value);
// Stores a value that came from outside (readers, the clipboard) clamped
// as above: an indent of 40000 twips stays 32767 instead of wrapping to
// -25536, and 32768 does not turn into "undefined".
void ParFormatSetPropClamped(TParFormat& f, int n, int64_t value);
void ParFormatCopyProp(TParFormat& dest, const TParFormat& source, int n);
void ParFormatClearProp(TParFormat& f, int n);
void ParFormatFillUndefined(TParFormat& dest, const TParFormat& source);
void ParFormatOverlay(TParFormat& dest, const TParFormat& source);
void ParFormatKeepCommon(TParFormat& dest, const TParFormat& other);
// Properties equal to the base's become undefined; the indents and the
// line spacing with its rule are compared as pairs.
void ParFormatRemoveEqual(TParFormat& dest, const TParFormat& base);
void ParFormatClear(TParFormat& f);
TParFormat GetDefaultParFormat();
bool ParFormatIsEmpty(const TParFormat& f);
bool ParFormatsEqual(const TParFormat& a, const TParFormat& b);

const TParFormat& UndefinedParFormat();
// Indents and alignment undefined, line spacing 240 multiple, outline level
// 9, all else 0; the second form has widow and orphan control on.
const TParFormat& WriterBaseParFormat(bool widowControl = false);
// The format of a table row's end paragraph: the default, table level 1.
const TParFormat& RowEndParFormat();

// ---------------------------------------------------------------------------
// The format brush: the paragraph format copied for painting onto other
// paragraphs.

struct TParFormatClipboard {
  uint8_t Valid = 0;
  TParFormat Format{};
  std::u16string StyleName;
  // Inline character-format codes; created on first use.
  TMemory* CharCodes = nullptr;
};
TParFormatClipboard& ParFormatBrush();
// Stores the format without style, outline level, list, list level, table
// level and collapsed state, and the style name; empties the codes.
void CopyParFormatToBrush(const TParFormat& format, const std::u16string& styleName);
