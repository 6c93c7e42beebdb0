// The built-in command table: captions ("COMMANDS"), rich hints
// ("COMMANDHINTS") and the 32 command groups ("COMMANDGROUPS"), made by the
// build from resources/commands/.  Lookups take the language pack's
// translated lists first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The caption of an id as the table (or its translation) gives it; "" when
// the id has none.  No aliases, no run-time captions.
std::string CommandTableCaption(int32_t id);
// The hint of an id, with its mark-up and any "#<help context>" ending; ""
// when the id has none.
std::string CommandTableHint(int32_t id);
// The ids of a group slot (0 to 31) in their stored order; empty for an
// empty slot or a slot outside the table.
std::vector<int32_t> CommandGroupIds(int slot);
// Cuts a help context off the end of a hint: decimal digits after a "#"
// at the very end; returns them (0 when there are none, and then the hint
// is left as it was, a "#" included).
int32_t SplitHelpContext(std::string& hint);
// Every id that has a caption, ascending (the built-in table).
std::vector<int32_t> CommandTableIds();
// Every id that has a hint, ascending (the built-in table).
std::vector<int32_t> CommandHintIds();
