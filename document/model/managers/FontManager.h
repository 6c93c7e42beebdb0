// Fonts of the document model.  Every font name the program meets
// (installed, read from a document, typed by the user) is registered once
// for the run as a TRegFont, named in character formats by its 32-bit
// handle.  The font manager registers the installed fonts, keeps the
// favourite names, loads private font files, answers whether a font is
// available, and caches the fonts made for a format at a pixel height
// (TSharedFont, with their character widths) and their kerning pairs.
// Layout fonts are made at 16 times their size, so their widths are
// document units.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "foundation/core/Memory.h"
#include "platform/graphics/Fonts.h"
#include "platform/base/Object.h"
#include "platform/base/StringList.h"

class TCanvas;
class TList;
class TWinControl;

// One registered font name; never freed while the program runs.
class TRegFont {
 public:
  std::u16string Name;
  int32_t Handle = 0;          // what character formats hold
  uint8_t CharSet = DEFAULT_CHARSET;
  uint8_t PitchAndFamily = 0;
  uint8_t Enumerated = 0;      // the installed fonts list it
  uint8_t Available = 0;       // it exists here (installed, or found under its name)
  uint8_t Symbol = 0;          // charset 2
  // Owned, freed when the fonts are refreshed: a cache object of the
  // renderer, and the sorted serial numbers of the documents that use the
  // font while it is unavailable.
  std::unique_ptr<TObject> RenderCache;
  TList* UnavailableDocs = nullptr;

  TRegFont();
  ~TRegFont();
  TRegFont(const TRegFont&) = delete;
  TRegFont& operator=(const TRegFont&) = delete;
  // Records that a document uses the font while it is unavailable.
  void NoteUnavailableUse(int32_t docSerial);
  void FreeOwned();
};

// The registered font of a handle (nil for 0, the undefined marker or an
// unknown handle).
TRegFont* RegFontFromHandle(int32_t handle);

// What a shared font is made for: the font and style properties of a
// character format.
struct TFontFormat {
  int32_t Font = 0;  // registered font handle
  bool Bold = false;
  bool Italic = false;
  int32_t Scale = 100;  // horizontal scale in percent
  bool operator==(const TFontFormat&) const = default;
};
// The font properties of a character format (font, bold, italic, scale).
TFontFormat FontFormatOf(const TCharFormat& format);

// A font made for a format at a pixel height (negative: the em height).
class TSharedFont : public TObject {
 public:
  TSharedFont(const TFontFormat& format, int32_t height);
  ~TSharedFont() override;

  std::shared_ptr<TPlatformFont> Font;
  // Ascent and descent after the font's outline metrics: ascent = Mac
  // ascent + half the line gap, descent = line gap - Mac descent - that
  // half; extra ascent = that ascent - the font's own ascent.
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t LineHeight = 0;
  int32_t ExtraAscent = 0;
  // The codes from 256 up whose widths are known (sorted) and their widths.
  TList* WideCodes = nullptr;
  TList* WideWidths = nullptr;
  int32_t UseCount = 0;
  // A face object of the glyph-run renderer, released with the font.
  std::unique_ptr<TObject> RenderFace;
  TFontFormat Format;
  int32_t Height = 0;
  TTextMetric Metrics;
  int32_t Widths[256];

  // Advance width of a character in pixels.
  int32_t GetCharWidth(char16_t c);
  // The em: text height minus internal leading.
  int32_t Em() const { return Metrics.tmHeight - Metrics.tmInternalLeading; }
  // The request that makes this font (for a canvas).
  TFontRequest Request() const;
};

// The kerning pairs of a font at a height: the buffer holds TKerningPair
// records (first and second character, amount), sorted.
class TKerningPairs : public TMemory {
 public:
  TFontFormat Format;
  int32_t Height = 0;
  int32_t PairCount() const { return Length() / int32_t(sizeof(TKerningPair)); }
  TKerningPair Pair(int32_t i) const;
};

// The kerning amount of a pair, 0 when the pair is not there.
int32_t GetKerningAmount(const TKerningPairs* pairs, char16_t first, char16_t second);

// What the font manager needs of later subsystems when the installed fonts
// change: withdraw the "font unavailable" notifications, re-lay out every
// open document, refresh the symbol window's font list.  The default does
// nothing.
class TFontRefreshHost {
 public:
  virtual ~TFontRefreshHost() = default;
  virtual void WithdrawFontNotifications() {}
  virtual void RefreshDocumentLayouts() {}
  virtual void RefreshSymbolFontList() {}
};
using TNullFontRefreshHost = TFontRefreshHost;
void SetFontRefreshHost(TFontRefreshHost* host);  // nil: the null host

struct TFontManagerOptions {
  // Load the font files of the "Fonts" folder of the user data folder.
  bool UsePrivateFonts = false;
  std::string UserDataFolder;
};

class TFontManager {
 public:
  explicit TFontManager(const TFontManagerOptions& options = {});
  ~TFontManager();
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;

