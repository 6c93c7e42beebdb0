#include "platform/graphics/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/graphics/FontTables.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"

namespace {

uint64_t gFontGeneration = 0;
void FlushGlyphCache();

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw EOutOfResources("The font engine could not be started");
    return l;
  }();
  return lib;
}

FcConfig* Config() {
  static bool ok = FcInit();
  (void)ok;
  return FcConfigGetCurrent();
}

// Scales font units to pixels, rounding halves away from zero; exact integer
// arithmetic when the size is a whole number of pixels.
int32_t ScaleRound(int64_t units, double ppem, double xscale, int32_t upem) {
  if (upem <= 0) return 0;
  const double whole = std::floor(ppem);
  if (xscale == 1.0 && whole == ppem) {
    const int64_t p = static_cast<int64_t>(whole);
    const int64_t n = std::llabs(units) * p * 2 + upem;
    const int64_t r = n / (2 * int64_t(upem));
    return static_cast<int32_t>(units < 0 ? -r : r);
  }
  return static_cast<int32_t>(std::llround(double(units) * ppem * xscale / upem));
}

}  // namespace

// ---------------------------------------------------------------- faces

// One opened face of a font file with what is read from it once.
struct TFace {
  FT_Face Face = nullptr;
  std::string File;
  int32_t Index = 0;
  std::string Family;
  int32_t Upem = 2048;
  int32_t GlyphCount = 0;
  bool Symbol = false;        // has a symbol cmap and no Unicode one
  int32_t WinAscent = 0, WinDescent = 0;
  int32_t HheaAscent = 0, HheaDescent = 0, HheaLineGap = 0, MaxAdvance = 0;
  int32_t TypoAscent = 0, TypoDescent = 0, TypoLineGap = 0, AvgWidth = 0, WeightClass = 400;
  int32_t StrikeoutPosition = 0, StrikeoutSize = 0;
  char16_t FirstChar = 0x20, LastChar = 0xFF;
  uint8_t PitchAndFamily = 0;
  bool Bold = false, Italic = false;
  std::unordered_map<uint32_t, int32_t> Advances;  // glyph -> advance in font units
  bool KerningRead = false;
  std::vector<std::pair<uint32_t, int32_t>> CharKerning;  // (first << 16 | second) -> units

  ~TFace() {
    if (Face) {
      FT_Done_Face(Face);
      FlushGlyphCache();  // its glyphs are cached under its address
    }
  }

  uint32_t Glyph(char32_t c) const {
    if (!Face) return 0;
    if (Symbol) {
      // Symbol fonts map their characters at U+F020..U+F0FF; the codes 0x20
      // to 0xFF reach them as well.
      uint32_t g = FT_Get_Char_Index(Face, c);
      if (!g && c >= 0x20 && c <= 0xFF) g = FT_Get_Char_Index(Face, 0xF000 + c);
      return g;
    }
    return FT_Get_Char_Index(Face, c);
  }

  int32_t AdvanceUnits(uint32_t glyph) {
    auto it = Advances.find(glyph);
    if (it != Advances.end()) return it->second;
    FT_Fixed adv = 0;
    if (FT_Get_Advance(Face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_IGNORE_TRANSFORM, &adv) != 0) adv = 0;
    Advances.emplace(glyph, int32_t(adv));
    return int32_t(adv);
  }

  std::string Table(uint32_t tag) const {
    if (!Face || !FT_IS_SFNT(Face)) return {};
    FT_ULong len = 0;
    if (FT_Load_Sfnt_Table(Face, tag, 0, nullptr, &len) != 0 || len == 0 || len > (64u << 20)) return {};
    std::string data(len, '\0');
    if (FT_Load_Sfnt_Table(Face, tag, 0, reinterpret_cast<FT_Byte*>(data.data()), &len) != 0) return {};
    return data;
  }

  void ReadKerning() {
    if (KerningRead) return;
    KerningRead = true;
    if (!Face) return;
    // Characters of the plane 0 by glyph.
    std::unordered_map<uint32_t, std::vector<char16_t>> chars;
    std::vector<bool> wanted(std::max(GlyphCount, 1), false);
    FT_UInt g = 0;
    for (FT_ULong c = FT_Get_First_Char(Face, &g); g != 0; c = FT_Get_Next_Char(Face, c, &g)) {
      if (c > 0xFFFF) break;
      char16_t ch = char16_t(c);
      if (Symbol && c >= 0xF020 && c <= 0xF0FF) ch = char16_t(c - 0xF000);
      chars[g].push_back(ch);
      if (g < wanted.size()) wanted[g] = true;
    }
    std::vector<TGlyphKernPair> pairs = ReadGposKerning(Table(FT_MAKE_TAG('G', 'P', 'O', 'S')), GlyphCount, wanted);
    if (pairs.empty()) pairs = ReadKernTable(Table(FT_MAKE_TAG('k', 'e', 'r', 'n')));
    std::map<uint32_t, int32_t> byChar;
    // Glyphs that many characters share multiply the pairs: the cap holds
    // for the pairs of characters too.
    for (auto& p : pairs) {
      auto a = chars.find(p.First), b = chars.find(p.Second);
      if (a == chars.end() || b == chars.end()) continue;
      for (char16_t c1 : a->second)
        for (char16_t c2 : b->second) {
          const uint32_t key = (uint32_t(c1) << 16) | c2;
          if (byChar.size() >= MaxKernPairs && !byChar.count(key)) break;
          byChar[key] = p.Amount;
        }
    }
    CharKerning.assign(byChar.begin(), byChar.end());
  }
};

