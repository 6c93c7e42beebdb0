// The text form of form data, as language packs and the built-in form
// sources hold it:
//   object Name: TClass
//     Property = value
//     object Child: TChildClass ... end
//   end
// Values: integers, True and False, identifiers, strings of quoted parts
// ('it''s') and #n byte codes joined by "+", lists "( ... )" and sets
// "[a, b]".  ";" starts a comment that runs to the end of the line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Converts form text to binary form data ("TPF0").  False (out emptied)
// when the text does not convert: floats, binary data, collections and
// inherited objects are not accepted, nor a tab outside quotes, an
// unterminated string, any unexpected character, or an outermost object
// without its "end".  error, when given, gets the line of the fault.
bool TextFormToBinary(std::string_view text, std::vector<uint8_t>& out, std::string* error = nullptr);
