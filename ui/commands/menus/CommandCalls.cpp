#include "ui/commands/menus/CommandCalls.h"

namespace {
TCommandCalls g_default;
TCommandCalls* g_calls = &g_default;
}  // namespace

TCommandCalls& CommandCalls() { return *g_calls; }
void SetCommandCalls(TCommandCalls* calls) { g_calls = calls ? calls : &g_default; }
