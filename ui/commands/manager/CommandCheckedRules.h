// The checked-state rules: 0 off, 1 on, 2 mixed for every toggle command;
// every other id answers 0.
#pragma once
#include <cstdint>

#include "foundation/core/CommandId.h"

struct TCharFormat;
struct TParFormat;

// The rule of an id over the formatting GetCommandChecked chose.
int CommandCheckedRule(TCommandId id, const TCharFormat& charFormat, const TParFormat& parFormat);
