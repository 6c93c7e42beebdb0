// Fonts: found by family through fontconfig (so "Arial" finds its metric
// twin), measured and drawn from the font files through FreeType.  Widths,
// kerning, ascent and descent come from the font's own tables, scaled to the
// requested size without hinting, so measuring and drawing always agree.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

class TBitmap;
struct TFacePiece;

// A font request, after the system's logical font record.
struct TFontRequest {
  std::string Name;  // family name, UTF-8
  // Pixels: negative the character (em) height, positive the cell height
  // (ascent plus descent), 0 the default of 12 pixels per em.
  int32_t Height = 0;
  // Average character width in pixels (stretches or narrows the font
  // horizontally); 0 keeps the font's own proportions.
  int32_t Width = 0;
  bool Bold = false;
  bool Italic = false;
  // When above 0: a fractional em height in pixels that replaces Height
  // (the glyph-run renderer sizes its fonts this way).
  double EmPixels = 0;
  bool operator==(const TFontRequest&) const = default;
};

// The system's text metric record: 60 bytes, the field order of the record
// the layout code reads.  Pixels at the font's size.
struct TTextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 0;
  int32_t tmDigitizedAspectY = 0;
  char16_t tmFirstChar = 0;
  char16_t tmLastChar = 0;
  char16_t tmDefaultChar = 0;
  char16_t tmBreakChar = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};
static_assert(sizeof(TTextMetric) == 60, "the text metric record is 60 bytes");

// Pitch and family bits (tmPitchAndFamily and the enumeration).
constexpr uint8_t TMPF_FIXED_PITCH = 0x01;  // set for proportional fonts, as the system has it
constexpr uint8_t TMPF_VECTOR = 0x02;
constexpr uint8_t TMPF_TRUETYPE = 0x04;
constexpr uint8_t FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
                  FF_DECORATIVE = 0x50;
constexpr uint8_t DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr uint8_t ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255;

// Outline metrics in pixels at the font's size (rounded), as the font's
// "hhea", "OS/2" and "post" tables give them.
struct TOutlineMetrics {
  int32_t EmSquare = 0;    // font units per em (unscaled)
  int32_t MacAscent = 0;   // hhea ascender
  int32_t MacDescent = 0;  // hhea descender (negative below the baseline)
  int32_t MacLineGap = 0;  // hhea line gap
  int32_t TypoAscent = 0;
  int32_t TypoDescent = 0;
  int32_t TypoLineGap = 0;
  int32_t UnderlinePosition = 0;  // negative below the baseline
  int32_t UnderlineThickness = 0;
  int32_t StrikeoutPosition = 0;  // above the baseline
  int32_t StrikeoutSize = 0;
};

// A kerning pair as the system returns it: first and second character,
// amount in pixels at the font's size.
struct TKerningPair {
  char16_t First = 0;
  char16_t Second = 0;
  int32_t Amount = 0;
  bool operator==(const TKerningPair&) const = default;
};
static_assert(sizeof(TKerningPair) == 8, "kerning pairs are 8 bytes");

// A font made for a request: the face fontconfig chose, at the request's size.
class TPlatformFont {
 public:
  // Never fails: a name that matches nothing gets the system's default face.
  static std::shared_ptr<TPlatformFont> Create(const TFontRequest& request);
  ~TPlatformFont();
  TPlatformFont(const TPlatformFont&) = delete;
  TPlatformFont& operator=(const TPlatformFont&) = delete;

  const TFontRequest& Request() const;
  const TTextMetric& TextMetric() const;
  TOutlineMetrics OutlineMetrics() const;
  // The advance of a character in whole pixels (the font's advance scaled and
  // rounded).  A character the face lacks is measured in the face that draws
  // it (a fallback font that has it, else the face's missing-glyph box).
  int32_t CharWidth(char32_t c) const;
  // The exact advance in fractional pixels.
  double CharAdvance(char32_t c) const;
  // True when the chosen face itself maps the character.
  bool HasChar(char32_t c) const;
  // How far the outline of a character's glyph reaches above and below the
  // baseline, in pixels (rounded outwards); false for a character without
  // a glyph.
  bool GlyphExtent(char32_t c, int32_t& above, int32_t& below) const;
  // The kerning pairs of the characters of the Basic Multilingual Plane
  // (from "GPOS" kerning, else the "kern" table), sorted by first, then
  // second character; amounts in whole pixels, pairs that round to 0 left out.
  std::vector<TKerningPair> KerningPairs() const;
  // The raw bytes of a table of the face (tag like "cmap"); empty when none.
  std::string Table(std::string_view tag) const;
  // The face chosen: its family, file and index in the file.
  std::string FamilyName() const;
  std::string FileName() const;
  int32_t FaceIndex() const;
  bool IsSymbolFont() const;
  // Pixels per em vertically, and the horizontal factor of Width.
  double PixelsPerEm() const;
  double HorizontalScale() const;

