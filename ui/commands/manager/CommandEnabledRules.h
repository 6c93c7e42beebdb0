// The enabled rules of the command ranges.  Each answers true or false and
// leaves the reason of a refusal it knows on the current level of the
// reason stack (CommandState.h).  They read the target document
// (GetCommandTargetDoc) and the program's state.
#pragma once
#include <cstdint>

using TCommandId = int32_t;

// Ids below 200000: sets the reason to 0, then the rule of the id's range.
bool IsRangeCommandEnabled(TCommandId id);
// Ids from 200000 up.
bool IsDropDownCommandEnabled(TCommandId id);