namespace {

std::map<std::pair<std::string, int32_t>, std::shared_ptr<TFace>>& Faces() {
  // Kept to the end of the process (faces may still be in use at exit).
  static auto* faces = new std::map<std::pair<std::string, int32_t>, std::shared_ptr<TFace>>;
  return *faces;
}

uint8_t FamilyFromPanose(const TT_OS2* os2, bool fixed) {
  if (fixed) return FF_MODERN;
  if (!os2) return FF_DONTCARE;
  const uint8_t kind = os2->panose[0], serif = os2->panose[1];
  if (kind == 3) return FF_SCRIPT;
  if (kind == 4 || kind == 5) return FF_DECORATIVE;
  if (kind == 2) return (serif >= 11 && serif <= 13) ? FF_SWISS : (serif >= 2 ? FF_ROMAN : FF_DONTCARE);
  return FF_DONTCARE;
}

std::shared_ptr<TFace> OpenFace(const std::string& file, int32_t index) {
  auto key = std::make_pair(file, index);
  auto it = Faces().find(key);
  if (it != Faces().end()) return it->second;
  auto f = std::make_shared<TFace>();
  f->File = file;
  f->Index = index;
  if (FT_New_Face(Library(), file.c_str(), index, &f->Face) != 0) {
    f->Face = nullptr;
  } else {
    FT_Face face = f->Face;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
      f->Symbol = true;
    // A font with both maps but whose Unicode one is only the symbol range
    // counts as a symbol font too.
    for (int i = 0; i < face->num_charmaps && !f->Symbol; ++i)
      if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 0 &&
          FT_Get_Char_Index(face, 'A') == 0)
        f->Symbol = true;
    if (f->Symbol) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    f->Family = face->family_name ? face->family_name : "";
    f->Upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    f->GlyphCount = int32_t(face->num_glyphs);
    f->Bold = face->style_flags & FT_STYLE_FLAG_BOLD;
    f->Italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    const auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (hhea) {
      f->HheaAscent = hhea->Ascender;
      f->HheaDescent = hhea->Descender;
      f->HheaLineGap = hhea->Line_Gap;
      f->MaxAdvance = hhea->advance_Width_Max;
    } else {
      f->HheaAscent = face->ascender;
      f->HheaDescent = face->descender;
      f->HheaLineGap = std::max(0, face->height - (face->ascender - face->descender));
      f->MaxAdvance = face->max_advance_width;
    }
    if (os2 && os2->version != 0xFFFF) {
      f->WinAscent = os2->usWinAscent;
      f->WinDescent = os2->usWinDescent;
      f->TypoAscent = os2->sTypoAscender;
      f->TypoDescent = os2->sTypoDescender;
      f->TypoLineGap = os2->sTypoLineGap;
      f->AvgWidth = os2->xAvgCharWidth;
      f->WeightClass = os2->usWeightClass ? os2->usWeightClass : 400;
      f->StrikeoutPosition = os2->yStrikeoutPosition;
      f->StrikeoutSize = os2->yStrikeoutSize;
      f->FirstChar = char16_t(os2->usFirstCharIndex);
      f->LastChar = char16_t(os2->usLastCharIndex);
      if (f->Symbol && f->FirstChar >= 0xF000) f->FirstChar = char16_t(f->FirstChar - 0xF000);
      if (f->Symbol && f->LastChar >= 0xF000) f->LastChar = char16_t(f->LastChar - 0xF000);
      if (os2->usWeightClass >= 600) f->Bold = true;
    }
    if (f->WinAscent + f->WinDescent <= 0) {
      f->WinAscent = f->HheaAscent;
      f->WinDescent = -f->HheaDescent;
    }
    if (f->TypoAscent == 0 && f->TypoDescent == 0) {
      f->TypoAscent = f->HheaAscent;
      f->TypoDescent = f->HheaDescent;
    }
    if (f->AvgWidth <= 0) f->AvgWidth = f->AdvanceUnits(f->Glyph('x'));
    if (f->AvgWidth <= 0) f->AvgWidth = f->Upem / 2;
    if (f->StrikeoutSize <= 0) {
      f->StrikeoutSize = std::max<int32_t>(1, f->Upem / 20);
      f->StrikeoutPosition = f->HheaAscent / 3;
    }
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    f->PitchAndFamily = uint8_t((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | (FT_IS_SFNT(face) ? TMPF_TRUETYPE : 0) |
                                FamilyFromPanose(os2 && os2->version != 0xFFFF ? os2 : nullptr, fixed));
  }
  Faces().emplace(key, f);
  return f;
}

struct TResolved {
  std::string File;
  int32_t Index = 0;
  bool SyntheticBold = false;
  bool SyntheticItalic = false;
};

std::map<std::tuple<std::string, bool, bool>, TResolved>& Resolutions() {
  static std::map<std::tuple<std::string, bool, bool>, TResolved> r;
  return r;
}

FcPattern* RequestPattern(const std::string& name, bool bold, bool italic) {
  FcPattern* p = FcPatternCreate();
  if (!name.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_OUTLINE, FcTrue);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  return p;
}

// Runs fontconfig's match for a pattern; empty file when nothing matched.
TResolved MatchPattern(FcPattern* p, bool bold, bool italic) {
  TResolved r;
  FcConfigSubstitute(Config(), p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult res = FcResultNoMatch;
  FcPattern* m = FcFontMatch(Config(), p, &res);
  if (m) {
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) r.File = reinterpret_cast<char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &index);
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    r.Index = index & 0xFFFF;  // the low 16 bits name the face of a collection
    r.SyntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
    r.SyntheticItalic = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return r;
}

const TResolved& Resolve(const std::string& name, bool bold, bool italic) {
  auto key = std::make_tuple(LowerCaseAscii(name), bold, italic);
  auto it = Resolutions().find(key);
  if (it != Resolutions().end()) return it->second;
  TResolved r = MatchPattern(RequestPattern(name, bold, italic), bold, italic);
  return Resolutions().emplace(key, r).first->second;
}

bool gSystemFallback = true;

// The face that draws a character the primary face lacks, found once per
// family, style and character.
std::map<std::tuple<std::string, bool, bool, char32_t>, std::shared_ptr<TFace>>& Fallbacks() {
  static auto* f = new std::map<std::tuple<std::string, bool, bool, char32_t>, std::shared_ptr<TFace>>;
  return *f;
}

}  // namespace

