/*
 * Gives font names lasting integer handles and builds measured fonts, kerning tables and character
 * coverage from them. FindFontByName turns a name into a TRegFont; its handle goes into a
 * TFontFormat, and SelectSharedFont turns that and a height into a cached TSharedFont with metrics
 * and widths. The name registry and the shared fonts are process-wide, while the manager owns the
 * kerning and coverage caches. RefreshFonts lists the installed fonts again, empties these caches
 * and then has the documents laid out anew, so pointers to shared fonts or kerning pairs must not
 * be kept across it.
 */
#include "document/model/managers/FontManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "foundation/core/List.h"
#include "foundation/core/TextCase.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// Registered fonts: by name (sorted, without case) and by handle.
TStringList& RegisteredNames() {
  // Never freed, so registered fonts and their handles stay valid when the manager is destroyed
  // and made again.
  static TStringList* list = [] {
    auto* l = new TStringList;
    l->SetSorted(true);
    l->Duplicates = TDuplicates::dupAccept;
    return l;
  }();
  return *list;
}

std::vector<TRegFont*>& Handles() {
  // Starts with one null entry, so the first font gets handle 1 and 0 means no font.
  static auto* handles = new std::vector<TRegFont*>(1, nullptr);
  return *handles;
}

TFontRefreshHost& NullRefreshHost() {
  static TNullFontRefreshHost host;
  return host;
}
TFontRefreshHost* gRefreshHost = nullptr;
TFontRefreshHost& RefreshHost() { return gRefreshHost ? *gRefreshHost : NullRefreshHost(); }

TFontManager* gFontManager = nullptr;
int32_t gQuality = 0;
int32_t gArial = 0, gTimes = 0;

// The shared-font cache, most recently created first, and the current one
// with the canvas it is selected into.
TList& SharedFonts() {
  static TList* list = new TList;
  return *list;
}
// Points into the shared-font cache without owning; whatever deletes a cached font must clear it,
// as FreeSharedFonts and TrimSharedFonts do.
TSharedFont* gCurrent = nullptr;
TCanvas* gSelectedInto = nullptr;
TKerningPairs* gCurrentPairs = nullptr;

TRegFont* LookUp(const std::u16string& name) {
  int index = 0;
  if (RegisteredNames().Find(Utf16ToUtf8(name), index)) return static_cast<TRegFont*>(RegisteredNames().Objects(index));
  return nullptr;
}

// Does not look for an existing font of that name, so callers do that first. The handle is the
// font's position in Handles(), and since entries are never removed it stays good for the whole
// run.
TRegFont* Register(const std::u16string& name) {
  auto* f = new TRegFont;
  f->Name = name;
  f->Handle = static_cast<int32_t>(Handles().size());
  Handles().push_back(f);
  RegisteredNames().Add(Utf16ToUtf8(name), f);
  return f;
}

// Available under its name: installed, a name of the glyph-run renderer, or
// a metric-compatible alias of an installed family ("Arial").
bool NameAvailable(const std::u16string& name) {
  // The manager may not exist yet, in which case only the resolution of the family decides.
  if (gFontManager && gFontManager->InRenderNames(name)) return true;
  return !ResolveFontFamily(Utf16ToUtf8(name)).empty();
}

bool SameFont(const TSharedFont* f, const TFontFormat& format, int32_t height) {
  return f->Height == height && f->Format == format;
}

}  // namespace

// ---------------------------------------------------------------- TRegFont

TRegFont::TRegFont() = default;
TRegFont::~TRegFont() { FreeOwned(); }

// The list is made on first use, and a document that reports the font again is kept once.
void TRegFont::NoteUnavailableUse(int32_t docSerial) {
  if (!UnavailableDocs) UnavailableDocs = NewList();
  UnavailableDocs->AddSortedUnique(docSerial);
}

// Also called by RefreshFonts on fonts that live on, so the pointer is set back to null and
// NoteUnavailableUse can start a new list.
void TRegFont::FreeOwned() {
  RenderCache.reset();
  delete UnavailableDocs;
  UnavailableDocs = nullptr;
}

TRegFont* RegFontFromHandle(int32_t handle) {
  // Zero, negative and unknown handles all give null, so callers have to test the result.
  if (handle <= 0 || static_cast<size_t>(handle) >= Handles().size()) return nullptr;
  return Handles()[static_cast<size_t>(handle)];
}

