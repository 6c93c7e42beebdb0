// The RTF writer's frame: the emit primitives, the header, the font, colour
// and style tables, the information group, the document settings and the
// character and paragraph property words.  The body is RtfWriterBody.cpp.
#include "document/files/rtf/RtfWriter.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <string>

#include "document/editing/text/TextEditing.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

// The closing semicolon belongs to the text of the generator group. WriteInfo sends the string
// through WriteText, which escapes nothing, so it must hold no brace or backslash of its own.
constexpr char Generator[] = "Kestrane Word Processor 4.4.5.6;";

// 22 inches in twips.
constexpr int32_t MaxCharSpacing = 31680;

// Underline kinds and their words; any other kind is written as the last.
struct TUnderlineWord {
  int32_t Kind;
  TRtfKeyword Word;
};
// The fallback is not a row here: WriteCharProp starts from kw_ulthldash and replaces it when a
// row matches, so kind 5, which has no row, comes out as that word.
constexpr TUnderlineWord UnderlineWords[] = {
    {0, kw_ulnone},   {1, kw_ul},          {2, kw_ulw},        {3, kw_uldb},        {4, kw_uld},
    {6, kw_ulth},     {7, kw_uldash},      {9, kw_uldashd},    {10, kw_uldashdd},   {11, kw_ulwave},
    {20, kw_ulthd},   {23, kw_ulthdash},   {25, kw_ulthdashd}, {26, kw_ulthdashdd}, {27, kw_ulhwave},
    {39, kw_ulldash}, {43, kw_ululdbwave},
};

// Border styles and their words; any other style is a single line.
struct TBorderStyleWord {
  int32_t Style;
  TRtfKeyword Word;
};
// BorderNone needs its row because WriteBorderSide writes the style word before it returns for a
// side without a border. A style without a row keeps the kw_brdrs that WriteBorderSide starts
// from.
constexpr TBorderStyleWord BorderStyleWords[] = {
    {2, kw_brdrth},          {3, kw_brdrdb},
    {5, kw_brdrhair},        {6, kw_brdrdot},
    {7, kw_brdrdash},        {8, kw_brdrdashd},
    {9, kw_brdrdashdd},      {10, kw_brdrtriple},
    {11, kw_brdrtnthsg},     {12, kw_brdrthtnsg},
    {13, kw_brdrtnthtnsg},   {14, kw_brdrtnthmg},
    {15, kw_brdrthtnmg},     {16, kw_brdrtnthtnmg},
    {17, kw_brdrtnthlg},     {18, kw_brdrthtnlg},
    {19, kw_brdrtnthtnlg},   {20, kw_brdrwavy},
    {21, kw_brdrwavydb},     {22, kw_brdrdashsm},
    {23, kw_brdrdashdotstr}, {24, kw_brdremboss},
    {25, kw_brdrengrave},    {26, kw_brdroutset},
    {27, kw_brdrinset},      {BorderNone, kw_brdrnone},
};

// Tells whether a background can be written as \highlight. Entry 0 of the palette is not looked
// at, and white is refused although it may be in the palette; WriteCharProp then writes the colour
// as character shading instead.
bool IsHighlightColor(int32_t color) {
  for (int i = 1; i < 17; ++i)
    if (static_cast<int32_t>(StandardColors[i]) == color) return StandardColors[i] != 0xFFFFFF;
  return false;
}

}  // namespace

// Returns 0 on success and 2 when writing ends in an Exception or in lack of memory; both handlers
// are empty and fall through to the last return. Exceptions of other types pass on to the caller.
// What was already sent to the output is not taken back here.
int WriteRtf(TWriterContext& context) {
  try {
    TRtfWriter writer(context);
    writer.Write();
    return 0;
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  }
  return 2;
}

// FChar and FPar follow the formats last written, while FDefaultChar and FDefaultPar stay as the
// point of comparison. All start from the defaults, so the first difference written leaves out
// whatever equals a default.
TRtfWriter::TRtfWriter(TWriterContext& context)
    : FContext(context),
      FDoc(context.Doc),
      FChar(GetDefaultCharFormat()),
      FPar(GetDefaultParFormat()),
      FDefaultChar(GetDefaultCharFormat()),
      FDefaultPar(GetDefaultParFormat()) {}

// ---------------------------------------------------------------------------
// Emit primitives

void TRtfWriter::WriteText(std::string_view text) {
  // The text goes out as it is, so callers must pass valid RTF or use WriteEscaped. Clearing the
  // flag records that the output no longer ends in an open control word, so a character that
  // follows needs no separating space.
  FContext.OutputWriteString(text);
  FContext.AfterControlWord = false;
}

// For text that ends in a control word or its number. The flag set here matters to the next plain
// character: without a separating space, a letter or digit after \b or \fs24 would be read as part
// of the word.
void TRtfWriter::WriteWord(std::string_view text) {
  FContext.OutputWriteString(text);
  FContext.AfterControlWord = true;
}

// The backslash can go out without a look at AfterControlWord, since it ends a preceding control
// word by itself.
void TRtfWriter::WriteKeyword(TRtfKeyword word) {
  FContext.OutputWriteByte('\\');
  WriteWord(RtfKeywordSpelling(word));
}

// The group is left open; the caller has to write the closing brace, as with OpenStarGroup.
void TRtfWriter::OpenGroupKeyword(TRtfKeyword word) {
  FContext.OutputWriteByte('{');
  WriteKeyword(word);
}

void TRtfWriter::OpenStarGroup(TRtfKeyword word) {
  WriteText("{\\*");
  WriteKeyword(word);
}

// On is the bare word and off is the word with 0, so bold gives \b and \b0.
void TRtfWriter::WriteToggle(TRtfKeyword word, bool on) {
  WriteKeyword(word);
  if (!on) WriteWord("0");
}

void TRtfWriter::WriteKeywordNum(TRtfKeyword word, int32_t n) {
  WriteKeyword(word);
  WriteWord(std::to_string(n));
}