  struct TImpl;

 private:
  friend TRect RenderText(TBitmap&, const TRect*, const TPlatformFont&, double, double, std::u16string_view,
                          const double*, TColor, bool, int32_t);
  friend std::vector<TFacePiece> FacePiecesOfText(const TPlatformFont&, std::u16string_view, const double*);
  explicit TPlatformFont(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> F;
};

// One installed face, as the font enumeration lists it.
struct TInstalledFont {
  std::string Family;                     // the family name to use
  std::vector<std::string> FamilyNames;   // every (localised) family name
  std::vector<std::string> StyleNames;    // every (localised) style name
  int32_t Weight = 400;                   // 100 (thin) to 950 (extra black)
  int32_t Stretch = 5;                    // 1 (ultra-condensed) to 9, 5 normal
  int32_t Style = 0;                      // 0 normal, 1 oblique, 2 italic
  bool Scalable = true;                   // an outline font
  uint8_t CharSet = ANSI_CHARSET;         // SYMBOL_CHARSET for symbol fonts
  uint8_t PitchAndFamily = 0;             // pitch in the low bits, family in the high
  std::string File;
  int32_t Index = 0;
};

// Every installed face (private font files included).
std::vector<TInstalledFont> EnumerateInstalledFonts();
// The installed family that a name stands for: the name itself when a family
// of that name is installed (without case), or the installed family that a
// metric-compatible alias of the system names ("Arial" -> "Liberation
// Sans"); empty when only a general fallback would draw it.
std::string ResolveFontFamily(const std::string& name);
// Private font files (for this process only); true when taken.
bool AddPrivateFontFile(const std::string& fileName);
void RemovePrivateFontFiles();
// The folders the system and the user keep font files in.
std::vector<std::string> FontFolders();
// Forgets every resolved and opened font (after the installed fonts changed).
void FlushFontCaches();
// True when the fonts of the system changed since the last look (font files
// added to or taken from the font folders, or the font configuration
// edited).  The font lists are then read again, private font files
// included, and every resolved and opened font is forgotten.
bool InstalledFontsChanged();
// Whether a character the chosen face lacks is measured and drawn in another
// installed face that has it (the default) or as the face's missing-glyph
// box.  Tests that measure text turn it off, so that their results do not
// depend on the fonts the machine has installed.
void SetSystemFontFallback(bool on);
bool SystemFontFallback();

// Draws text into a bitmap: character i at x + positions[i] pixels along the
// baseline (fractional positions are kept when antialiased; otherwise they
// are rounded to whole pixels), in the colour given.  Clipped to the bitmap
// and to clip when given.  orientation: tenths of a degree, counter-clockwise.
// Returns the area touched.
TRect RenderText(TBitmap& target, const TRect* clip, const TPlatformFont& font, double x, double baseline,
                 std::u16string_view text, const double* positions, TColor color, bool antialiased,
                 int32_t orientation = 0);

// Text cut into the pieces that one face draws each (the chosen face, or
// the fallback face of characters it lacks), for devices that keep text as
// text (print jobs): the face's family, file and index in the file, the
// characters, and where each starts along the baseline in pixels from the
// text's start (positions[i] when given, as RenderText places them).
// Characters below U+0020 are left out; a character no face has stays in
// the chosen face's piece (drawn as its missing-glyph box, as on screen).
struct TFacePiece {
  std::string Family;
  std::string File;
  int32_t Index = 0;
  bool Symbol = false;
  std::u16string Text;
  // One per character (a surrogate pair is one character).
  std::vector<double> Offsets;
};
std::vector<TFacePiece> FacePiecesOfText(const TPlatformFont& font, std::u16string_view text, const double* positions);

// Whether the glyph-run renderer (fractional positions, anti-aliased) can be
// used.  It always can here; tests switch it off to stand for a system
// without it.
bool GlyphRunRendererAvailable();
void SetGlyphRunRendererAvailable(bool available);