std::vector<std::u16string> UnavailableFontsInUse(const std::vector<int32_t>& openDocs) {
  std::vector<std::u16string> names;
  for (int i = 0; i < RegisteredNames().Count(); ++i) {
    auto* f = static_cast<TRegFont*>(RegisteredNames().Objects(i));
    TList* docs = f->UnavailableDocs;
    if (!docs) continue;
    // Drops the serials of documents no longer open, for available fonts as well. Runs backwards
    // because Delete moves the later items down.
    for (int d = docs->Count(); d-- > 0;)
      if (std::find(openDocs.begin(), openDocs.end(), docs->IntItem(d)) == openDocs.end()) docs->Delete(d);
    if (docs->Count() > 0 && !f->Available) names.push_back(f->Name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Doesn't return null: an unknown name is registered for good, available or not, so that a
// document can keep the name of a font this machine lacks. The charset is used only for a font
// registered here; one already known keeps its own.
TRegFont* FindFontByName(const std::u16string& name, uint8_t charset) {
  if (TRegFont* f = LookUp(name)) return f;
  // Script suffixes of older Windows font names: "Arial CE" gives the font "Arial" when that is
  // registered. Otherwise the full name is registered with its suffix.
  for (std::u16string_view suffix : {u" Baltic", u" Tur", u" Greek", u" Cyr", u" CE"}) {
    if (EndsWithNoCase(name, suffix)) {
      if (TRegFont* f = LookUp(name.substr(0, name.size() - suffix.size()))) return f;
      break;
    }
  }
  TRegFont* f = Register(name);
  f->CharSet = charset;
  f->Symbol = charset == SYMBOL_CHARSET;
  f->Available = NameAvailable(name);
  return f;
}

int32_t ArialFontHandle() { return gArial; }
int32_t TimesNewRomanFontHandle() { return gTimes; }
int32_t DefaultFontHandle() { return gTimes; }

void SetSharedFontQuality(int32_t quality) { gQuality = quality; }
int32_t SharedFontQuality() { return gQuality; }

TFontFormat FontFormatOf(const TCharFormat& format) {
  TFontFormat f;
  f.Font = format[cpFont];
  // An undefined property is not zero either, so it has to be ruled out to count as not bold.
  f.Bold = format[cpBold] != 0 && format[cpBold] != UndefinedProp;
  f.Italic = format[cpItalic] != 0 && format[cpItalic] != UndefinedProp;
  // An undefined, zero or negative scale counts as 100 %.
  f.Scale = format[cpScale] == UndefinedProp || format[cpScale] <= 0 ? 100 : format[cpScale];
  return f;
}

// ---------------------------------------------------------------- TSharedFont

TSharedFont::TSharedFont(const TFontFormat& format, int32_t height) : Format(format), Height(height) {
  // An unknown handle leads to a request with an empty name and not to a failure.
  TRegFont* reg = RegFontFromHandle(format.Font);
  TFontRequest r;
  r.Name = reg ? Utf16ToUtf8(reg->Name) : std::string();
  r.Height = height;
  r.Bold = format.Bold;
  r.Italic = format.Italic;
  Font = TPlatformFont::Create(r);
  // The font's ascent and descent after its outline metrics.
  const TOutlineMetrics om = Font->OutlineMetrics();
  // The line gap is split around the text and an odd unit goes to the descent; MacDescent is
  // negative below the baseline. Ascent 15, descent -4 and gap 3 give a half of 1, Ascent 16 and
  // Descent 6, together the full 22.
  const int32_t half = om.MacLineGap / 2;
  Ascent = om.MacAscent + half;
  Descent = om.MacLineGap - om.MacDescent - half;
  // Taken before the font may be replaced below, so the vertical measures come from the unscaled
  // font.
  ExtraAscent = Ascent - Font->TextMetric().tmAscent;
  if (format.Scale != 100) {
    // A character scale is a second font with another average width: 8 at 150 % asks for 12. A
    // width of 0 would ask for the font's normal width, so the first font is kept in that case.
    r.Width = std::max(Font->TextMetric().tmAveCharWidth * format.Scale / 100, 0);
    if (r.Width > 0) Font = TPlatformFont::Create(r);
  }
  // Read again here because scaling may have replaced the font.
  Metrics = Font->TextMetric();
  LineHeight = Ascent + Descent;
  // Marks a width as not measured yet; 0 can't serve for that, as it is a valid width.
  std::fill(std::begin(Widths), std::end(Widths), int32_t(0x80000000));
  // Two parallel lists, the codes ascending and each width at the index of its code.
  WideCodes = NewList();
  WideWidths = NewList();
}

TSharedFont::~TSharedFont() {
  delete WideCodes;
  delete WideWidths;
}

TFontRequest TSharedFont::Request() const { return Font->Request(); }

int32_t TSharedFont::GetCharWidth(char16_t c) {
  // Codes below 256 index an array directly; the rest are found by binary search. Each width is
  // measured once and then kept as long as the font.
  if (c < 256) {
    if (Widths[c] == int32_t(0x80000000)) Widths[c] = Font->CharWidth(c);
    return Widths[c];
  }
  const int index = WideCodes->IndexOfSorted(c);
  if (index >= 0) return WideWidths->IntItem(index);
  int32_t w;
  switch (c) {
    // The en, four-per-em and em spaces are worked out from the em and not asked of the font: an
    // em of 21 gives 10, 5 and 21.
    case 0x2002: w = Em() * 50 / 100; break;
    case 0x2005: w = Em() * 25 / 100; break;
    case 0x2003: w = Em(); break;
    default: w = Font->CharWidth(c); break;
  }
  // Insert in order.
  int at = 0, hi = WideCodes->Count();
  // Finds the first code above c, which isn't in the list since the search above failed. Both
  // lists must take their item at this same index to stay in step.
  while (at < hi) {
    const int mid = (at + hi) / 2;
    if (WideCodes->IntItem(mid) < c)
      at = mid + 1;
    else
      hi = mid;
  }
  WideCodes->Insert(at, TList::IntToItem(c));
  WideWidths->Insert(at, TList::IntToItem(w));
  return w;
}

// ---------------------------------------------------------------- kerning

TKerningPair TKerningPairs::Pair(int32_t i) const {
  TKerningPair p;
  // Copied out because the pairs are stored as plain bytes, which need not be aligned for the
  // structure. The index is not checked.
  std::memcpy(&p, Data() + size_t(i) * sizeof(TKerningPair), sizeof p);
  return p;
}

int32_t GetKerningAmount(const TKerningPairs* pairs, char16_t first, char16_t second) {
  if (!pairs) return 0;
  // The pairs must be sorted by first and then second character, which is the order of this key:
  // "AV" gives 0x00410056. With no pairs hi is -1 and the result 0.
  const uint32_t key = (uint32_t(first) << 16) | second;
  int32_t lo = 0, hi = pairs->PairCount() - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const TKerningPair p = pairs->Pair(mid);
    const uint32_t k = (uint32_t(p.First) << 16) | p.Second;
    if (k == key) return p.Amount;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}

// ---------------------------------------------------------------- the manager

void SetFontRefreshHost(TFontRefreshHost* host) { gRefreshHost = host; }
KST_SEAM("FontRefreshHost", [] { return !gRefreshHost; });

namespace {

// General "Flags" bit: the font lists offer the favourite fonts only.
constexpr uint32_t gfFavouriteFontsOnly = 1u << 28;

// Gives the font manager the favourites of the settings once they are
// loaded, and again when the options change.
class TFontSettingsClient : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage&) override {
    if (FontManager()) FontManager()->ApplySettings();
  }
  void SettingsApplied() override {
    if (FontManager()) FontManager()->ApplySettings();
  }
};

TFontSettingsClient& FontSettingsClient() {
  static TFontSettingsClient client;
  return client;
}

}  // namespace

TFontManager::TFontManager(const TFontManagerOptions& options) {
  // Set before the rest, since NameAvailable, called by the steps below, reaches the manager
  // through this global.
  gFontManager = this;
  // Has to run before the enumeration, so that the private fonts can be listed with the installed
  // ones.
  LoadPrivateFonts(options);
  FKerningCache = NewList();
  EnumerateFonts();
  // FindFontByName registers a missing font too, so the default handles are not 0 even where Arial
  // or Times New Roman is absent.
  gArial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  gTimes = FindFontByName(u"Times New Roman", DEFAULT_CHARSET)->Handle;
  FindFontByName(u"Symbol", DEFAULT_CHARSET);
  FindFontByName(u"Wingdings", DEFAULT_CHARSET);
  SetDefaultFormatFonts(gTimes, gArial);
  ApplySettings();
  RegisterSettingsClient(TSettingsSlot::General, &FontSettingsClient());
}

void TFontManager::ApplySettings() {
  FavouriteFonts.Assign(GeneralOptions.FavFonts);
  ListFavouritesOnly = (GeneralOptions.Flags & gfFavouriteFontsOnly) != 0;
}

TFontManager::~TFontManager() {
  // First, so that the settings can no longer call in while the manager is being taken apart.
  UnregisterSettingsClient(&FontSettingsClient());
  // Empties the kerning cache as well, so it must come before that list is deleted; it also lets
  // go of the fonts before their private files are removed.
  FreeSharedFonts();
  delete FKerningCache;
  if (PrivateFontFiles.Count() > 0) RemovePrivateFontFiles();
  if (gFontManager == this) gFontManager = nullptr;
}

void TFontManager::LoadPrivateFonts(const TFontManagerOptions& options) {
  if (!options.UsePrivateFonts || options.UserDataFolder.empty()) return;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(options.UserDataFolder) / "Fonts";
  std::vector<std::string> files;
  // A missing folder sets ec and simply yields no files.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = LowerCaseAscii(it->path().extension().string());
    if (ext == ".ttf" || ext == ".ttc" || ext == ".otf") files.push_back(it->path().string());
  }
  // Sorted so that the files are added in the same order on each run, whatever order the folder
  // gives.
  std::sort(files.begin(), files.end());
  for (auto& f : files)
    if (AddPrivateFontFile(f)) PrivateFontFiles.Add(f);
}