void TRtfWriter::WriteUnicodeChar(char16_t c) {
  FContext.OutputWriteString("\\u");
  WriteWord(std::to_string(static_cast<int16_t>(c)));
}

void TRtfWriter::WriteHexByte(uint8_t b) {
  static const char digits[] = "0123456789abcdef";
  const char text[4] = {'\\', '\'', digits[b >> 4], digits[b & 15]};
  WriteText(std::string_view(text, 4));
}

void TRtfWriter::WriteEscaped(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c >= 0x80) {
      WriteUnicodeChar(c);
    } else if (c == '\t') {
      // The space ends the control word and is swallowed by the reader, so this may go through
      // WriteText and leave the flag cleared.
      WriteText("\\tab ");
    } else {
      WriteChar(c);
    }
  }
}

// ---------------------------------------------------------------------------
// The stream

int RtfBinaryDataCounter = 0;

void TRtfWriter::Write() {
  // The modes are fixed for the whole stream.
  const bool toFile = FContext.Options.Destination == sdFile;
  const bool compactOption = (LoadSaveOptions.Flags & lsCompactRtf) != 0;
  const bool encrypted = FContext.Options.Format == dfEncrypted;
  std::optional<TRtfBinaryData> binary;
  // FBinary below is taken from the global counter and not from this object, so this line has to
  // stay ahead of it. The optional keeps the object alive until Write returns, which covers the
  // body as well.
  if (toFile && compactOption && (GeneralOptions.FlagsDOff & goBinaryRtfPictures)) binary.emplace();
  // Raw bytes need a file as the destination, whereas FCompact below can also be on for other
  // destinations.
  FRawBytes = toFile && (compactOption || encrypted);
  FBinary = RtfBinaryDataCounter > 0;
  FCompact = compactOption || encrypted || FBinary;
  // A memory destination is emptied before the first byte, so nothing of an earlier content stays
  // behind the new stream.
  if (FContext.Options.Destination != 0 && FContext.Options.Memory) FContext.Options.Memory->SetLength(0);
  WriteText("{");
  WriteWord("\\rtf1\\ansi\\uc0");
  WriteKeywordNum(kw_deflang, FDefaultChar[cpLanguage]);
  // The language the user chose for the document's new text.
  if (const int32_t language = TypingStateOf(FDoc).DefaultLanguage; language != 0)
    WriteKeywordNum(kw_deflangcoding, language);
  // The font table has to come before the stylesheet and the list tables: it fills FFontNumbers,
  // from which FontNumber takes the numbers they write. With the map still empty, every font would
  // come out as 0.
  WriteFontTable();
  WriteColorTable();
  WriteStylesheet();
  WriteListTables();
  // A fragment carries its tables and body, but neither the information group nor the document
  // settings.
  if (!(FContext.Options.Flags & sfFragment)) {
    WriteInfo();
    WriteDocSettings();
  }
  WriteBody();
  WriteText("}");
}

// ---------------------------------------------------------------------------
// Tables

// Every list definition of the document, as list n with id n + 1 and its
// one override, number n + 1 (the number paragraphs name with \ls).  The
// label format is written for the properties the reader takes back: font,
// size, bold, italic, underline and colour.
namespace {

// The blip word of a picture bullet's bytes: PNG or JPEG; false for other
// kinds, which are not written.
bool BulletBlip(const std::vector<uint8_t>& data, TRtfKeyword& word) {
  // Goes by the leading bytes of the data. The size is tested first, so short or empty data is
  // refused before any byte is read.
  if (data.size() > 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') {
    word = kw_pngblip;
    return true;
  }
  if (data.size() > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
    word = kw_jpegblip;
    return true;
  }
  return false;
}

}  // namespace

