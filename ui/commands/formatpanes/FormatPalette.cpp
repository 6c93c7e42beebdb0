/*
 * Keeps a collection of named formats as the styles of a private headless document, so loading and
 * saving them is ordinary RTF reading and writing. GetFormatPalette builds the shared palette on
 * first use and fills it from the settings value, with the default as fallback. Methods that add,
 * remove or reorder styles finish with Renumber, because a style stores its own position. A
 * modified flag decides whether SettingsValue yields text or nothing. The shared format brush
 * carries a format out of the palette: LoadIntoBrush fills it and IsInBrush compares against it.
 */
#include "ui/commands/formatpanes/FormatPalette.h"

#include <algorithm>
#include <cctype>

#include "document/editing/formatting/FormatOperations.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "foundation/core/Memory.h"
#include "foundation/core/TextFormat.h"
#include "foundation/seams/HotKeyService.h"
#include "foundation/settings/Options.h"
#include "foundation/TextIds.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/Resources.h"
#include "platform/base/SysUtils.h"

namespace {

// Freed by the program's exit steps while the document model still runs; a
// palette left at the very end is not freed from a static destructor.
TFormatPalette* gPalette = nullptr;

// Sample sizes, half-points.
constexpr int32_t kSampleSize = 22, kSampleMin = 8, kSampleMax = 28;

// Lower-cases one UTF-16 unit at a time. CheckName compares names in this form, so "Title" and
// "TITLE" count as the same name.
std::u16string Folded(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerCaseChar16(c);
  return out;
}

// What the RTF of a document leaves out that the palette needs: the styles'
// hot keys, and the styles read as they are written (a stylesheet without
// an overrides group makes the reader strip from every style what equals
// the defaults, which would lose "Font Size 12pt").
void AddPaletteDetails(std::string& rtf, const TStyleList& styles) {
  size_t sheet = rtf.find("{\\stylesheet{");
  if (sheet == std::string::npos) return;
  sheet += 13;
  rtf.insert(sheet, "{\\*\\stloverrides}");
  for (int32_t n = 1; n < styles.Count(); ++n) {
    const int32_t key = styles.Style(n)->Shortcut;
    if (key == 0) continue;
    const std::string word = "{\\s" + std::to_string(n);
    size_t at = sheet;
    // The number must end right after the word: for style 1, "{\s1" also begins "{\s12", so a hit
    // followed by a digit is passed over and the search goes on.
    while ((at = rtf.find(word, at)) != std::string::npos && std::isdigit(static_cast<unsigned char>(rtf[at + word.size()])))
      at += word.size();
    if (at == std::string::npos) continue;
    std::string keycode = "{\\*\\keycode";
    if (key & hkShift) keycode += "\\shift";
    if (key & hkCtrl) keycode += "\\ctrl";
    if (key & hkAlt) keycode += "\\alt";
    static const char kHex[] = "0123456789abcdef";
    // Bits 8 to 15 of the packed key go out as two hex digits: 0x7B there, with hkCtrl set, gives
    // "{\*\keycode\ctrl\'7b}".
    const int vk = (key >> 8) & 0xFF;
    keycode += std::string("\\'") + kHex[vk >> 4] + kHex[vk & 15] + "}";
    rtf.insert(at + word.size(), keycode);
  }
}

}  // namespace

TFormatPalette::TFormatPalette() { NewDocument(); }
TFormatPalette::~TFormatPalette() = default;

// The flags belong to the document, so each replacement has to set them again. Style pointers
// taken from Item before this call belong to the old document and must not be used afterwards.
void TFormatPalette::NewDocument() {
  FDoc.reset(NewHeadlessDoc());
  DocFiles(*FDoc).WholeDocument = true;
  DocFiles(*FDoc).NoSharingQuestion = true;
  DocFiles(*FDoc).NoFormatQuestion = true;
}

void TFormatPalette::LoadFromSettingsValue(std::string_view value) {
  if (value.empty() || !LoadFromText(value)) LoadDefault();
}