// ---------------------------------------------------------------- fonts

namespace {

struct TGlyphImage;
// Bumped whenever the glyph cache is emptied: pointers into it from before
// are stale then.
uint64_t gGlyphCacheGeneration = 0;

// A background pixel blended with the text colour by every coverage (0
// for not yet made: a blend is opaque, never 0; the background itself for
// no coverage).
struct TBlendMemo {
  uint32_t Color = 0;  // the opaque text colour; 0 for none yet
  uint32_t Below = 0;
  int32_t Misses = 0;  // pixels on another background since the last hit
  uint32_t Pixel[256] = {};
  void Reset(uint32_t below) {
    Below = below;
    Misses = 0;
    std::fill(Pixel, Pixel + 256, 0u);
    Pixel[0] = below;
  }
};

// What drawing needs of the characters below 256 of one font, found once:
// the face and glyph that draw a character, its exact advance, and its
// glyph images in the glyph cache (the four sub-pixel phases anti-aliased,
// then the whole-pixel one), for upright text.  Valid while the fonts, the
// fallback switch and the glyph cache stay as they were when it was filled.
struct TDrawTable {
  static constexpr int Size = 256;
  static constexpr int Images = 5;
  struct TChar {
    TFace* Face = nullptr;
    uint32_t Glyph = 0;
    double Advance = 0;
    bool Known = false;
  };
  uint64_t FontGeneration = 0;
  bool Fallback = true;
  uint64_t GlyphGeneration = 0;
  TChar Chars[Size];
  const TGlyphImage* Image[Size][Images] = {};
  TBlendMemo Memo;
};

}  // namespace

struct TPlatformFont::TImpl {
  TFontRequest Request;
  std::shared_ptr<TFace> Face;
  double Ppem = 12;
  double XScale = 1;
  bool SyntheticBold = false;
  bool SyntheticItalic = false;
  ::TTextMetric Metric;
  // Made on the first drawing with the font.
  std::unique_ptr<TDrawTable> Draw;

  // The draw table, emptied first when what it holds may have gone stale.
  TDrawTable& DrawTable() {
    if (!Draw) Draw = std::make_unique<TDrawTable>();
    TDrawTable& t = *Draw;
    if (t.FontGeneration != gFontGeneration || t.Fallback != gSystemFallback) {
      t = TDrawTable{};
      t.FontGeneration = gFontGeneration;
      t.Fallback = gSystemFallback;
      t.GlyphGeneration = gGlyphCacheGeneration;
    }
    if (t.GlyphGeneration != gGlyphCacheGeneration) {
      std::fill(&t.Image[0][0], &t.Image[0][0] + TDrawTable::Size * TDrawTable::Images, nullptr);
      t.GlyphGeneration = gGlyphCacheGeneration;
    }
    return t;
  }

  // The face that draws c and its glyph there.
  std::pair<TFace*, uint32_t> FaceFor(char32_t c) const {
    const uint32_t g = Face->Glyph(c);
    if (g || c < 0x20 || !Face->Face || !gSystemFallback) return {Face.get(), g};
    auto key = std::make_tuple(LowerCaseAscii(Request.Name), Request.Bold, Request.Italic, c);
    auto it = Fallbacks().find(key);
    if (it == Fallbacks().end()) {
      FcPattern* p = RequestPattern(Request.Name, Request.Bold, Request.Italic);
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, c);
      FcPatternAddCharSet(p, FC_CHARSET, cs);
      FcCharSetDestroy(cs);
      TResolved r = MatchPattern(p, Request.Bold, Request.Italic);
      std::shared_ptr<TFace> f;
      if (!r.File.empty()) {
        f = OpenFace(r.File, r.Index);
        if (!f->Face || !f->Glyph(c)) f = nullptr;
      }
      it = Fallbacks().emplace(key, f).first;
    }
    if (it->second) return {it->second.get(), it->second->Glyph(c)};
    return {Face.get(), 0};
  }

  double ExactAdvance(char32_t c) const {
    auto [face, g] = FaceFor(c);
    if (!face->Face) return 0;
    return double(face->AdvanceUnits(g)) * Ppem * XScale / face->Upem;
  }

  int32_t WholeAdvance(char32_t c) const {
    auto [face, g] = FaceFor(c);
    if (!face->Face) return 0;
    return ScaleRound(face->AdvanceUnits(g), Ppem, XScale, face->Upem);
  }
};

TPlatformFont::TPlatformFont(std::unique_ptr<TImpl> impl) : F(std::move(impl)) {}
TPlatformFont::~TPlatformFont() = default;

