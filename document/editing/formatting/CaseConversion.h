// Case conversion and the conversion of text typed with the wrong keyboard
// layout (dispatcher code 23): the modes, the layout choice, the case
// mapping of one character and the layout chooser.
#pragma once
#include <cstdint>

// Modes of TDoc::ChangeCaseOrLayout.
constexpr uint8_t cmLayout = 0, cmUpper = 1, cmLower = 2, cmInvert = 3, cmSentence = 4, cmHeading = 5;

// How the two layouts of a layout conversion are chosen: lcAutomatic (the
// layout of the current one's language, converted into the layout before
// it), lcAsk (the same, offered to the user) or lcGiven (Source and Target
// index the installed layouts).
constexpr uint8_t lcAutomatic = 0, lcAsk = 1, lcGiven = 2;
#pragma pack(push, 1)
struct TLayoutChoice {
  uint8_t Kind = lcAutomatic;
  int32_t Source = 0;
  int32_t Target = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLayoutChoice) == 9);

// Flag of ChangeCaseOrLayout: the selection is restored afterwards.
constexpr int32_t ccRestoreSelection = 2;

// One character in upper case, lower case or inverted (lower case, or
// upper case when lowering changes nothing), one for one, by the rules of
// the language (Turkish and Azeri dotted and dotless i).
char16_t ChangeCharCase(char16_t c, uint8_t mode, uint32_t language);
// The character has an upper-case form of its own.
bool IsLowerCaseChar(char16_t c, uint32_t language);

// Asks the user for the two layouts (handles) in the "Convert Between
// Keyboard Layouts" dialog, preselecting the given ones; true when
// confirmed, and then the two hold the choice.
bool ChooseKeyboardLayouts(uint32_t& source, uint32_t& target);