void TFontManager::EnumerateFonts() {
  const std::vector<TInstalledFont> installed = EnumerateInstalledFonts();
  for (const TInstalledFont& face : installed) {
    if (!face.Scalable || face.CharSet == OEM_CHARSET) continue;
    for (const std::string& family : face.FamilyNames) {
      // On Windows a leading @ marks the variant of a font for vertical writing.
      if (family.empty() || family[0] == '@') continue;
      const std::u16string name = Utf8ToUtf16(family);
      TRegFont* f = LookUp(name);
      // The first face of a family sets its charset and pitch; later faces change nothing.
      if (f && f->Enumerated) continue;
      // A font that a document has already registered is filled in and not replaced, so its handle
      // stays the same.
      if (!f) f = Register(name);
      f->CharSet = face.CharSet;
      f->PitchAndFamily = face.PitchAndFamily;
      f->Enumerated = 1;
      f->Available = 1;
      f->Symbol = face.CharSet == SYMBOL_CHARSET;
    }
  }
  if (!GlyphRunRendererAvailable()) return;
  // The renderer's names: families and family plus face names.
  RenderNames.clear();
  FRenderNameKeys.clear();
  for (const TInstalledFont& face : installed) {
    for (const std::string& family : face.FamilyNames) {
      const std::u16string fam = Utf8ToUtf16(family);
      // Four values in one number, from the low byte: name length less one, weight / 10, stretch,
      // style. "Arial" with weight 400, stretch 5 and style 0 gives 0x00052804.
      const uint32_t packed = uint32_t(std::max<int>(0, int(fam.size()) - 1)) | (uint32_t(face.Weight / 10) << 8) |
                              (uint32_t(face.Stretch) << 16) | (uint32_t(face.Style) << 24);
      auto add = [&](std::u16string n) {
        while (!n.empty() && n.back() == u' ') n.pop_back();
        // Names are held to 31 UTF-16 units, and the key is made from the shortened name.
        if (n.size() > 31) n.resize(31);
        FRenderNameKeys.insert(LowerCaseAscii(Utf16ToUtf8(n)));
        RenderNames.push_back({n, packed});
      };
      add(fam);
      for (const std::string& style : face.StyleNames) add(style.empty() ? fam : fam + u" " + Utf8ToUtf16(style));
    }
  }
  // Fonts registered earlier may be known only under a name of the renderer, so this pass needs
  // the keys filled above. They become available but not enumerated, so FillFontList offers them
  // only as favourites.
  for (int i = 0; i < RegisteredNames().Count(); ++i) {
    auto* f = static_cast<TRegFont*>(RegisteredNames().Objects(i));
    if (f->Enumerated || NameAvailable(f->Name)) f->Available = 1;
  }
}