void TRtfWriter::WriteListTables() {
  // Without lists no list group is written at all, not even an empty one.
  if (DocLists(FDoc).AutoLists.empty()) return;
  // Picture bullets: each picture once, in list and level order; a level
  // names its picture by its place in this list.
  std::vector<const TPictureBullet*> pictures;
  TRtfKeyword blip{};
  // BulletBlip serves as the filter here, and the word it sets is not used. Pictures are compared
  // by address, so two levels sharing one object give one entry, while equal bytes in two objects
  // give two.
  for (const auto& list : DocLists(FDoc).AutoLists)
    for (const TListLevel& level : list->Levels)
      if (level.Picture && BulletBlip(level.Picture->Data, blip) &&
          std::find(pictures.begin(), pictures.end(), level.Picture.get()) == pictures.end())
        pictures.push_back(level.Picture.get());
  if (!pictures.empty()) {
    OpenStarGroup(kw_listpicture);
    for (const TPictureBullet* picture : pictures) {
      OpenStarGroup(kw_shppict);
      OpenGroupKeyword(kw_pict);
      // Called again just for the word; it succeeds for each picture here, since the loop above
      // collected no others.
      BulletBlip(picture->Data, blip);
      WriteKeyword(blip);
      WriteKeywordNum(kw_picwgoal, picture->Width);
      WriteKeywordNum(kw_pichgoal, picture->Height);
      // The space ends the number of \pichgoal. Without it the hex digits would run into the
      // number: a height of 240 before data starting with 89 would be read as 24089.
      WriteText(" ");
      for (const uint8_t b : picture->Data) {
        static const char digits[] = "0123456789abcdef";
        const char pair[2] = {digits[b >> 4], digits[b & 15]};
        WriteText(std::string_view(pair, 2));
      }
      WriteText("}}");
    }
    WriteText("}");
  }
  OpenStarGroup(kw_listtable);
  for (size_t n = 0; n < DocLists(FDoc).AutoLists.size(); ++n) {
    const TAutoList& list = *DocLists(FDoc).AutoLists[n];
    OpenGroupKeyword(kw_list);
    WriteKeywordNum(kw_listsimple, list.Simple ? 1 : 0);
    for (const TListLevel& level : list.Levels) {
      OpenGroupKeyword(kw_listlevel);
      WriteKeywordNum(kw_levelnfc, level.NumberType);
      WriteKeywordNum(kw_leveljc, level.Alignment);
      WriteKeywordNum(kw_levelfollow, level.Follow);
      WriteKeywordNum(kw_levelstartat, level.StartNumber);
      const auto picture = std::find(pictures.begin(), pictures.end(), level.Picture.get());
      // The number is the place in the picture list, counted from 0. A level whose picture is of
      // an unwritten kind is not found there and gets no word.
      if (level.Picture && picture != pictures.end())
        WriteKeywordNum(kw_levelpicture, static_cast<int32_t>(picture - pictures.begin()));
      // A fixed picture size, in half-points; without the word the picture
      // follows the paragraph's font.
      if (level.Picture && level.PictureSize != VariablePictureSize)
        WriteKeywordNum(kw_levelpicturesize, level.PictureSize);
      if (level.Legal) WriteKeywordNum(kw_levellegal, 1);
      if (level.NoRestart) WriteKeywordNum(kw_levelnorestart, 1);
      // The text is preceded by its length in one byte, so it is cut to the 255 units that byte
      // can state.
      const std::u16string text = level.LevelText.substr(0, 255);
      OpenGroupKeyword(kw_leveltext);
      WriteHexByte(static_cast<uint8_t>(text.size()));
      for (const char16_t c : text) {
        // Units below 0x20 stand for level numbers inside the text and go out as hex bytes. A
        // level text of unit 0 and a full stop becomes \'02\'00. with the length in front. The
        // semicolon is escaped with the braces and the backslash because a bare one ends the text.
        if (c < 0x20)
          WriteHexByte(static_cast<uint8_t>(c));
        else if (c >= 0x80)
          WriteUnicodeChar(c);
        else if (c == '\\' || c == '{' || c == '}' || c == ';')
          WriteHexByte(static_cast<uint8_t>(c));
        else
          FContext.OutputWriteByte(static_cast<uint8_t>(c));
      }
      WriteText(";}");
      OpenGroupKeyword(kw_levelnumbers);
      // Taken from the cut text rather than from level.LevelText, so the offsets agree with what
      // was just written; they are then put in ascending order.
      std::u16string offsets = LevelNumberOffsets(text);
      std::sort(offsets.begin(), offsets.end());
      for (const char16_t offset : offsets) WriteHexByte(static_cast<uint8_t>(offset));
      WriteText(";}");
      const TCharFormat& f = level.CharFormat;
      if (f[cpFont] != UndefinedProp) WriteKeywordNum(kw_f, FontNumber(f[cpFont]));
      if (f[cpSize] != UndefinedProp) WriteKeywordNum(kw_fs, f[cpSize]);
      if (f[cpBold] != UndefinedProp) WriteToggle(kw_b, f[cpBold] != 0);
      if (f[cpItalic] != UndefinedProp) WriteToggle(kw_i, f[cpItalic] != 0);
      if (f[cpUnderline] != UndefinedProp) WriteKeyword(f[cpUnderline] != 0 ? kw_ul : kw_ulnone);
      if (f[cpColor] != UndefinedProp) WriteKeywordNum(kw_cf, FContext.ColorIndex(f[cpColor]));
      const int32_t first = ParFormatGetProp(level.ParFormat, ppFirstIndent);
      const int32_t left = ParFormatGetProp(level.ParFormat, ppLeftIndent);
      if (first != UndefinedProp) WriteKeywordNum(kw_fi, first);
      if (left != UndefinedProp) WriteKeywordNum(kw_li, left);
      WriteText("}");
      // A simple list has just its first level written, whatever further levels it holds.
      if (list.Simple) break;
    }
    // The id, the override number below and the \ls that WriteParFormatDiff writes are all the
    // index in AutoLists plus one: the list at index 2 is 3 in each place. The order of AutoLists
    // must therefore not change while the stream is written.
    WriteKeywordNum(kw_listid, static_cast<int32_t>(n + 1));
    WriteText("}");
  }
  WriteText("}");
  OpenStarGroup(kw_listoverridetable);
  for (size_t n = 0; n < DocLists(FDoc).AutoLists.size(); ++n) {
    OpenGroupKeyword(kw_listoverride);
    WriteKeywordNum(kw_listid, static_cast<int32_t>(n + 1));
    WriteKeywordNum(kw_listoverridecount, 0);
    WriteKeywordNum(kw_ls, static_cast<int32_t>(n + 1));
    WriteText("}");
  }
  WriteText("}");
}

int32_t TRtfWriter::FontNumber(int32_t font) const {
  // The entry of the current set, else the font's first entry.  Text
  // without a font of its own (or in a font without an entry) is in the
  // default font, as the tables were collected.
  auto at = FFontNumbers.find(font);
  if (at == FFontNumbers.end()) at = FFontNumbers.find(FDefaultChar[cpFont]);
  if (at == FFontNumbers.end()) return 0;
  const std::array<int32_t, CharsetSlotCount>& numbers = at->second;
  // A slot of -1 has no entry, and the first slot that has one is used instead. With numbers -1,
  // 4, -1, 5 and FSlot 2 the result is 4; with FSlot 3 it is 5.
  if (numbers[static_cast<size_t>(FSlot)] >= 0) return numbers[static_cast<size_t>(FSlot)];
  for (const int32_t n : numbers)
    if (n >= 0) return n;
  return 0;
}

