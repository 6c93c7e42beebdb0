#include "ui/commands/editing/EditCommands.h"

#include "ui/commands/editing/ClipboardExtraCommands.h"
#include "ui/commands/editing/DeletionCommands.h"
#include "ui/commands/editing/InsertionCommands.h"
#include "ui/commands/editing/SelectionCommands.h"

void RegisterEditCommands() {
  RegisterDeletionCommands();
  RegisterInsertionCommands();
  RegisterSelectionCommands();
  RegisterClipboardExtraCommands();
}

void UnregisterEditCommands() {
  UnregisterClipboardExtraCommands();
  UnregisterSelectionCommands();
  UnregisterInsertionCommands();
  UnregisterDeletionCommands();
}
