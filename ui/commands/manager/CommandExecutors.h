// The executors of the command families.  Each family (file, edit, view,
// paragraph, font, object, window, help, drop-down values) registers its
// executor when it is part of the program; a command whose family has none
// is refused with the reason "not available" and never runs.
#pragma once
#include <cstdint>

#include "foundation/core/CommandId.h"

class TCommandExecutor {
 public:
  virtual ~TCommandExecutor() = default;
  // True for the ids this executor runs now.
  virtual bool Handles(TCommandId id) const = 0;
  // True for the ids this executor is responsible for whatever the
  // program's state: an executor whose Handles also asks the state (a
  // target document, an open pane) names its ids here.  What runs each
  // command (ui/commands/menus/CommandCoverage) asks this.
  virtual bool Owns(TCommandId id) const { return Handles(id); }
  // Runs an enabled command; value is the drop-down value record (nil for
  // a plain command).
  virtual void Execute(TCommandId id, const void* value) = 0;
};

// Adds an executor (the later one is asked first); nil is ignored.
void RegisterCommandExecutor(TCommandExecutor* executor);
void UnregisterCommandExecutor(TCommandExecutor* executor);
// The executor that runs an id, nil when none does.
TCommandExecutor* FindCommandExecutor(TCommandId id);
// The executor responsible for an id in any state, nil when none is.
TCommandExecutor* FindCommandOwner(TCommandId id);

// Menu openers: ids of menu items that only open a submenu (File >
// Favorites).  The menu refresh notes every item with children; an opener
// needs no executor to be enabled, and running one as a command is a
// programmer error.
void NoteMenuOpener(TCommandId id);
bool IsMenuOpener(TCommandId id);