bool TFontManager::InRenderNames(const std::u16string& name) const {
  return FRenderNameKeys.count(LowerCaseAscii(Utf16ToUtf8(name))) > 0;
}

// Every shared font and kerning table handed out so far is invalid afterwards, so the pointers to
// the current ones are cleared too.
void TFontManager::FreeSharedFonts() {
  TList& cache = SharedFonts();
  for (int i = 0; i < cache.Count(); ++i) delete static_cast<TSharedFont*>(cache[i]);
  cache.Clear();
  gCurrent = nullptr;
  gSelectedInto = nullptr;
  for (int i = 0; i < FKerningCache->Count(); ++i) delete static_cast<TKerningPairs*>((*FKerningCache)[i]);
  FKerningCache->Clear();
  gCurrentPairs = nullptr;
}

void TFontManager::RefreshFonts() {
  for (int i = 0; i < RegisteredNames().Count(); ++i) {
    auto* f = static_cast<TRegFont*>(RegisteredNames().Objects(i));
    // Only the flags and owned data go; the TRegFont objects and their handles stay, because
    // document formats refer to them.
    f->Enumerated = 0;
    f->Available = 0;
    f->FreeOwned();
  }
  // Before the enumeration, so that it does not work from cached font data.
  FlushFontCaches();
  EnumerateFonts();
  // EnumerateFonts returns before its own pass of this kind when there is no glyph-run renderer,
  // so the check by name is made here as well.
  for (int i = 0; i < RegisteredNames().Count(); ++i) {
    auto* f = static_cast<TRegFont*>(RegisteredNames().Objects(i));
    if (!f->Available && NameAvailable(f->Name)) f->Available = 1;
  }
  // The old measured fonts must be gone before the host lays out the documents, or the new layout
  // would use their metrics.
  FreeSharedFonts();
  FCoverage.clear();
  TFontRefreshHost& host = RefreshHost();
  host.WithdrawFontNotifications();
  host.RefreshDocumentLayouts();
  host.RefreshSymbolFontList();
}