std::shared_ptr<TPlatformFont> TPlatformFont::Create(const TFontRequest& request) {
  auto impl = std::make_unique<TImpl>();
  impl->Request = request;
  const TResolved& r = Resolve(request.Name, request.Bold, request.Italic);
  impl->Face = r.File.empty() ? std::make_shared<TFace>() : OpenFace(r.File, r.Index);
  impl->SyntheticBold = r.SyntheticBold && !impl->Face->Bold;
  impl->SyntheticItalic = r.SyntheticItalic && !impl->Face->Italic;
  const TFace& f = *impl->Face;
  if (request.EmPixels > 0)
    impl->Ppem = request.EmPixels;
  else if (request.Height < 0)
    impl->Ppem = -double(request.Height);
  else if (request.Height > 0)
    impl->Ppem = double(request.Height) * f.Upem / std::max(1, f.WinAscent + f.WinDescent);
  else
    impl->Ppem = 12;
  if (request.Width > 0 && f.AvgWidth > 0) impl->XScale = request.Width / (double(f.AvgWidth) * impl->Ppem / f.Upem);

  const double ppem = impl->Ppem, xs = impl->XScale;
  ::TTextMetric& m = impl->Metric;
  m.tmAscent = ScaleRound(f.WinAscent, ppem, 1, f.Upem);
  m.tmDescent = ScaleRound(f.WinDescent, ppem, 1, f.Upem);
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = std::max(0, m.tmHeight - int32_t(std::lround(ppem)));
  m.tmExternalLeading = std::max(
      0, ScaleRound(f.HheaLineGap - ((f.WinAscent + f.WinDescent) - (f.HheaAscent - f.HheaDescent)), ppem, 1, f.Upem));
  m.tmAveCharWidth = ScaleRound(f.AvgWidth, ppem, xs, f.Upem);
  m.tmMaxCharWidth = ScaleRound(f.MaxAdvance, ppem, xs, f.Upem);
  m.tmWeight = request.Bold ? std::max(700, f.WeightClass) : f.WeightClass;
  m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
  m.tmFirstChar = f.FirstChar;
  m.tmLastChar = f.LastChar;
  m.tmDefaultChar = 0x1F;
  m.tmBreakChar = 0x20;
  m.tmItalic = request.Italic ? 255 : 0;
  m.tmPitchAndFamily = f.PitchAndFamily;
  m.tmCharSet = f.Symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
  return std::shared_ptr<TPlatformFont>(new TPlatformFont(std::move(impl)));
}

const TFontRequest& TPlatformFont::Request() const { return F->Request; }
const TTextMetric& TPlatformFont::TextMetric() const { return F->Metric; }

TOutlineMetrics TPlatformFont::OutlineMetrics() const {
  const TFace& f = *F->Face;
  const double p = F->Ppem;
  TOutlineMetrics o;
  o.EmSquare = f.Upem;
  o.MacAscent = ScaleRound(f.HheaAscent, p, 1, f.Upem);
  o.MacDescent = ScaleRound(f.HheaDescent, p, 1, f.Upem);
  o.MacLineGap = ScaleRound(f.HheaLineGap, p, 1, f.Upem);
  o.TypoAscent = ScaleRound(f.TypoAscent, p, 1, f.Upem);
  o.TypoDescent = ScaleRound(f.TypoDescent, p, 1, f.Upem);
  o.TypoLineGap = ScaleRound(f.TypoLineGap, p, 1, f.Upem);
  if (f.Face) {
    o.UnderlinePosition = ScaleRound(f.Face->underline_position, p, 1, f.Upem);
    o.UnderlineThickness = std::max(1, ScaleRound(f.Face->underline_thickness, p, 1, f.Upem));
  }
  o.StrikeoutPosition = ScaleRound(f.StrikeoutPosition, p, 1, f.Upem);
  o.StrikeoutSize = std::max(1, ScaleRound(f.StrikeoutSize, p, 1, f.Upem));
  return o;
}

int32_t TPlatformFont::CharWidth(char32_t c) const { return F->WholeAdvance(c); }
double TPlatformFont::CharAdvance(char32_t c) const { return F->ExactAdvance(c); }
bool TPlatformFont::HasChar(char32_t c) const { return F->Face->Glyph(c) != 0; }

bool TPlatformFont::GlyphExtent(char32_t c, int32_t& above, int32_t& below) const {
  above = below = 0;
  auto [face, g] = F->FaceFor(c);
  if (!face->Face || !g) return false;
  if (FT_Load_Glyph(face->Face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Glyph_Metrics& m = face->Face->glyph->metrics;
  const double scale = F->Ppem / std::max(1, face->Upem);
  above = static_cast<int32_t>(std::ceil(double(m.horiBearingY) * scale));
  below = static_cast<int32_t>(std::ceil(double(m.height - m.horiBearingY) * scale));
  return true;
}

std::vector<TKerningPair> TPlatformFont::KerningPairs() const {
  TFace& f = *F->Face;
  f.ReadKerning();
  std::vector<TKerningPair> out;
  out.reserve(f.CharKerning.size());
  for (auto& [key, units] : f.CharKerning) {
    const int32_t a = ScaleRound(units, F->Ppem, F->XScale, f.Upem);
    if (a != 0) out.push_back({char16_t(key >> 16), char16_t(key & 0xFFFF), a});
  }
  return out;
}

std::string TPlatformFont::Table(std::string_view tag) const {
  if (tag.size() != 4) return {};
  return F->Face->Table(FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]));
}

std::string TPlatformFont::FamilyName() const { return F->Face->Family; }
std::string TPlatformFont::FileName() const { return F->Face->File; }
int32_t TPlatformFont::FaceIndex() const { return F->Face->Index; }
bool TPlatformFont::IsSymbolFont() const { return F->Face->Symbol; }
double TPlatformFont::PixelsPerEm() const { return F->Ppem; }
double TPlatformFont::HorizontalScale() const { return F->XScale; }

// ---------------------------------------------------------------- installed fonts

namespace {

std::vector<std::string> StringsOf(FcPattern* p, const char* object) {
  std::vector<std::string> out;
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(p, object, i, &s) == FcResultMatch; ++i)
    if (s) out.emplace_back(reinterpret_cast<char*>(s));
  return out;
}

int32_t WeightFromFc(int w) {
  // fontconfig's scale to the 100..950 scale of OpenType weights.
  const double ot = FcWeightToOpenTypeDouble(w);
  return ot > 0 ? int32_t(std::lround(ot)) : 400;
}

