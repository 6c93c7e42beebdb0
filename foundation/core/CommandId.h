// A command's id: the numbers of resources/commands/Commands.txt, whose
// names the build writes into foundation/CommandIds.h.
#pragma once
#include <cstdint>

using TCommandId = int32_t;