// Favourites come first, in the user's order and even if not enumerated, then the enumerated fonts
// without those already added. Each entry carries its TRegFont as the object. The list is not
// cleared first.
void TFontManager::FillFontList(TStringList& list) const {
  std::vector<std::string> favs;
  for (int i = 0; i < FavouriteFonts.Count(); ++i) {
    TRegFont* f = LookUp(Utf8ToUtf16(FavouriteFonts[i]));
    if (!f) continue;
    list.Add(Utf16ToUtf8(f->Name), f);
    favs.push_back(LowerCaseAscii(Utf16ToUtf8(f->Name)));
  }
  if (ListFavouritesOnly) return;
  for (int i = 0; i < RegisteredNames().Count(); ++i) {
    auto* f = static_cast<TRegFont*>(RegisteredNames().Objects(i));
    if (!f->Enumerated) continue;
    const std::string name = Utf16ToUtf8(f->Name);
    if (std::find(favs.begin(), favs.end(), LowerCaseAscii(name)) != favs.end()) continue;
    list.Add(name, f);
  }
}

bool TFontManager::CheckFontName(int32_t& font, const std::u16string& name, TWinControl* control) {
  auto focus = [control] {
    if (control && control->CanFocus()) control->SetFocus();
  };
  if (name.empty()) {
    // A blank name is accepted when the value is undefined already, and font stays undefined.
    if (font == UndefinedProp) return true;
    focus();
    ShowValueCannotBeBlank();
    return false;
  }
  if (!LookUp(name)) {
    focus();
    // Only the answer No refuses the name; font then keeps its old value and the control has the
    // focus for a correction.
    if (ShowOptionalMessageFmtW(Txt(txtOptUseUnavailableFont), name, mkConfirm, 7) == idNo) return false;
  }
  // Registers an unknown name, so the question is not asked again for it.
  font = FindFontByName(name, 0)->Handle;
  return true;
}

// The cache owns the result; callers must not delete it, and it lives until FreeSharedFonts or
// TrimSharedFonts removes it.
TSharedFont* TFontManager::SelectSharedFont(const TFontFormat& format, int32_t height, bool select, TCanvas* canvas) {
  TSharedFont* found = nullptr;
  // Successive calls often want the same font, so the current one is tried before the list is
  // searched.
  if (gCurrent && SameFont(gCurrent, format, height)) {
    found = gCurrent;
  } else {
    TList& cache = SharedFonts();
    for (int i = 0; i < cache.Count(); ++i) {
      auto* f = static_cast<TSharedFont*>(cache[i]);
      if (f != gCurrent && SameFont(f, format, height)) {
        found = f;
        break;
      }
    }
  }
  if (found) {
    // These counts decide which fonts TrimSharedFonts keeps.
    ++found->UseCount;
  } else {
    found = new TSharedFont(format, height);
    SharedFonts().Insert(0, found);
    found->UseCount = 1;
  }
  // The record of the canvas belongs to the previous font, so it doesn't hold for a new one.
  if (found != gCurrent) gSelectedInto = nullptr;
  gCurrent = found;
  if (select && canvas) {
    // The request is the one the font was really made from, so a scaled font passes on its width
    // too.
    const TFontRequest r = found->Request();
    canvas->Font.Name = r.Name;
    canvas->Font.Height = r.Height;
    canvas->Font.Width = r.Width;
    canvas->Font.EmPixels = 0;
    canvas->Font.Style = (r.Bold ? fsBold : 0) | (r.Italic ? fsItalic : 0);
    canvas->Font.Antialiased = gQuality != 3;
    gSelectedInto = canvas;
  }
  return found;
}

TKerningPairs* TFontManager::GetKerningPairs(const TFontFormat& format, int32_t height) {
  auto matches = [&](const TKerningPairs* p) { return p->Height == height && p->Format == format; };
  if (gCurrentPairs && matches(gCurrentPairs)) return gCurrentPairs;
  // From the end, as new tables are appended and the latest ones are found first.
  for (int i = FKerningCache->Count() - 1; i >= 0; --i) {
    auto* p = static_cast<TKerningPairs*>((*FKerningCache)[i]);
    if (matches(p)) return gCurrentPairs = p;
  }
  auto* p = new TKerningPairs;
  p->Format = format;
  p->Height = height;
  // A temporary font outside the shared cache, so neither the current font nor the use counts
  // change.
  TSharedFont probe(format, height);
  const std::vector<TKerningPair> pairs = probe.Font->KerningPairs();
  // A font without pairs is cached as an empty table, so it isn't asked again.
  if (!pairs.empty()) p->AssignBytes(pairs.data(), int32_t(pairs.size() * sizeof(TKerningPair)));
  FKerningCache->Add(p);
  return gCurrentPairs = p;
}

// The first question about a font reads its whole coverage into 65,536 bits; later ones only look
// up a bit. Names differing just in the case of ASCII letters share an entry, and RefreshFonts
// drops them all.
bool TFontManager::FontHasChar(const std::u16string& fontName, char16_t c) {
  const std::string key = LowerCaseAscii(Utf16ToUtf8(fontName));
  auto it = FCoverage.find(key);
  if (it == FCoverage.end()) {
    TFontRequest r;
    r.Name = Utf16ToUtf8(fontName);
    // Coverage is the same at every size, so any height will do.
    r.Height = -16;
    TList list;
    GetFontCoverage(*TPlatformFont::Create(r), list);
    std::vector<bool> bits(0x10000, false);
    for (int i = 0; i < list.Count(); ++i) bits[size_t(uint16_t(list.IntItem(i)))] = true;
    it = FCoverage.emplace(key, std::move(bits)).first;
  }
  return it->second[c];
}