// One entry per font and character set in use, numbered from 0: a symbol
// font has its symbol entry, any other font one entry per slot of the text
// written in it (ANSI when none).
void TRtfWriter::WriteFontTable() {
  OpenGroupKeyword(kw_fonttbl);
  int32_t counter = 0;
  FFontNumbers.clear();
  for (const int32_t handle : FContext.Fonts) {
    // An unknown handle gives null. The font still gets its entry and number, with an empty name,
    // so that text referring to it has something to name.
    const TRegFont* font = RegFontFromHandle(handle);
    // Slots without an entry are -1.
    std::array<int32_t, CharsetSlotCount>& numbers = FFontNumbers[handle];
    numbers.fill(-1);
    uint16_t set = 0;
    if (font && font->Symbol) {
      set = 1;
    } else {
      const auto used = FContext.FontSlots.find(handle);
      // Bit 0 is the symbol slot, which a font that is not a symbol font must not get, so it is
      // masked out: 0b0101 leaves 0b0100. If nothing is left, the ANSI slot is set, which gives
      // every font at least one entry.
      set = used == FContext.FontSlots.end() ? 0 : static_cast<uint16_t>(used->second & ~1u);
      if (set == 0) set = 1 << AnsiSlot;
    }
    for (int slot = 0; slot < CharsetSlotCount; ++slot) {
      if (!(set & (1 << slot))) continue;
      // The counter runs on across fonts: a first font with slots 1 and 3 gets numbers 0 and 1,
      // and the next font starts at 2.
      numbers[static_cast<size_t>(slot)] = counter;
      WriteText("{");
      WriteKeywordNum(kw_f, counter++);
      WriteKeywordNum(kw_fcharset, SlotCharset(slot));
      WriteText(" ");
      // Characters of code page 1252 as hex escapes: readers take a font
      // name as 8-bit text.
      if (font)
        for (const char16_t c : font->Name) {
          // Zero means there is no single byte to write, either because the character is plain
          // ASCII or because the conversion gave none; WriteEscaped then takes it.
          const uint8_t b = c >= 0x80 ? Ansi1252Byte(c) : 0;
          if (b != 0)
            WriteHexByte(b);
          else
            WriteEscaped(std::u16string_view(&c, 1));
        }
      WriteText(";}");
    }
  }
  WriteText("}");
}

void TRtfWriter::WriteColorTable() {
  OpenGroupKeyword(kw_colortbl);
  // The lone semicolon is entry 0, the automatic colour, which has no components. This is why the
  // loop starts at 1 and an entry's number equals its index in FContext.Colors.
  WriteText(";");
  for (size_t i = 1; i < FContext.Colors.size(); ++i) {
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    const uint32_t color = static_cast<uint32_t>(FContext.Colors[i]);
    WriteKeywordNum(kw_red, color & 0xFF);
    WriteKeywordNum(kw_green, (color >> 8) & 0xFF);
    WriteKeywordNum(kw_blue, (color >> 16) & 0xFF);
    WriteText(";");
  }
  WriteText("}");
}

// The styles with their numbers (the index in the style list), base and
// next style, their own formats and their names.
void TRtfWriter::WriteStylesheet() {
  // WriteParFormatDiff writes widow control differently while this is set, so it has to be cleared
  // again at the end of the table.
  FInStylesheet = true;
  OpenGroupKeyword(kw_stylesheet);
  const TStyleList& styles = *DocFormats(FDoc).Styles;
  for (int n = 0; n < styles.Count(); ++n) {
    const TStyle& style = *styles.Style(n);
    WriteText("{");
    // Style 0 goes without a number, which readers take as style 0. The line below leaves out a
    // base that is missing or is the style itself.
    if (n > 0) WriteKeywordNum(kw_s, n);
    if (style.BasedOn >= 0 && style.BasedOn != n) WriteKeywordNum(kw_sbasedon, style.BasedOn);
    WriteKeywordNum(kw_snext, style.Next);
    // WriteCharProp changes FChar, but what a style's group sets ends with its closing brace. Both
    // tracked formats are therefore put back after each style, or later differences would be
    // measured against a format no longer in force.
    const TCharFormat savedChar = FChar;
    const TParFormat savedPar = FPar;
    FChar = WriterBaseCharFormat();
    for (int p = 0; p < CharPropCount; ++p)
      if (p != cpCharStyle && style.CharFormat[p] != UndefinedProp) WriteCharProp(p, style.CharFormat[p]);
    // The style number was already written above, so it is cleared in a copy. Comparing with a
    // wholly undefined format makes every property the style defines count as different, so all of
    // them are considered.
    TParFormat own = style.ParFormat;
    ParFormatClearProp(own, ppStyle);
    WriteParFormatDiff(own, UndefinedParFormat());
    FChar = savedChar;
    FPar = savedPar;
    WriteText(" ");
    // A built-in style goes under its internal name, and under its display name when that is
    // empty.
    WriteEscaped(style.BuiltInId >= 0 && !style.InternalName.empty() ? style.InternalName : style.DisplayName);
    WriteText(";}");
  }
  // The character styles are numbered on from the styles of the list so that no number is used
  // twice: with 12 styles they are 12, 13 for footnote and 14 for endnote references. The numbers
  // are set for a fragment too, although its stylesheet leaves out these entries.
  FDefaultParaFontStyle = styles.Count();
  FFootnoteRefStyle = styles.Count() + 1;
  if (!(FContext.Options.Flags & sfFragment)) {
    WriteText("{\\*\\cs" + std::to_string(FDefaultParaFontStyle) + "\\additive Default Paragraph Font;}");
    // The note reference styles, with the document's formats of note
    // reference marks.
    static constexpr const char* NoteStyleNames[2] = {"Footnote Reference", "Endnote Reference"};
    for (int n = 0; n < 2; ++n) {
      WriteText("{\\*\\cs" + std::to_string(FFootnoteRefStyle + n) + "\\additive\\sbasedon" +
                std::to_string(FDefaultParaFontStyle));
      // The text just written ends in a number but went through WriteText, which cleared the flag,
      // so it is set by hand.
      FContext.AfterControlWord = true;
      const TCharFormat savedChar = FChar;
      FChar = WriterBaseCharFormat();
      const TCharFormat& format = DocNotes(FDoc).NoteReferenceFormats[n];
      for (int p = 0; p < CharPropCount; ++p)
        if (p != cpCharStyle && format[p] != UndefinedProp) WriteCharProp(p, format[p]);
      FChar = savedChar;
      WriteText(" ");
      WriteText(NoteStyleNames[n]);
      WriteText(";}");
    }
  }
  WriteText("}");
  FInStylesheet = false;
}

// ---------------------------------------------------------------------------
// Information group and document settings