int32_t StretchFromFc(int width) {
  static const int widths[] = {50, 63, 75, 87, 100, 113, 125, 150, 200};
  int32_t best = 5, dist = 1000;
  for (int i = 0; i < 9; ++i)
    if (std::abs(widths[i] - width) < dist) {
      dist = std::abs(widths[i] - width);
      best = i + 1;
    }
  return best;
}

// Every installed face, read from fontconfig.
std::vector<TInstalledFont> ListInstalledFonts() {
  std::vector<TInstalledFont> out;
  FcPattern* p = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_WEIGHT, FC_WIDTH, FC_SLANT, FC_SPACING,
                                     FC_FILE, FC_INDEX, FC_OUTLINE, FC_SCALABLE, FC_CHARSET, nullptr);
  FcFontSet* set = FcFontList(Config(), p, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    TInstalledFont e;
    e.FamilyNames = StringsOf(f, FC_FAMILY);
    if (e.FamilyNames.empty()) continue;
    e.Family = e.FamilyNames.front();
    e.StyleNames = StringsOf(f, FC_STYLE);
    int v = 0;
    FcBool b = FcTrue;
    if (FcPatternGetInteger(f, FC_WEIGHT, 0, &v) == FcResultMatch) e.Weight = WeightFromFc(v);
    if (FcPatternGetInteger(f, FC_WIDTH, 0, &v) == FcResultMatch) e.Stretch = StretchFromFc(v);
    if (FcPatternGetInteger(f, FC_SLANT, 0, &v) == FcResultMatch)
      e.Style = v >= FC_SLANT_OBLIQUE ? 1 : (v >= FC_SLANT_ITALIC ? 2 : 0);
    if (FcPatternGetBool(f, FC_OUTLINE, 0, &b) == FcResultMatch) e.Scalable = b;
    if (FcPatternGetBool(f, FC_SCALABLE, 0, &b) == FcResultMatch) e.Scalable = e.Scalable && b;
    const bool mono = FcPatternGetInteger(f, FC_SPACING, 0, &v) == FcResultMatch && v >= FC_MONO;
    e.PitchAndFamily = mono ? uint8_t(FIXED_PITCH | FF_MODERN) : uint8_t(VARIABLE_PITCH);
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) == FcResultMatch && cs && !FcCharSetHasChar(cs, 'A') &&
        !FcCharSetHasChar(cs, 'a') && FcCharSetHasChar(cs, 0xF041))
      e.CharSet = SYMBOL_CHARSET;
    FcChar8* file = nullptr;
    if (FcPatternGetString(f, FC_FILE, 0, &file) == FcResultMatch && file) e.File = reinterpret_cast<char*>(file);
    if (FcPatternGetInteger(f, FC_INDEX, 0, &v) == FcResultMatch) e.Index = v & 0xFFFF;
    out.push_back(std::move(e));
  }
  FcFontSetDestroy(set);
  std::sort(out.begin(), out.end(), [](const TInstalledFont& a, const TInstalledFont& b) {
    return a.Family != b.Family ? a.Family < b.Family : a.File < b.File;
  });
  return out;
}

// The list is read once for each state of the installed fonts (every change
// goes through FlushFontCaches), not for each caller: the font manager, the
// family resolution and the toolbar's font box all ask at start.
std::mutex gInstalledLock;
std::vector<TInstalledFont> gInstalled;
uint64_t gInstalledGeneration = ~uint64_t(0);

const std::vector<TInstalledFont>& InstalledFontsLocked() {
  if (gInstalledGeneration != gFontGeneration) {
    gInstalled = ListInstalledFonts();
    gInstalledGeneration = gFontGeneration;
  }
  return gInstalled;
}

}  // namespace

std::vector<TInstalledFont> EnumerateInstalledFonts() {
  const std::lock_guard<std::mutex> lock(gInstalledLock);
  return InstalledFontsLocked();
}

std::string ResolveFontFamily(const std::string& name) {
  if (name.empty()) return {};
  // The installed families by lower-case name.
  static std::map<std::string, std::string> installed;
  static uint64_t generation = ~uint64_t(0);
  if (generation != gFontGeneration) {
    installed.clear();
    const std::lock_guard<std::mutex> lock(gInstalledLock);
    for (auto& f : InstalledFontsLocked())
      for (auto& n : f.FamilyNames) installed.emplace(LowerCaseAscii(n), n);
    generation = gFontGeneration;
  }
  auto it = installed.find(LowerCaseAscii(name));
  if (it != installed.end()) return it->second;
  // The names the configuration puts beside the name with a strong binding
  // (metric aliases) count; weak ones are general fallbacks.
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(Config(), p, FcMatchPattern);
  std::string result;
  FcValue v;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
    if (binding == FcValueBindingWeak) continue;
    if (v.type != FcTypeString) continue;
    auto f = installed.find(LowerCaseAscii(reinterpret_cast<const char*>(v.u.s)));
    if (f != installed.end()) {
      result = f->second;
      break;
    }
  }
  FcPatternDestroy(p);
  return result;
}

namespace {
std::vector<std::string>& PrivateFiles() {
  static std::vector<std::string> files;
  return files;
}
}  // namespace

void SetSystemFontFallback(bool on) { gSystemFallback = on; }
bool SystemFontFallback() { return gSystemFallback; }

void FlushFontCaches() {
  Resolutions().clear();
  Fallbacks().clear();
  Faces().clear();
  ++gFontGeneration;
  FlushGlyphCache();
}

bool AddPrivateFontFile(const std::string& fileName) {
  if (!FcConfigAppFontAddFile(Config(), reinterpret_cast<const FcChar8*>(fileName.c_str()))) return false;
  PrivateFiles().push_back(fileName);
  FlushFontCaches();
  return true;
}