// Puts the most used font first, so that trimming can cut from the end.
int CompareSharedFontsByUse(const TList& list, int i, int j) {
  const auto* a = static_cast<const TSharedFont*>(list[i]);
  const auto* b = static_cast<const TSharedFont*>(list[j]);
  return a->UseCount > b->UseCount ? -1 : (a->UseCount < b->UseCount ? 1 : 0);
}

void TFontManager::TrimSharedFonts(int32_t keep) {
  TList& cache = SharedFonts();
  if (cache.Count() <= keep) return;
  // The order of creation is lost here; SelectSharedFont searches the whole list and does not
  // depend on it.
  cache.Sort(CompareSharedFontsByUse);
  // Of 10 fonts with keep at 6, the indices 9 down to 6 go. Running backwards keeps the remaining
  // indices right, and a negative keep counts as 0.
  for (int i = cache.Count() - 1; i >= std::max(0, keep); --i) {
    auto* f = static_cast<TSharedFont*>(cache[i]);
    if (f == gCurrent) {
      gCurrent = nullptr;
      gSelectedInto = nullptr;
    }
    delete f;
    cache.Delete(i);
  }
}

int32_t TFontManager::SharedFontCount() const { return SharedFonts().Count(); }
int32_t TFontManager::KerningPairsCount() const { return FKerningCache->Count(); }

TFontManager* FontManager() { return gFontManager; }

void CreateFontManager(const TFontManagerOptions& options) {
  // The constructor stores the new object in gFontManager itself.
  if (!gFontManager) new TFontManager(options);
}

void DestroyFontManager() { delete gFontManager; }

// ---------------------------------------------------------------- coverage

void GetFontCoverage(const TPlatformFont& font, TList& list, bool* found) {
  GetCmapCoverage(font.Table("cmap"), list, found);
}

// Lists in ascending order the codes a font's cmap table covers, leaving out those below 32 before
// any shift. found tells whether they come from the table or from the fallback range.
void GetCmapCoverage(std::string_view cmap, TList& list, bool* found) {
  auto u16 = [&](size_t at) -> uint32_t {
    if (at + 2 > cmap.size()) return 0;
    return (uint32_t(uint8_t(cmap[at])) << 8) | uint8_t(cmap[at + 1]);
  };
  auto u32 = [&](size_t at) -> uint32_t { return (u16(at) << 16) | u16(at + 2); };
  list.Clear();
  if (found) *found = false;
  std::vector<std::pair<uint32_t, uint32_t>> segments;  // (start, end), the last one the terminator
  const uint32_t tables = u16(2);
  for (uint32_t i = 0; i < tables && 4 + 8 * size_t(i) + 8 <= cmap.size(); ++i) {
    const size_t rec = 4 + 8 * size_t(i);
    // Only Windows records for symbol (0) or Unicode (1) are considered, and the first of them
    // decides, whatever its format.
    if (u16(rec) != 3 || (u16(rec + 2) != 0 && u16(rec + 2) != 1)) continue;
    const size_t sub = u32(rec + 4);
    if (u16(sub) == 4) {
      // A format 4 subtable stores twice the segment count. The end codes start at 14, and the
      // start codes follow them after 2 bytes of padding: with 10 segments, at 36.
      const uint32_t segCount = u16(sub + 6) / 2;
      const size_t ends = sub + 14, starts = ends + 2 * size_t(segCount) + 2;
      if (segCount > 0 && starts + 2 * size_t(segCount) <= cmap.size()) {
        for (uint32_t s = 0; s < segCount; ++s) segments.emplace_back(u16(starts + 2 * s), u16(ends + 2 * s));
        if (found) *found = true;
      }
    }
    break;
  }
  // Without a usable table the font is taken to cover 32 to 127 and 160 to 255. The second pair
  // stands in for the terminator, since the loop below leaves out the last segment.
  if (segments.empty()) segments = {{0, 255}, {0xFFFF, 0xFFFF}};
  // The covered code points from where segments start and end: however
  // many segments overlap, the work is one pass over them and one over the
  // 65,536 code points.
  std::vector<int32_t> depth(0x10001, 0);
  for (size_t s = 0; s + 1 < segments.size(); ++s) {
    const auto [start, end] = segments[s];
    if (end == 0xFFFF || end < 32 || start > end) continue;
    // Adds one where a segment starts and takes it off after its end: 65 to 90 gives +1 at 65 and
    // -1 at 91. A running sum above 0 then means covered.
    ++depth[std::max<uint32_t>(32, start)];
    --depth[end + 1];
  }
  std::vector<int32_t> codes;
  int32_t open = 0;
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    open += depth[c];
    // The codes 128 to 159 are control characters and are left out.
    if (open > 0 && (c < 128 || c > 159)) codes.push_back(int32_t(c));
  }
  // The codes ascend, so if the first is above 0xEFFF all are. Symbol fonts keep their characters
  // from 0xF000 on, and these are moved down: 0xF041 becomes 0x41, which is also the code to ask
  // FontHasChar for.
  if (!codes.empty() && codes.front() > 0xEFFF)
    for (auto& c : codes) c -= 0xF000;
  list.SetCapacity(int(codes.size()));
  for (int32_t c : codes) list.AddInt(c);
}

