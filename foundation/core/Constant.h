// Constant tables built once at start-up (InitConstants): the character
// classes (CharClasses.h), the byte tables of the RTF reader, the field
// names, the translated field switches, the built-in style names and the
// screen-width defaults of the status bar; and small constant lookups.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/StringList.h"

// Builds everything here from the screen's width in pixels, its resolution
// and the width of the monitor that holds the main window.
void InitConstants(int screenWidth, int screenDpi, int monitorWidth);

// The built-in default of the status-bar panel set; wide screens show more
// panels.
constexpr uint32_t BaseStatusBarPanels = 0x1FC075;
extern uint32_t DefaultStatusBarPanels;
// The width in pixels to which the status bar shortens progress messages.
extern int StatusMessageBaseWidth;

// 1 for the bytes that stand for themselves in RTF text.
extern uint8_t RtfPlainByteTable[256];
// The lower-case letter of an ASCII letter, else 0.
extern uint8_t AsciiLowerTable[256];

// Sorted lists whose objects carry an id (ListItemId reads it).
// Field type names by field id ("?" for ids without a name); case ignored.
extern TStringList FieldNameList;
// French, German and Spanish names of six format switches, with the index
// of the English switch; case counts.
extern TStringList FieldSwitchTranslations;
// The English names of the 92 built-in styles, and their names in the
// interface language when the constants were built; case ignored.
extern TStringList BuiltinStyleNames;
extern TStringList LocalizedStyleNames;
inline int32_t ListItemId(const TStringList& list, int index) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(list.Objects(index)));
}
// The English names of the field switches by index, and of the built-in
// styles by id.
const char* FieldSwitchName(int index);
const char* BuiltinStyleName(int id);
constexpr int BuiltinStyleCount = 92;

// 2 for French, 1 for U.S. English, else 0: the date and time format set.
int DateFormatLangIndex(uint32_t languageId);

// The shape properties known by name.  Names are compared without regard to
// the case of ASCII letters.
constexpr int32_t ShapePropUndefined = INT32_MIN;
int32_t ShapePropIdByName(std::string_view name);
std::string ShapePropNameById(int32_t id);
int32_t DefaultShapePropValue(int32_t id);