void TRtfWriter::WriteInfoString(TRtfKeyword word, const std::u16string& text) {
  if (text.empty()) return;
  WriteText("{");
  WriteKeyword(word);
  WriteText(" ");
  WriteEscaped(text);
  WriteText("}");
}

void TRtfWriter::WriteDateGroup(TRtfKeyword word, double time) {
  // Zero stands for no date, and the group is left out.
  if (time == 0) return;
  int32_t year, month, day, hour, minute, second, msec;
  DecodeDate(time, year, month, day);
  DecodeTime(time, hour, minute, second, msec);
  OpenGroupKeyword(word);
  WriteKeywordNum(kw_yr, year);
  WriteKeywordNum(kw_mo, month);
  WriteKeywordNum(kw_dy, day);
  WriteKeywordNum(kw_hr, hour);
  WriteKeywordNum(kw_min, minute);
  WriteKeywordNum(kw_sec, second);
  WriteText("}");
}

void TRtfWriter::WriteInfo() {
  OpenStarGroup(kw_generator);
  WriteText(" ");
  WriteText(Generator);
  WriteText("}");
  OpenGroupKeyword(kw_info);
  // A safe copy names the document it was made of and that document's
  // format, for restoring it after a crash.
  if (DocFiles(FDoc).WritingSafeCopy) {
    const std::string path = DocFiles(FDoc).GetFilePath();
    if (!path.empty()) {
      OpenStarGroup(kw_autosavedorigname);
      WriteText(" ");
      WriteEscaped(Utf8ToUtf16(path));
      WriteText("}");
    }
    // A null name means the format has none to write, and the group is left out. HTML gets its
    // name from its own constant.
    if (const char* format =
            DocFiles(FDoc).Format == dfHtml ? HtmlFormatShortName : DocFormatShortName(DocFiles(FDoc).Format)) {
      OpenStarGroup(kw_autosavedorigfmt);
      WriteText(" ");
      WriteText(format);
      WriteText("}");
    }
  }
  WriteInfoString(kw_operator, DocFiles(FDoc).LastSavedBy.empty() ? DocFiles(FDoc).Author : DocFiles(FDoc).LastSavedBy);
  WriteDateGroup(kw_creatim, DocFiles(FDoc).CreationTime);
  // A save time equal to the creation time adds nothing and is left out.
  if (DocFiles(FDoc).LastSaveTime != DocFiles(FDoc).CreationTime)
    WriteDateGroup(kw_revtim, DocFiles(FDoc).LastSaveTime);
  const TDocProps& props = DocInfo(FDoc).Properties;
  WriteDateGroup(kw_printim, props.Auto.Printed);
  // What the user gave the document in its properties.
  WriteInfoString(kw_title, props.Title);
  WriteInfoString(kw_subject, props.Subject);
  WriteInfoString(kw_author, props.Author.empty() ? DocFiles(FDoc).Author : props.Author);
  for (const auto& [word, text] : {std::pair{kw_manager, &props.Manager}, std::pair{kw_company, &props.Company},
                                   std::pair{kw_category, &props.Category}})
    if (!text->empty()) WriteStarString(word, *text);
  WriteInfoString(kw_keywords, props.Keywords);
  WriteInfoString(kw_doccomm, props.Comments);
  // The number of times the document was saved, which a clip made of a
  // selection does not carry.
  if (!DocCore(FDoc).Mode(mfCopyingToClip)) {
    FContext.OutputWriteByte('{');
    WriteKeywordNum(kw_version, props.Auto.Revision);
    WriteText("}");
  }
  // The caret, for the next opening, when the user wants it kept and in
  // safe copies; a caret inside a header or footer being edited is not a
  // place in the text.
  const bool keepCaret = (LoadSaveOptions.Flags & lsKeepCaret) && !(FContext.Options.Flags & sfCopy);
  if ((keepCaret || DocFiles(FDoc).WritingSafeCopy) && !DocSections(FDoc).EditedHeaderFooter) {
    const TTextPos& caret = DocSelection(FDoc).Caret.Pos;
    // Paragraph 0 and offset 0 are left out, so a caret at the very start writes nothing.
    if (caret.Par > 0) WriteKeywordNum(kw_dskparnr, caret.Par);
    if (caret.Offset > 0) WriteKeywordNum(kw_dskcharnr, caret.Offset);
  }
  // The writing target the user set, in the document's own file, its safe
  // copies, backups and the Vedovo Ruda's file; not in copies for others.
  const bool ownFile = !(FContext.Options.Flags & sfCopy) || DocFiles(FDoc).WritingSafeCopy ||
                       DocFiles(FDoc).WritingBackup || GetDocumentHost().IsVedovoRuda(FDoc);
  // These words have to be written before the brace below, since they belong to the information
  // group. An amount of zero or less means no target.
  if (ownFile && DocInfo(FDoc).WritingTargetAmount > 0 && !DocCore(FDoc).Mode(mfCopyingToClip)) {
    WriteKeywordNum(kw_wrttargtype, DocInfo(FDoc).WritingTargetUnit);
    WriteKeywordNum(kw_wrttarg, DocInfo(FDoc).WritingTargetAmount);
    WriteKeywordNum(kw_wrttargrelto, DocInfo(FDoc).WritingTargetBase);
  }
  WriteText("}");
}

