/*
 * Puts the edit family together from its parts: one call at start-up adds them all, and one call
 * takes them all away again.
 */
#include "ui/commands/editing/EditCommands.h"

#include "ui/commands/editing/BrowseCommands.h"
#include "ui/commands/editing/ClipboardExtraCommands.h"
#include "ui/commands/editing/DeletionCommands.h"
#include "ui/commands/editing/HeadingCommands.h"
#include "ui/commands/editing/IndexAutoMark.h"
#include "ui/commands/editing/InsertionCommands.h"
#include "ui/commands/editing/LinkLayoutValueCommands.h"
#include "ui/commands/editing/SelectionCommands.h"
#include "ui/commands/editing/TextCommands.h"

void RegisterEditCommands() {
  RegisterDeletionCommands();
  RegisterInsertionCommands();
  RegisterSelectionCommands();
  RegisterClipboardExtraCommands();
  RegisterTextCommands();
  RegisterBrowseCommands();
  RegisterHeadingCommands();
  RegisterIndexAutoMark();
  RegisterLinkLayoutValueCommands();
}

void UnregisterEditCommands() {
  // The exact reverse of the registration, so the part added last goes first. A new part needs its
  // call in both lists, or it stays registered after the others are gone.
  UnregisterLinkLayoutValueCommands();
  UnregisterIndexAutoMark();
  UnregisterHeadingCommands();
  UnregisterBrowseCommands();
  UnregisterTextCommands();
  UnregisterClipboardExtraCommands();
  UnregisterSelectionCommands();
  UnregisterInsertionCommands();
  UnregisterDeletionCommands();
}
