// Interface texts: every text the program shows has a numeric id (100 to
// 2999) and is read through Txt(id) at the moment of use, so that a loaded
// language pack changes every text.  The ids are named in TextIds.h, which
// the build makes from resources/texts/*.txt (one line per text: id, name,
// English text).
//
// Name lists (command captions, command hints, sound-event names) are
// built-in tables keyed by id that a language pack may translate with a list
// file of its own; they are read through LookupNameText and FillNameList.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextIds.h"

class TForm;
class TStringList;
struct TResourceData;

// The current text of an id: the language pack's when it gave one, else the
// built-in English text; "" for an id without a text.  Never null.
const char* Txt(uint16_t id);
// The built-in English text of an id ("" when there is none).
const char* EnglishTxt(uint16_t id);
// Points an id at another text (the language pack loader); the text must
// live until the program ends.  Ids outside 100 to 2999 are ignored.
void SetTxt(uint16_t id, const char* text);
// Puts every text back to its built-in English text.
void ResetTxts();
// True for an id that has a built-in text.
bool IsBuiltInTextId(uint16_t id);

// Installs the texts of a language pack's "General.txt" (its bytes): entries
// of an id and a text, separated by empty lines or comment lines (";"), the
// text's lines joined, bracketed escapes ([br], [tab], ...) turned into their
// bytes.  Reading stops at the first entry that does not begin with an id.
// Ids without a built-in text are ignored, and so is a translation whose
// placeholders differ from the English text's.  The texts live until the
// program ends.  Returns the number of texts installed.
int InstallTranslatedTexts(std::string_view generalTxt);

// Kinds of name lists; the pack's list file of a kind is "<name>.txt".
enum : uint8_t { nlCommands = 0, nlCommandHints = 1, nlEvents = 2, nlBuiltInOnly = 255 };

// A translated name list: ids and their texts, sorted by id.
struct TTranslatedNameList {
  std::vector<int32_t> Ids;
  std::vector<std::string> Texts;
};

// The translated name list of a kind (kind taken modulo 128), read from the
// language pack on first use: lines "<id> ~ <text>", anything from ";" on
// dropped, lines without "~" skipped.  One bad line leaves the whole kind
// empty (English).
const TTranslatedNameList& LoadNameList(uint8_t kind);
// Forgets the translated name lists (a new language pack was loaded).
void ResetNameLists();
// The text of an id: the translation of that kind when there is one (never
// for nlBuiltInOnly), else the built-in table's text, else "".  The table is
// a built-in name table: a 32-bit count n, n ascending 32-bit ids, n packed
// references (offset << 10 | length, offset from the table's start), then
// the UTF-8 texts.
std::string LookupNameText(const TResourceData& table, int32_t id, uint8_t kind);
// Clears the list and adds, for every id of the table in table order, its
// text as LookupNameText gives it, with the id as the item's object.
void FillNameList(const TResourceData& table, TStringList& strings, uint8_t kind);

// Reads the form data of a form being created, for each class of its chain
// (ancestors first) that has a built-in form resource (type "RCDATA", named
// after the class; binary form data or form text): the resource builds the
// form, then the language pack's translated form text of that class, when
// there is one, changes the texts, sizes and positions of the components
// the resource made.  Every component read gets Loaded() once, at the end.
// True when at least one class had a resource.
bool LocalizeFormOnCreate(TForm* form, const std::vector<std::string>& classChain);
