// Field instructions: the tokenizer, the parsers and builders of the
// instructions the program understands (HYPERLINK, TOC, XE, INDEX, SYMBOL,
// STYLEREF, PAGEREF, NOTEREF), the result pictures (number formats, case
// switches, dates and times), numbers as text, typed list numbers and the
// snapping of ruler positions.  The parsers never fail: unknown switches are
// ignored, missing arguments leave the defaults.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStyleList;

// The type id of the field an instruction's first word names (letters and
// digits, without regard to case; "=" names a formula), 0 when unknown.
uint8_t FieldTypeOfCode(std::u16string_view code);

// SET: it gives a bookmark a value and shows no result of its own.
constexpr uint8_t ftSet = 6;
// SHAPE: its result holds a drawn object or a picture standing in the line.
constexpr uint8_t ftShape = 95;

// The arguments after the instruction's keyword; quotes (straight or
// curly) group blanks, a backslash takes a quote or backslash literally.
std::vector<std::u16string> TokenizeFieldCode(std::u16string_view code);
// A backslash before every straight double quote and backslash.
std::u16string EscapeFieldArg(std::u16string_view text);

struct THyperlinkParts {
  std::u16string Address;
  std::u16string Bookmark;
  std::u16string ScreenTip;
};
THyperlinkParts ParseHyperlinkField(std::u16string_view code);
std::u16string BuildHyperlinkField(std::u16string_view address, std::u16string_view bookmark,
                                   std::u16string_view screenTip);
std::u16string AppendBookmarkAnchor(std::u16string_view address, std::u16string_view bookmark);

struct TTOC_Options {
  std::u16string Styles;  // the \t argument; empty: outline levels
  uint8_t Levels = 3;
  uint8_t UseOutlineLevels = 1;
  uint8_t PageNumbers = 1;
  uint8_t RightAlignedPageNumbers = 0;
  uint8_t TabLeader = 0;  // 0..3
  uint8_t TitleGiven = 0;
  uint8_t Update = 0;
  std::u16string Bookmark;
  std::u16string Title;
  std::u16string StyleTemplate;
};
TTOC_Options ParseTocField(std::u16string_view code);
std::u16string BuildTocField(const TTOC_Options& options);

struct TXEOptions {
  std::u16string Entry;
  std::u16string CrossReference;
  std::u16string BookmarkRange;
  uint8_t Bold = 0;
  uint8_t Italic = 0;
  std::u16string EntryType;
};
TXEOptions ParseXEField(std::u16string_view code);

struct TIndexOptions {
  int32_t Columns = 0;
  uint8_t RunIn = 0;
  uint8_t TabSeparator = 0;
  uint8_t TabLeader = 1;
  uint8_t Headings = 0;
  int32_t Language = 0;  // 0: the default document language
  std::u16string EntryType;
  std::u16string Bookmark;
};
TIndexOptions ParseIndexField(std::u16string_view code);

// isSymbolFont tells whether a font name is a symbol font (nil: none is).
void ParseSymbolField(std::u16string_view code, int32_t& charCode, std::u16string& fontName,
                      bool (*isSymbolFont)(const std::u16string&) = nullptr);
std::u16string BuildSymbolField(int32_t charCode, std::u16string_view fontName);

struct TStyleRefParts {
  int32_t Style = -1;
  std::u16string Name;
  bool FromBottom = false;       // \l
  bool ParagraphNumber = false;  // \n
};
TStyleRefParts ParseStyleRefField(const TStyleList& styles, std::u16string_view code);

struct TRefSwitches {
  bool Hyperlink = false;       // \h
  bool Relative = false;        // \p (PAGEREF)
  bool NoteMarkFormat = false;  // \f (NOTEREF)
  std::u16string Bookmark;
};
TRefSwitches ParsePageRefSwitches(std::u16string_view code);
TRefSwitches ParseNoteRefSwitches(std::u16string_view code);

// 0 decimal, 1 lower letters, 2 upper letters, 3 lower Roman, 4 upper
// Roman; the default when the instruction names none (255 gives 0).
uint8_t ParseNumberFormatSwitch(std::u16string_view code, uint8_t defaultFormat);
// The \@ picture, empty when none.
std::u16string ParseDatePictureSwitch(std::u16string_view code);

// Above these a number is written in decimal digits: no file can make a
// field or a list build a text of millions of characters.
constexpr int32_t MaxLetterNumber = 100000 * 26;
constexpr int32_t MaxRomanNumber = 3999;

std::u16string FormatNumberAs(int32_t number, uint8_t format);
// Word's numbering types: 0 decimal, 1 upper Roman, 2 lower Roman, 3 upper
// letters, 4 lower letters, 9 note symbols; any other lower letters.
std::u16string FormatNumberInStyle(int32_t number, int32_t numberingType);
// 1 upper case, 2 lower case, 3 first character capital, 4 every word
// capitalised.
std::u16string ApplyCaseSwitch(std::u16string_view text, int mode);
// The case mode the instruction's switches ask for (0 none).
int CaseSwitchOf(std::u16string_view code);
bool IsBulletNumberingType(int32_t type);
bool IsNumberNumberingType(int32_t type);
// The 1-based positions of the level placeholders (codes 0 to 8) of a list
// level text, one character per level found.
std::u16string LevelNumberOffsets(std::u16string_view levelText);

// A date and time (days since 1899-12-30) by a picture in a language
// (Windows language id; 0: the user's); an empty picture is "ddddd".
std::u16string FormatDateByPicture(std::u16string_view picture, double dateTime, uint32_t language);

struct TTypedListNumber {
  int32_t Format;
  int32_t Value;
};
// A list number typed at a paragraph's start ("1.", "(iv)", "b)"): its
// possible formats and values, and the text as a list level pattern.
bool DetectTypedListNumber(std::u16string_view text, std::u16string& levelTemplate,
                           std::vector<TTypedListNumber>& numbers);

// A ruler position snapped to the grid of the current unit or to the
// nearest listed position within 96 twips.
int32_t SnapRulerPosition(int32_t position, int32_t extra, const std::vector<int32_t>& positions, bool honourAlt);
// The same snap for everything the mouse drags (shapes, pictures, table
// borders): the grid of the current unit, or the special value or a listed
// edge when nearer than max(96 twips, the grid point); Alt held (with
// altDisables) leaves the value as it is.
inline int32_t SnapToUnitGrid(int32_t value, int32_t special, const std::vector<int32_t>& list, bool altDisables) {
  return SnapRulerPosition(value, special, list, altDisables);
}