bool TFormatPalette::LoadFromText(std::string_view rtf) {
  NewDocument();
  // Set even for text that comes from the settings: SettingsValue returns nothing for an
  // unmodified palette, and the user's stored formats would be left out at the next save.
  FModified = true;
  // A value that does not load is not reported: the default takes over.
  const bool read = LoadDocumentFromRtfText(*FDoc, rtf, MaxFormatPaletteBytes, "palette");
  // A failed read is thrown away whole, so nothing half read stays behind.
  if (!read || DocFormats(*FDoc).Styles->Count() < 1) {
    NewDocument();
    return false;
  }
  Renumber();
  return true;
}

// Tries the language pack's file first and the built-in resource when that is missing, unreadable
// or does not load. If both fail, the palette stays empty.
void TFormatPalette::LoadDefault() {
  bool loaded = false;
  std::string path, bytes;
  if (ExtractPackFile("Format Palette.rtf", path) && ReadPackFileBytes(path, bytes)) loaded = LoadFromText(bytes);
  if (!loaded) {
    const TResourceData data = FindResource("FMTPALETTE", "FMTPALETTE");
    if (data) (void)LoadFromText(data.AsText());
  }
  // Has to come last, because LoadFromText raises the flag.
  FModified = false;
}

std::string TFormatPalette::SaveToText() {
  std::string text = DocumentAsRtfText(*FDoc, false);
  if (text.empty()) return {};
  AddPaletteDetails(text, *DocFormats(*FDoc).Styles);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::string TFormatPalette::SettingsValue() { return FModified ? SaveToText() : std::string(); }

int32_t TFormatPalette::Count() const { return std::max(0, DocFormats(*FDoc).Styles->Count() - 1); }

// Null for 0 keeps the base style out of reach, and lets the editing methods use Item as their
// range test.
TStyle* TFormatPalette::Item(int32_t index) const {
  return index >= 1 && index <= Count() ? DocFormats(*FDoc).Styles->Style(index) : nullptr;
}

// Every format knows its own index, is based on the base style and is
// followed by itself.
void TFormatPalette::Renumber() {
  // After format 2 of 4 is deleted, the old format 3 sits at index 2 while its properties still
  // say 3; this pass brings them back in line.
  TStyleList& styles = *DocFormats(*FDoc).Styles;
  for (int32_t i = 0; i < styles.Count(); ++i) {
    TStyle* style = styles.Style(i);
    ParFormatSetProp(style->ParFormat, ppStyle, i);
    style->Next = i;
    style->BasedOn = i == 0 ? NoStyle : 0;
  }
}

int32_t TFormatPalette::Add(const TCharFormat* charFormat) {
  TStyleList& styles = *DocFormats(*FDoc).Styles;
  std::u16string name;
  // Takes the first number that CheckName accepts: with 1 and 3 in use the new format gets 2.
  // Passing 0 as self exempts no format, since formats start at 1.
  for (int32_t n = 1;; ++n) {
    name = Utf8ToUtf16(Format(Txt(txtFpNewFormatName), {n}));
    if (CheckName(name, 0).empty()) break;
  }
  TStyle* style = styles.NewStyle();
  style->CharFormat = charFormat ? *charFormat : UndefinedCharFormat();
  style->ParFormat = UndefinedParFormat();
  style->DisplayName = name;
  style->InternalName = name;
  const int32_t index = styles.Append(style);
  Renumber();
  FModified = true;
  return index;
}

bool TFormatPalette::Delete(int32_t index) {
  if (!Item(index)) return false;
  DocFormats(*FDoc).Styles->DeleteStyle(index);
  Renumber();
  FModified = true;
  return true;
}

bool TFormatPalette::Move(int32_t from, int32_t to) {
  if (!Item(from) || !Item(to)) return false;
  if (from == to) return true;
  TStyleList& styles = *DocFormats(*FDoc).Styles;
  // The target is the final position and needs no correction for the removal: moving 1 to 3 in A,
  // B, C leaves B, C, and inserting at 3 gives B, C, A.
  void* item = styles.Items(from);
  styles.Delete(from);
  styles.Insert(to, item);
  Renumber();
  FModified = true;
  return true;
}

std::string TFormatPalette::CheckName(std::u16string_view name, int32_t self) const {
  if (name.empty()) return Txt(txtValueCannotBeBlank);
  // Length is counted in UTF-16 units: 255 pass, 256 are refused.
  if (name.size() > static_cast<size_t>(MaxFormatNameLength)) return Format(Txt(txtFpNameTooLong), {MaxFormatNameLength});
  const std::u16string folded = Folded(name);
  for (int32_t i = 1; i <= Count(); ++i)
    if (i != self && Folded(Item(i)->DisplayName) == folded)
      return Format(Txt(txtFpNameTaken), {Utf16ToUtf8(name)});
  return {};
}

bool TFormatPalette::Rename(int32_t index, std::u16string_view name) {
  TStyle* style = Item(index);
  // The format's own index is passed as self, so a change of case alone, "title" to "Title", is
  // not refused as a duplicate.
  if (!style || !CheckName(name, index).empty()) return false;
  style->DisplayName = std::u16string(name);
  style->InternalName = std::u16string(name);
  FModified = true;
  return true;
}

int32_t TFormatPalette::FindByShortcut(int32_t shortcut) const {
  // Zero means no hot key; searching for it would find the first format without one.
  if (shortcut == 0) return -1;
  for (int32_t i = 1; i <= Count(); ++i)
    if (Item(i)->Shortcut == shortcut) return i;
  return -1;
}

namespace {
// Drops what has a meaning only in the place it came from, such as ppStyle, which Renumber sets to
// the palette position. Loading and comparing both go through here; otherwise a format just loaded
// would not be recognized.
TParFormat BrushParFormat(const TParFormat& format) {
  TParFormat out = format;
  for (int n : {ppStyle, ppOutlineLevel, ppList, ppListLevel, ppTableLevel, ppCollapsed}) ParFormatClearProp(out, n);
  return out;
}
}  // namespace

bool TFormatPalette::IsInBrush(int32_t index) const {
  const TStyle* style = Item(index);
  if (!style) return false;
  const TFormatBrush& brush = GetFormatBrush();
  // LoadIntoBrush clears the style name and the row, so a brush that has either was filled from
  // somewhere else.
  return brush.StyleName.empty() && !brush.HasRow && CharFormatsEqual(brush.CharFormat, style->CharFormat) &&
         ParFormatsEqual(brush.ParFormat, BrushParFormat(style->ParFormat));
}

void TFormatPalette::LoadIntoBrush(int32_t index) const {
  const TStyle* style = Item(index);
  if (!style) return;
  TFormatBrush& brush = GetFormatBrush();
  brush.StyleName.clear();
  brush.CharFormat = style->CharFormat;
  brush.ParFormat = BrushParFormat(style->ParFormat);
  brush.HasRow = false;
  brush.Kind = 0;
  CopyParFormatToBrush(style->ParFormat, std::u16string());
}

TFormatPalette& GetFormatPalette() {
  if (!gPalette) {
    gPalette = new TFormatPalette();
    gPalette->LoadFromSettingsValue(GeneralOptions.FormatPalette);
  }
  return *gPalette;
}

bool FormatPaletteExists() { return gPalette != nullptr; }
// Changes not yet fetched through SettingsValue are lost here. The pointer is cleared, so a later
// GetFormatPalette would build a new palette from the settings value.
void FreeFormatPalette() {
  delete gPalette;
  gPalette = nullptr;
}

TCharFormat PaletteSampleFormat(const TCharFormat& item) {
  TCharFormat format = GetDefaultCharFormat();
  format[cpSize] = kSampleSize;
  // The sample size is set before the overlay, so it holds only for items without a size of their
  // own. The clamp comes after it: a 36-point item has 72 half-points and is drawn with 28.
  CharFormatOverlay(format, item);
  if (const TRegFont* font = RegFontFromHandle(format[cpFont]); font && font->Symbol)
    format[cpFont] = GetDefaultCharFormat()[cpFont];
  format[cpSize] = std::clamp(format[cpSize], kSampleMin, kSampleMax);
  return format;
}
