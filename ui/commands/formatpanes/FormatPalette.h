// The Format Palette: the user's named formats (a character format with a
// paragraph format, a name and a hot key each), kept as the style list of
// a private document.  Style 0 of that document is its base style; the
// formats are styles 1 to n in display order.  The collection is stored in
// the settings as the document's RTF; the default comes from the language
// pack's "Format Palette.rtf" or the built-in "FMTPALETTE" resource.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/doc/DocPtr.h"
#include "document/model/formats/FormatRecords.h"

class TDoc;
class TStyle;

// The longest format name.
constexpr int32_t MaxFormatNameLength = 255;
// The largest "FormatPalette" value read back.
constexpr size_t MaxFormatPaletteBytes = size_t(1) << 20;

class TFormatPalette {
 public:
  TFormatPalette();
  ~TFormatPalette();
  TFormatPalette(const TFormatPalette&) = delete;
  TFormatPalette& operator=(const TFormatPalette&) = delete;

  // A stored value when it loads, else the default.
  void LoadFromSettingsValue(std::string_view value);
  // Replaces the document with the RTF; false (and an empty palette) when
  // it does not load.  Modified becomes true.
  bool LoadFromText(std::string_view rtf);
  // The language pack's palette or the built-in one; modified := false.
  void LoadDefault();
  // The palette as RTF on one line (an RTF reader ignores line breaks, and
  // the settings store would turn them into text).
  std::string SaveToText();
  // What "FormatPalette" gets at the next save: the RTF when modified,
  // else nothing (the value is left out).
  std::string SettingsValue();

  int32_t Count() const;
  // Format 1..Count (nil outside).
  TStyle* Item(int32_t index) const;
  TDoc& Doc() { return *FDoc; }
  bool Modified() const { return FModified; }
  void MarkModified() { FModified = true; }

  // A new format "Format %d" (first free number) with the character
  // format when given, appended; its index.
  int32_t Add(const TCharFormat* charFormat);
  // False for an index outside 1..Count.
  bool Delete(int32_t index);
  // Moves format from to position to (both 1..Count); false when either is
  // outside.
  bool Move(int32_t from, int32_t to);
  // "" when the name may be given to the format self (0: a new one), else
  // the message that refuses it.
  std::string CheckName(std::u16string_view name, int32_t self) const;
  bool Rename(int32_t index, std::u16string_view name);
  // The format whose hot key is the packed key; -1.
  int32_t FindByShortcut(int32_t shortcut) const;

  // The format brush holds exactly this format.
  bool IsInBrush(int32_t index) const;
  // The format goes into the format brush (character and paragraph part).
  void LoadIntoBrush(int32_t index) const;

 private:
  void NewDocument();
  void Renumber();
  TDocPtr FDoc;
  bool FModified = true;
};

// Made on first use (from the settings value read at start).
TFormatPalette& GetFormatPalette();
bool FormatPaletteExists();
void FreeFormatPalette();

// The character format a sample of the format is drawn in: the document
// default with size 11 points, the format's properties laid over it, a
// symbol font replaced by the default font, the size kept to 4..14 points.
TCharFormat PaletteSampleFormat(const TCharFormat& item);