void RemovePrivateFontFiles() {
  if (PrivateFiles().empty()) return;
  FcConfigAppFontClear(Config());
  PrivateFiles().clear();
  FlushFontCaches();
}

bool InstalledFontsChanged() {
  if (FcConfigUptoDate(Config())) return false;
  // Nothing may keep a pattern of the configuration that goes.
  FlushFontCaches();
  if (!FcInitReinitialize()) return false;
  for (const std::string& file : PrivateFiles())
    FcConfigAppFontAddFile(Config(), reinterpret_cast<const FcChar8*>(file.c_str()));
  FlushFontCaches();
  return true;
}

std::vector<std::string> FontFolders() {
  std::vector<std::string> out;
  FcStrList* list = FcConfigGetFontDirs(Config());
  if (!list) return out;
  while (FcChar8* s = FcStrListNext(list)) out.emplace_back(reinterpret_cast<char*>(s));
  FcStrListDone(list);
  return out;
}

// ---------------------------------------------------------------- drawing

namespace {

struct TGlyphKey {
  const void* Face;
  uint32_t Glyph;
  int32_t Size26;     // pixels per em in 1/64
  int32_t XScale16;   // horizontal factor in 1/65536
  int32_t Orientation;
  uint8_t Phase;      // horizontal sub-pixel phase in quarters
  uint8_t Flags;      // 1 mono, 2 synthetic bold, 4 synthetic italic
  bool operator==(const TGlyphKey&) const = default;
};

struct TGlyphKeyHash {
  size_t operator()(const TGlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.Face);
    for (uint64_t v : {uint64_t(k.Glyph), uint64_t(k.Size26), uint64_t(k.XScale16), uint64_t(k.Orientation),
                       uint64_t(k.Phase), uint64_t(k.Flags)})
      h = h * 1000003u ^ std::hash<uint64_t>()(v);
    return h;
  }
};

// A glyph's picture in one block, so that drawing it reaches its placing,
// its rows' ink and its coverage in a few neighbouring cache lines: the
// header, then each row's first and last column with coverage (Width and
// -1 for an empty row), then the coverage, 0..255, Width x Rows.  Ink is
// the box of the pixels with coverage (empty for none).
struct TGlyphImage {
  int32_t Left = 0, Top = 0, Width = 0, Rows = 0;
  TRect Ink{};
  const int32_t* Spans() const { return reinterpret_cast<const int32_t*>(this + 1); }
  int32_t* Spans() { return reinterpret_cast<int32_t*>(this + 1); }
  const uint8_t* Coverage() const { return reinterpret_cast<const uint8_t*>(Spans() + 2 * size_t(Rows)); }
  uint8_t* Coverage() { return reinterpret_cast<uint8_t*>(Spans() + 2 * size_t(Rows)); }
};

struct TGlyphImageFree {
  void operator()(TGlyphImage* image) const {
    image->~TGlyphImage();
    ::operator delete(image);
  }
};
using TGlyphImagePtr = std::unique_ptr<TGlyphImage, TGlyphImageFree>;

// A glyph image of that size with no coverage.
TGlyphImagePtr NewGlyphImage(int32_t width, int32_t rows) {
  const size_t bytes = sizeof(TGlyphImage) + 2 * sizeof(int32_t) * size_t(rows) + size_t(width) * size_t(rows);
  TGlyphImagePtr image(new (::operator new(bytes)) TGlyphImage);
  image->Width = width;
  image->Rows = rows;
  std::fill(image->Coverage(), image->Coverage() + size_t(width) * size_t(rows), uint8_t(0));
  return image;
}

std::unordered_map<TGlyphKey, TGlyphImagePtr, TGlyphKeyHash>& GlyphCache() {
  static auto* cache = new std::unordered_map<TGlyphKey, TGlyphImagePtr, TGlyphKeyHash>;
  return *cache;
}

const TGlyphImage& RenderGlyph(const TGlyphKey& key, FT_Face face) {
  auto& cache = GlyphCache();
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  if (cache.size() > 8192) {
    cache.clear();
    ++gGlyphCacheGeneration;
  }
  TGlyphImagePtr img = NewGlyphImage(0, 0);
  const bool mono = key.Flags & 1;
  FT_Set_Char_Size(face, 0, key.Size26, 72, 72);
  FT_Matrix m;
  const double xs = key.XScale16 / 65536.0;
  const double shear = (key.Flags & 4) ? 0.2 : 0.0;
  const double angle = key.Orientation * std::numbers::pi / 1800.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // rotation x (scale and shear)
  m.xx = FT_Fixed(std::lround((c * xs) * 65536));
  m.xy = FT_Fixed(std::lround((c * shear - s) * 65536));
  m.yx = FT_Fixed(std::lround((s * xs) * 65536));
  m.yy = FT_Fixed(std::lround((s * shear + c) * 65536));
  FT_Vector delta{FT_Pos(key.Phase) * 16, 0};
  FT_Set_Transform(face, &m, &delta);
  const FT_Int32 load = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_NO_HINTING);
  if (FT_Load_Glyph(face, key.Glyph, load) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if ((key.Flags & 2) && slot->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(32, key.Size26 / 24));
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = slot->bitmap;
      img = NewGlyphImage(int32_t(b.width), int32_t(b.rows));
      img->Left = slot->bitmap_left;
      img->Top = slot->bitmap_top;
      uint8_t* coverage = img->Coverage();
      for (int32_t y = 0; y < img->Rows; ++y) {
        const uint8_t* row = b.buffer + ptrdiff_t(y) * b.pitch;
        for (int32_t x = 0; x < img->Width; ++x) {
          uint8_t v;
          if (b.pixel_mode == FT_PIXEL_MODE_MONO)
            v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          else
            v = row[x];
          coverage[size_t(y) * img->Width + x] = v;
        }
      }
    }
  }
  int32_t* spans = img->Spans();
  const uint8_t* coverage = img->Coverage();
  TRect ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < img->Rows; ++y) {
    int32_t& first = spans[2 * size_t(y)];
    int32_t& last = spans[2 * size_t(y) + 1];
    first = img->Width;
    last = -1;
    for (int32_t x = 0; x < img->Width; ++x)
      if (coverage[size_t(y) * img->Width + x]) {
        if (first == img->Width) first = x;
        last = x;
      }
    if (first <= last)
      ink = Rect(std::min(ink.Left, first), std::min(ink.Top, y), std::max(ink.Right, last + 1), y + 1);
  }
  if (ink.Left <= ink.Right) img->Ink = ink;
  FT_Set_Transform(face, nullptr, nullptr);
  return *cache.emplace(key, std::move(img)).first->second;
}