  // (Re)registers the installed fonts and rebuilds the names list of the
  // glyph-run renderer.
  void EnumerateFonts();
  // After the installed fonts changed.
  void RefreshFonts();
  // Favourites that are registered first, then (unless only favourites are
  // listed) every enumerated font that is not a favourite; objects are the
  // TRegFont.
  void FillFontList(TStringList& list) const;
  // A font name typed in a dialog: true when it may be used; font receives
  // the registered font's handle.  An unknown name asks whether to use it
  // anyway; an empty name while a font is set is refused.  The control gets
  // the focus when there is something to say.
  bool CheckFontName(int32_t& font, const std::u16string& name, TWinControl* control);

  // Makes the shared font of a format and height current (creating it) and
  // selects it into the canvas when asked.
  TSharedFont* SelectSharedFont(const TFontFormat& format, int32_t height, bool select = false,
                                TCanvas* canvas = nullptr);
  TSharedFont* SelectSharedFont(const TCharFormat& format, int32_t height, bool select = false,
                                TCanvas* canvas = nullptr) {
    return SelectSharedFont(FontFormatOf(format), height, select, canvas);
  }
  // Makes the kerning pairs of a format and height current (creating them).
  TKerningPairs* GetKerningPairs(const TFontFormat& format, int32_t height);
  TKerningPairs* GetKerningPairs(const TCharFormat& format, int32_t height) {
    return GetKerningPairs(FontFormatOf(format), height);
  }
  // True when the font's coverage holds the character.  The coverage of
  // each font is kept as a set of bits until the fonts change.
  bool FontHasChar(const std::u16string& fontName, char16_t c);
  int32_t CoverageCount() const { return int32_t(FCoverage.size()); }
  // Takes the favourite fonts and the option to list only them from the
  // general options; done when the manager is made and whenever the
  // settings are loaded or applied.
  void ApplySettings();
  // Frees the shared fonts beyond the keep most used ones.
  void TrimSharedFonts(int32_t keep);
  int32_t SharedFontCount() const;
  int32_t KerningPairsCount() const;

  // Private font files loaded.
  TStringList PrivateFontFiles;
  // The settings key "FavFonts" fills it.
  TStringList FavouriteFonts;
  // The general option to list only the favourites.
  bool ListFavouritesOnly = false;
  // Names of the glyph-run renderer: every family name and family plus face
  // name (at most 31 characters), objects packing the family name's length
  // - 1, weight / 10 << 8, stretch << 16 and style << 24.
  struct TRenderName {
    std::u16string Name;
    uint32_t Packed;
  };
  std::vector<TRenderName> RenderNames;
  bool InRenderNames(const std::u16string& name) const;

 private:
  std::unordered_set<std::string> FRenderNameKeys;  // lower-case UTF-8
  void LoadPrivateFonts(const TFontManagerOptions& options);
  void FreeSharedFonts();
  TList* FKerningCache = nullptr;
  std::unordered_map<std::string, std::vector<bool>> FCoverage;  // by lower-case name
};

// The font manager made at start-up (nil before and after).
TFontManager* FontManager();
void CreateFontManager(const TFontManagerOptions& options = {});
void DestroyFontManager();

// The registered font of a name (without case; a script suffix such as
// " CE" or " Cyr" falls back to the base name), registering it when new.
TRegFont* FindFontByName(const std::u16string& name, uint8_t charset);
// The fonts that documents still open use while the fonts are unavailable,
// by name in name order.  Each font first forgets the documents that are
// not in openDocs (serial numbers).
std::vector<std::u16string> UnavailableFontsInUse(const std::vector<int32_t>& openDocs);
// The handles of the fonts made at start-up.
int32_t ArialFontHandle();
int32_t TimesNewRomanFontHandle();
// The font of the document default format ("Times New Roman").
int32_t DefaultFontHandle();

// The quality of every shared font: 0 default, 3 without anti-aliasing,
// 5 ClearType (the text-rendering setting chooses it).
void SetSharedFontQuality(int32_t quality);
int32_t SharedFontQuality();

// The characters a font covers, from its cmap table: sorted, 32 and up
// without 128..159; a symbol font mapped at U+F0xx is moved down by 0xF000.
// found (when given) tells whether a Unicode subtable of format 4 was there.
void GetFontCoverage(const TPlatformFont& font, TList& list, bool* found = nullptr);
// The same from the bytes of a cmap table.
void GetCmapCoverage(std::string_view cmap, TList& list, bool* found = nullptr);

// Index of the Unicode block of a character in the table of 120 blocks,
// 0x80000000 when none holds it.
int32_t GetUnicodeBlock(char16_t c);
const char* UnicodeBlockName(int32_t index);
constexpr int32_t UnicodeBlockCount = 120;

// The installed font files by family, for embedding: families gets one
// entry per family and style (sorted; object = index into files), files the
// paths (object = style: 0 regular, 1 bold, 2 italic, 3 bold italic).  A
// style a family lacks points at its face of the smallest style.
void CollectFontFiles(TStringList& families, TStringList& files);
// The same over given folders (the system's and the user's by default).
void CollectFontFilesIn(const std::vector<std::string>& folders, TStringList& families, TStringList& files);
// The family names and style of each face of a font file's bytes (TrueType,
// OpenType or a collection); faces that cannot be read are skipped.
struct TFontFileFace {
  std::vector<std::string> Families;
  int32_t Style = 0;
};
std::vector<TFontFileFace> ReadFontFileFaces(std::string_view data);