void TRtfWriter::WriteDocSettings() {
  // Most settings here are written just where they differ from a fixed value such as zoom 100, tab
  // interval 720 or hyphenation zone 360. Changing one of these values changes what files without
  // the word mean to the reader.
  if (DocZoom(FDoc).Zoom != 100) WriteKeywordNum(kw_viewscale, DocZoom(FDoc).Zoom);
  switch (DocView(FDoc).FitMode) {
    case zfPageWidth: WriteKeywordNum(kw_viewzk, 2); break;
    case zfTextWidth: WriteKeywordNum(kw_viewzk, 3); break;
    case zfWholePage:
    // Two pages share the word of the whole page, so the difference between them is not kept in
    // the file.
    case zfTwoPages: WriteKeywordNum(kw_viewzk, 1); break;
    default: break;
  }
  if (DocFormats(FDoc).DefaultTabInterval != 720) WriteKeywordNum(kw_deftab, DocFormats(FDoc).DefaultTabInterval);
  const THyphSettings& hyph = DocFormats(FDoc).HyphSettings;
  if (hyph.Automatic) WriteKeywordNum(kw_hyphauto, 1);
  if (!hyph.Capitals) WriteKeywordNum(kw_hyphcaps, 0);
  if (hyph.Zone != 360) WriteKeywordNum(kw_hyphhotz, hyph.Zone);
  if (hyph.Limit != 0) WriteKeywordNum(kw_hyphconsec, hyph.Limit);
  WriteKeyword(kw_htmautsp);
  WriteKeyword(kw_useltbaln);
  WriteKeyword(kw_alntblind);
  // The note settings written for the whole document are those of its first section.
  const TSection& first = *DocSections(FDoc).GetSection(0);
  const TNoteSettings& fn = first.Footnotes;
  if (fn.Position == 1) WriteKeyword(kw_ftnbj);
  if (fn.Position == 2) WriteKeyword(kw_ftntj);
  static constexpr TRtfKeyword FootnoteFormats[] = {kw_ftnnar, kw_ftnnruc, kw_ftnnrlc, kw_ftnnauc, kw_ftnnalc};
  // Formats 0 to 4 index the table and 9 has a word of its own; other formats write nothing. The
  // endnotes below follow the same pattern.
  if (fn.NumberFormat <= 4) WriteKeyword(FootnoteFormats[fn.NumberFormat]);
  if (fn.NumberFormat == 9) WriteKeyword(kw_ftnnchi);
  if (fn.StartNumber != 1) WriteKeywordNum(kw_ftnstart, fn.StartNumber);
  if (fn.Restart == 1) WriteKeyword(kw_ftnrestart);
  if (fn.Restart == 2) WriteKeyword(kw_ftnrstpg);
  const TNoteSettings& en = first.Endnotes;
  if (en.Position == 0) WriteKeyword(kw_aendnotes);
  if (en.Position == 3) WriteKeyword(kw_aenddoc);
  static constexpr TRtfKeyword EndnoteFormats[] = {kw_aftnnar, kw_aftnnruc, kw_aftnnrlc, kw_aftnnauc, kw_aftnnalc};
  if (en.NumberFormat <= 4) WriteKeyword(EndnoteFormats[en.NumberFormat]);
  if (en.NumberFormat == 9) WriteKeyword(kw_aftnnchi);
  if (en.StartNumber != 1) WriteKeywordNum(kw_aftnstart, en.StartNumber);
  if (en.Restart == 1) WriteKeyword(kw_aftnrestart);
}

// ---------------------------------------------------------------------------
// Character properties

void TRtfWriter::WriteCharProp(int prop, int32_t value) {
  // Recorded before the switch, so properties without a word are recorded as well and
  // WriteCharFormatDiff does not find them different again.
  FChar[prop] = value;
  switch (prop) {
    case cpFont: WriteKeywordNum(kw_f, FontNumber(value)); return;
    case cpSize: WriteKeywordNum(kw_fs, value); return;
    case cpBold: WriteToggle(kw_b, value != 0); return;
    case cpItalic: WriteToggle(kw_i, value != 0); return;
    case cpStrike: WriteToggle(kw_strike, value != 0); return;
    case cpDoubleStrike: WriteKeywordNum(kw_striked, value); return;
    case cpUnderline: {
      TRtfKeyword word = kw_ulthldash;
      for (const TUnderlineWord& u : UnderlineWords)
        if (u.Kind == value) word = u.Word;
      WriteKeyword(word);
      return;
    }
    case cpUnderlineColor: WriteKeywordNum(kw_ulc, FContext.ColorIndex(value)); return;
    case cpCharStyle: return;
    case cpSmallCaps: WriteToggle(kw_scaps, value != 0); return;
    case cpAllCaps: WriteToggle(kw_caps, value != 0); return;
    case cpShadow: WriteToggle(kw_shad, value != 0); return;
    case cpOutline: WriteToggle(kw_outl, value != 0); return;
    case cpEmboss: WriteToggle(kw_embo, value != 0); return;
    case cpEngrave: WriteToggle(kw_impr, value != 0); return;
    case cpColor: WriteKeywordNum(kw_cf, FContext.ColorIndex(value)); return;
    case cpHighlight:
      // The shading words are reset first. A palette colour then becomes \chcbpat0 with
      // \highlight, and another colour goes into \chcbpat alone.
      WriteKeywordNum(kw_chshdng, 0);
      WriteKeywordNum(kw_chcfpat, 0);
      if (IsHighlightColor(value)) {
        WriteKeywordNum(kw_chcbpat, 0);
        WriteKeywordNum(kw_highlight, FContext.ColorIndex(value));
      } else {
        WriteKeywordNum(kw_chcbpat, FContext.ColorIndex(value));
      }
      return;
    case cpScript:
      if (value == 0) WriteKeyword(kw_nosupersub);
      if (value == 1) WriteKeyword(kw_super);
      if (value == 2) WriteKeyword(kw_sub);
      return;
    case cpScale: WriteKeywordNum(kw_charscalex, value); return;
    case cpSpacing: {
      // A spacing from elsewhere (a file of another format, an old
      // document) is written within 22 inches either way.
      const int32_t spacing = std::clamp(value, -MaxCharSpacing, MaxCharSpacing);
      // \expnd counts quarter points and \expndtw twips, so 40 twips give \expnd8 and \expndtw40.
      // The division drops fractions, which makes \expndtw the exact one. The clamp above also
      // keeps the multiplication within 32 bits.
      WriteKeywordNum(kw_expnd, spacing * 4 / 20);
      WriteKeywordNum(kw_expndtw, spacing);
      return;
    }
    case cpOffset: {
      const int64_t halfPoints = 2 * int64_t(value);
      const int32_t limited =
          static_cast<int32_t>(std::min<int64_t>(halfPoints < 0 ? -halfPoints : halfPoints, INT32_MAX));
      WriteKeywordNum(value >= 0 ? kw_up : kw_dn, limited);
      return;
    }
    case cpKerning: WriteKeywordNum(kw_kerning, value); return;
    case cpLanguage: WriteKeywordNum(kw_lang, value); return;
    default: return;
  }
}

