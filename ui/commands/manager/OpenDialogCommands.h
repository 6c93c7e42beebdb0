// The commands of open dialogs (foundation/seams/DialogCommandBars.h):
// while a dialog's set is registered its ids run through their command
// families and their enabled and checked state is the dialog's.
#pragma once
#include <cstdint>

#include "foundation/core/CommandId.h"

struct TDialogCommands;

// The set joins (the one added last is asked first) or leaves the
// families of its ids; nil is ignored.
void AddDialogCommands(const TDialogCommands* commands);
void RemoveDialogCommands(const TDialogCommands* commands);
// The registered set that runs an id, nil when none does.
const TDialogCommands* FindDialogCommands(TCommandId id);