void FlushGlyphCache() {
  GlyphCache().clear();
  ++gGlyphCacheGeneration;
}

// The character that starts at unit i of UTF-16 text (a surrogate pair is
// one); i moves to its last unit.
char32_t CodePointAt(std::u16string_view text, size_t& i) {
  const char32_t c = text[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    return 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
  return c;
}

// Background channel d moved towards the text channel f by coverage a/255.
uint32_t Blend(uint32_t d, uint32_t f, uint32_t a) {
  const int32_t diff = int32_t(f) - int32_t(d);
  return uint32_t(int32_t(d) + (diff * int32_t(a) + (diff >= 0 ? 127 : -127)) / 255);
}

// A pixel moved towards the text colour by coverage a/255; always opaque.
// Inlined: as a call in the pixel loop of RenderText it made the compiler
// keep the loop's values on the stack around it on every pixel.
[[gnu::always_inline]] inline uint32_t BlendPixel(uint32_t d, uint32_t fr, uint32_t fg, uint32_t fb, uint32_t a) {
  const uint32_t r = Blend((d >> 16) & 0xFF, fr, a), g = Blend((d >> 8) & 0xFF, fg, a), b = Blend(d & 0xFF, fb, a);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

TRect RenderText(TBitmap& target, const TRect* clip, const TPlatformFont& font, double x, double baseline,
                 std::u16string_view text, const double* positions, TColor color, bool antialiased,
                 int32_t orientation) {
  const TPlatformFont::TImpl& impl = *font.F;
  TRect area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  TRect lim = Rect(0, 0, target.Width(), target.Height());
  if (clip) {
    lim.Left = std::max(lim.Left, clip->Left);
    lim.Top = std::max(lim.Top, clip->Top);
    lim.Right = std::min(lim.Right, clip->Right);
    lim.Bottom = std::min(lim.Bottom, clip->Bottom);
  }
  if (lim.Width() <= 0 || lim.Height() <= 0 || text.empty()) return Rect(0, 0, 0, 0);
  const uint32_t fr = GetRValue(color), fg = GetGValue(color), fb = GetBValue(color);
  const uint32_t solid = 0xFF000000u | (fr << 16) | (fg << 8) | fb;

  const double angle = orientation * std::numbers::pi / 1800.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // The characters below 256 of upright text find their face, glyph,
  // advance and glyph image in the font's draw table.
  TDrawTable& table = const_cast<TPlatformFont::TImpl&>(impl).DrawTable();
  const bool upright = orientation == 0;
  const int32_t size26 = int32_t(std::lround(impl.Ppem * 64));
  const int32_t xscale16 = int32_t(std::lround(impl.XScale * 65536));
  const uint8_t flags = uint8_t((antialiased ? 0 : 1) | (impl.SyntheticBold ? 2 : 0) | (impl.SyntheticItalic ? 4 : 0));
  // The pixels of a glyph mostly lie on one background: its blends by
  // coverage are kept while the text colour stays.
  TBlendMemo& memo = table.Memo;
  if (memo.Color != solid) {
    memo.Color = solid;
    const auto px = int32_t(std::clamp(x, double(lim.Left), double(lim.Right - 1)));
    const auto py = int32_t(std::clamp(baseline, double(lim.Top), double(lim.Bottom - 1)));
    memo.Reset(std::as_const(target).ScanLine(py)[px]);
  }
  // Upright glyphs all stand on the baseline's row.
  const int32_t baselineRow = int32_t(std::lround(baseline));
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = i;
    const char32_t ch = CodePointAt(text, i);
    const double offset = positions ? positions[at] : pen;
    TDrawTable::TChar* known = nullptr;
    if (ch < TDrawTable::Size) {
      known = &table.Chars[ch];
      if (!known->Known) {
        const auto [face, glyph] = impl.FaceFor(ch);
        known->Face = face;
        known->Glyph = glyph;
        known->Advance = impl.ExactAdvance(ch);
        known->Known = true;
      }
      pen = offset + known->Advance;
    } else {
      pen = offset + impl.ExactAdvance(ch);
    }
    if (ch < 0x20) continue;
    const auto [face, glyph] = known ? std::pair<TFace*, uint32_t>{known->Face, known->Glyph} : impl.FaceFor(ch);
    if (!face->Face) continue;
    double gx = x + offset * ca, gy = baseline - offset * sa;
    if (!antialiased) {
      gx = std::round(gx);
      gy = std::round(gy);
    }
    const double fx = std::floor(gx);
    const int32_t ix = int32_t(fx), iy = upright ? baselineRow : int32_t(std::lround(gy));
    const uint8_t phase = uint8_t(antialiased ? std::min(3, int(std::floor((gx - fx) * 4))) : 0);
    const TGlyphImage* image = nullptr;
    const TGlyphImage** slot = known && upright ? &table.Image[ch][antialiased ? phase : 4] : nullptr;
    if (slot && *slot) {
      image = *slot;
    } else {
      const TGlyphKey key{face, glyph, size26, xscale16, orientation, phase, flags};
      image = &RenderGlyph(key, face->Face);
      // Filling the cache may have emptied it, for a character the table
      // holds or not: the table is emptied with it, or the characters
      // after this one would draw from images let go.
      if (table.GlyphGeneration != gGlyphCacheGeneration) {
        std::fill(&table.Image[0][0], &table.Image[0][0] + TDrawTable::Size * TDrawTable::Images, nullptr);
        table.GlyphGeneration = gGlyphCacheGeneration;
      }
      if (slot) *slot = image;
    }
    const TGlyphImage& img = *image;
    const int32_t* spans = img.Spans();
    // The next character's glyph image is asked for while this one is
    // drawn.
    if (slot && i + 1 < text.size() && text[i + 1] < TDrawTable::Size) {
      const double next = x + (positions ? positions[i + 1] : pen);
      const int nextImage = antialiased ? std::min(3, int(std::floor((next - std::floor(next)) * 4))) : 4;
      if (const TGlyphImage* n = table.Image[text[i + 1]][nextImage]) {
        __builtin_prefetch(n);
        __builtin_prefetch(reinterpret_cast<const char*>(n) + 64);
      }
    }
    const int32_t left = ix + img.Left, top = iy - img.Top;
    // The rows and columns of the glyph inside the limits.
    const int32_t y0 = std::max(0, lim.Top - top), y1 = std::min(img.Rows, lim.Bottom - top);
    const int32_t x0 = std::max(0, lim.Left - left), x1 = std::min(img.Width, lim.Right - left);
    // The pixels below the glyph are asked for all at once: they are mostly
    // outside the processor's caches, and one at a time they wait in turn.
    for (int32_t y = y0; y < y1 && x0 < x1; ++y) {
      const uint32_t* line = std::as_const(target).ScanLine(top + y) + left;
      __builtin_prefetch(line + x0, 1);
      __builtin_prefetch(line + x1 - 1, 1);
    }
    // A glyph inside the limits inks its own box; a clipped one, what its
    // rows' ink within the limits covers.
    const bool whole = x0 == 0 && x1 == img.Width && y0 == 0 && y1 == img.Rows;
    if (whole && img.Ink.Left < img.Ink.Right) {
      area.Left = std::min(area.Left, left + img.Ink.Left);
      area.Top = std::min(area.Top, top + img.Ink.Top);
      area.Right = std::max(area.Right, left + img.Ink.Right);
      area.Bottom = std::max(area.Bottom, top + img.Ink.Bottom);
    }
    for (int32_t y = y0; y < y1; ++y) {
      // The row's ink within the limits.
      const int32_t from = std::max(x0, spans[2 * size_t(y)]);
      const int32_t to = std::min(x1, spans[2 * size_t(y) + 1] + 1);
      if (from >= to) continue;
      const int32_t py = top + y;
      uint32_t* line = target.ScanLine(py) + left;
      const uint8_t* coverage = img.Coverage() + size_t(y) * img.Width;
      for (int32_t xx = from; xx < to; ++xx) {
        const uint32_t a = coverage[xx];
        const uint32_t d = line[xx];
        if (d == memo.Below) {
          uint32_t blended = memo.Pixel[a];
          if (!blended && a) blended = memo.Pixel[a] = BlendPixel(d, fr, fg, fb, a);
          line[xx] = blended;
          memo.Misses = 0;
          continue;
        }
        if (!a) continue;
        // Full coverage blends to the text colour whatever lies below.
        line[xx] = a == 255 ? solid : BlendPixel(d, fr, fg, fb, a);
        // Another background from here on: its blends are kept instead.
        if (++memo.Misses >= 16) memo.Reset(d);
      }
      if (whole) continue;
      // The first and last inked pixels (those of the row unless clipped).
      int32_t first = from, last = to - 1;
      while (first < to && !coverage[first]) ++first;
      if (first == to) continue;
      while (!coverage[last]) --last;
      area.Left = std::min(area.Left, left + first);
      area.Top = std::min(area.Top, py);
      area.Right = std::max(area.Right, left + last + 1);
      area.Bottom = std::max(area.Bottom, py + 1);
    }
  }
  if (area.Left > area.Right) return Rect(0, 0, 0, 0);
  return area;
}

std::vector<TFacePiece> FacePiecesOfText(const TPlatformFont& font, std::u16string_view text, const double* positions) {
  const TPlatformFont::TImpl& impl = *font.F;
  std::vector<TFacePiece> pieces;
  const TFace* last = nullptr;
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = i;
    const char32_t ch = CodePointAt(text, i);
    const double offset = positions ? positions[at] : pen;
    pen = offset + impl.ExactAdvance(ch);
    if (ch < 0x20) continue;
    const auto [face, glyph] = impl.FaceFor(ch);
    if (!face->Face) continue;
    if (face != last) {
      TFacePiece piece;
      piece.Family = face->Family;
      piece.File = face->File;
      piece.Index = face->Index;
      piece.Symbol = face->Symbol;
      pieces.push_back(std::move(piece));
      last = face;
    }
    TFacePiece& piece = pieces.back();
    piece.Text.append(text.substr(at, i + 1 - at));
    piece.Offsets.push_back(offset);
  }
  return pieces;
}

namespace {
bool gGlyphRunRenderer = true;
}

bool GlyphRunRendererAvailable() { return gGlyphRunRenderer; }
void SetGlyphRunRendererAvailable(bool available) { gGlyphRunRenderer = available; }
