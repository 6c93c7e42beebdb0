// The drop-down commands with a value that format text: the style box
// (209050, a style name), the Tabs dialog at a tab position (209100, 32-bit,
// UndefinedProp for none), the outline level box (209150, 32-bit: 9 body
// text, 0 to 8 heading levels), the font box (212100, a font name), the
// size box (212200, 32-bit half-points) and the colour and underline
// drop-downs (212300 colour, 212400 underline kind, 212500 underline
// colour; 32-bit, -1 leaves the property as it is).  Names are
// std::u16string records.
#pragma once
#include <cstdint>

// Optional message of the question whether an unknown style name becomes a
// new style.
constexpr uint8_t kOptMsgAddAbsentStyle = 6;

// Adds them to the drop-down family (the start-up does this).
void RegisterFormatValueCommands();
void UnregisterFormatValueCommands();