// Writes every defined property that differs from the current format.
void TRtfWriter::WriteCharFormatDiff(const TCharFormat& format, bool storeOnly) {
  // An undefined property leaves the current one standing: with bold on in FChar, a defined 0
  // writes \b0 and an undefined one writes nothing. With storeOnly the values go into FChar
  // without any output.
  for (int p = 0; p < CharPropCount; ++p) {
    if (format[p] == UndefinedProp || format[p] == FChar[p] || p == cpCharStyle) continue;
    if (storeOnly)
      FChar[p] = format[p];
    else
      WriteCharProp(p, format[p]);
  }
}

// ---------------------------------------------------------------------------
// Paragraph properties

void TRtfWriter::WriteBorderSide(TRtfKeyword side, const TBorderSide& border, bool withSpacing) {
  // The side word has to come first, since the style, width, colour and spacing words after it
  // apply to the side named last.
  WriteKeyword(side);
  TRtfKeyword style = kw_brdrs;
  for (const TBorderStyleWord& b : BorderStyleWords)
    if (b.Style == border.Style) style = b.Word;
  WriteKeyword(style);
  if (border.Style == BorderNone) return;
  WriteKeywordNum(kw_brdrw, border.Width);
  if (border.Color != AutoColor) WriteKeywordNum(kw_brdrcf, FContext.ColorIndex(border.Color));
  if (withSpacing) WriteKeywordNum(kw_brsp, border.Spacing);
}

void TRtfWriter::WriteParFormatDiff(const TParFormat& format, const TParFormat& base) {
  // An undefined property of the format does not count as different, so nothing is written to undo
  // what the base has.
  auto differs = [&](int p) {
    return !ParFormatIsUndefined(format, p) && ParFormatGetProp(format, p) != ParFormatGetProp(base, p);
  };
  auto value = [&](int p) { return ParFormatGetProp(format, p); };
  if (differs(ppFirstIndent)) WriteKeywordNum(kw_fi, value(ppFirstIndent));
  if (differs(ppLeftIndent)) WriteKeywordNum(kw_li, value(ppLeftIndent));
  // Spacing and rule are written as a pair even if one of them changed, because the number has no
  // meaning without its rule. An undefined rule is written as 1.
  if ((differs(ppLineSpacing) || differs(ppLineRule)) && !ParFormatIsUndefined(format, ppLineSpacing)) {
    WriteKeywordNum(kw_sl, value(ppLineSpacing));
    WriteKeywordNum(kw_slmult, ParFormatIsUndefined(format, ppLineRule) ? 1 : value(ppLineRule));
  }
  if (differs(ppRightIndent)) WriteKeywordNum(kw_ri, value(ppRightIndent));
  if (differs(ppAlignment)) {
    static constexpr TRtfKeyword Alignments[] = {kw_ql, kw_qc, kw_qr, kw_qj};
    const int32_t a = value(ppAlignment);
    if (a >= 0 && a <= 3) WriteKeyword(Alignments[a]);
  }
  if (differs(ppKeepWithNext)) WriteKeyword(value(ppKeepWithNext) ? kw_keepn : kw_keepnoff);
  if (differs(ppKeepTogether)) WriteKeyword(value(ppKeepTogether) ? kw_keep : kw_keepoff);
  if (differs(ppPageBreakBefore)) WriteKeyword(value(ppPageBreakBefore) ? kw_pagebb : kw_pagebboff);
  if (differs(ppWidowControl)) {
    const bool on = value(ppWidowControl) != 0;
    if (FInStylesheet) {
      WriteKeyword(on ? kw_widctlpar : kw_nowidctlpar);
    } else {
      // Outside the stylesheet the off word goes first and the on word follows when control is
      // wanted. The later word wins, so the order must stay.
      WriteKeyword(kw_nowidctlpar);
      if (on) WriteKeyword(kw_widctlpar);
    }
  }
  // The word is the reverse of the property: no hyphenation set to 1 gives \hyphpar0, and 0 gives
  // \hyphpar.
  if (differs(ppNoHyphenation)) WriteToggle(kw_hyphpar, value(ppNoHyphenation) == 0);
  for (const int p : {ppSpaceBefore, ppSpaceAfter}) {
    if (!differs(p)) continue;
    const TRtfKeyword word = p == ppSpaceBefore ? kw_sb : kw_sa;
    const TRtfKeyword autoWord = p == ppSpaceBefore ? kw_sbauto : kw_saauto;
    // -20 marks automatic spacing. It is written as 280 twips with the auto word on, so a reader
    // that does not know the auto word still gets a distance. Going from automatic to 200 writes
    // \sb200 and \sbauto0, since the auto word would otherwise stay in force.
    if (value(p) == -20) {
      WriteKeywordNum(word, 280);
      WriteKeywordNum(autoWord, 1);
    } else {
      WriteKeywordNum(word, value(p));
      if (ParFormatGetProp(base, p) == -20) WriteKeywordNum(autoWord, 0);
    }
  }
  if (differs(ppNoSpaceSameStyle)) WriteToggle(kw_contextualspace, value(ppNoSpaceSameStyle) != 0);
  if (differs(ppNoLineNumbers)) WriteToggle(kw_noline, value(ppNoLineNumbers) != 0);
  if (differs(ppStyle)) WriteKeywordNum(kw_s, value(ppStyle));
  if (differs(ppOutlineLevel)) {
    // The style is looked up even when it did not change. Under a heading style the level is not
    // written; without a valid style it is.
    const int32_t style = value(ppStyle);
    const TStyleList& styles = *DocFormats(FDoc).Styles;
    if (style == UndefinedProp || !styles.IsValidIndex(style) || !styles.Style(style)->IsHeading())
      WriteKeywordNum(kw_outlinelevel, value(ppOutlineLevel));
  }
  if (differs(ppTabTable) && value(ppTabTable) > 0) {
    const TTabTable& tabs = GetTabManager().Get(value(ppTabTable));
    for (int i = 0; i < tabs.Count(); ++i) {
      int32_t position;
      uint8_t kind, leader;
      UnpackTabStop(tabs.Stop(i), position, kind, leader);
      // A bar tab has one word with its position and takes neither alignment nor leader.
      if (kind == taBar) {
        WriteKeywordNum(kw_tb, position);
        continue;
      }
      // The alignment and leader words describe the next \tx, so they have to precede it: a right
      // tab with dots at 9000 is \tqr\tldot\tx9000. A kind or leader without a test here adds no
      // word.
      if (kind == taCenter) WriteKeyword(kw_tqc);
      if (kind == taRight) WriteKeyword(kw_tqr);
      if (kind == taDecimal) WriteKeyword(kw_tqdec);
      if (kind == taList) WriteKeyword(kw_jclisttab);
      if (leader == tlDots) WriteKeyword(kw_tldot);
      if (leader == tlHyphens) WriteKeyword(kw_tlhyph);
      if (leader == tlUnderline) WriteKeyword(kw_tlul);
      WriteKeywordNum(kw_tx, position);
    }
  }
  // A style names its list by the same override number as a paragraph.
  if (differs(ppList))
    if (const int32_t n = DocLists(FDoc).IndexOfAutoList(TAutoList::FromHandle(static_cast<uint32_t>(value(ppList))));
        n >= 0)
      WriteKeywordNum(kw_ls, n + 1);
  if (differs(ppListLevel)) WriteKeywordNum(kw_ilvl, value(ppListLevel));
  if (differs(ppTableLevel) && value(ppTableLevel) > 0 && FContext.WithTables) WriteKeyword(kw_intbl);
  if (differs(ppCollapsed) && value(ppCollapsed) > 0 && EditOptions.ColH == 0) WriteKeyword(kw_collapsedh);
  if (differs(ppBorderSet) && value(ppBorderSet) > 0) {
    if (const TBorderSet* set = GetBorderSet(value(ppBorderSet))) {
      static constexpr std::pair<TRtfKeyword, int> Sides[] = {
          {kw_brdrt, bsTop}, {kw_brdrl, bsLeft}, {kw_brdrb, bsBottom}, {kw_brdrr, bsRight}, {kw_brdrbtw, bsBetween}};
      // Sides without a border are passed over, so this cannot take away a border already in
      // force. WriteParFormat resets the paragraph whenever the border set changes.
      for (const auto& [word, side] : Sides)
        if (set->Sides[side].Style != BorderNone) WriteBorderSide(word, set->Sides[side], true);
    }
  }
  if (differs(ppShading) && value(ppShading) != AutoColor)
    WriteKeywordNum(kw_cbpat, FContext.ColorIndex(value(ppShading)));
}