// ---------------------------------------------------------------- Unicode blocks

namespace {

struct TUnicodeBlock {
  char16_t First, Last;
  const char* Name;
};

// Must stay ascending and without overlaps for the binary search in GetUnicodeBlock. Gaps are
// allowed, and the position of an entry is the block's index.
constexpr TUnicodeBlock kBlocks[] = {
    {0x0020, 0x007F, "Basic Latin"},
    {0x0080, 0x00FF, "Latin-1"},
    {0x0100, 0x017F, "Latin Extended-A"},
    {0x0180, 0x024F, "Latin Extended-B"},
    {0x0250, 0x02AF, "IPA Extensions"},
    {0x02B0, 0x02FF, "Spacing Modifier Letters"},
    {0x0300, 0x036F, "Combining Diacritical Marks"},
    {0x0370, 0x03FF, "Greek and Coptic"},
    {0x0400, 0x04FF, "Cyrillic"},
    {0x0500, 0x052F, "Cyrillic Supplementary"},
    {0x0530, 0x058F, "Armenian"},
    {0x0590, 0x05FF, "Hebrew"},
    {0x0600, 0x06FF, "Arabic"},
    {0x0700, 0x074F, "Syriac"},
    {0x0750, 0x077F, "Arabic Supplement"},
    {0x0780, 0x07BF, "Thaana"},
    {0x0900, 0x097F, "Devanagari"},
    {0x0980, 0x09FF, "Bengali"},
    {0x0A00, 0x0A7F, "Gurmukhi"},
    {0x0A80, 0x0AFF, "Gujarati"},
    {0x0B00, 0x0B7F, "Oriya"},
    {0x0B80, 0x0BFF, "Tamil"},
    {0x0C00, 0x0C7F, "Telugu"},
    {0x0C80, 0x0CFF, "Kannada"},
    {0x0D00, 0x0D7F, "Malayalam"},
    {0x0D80, 0x0DFF, "Sinhala"},
    {0x0E00, 0x0E7F, "Thai"},
    {0x0E80, 0x0EFF, "Lao"},
    {0x0F00, 0x0FFF, "Tibetan"},
    {0x1000, 0x109F, "Myanmar"},
    {0x10A0, 0x10FF, "Georgian"},
    {0x1100, 0x11FF, "Hangul Jamo"},
    {0x1200, 0x137F, "Ethiopic"},
    {0x1380, 0x139F, "Ethiopic Supplement"},
    {0x13A0, 0x13FF, "Cherokee"},
    {0x1400, 0x167F, "Unified Canadian Aboriginal Syllabics"},
    {0x1680, 0x169F, "Ogham"},
    {0x16A0, 0x16FF, "Runic"},
    {0x1700, 0x171F, "Tagalog"},
    {0x1720, 0x173F, "Hanunoo"},
    {0x1740, 0x175F, "Buhid"},
    {0x1760, 0x177F, "Tagbanwa"},
    {0x1780, 0x17FF, "Khmer"},
    {0x1800, 0x18AF, "Mongolian"},
    {0x1900, 0x194F, "Limbu"},
    {0x1950, 0x197F, "Tai Le"},
    {0x1980, 0x19DF, "New Tai Lue"},
    {0x19E0, 0x19FF, "Khmer Symbols"},
    {0x1A00, 0x1A1F, "Buginese"},
    {0x1D00, 0x1D7F, "Phonetic Extensions"},
    {0x1D80, 0x1DBF, "Phonetic Extensions Supplement"},
    {0x1DC0, 0x1DFF, "Combining Diacritical Marks Supplement"},
    {0x1E00, 0x1EFF, "Latin Extended Additional"},
    {0x1F00, 0x1FFF, "Greek Extended"},
    {0x2000, 0x206F, "General Punctuation"},
    {0x2070, 0x209F, "Superscripts and Subscripts"},
    {0x20A0, 0x20CF, "Currency Symbols"},
    {0x20D0, 0x20FF, "Combining Diacritical Marks for Symbols"},
    {0x2100, 0x214F, "Letterlike Symbols"},
    {0x2150, 0x218F, "Number Forms"},
    {0x2190, 0x21FF, "Arrows"},
    {0x2200, 0x22FF, "Mathematical Operators"},
    {0x2300, 0x23FF, "Miscellaneous Technical"},
    {0x2400, 0x243F, "Control Pictures"},
    {0x2440, 0x245F, "Optical Character Recognition"},
    {0x2460, 0x24FF, "Enclosed Alphanumerics"},
    {0x2500, 0x257F, "Box Drawing"},
    {0x2580, 0x259F, "Block Elements"},
    {0x25A0, 0x25FF, "Geometric Shapes"},
    {0x2600, 0x26FF, "Miscellaneous Symbols"},
    {0x2700, 0x27BF, "Dingbats"},
    {0x27C0, 0x27EF, "Miscellaneous Mathematical Symbols-A"},
    {0x27F0, 0x27FF, "Supplemental Arrows-A"},
    {0x2800, 0x28FF, "Braille Patterns"},
    {0x2900, 0x297F, "Supplemental Arrows-B"},
    {0x2980, 0x29FF, "Miscellaneous Mathematical Symbols-B"},
    {0x2A00, 0x2AFF, "Supplemental Mathematical Operators"},
    {0x2B00, 0x2BFF, "Miscellaneous Symbols and Arrows"},
    {0x2C00, 0x2C5F, "Glagolitic"},
    {0x2C80, 0x2CFF, "Coptic"},
    {0x2D00, 0x2D2F, "Georgian Supplement"},
    {0x2D30, 0x2D7F, "Tifinagh"},
    {0x2D80, 0x2DDF, "Ethiopic Extended"},
    {0x2E00, 0x2E7F, "Supplemental Punctuation"},
    {0x2E80, 0x2EFF, "CJK Radicals Supplement"},
    {0x2F00, 0x2FDF, "Kangxi Radicals"},
    {0x2FF0, 0x2FFF, "Ideographic Description Characters"},
    {0x3000, 0x303F, "CJK Symbols and Punctuation"},
    {0x3040, 0x309F, "Hiragana"},
    {0x30A0, 0x30FF, "Katakana"},
    {0x3100, 0x312F, "Bopomofo"},
    {0x3130, 0x318F, "Hangul Compatibility Jamo"},
    {0x3190, 0x319F, "Kanbun"},
    {0x31A0, 0x31BF, "Bopomofo Extended"},
    {0x31C0, 0x31EF, "CJK Strokes"},
    {0x31F0, 0x31FF, "Katakana Phonetic Extensions"},
    {0x3200, 0x32FF, "Enclosed CJK Letters and Months"},
    {0x3300, 0x33FF, "CJK Compatibility"},
    {0x3400, 0x4DBF, "CJK Unified Ideographs Extension A"},
    {0x4DC0, 0x4DFF, "Yijing Hexagram Symbols"},
    {0x4E00, 0x9FFF, "CJK Unified Ideographs"},
    {0xA000, 0xA48F, "Yi Syllables"},
    {0xA490, 0xA4CF, "Yi Radicals"},
    {0xA700, 0xA71F, "Modifier Tone Letters"},
    {0xA800, 0xA82F, "Syloti Nagri"},
    {0xAC00, 0xD7AF, "Hangul Syllables"},
    {0xD800, 0xDB7F, "High Surrogates"},
    {0xDB80, 0xDBFF, "High Private Use Surrogates"},
    {0xDC00, 0xDFFF, "Low Surrogates"},
    {0xE000, 0xF8FF, "Private Use Area"},
    {0xF900, 0xFAFF, "CJK Compatibility Ideographs"},
    {0xFB00, 0xFB4F, "Alphabetic Presentation Forms"},
    {0xFB50, 0xFDFF, "Arabic Presentation Forms-A"},
    {0xFE00, 0xFE0F, "Variation Selectors"},
    {0xFE10, 0xFE1F, "Vertical Forms"},
    {0xFE20, 0xFE2F, "Combining Half Marks"},
    {0xFE30, 0xFE4F, "CJK Compatibility Forms"},
    {0xFE50, 0xFE6F, "Small Form Variants"},
    {0xFE70, 0xFEFF, "Arabic Presentation Forms-B"},
    {0xFF00, 0xFFEF, "Halfwidth and Fullwidth Forms"},
};
static_assert(sizeof(kBlocks) / sizeof(kBlocks[0]) == UnicodeBlockCount, "120 blocks");

}  // namespace

// The letter A (0x41) gives 0. A code in a gap between blocks, such as 0x0800, gives the smallest
// int32_t, for which UnicodeBlockName returns an empty text.
int32_t GetUnicodeBlock(char16_t c) {
  int32_t lo = 0, hi = UnicodeBlockCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    if (c < kBlocks[mid].First)
      hi = mid - 1;
    else if (c > kBlocks[mid].Last)
      lo = mid + 1;
    else
      return mid;
  }
  return int32_t(0x80000000);
}

const char* UnicodeBlockName(int32_t index) {
  return index >= 0 && index < UnicodeBlockCount ? kBlocks[index].Name : "";
}