// The properties that changed, or a reset and every property that differs
// from the default format when a change cannot be written without one.
void TRtfWriter::WriteParFormat(const TParFormat& format) {
  if (ParFormatsEqual(format, FPar)) return;
  // Counts the properties that differ from the format in force and from the default. With 2
  // against the current and 5 against the default the difference is shorter; with 6 against 1 a
  // reset is. On a tie the difference is taken.
  int fromCurrent = 0, fromDefault = 0;
  for (int p = 0; p < ParPropCount; ++p) {
    if (ParFormatGetProp(format, p) != ParFormatGetProp(FPar, p)) ++fromCurrent;
    if (ParFormatGetProp(format, p) != ParFormatGetProp(FDefaultPar, p)) ++fromDefault;
  }
  auto same = [&](int p) { return ParFormatGetProp(format, p) == ParFormatGetProp(FPar, p); };
  auto on = [&](int p) { return ParFormatGetProp(format, p) != 0; };
  bool diffOnly = fromCurrent <= fromDefault;
  // Taking a paragraph out of its list needs the reset, since WriteParFormatDiff has no word for
  // no list.
  diffOnly = diffOnly && (same(ppList) || on(ppList));
  // A change that turns one of these on may go as a difference; one that turns it off forces the
  // reset.
  for (const int p : {ppKeepWithNext, ppKeepTogether, ppPageBreakBefore, ppNoSpaceSameStyle})
    diffOnly = diffOnly && (same(p) || on(p));
  // The other way round from the loop above: here turning the property on forces the reset.
  diffOnly = diffOnly && (same(ppNoLineNumbers) || !on(ppNoLineNumbers));
  diffOnly = diffOnly && (same(ppOutlineLevel) || ParFormatGetProp(format, ppOutlineLevel) != 9);
  // Tab stops add up in RTF, and no word here removes one. Going from a stop at 1440 to one at
  // 2880 without a reset would leave both, so a changed table goes as a difference just when the
  // current paragraph has no tabs.
  diffOnly = diffOnly && (same(ppTabTable) || ParFormatGetProp(FPar, ppTabTable) <= 0);
  diffOnly = diffOnly && (same(ppTableLevel) || on(ppTableLevel));
  // Tests the current paragraph and not the change, so a paragraph after a collapsed one gets a
  // reset whenever its format differs at all.
  diffOnly = diffOnly && ParFormatGetProp(FPar, ppCollapsed) <= 0;
  diffOnly = diffOnly && same(ppBorderSet) && same(ppShading);
  // Values that cannot be written (a list without a list table) never
  // decide for a reset.
  if (diffOnly) {
    WriteParFormatDiff(format, FPar);
  } else {
    WriteKeyword(kw_pard);
    // After \pard the reader is back at the defaults, so the comparison has to be with FDefaultPar
    // and no longer with FPar.
    WriteParFormatDiff(format, FDefaultPar);
  }
  // Set last, because the difference above still needs the previous format.
  FPar = format;
}
