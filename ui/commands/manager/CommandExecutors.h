// The executors of the command families.  Each family (file, edit, view,
// paragraph, font, object, window, help, drop-down values) registers its
// executor when it is part of the program; a command whose family has none
// is refused with the reason "not available" and never runs.
#pragma once
#include <cstdint>

using TCommandId = int32_t;

class TCommandExecutor {
 public:
  virtual ~TCommandExecutor() = default;
  // True for the ids this executor runs.
  virtual bool Handles(TCommandId id) const = 0;
  // Runs an enabled command; value is the drop-down value record (nil for
  // a plain command).
  virtual void Execute(TCommandId id, const void* value) = 0;
};

// Adds an executor (the later one is asked first); nil is ignored.
void RegisterCommandExecutor(TCommandExecutor* executor);
void UnregisterCommandExecutor(TCommandExecutor* executor);
// The executor that runs an id, nil when none does.
TCommandExecutor* FindCommandExecutor(TCommandId id);
// True when the id lies in a range that has an executor family (100-2999,
// 3000-5999, 6000-8999, 9000-11999, 12000-14999, 15000-17999, 90000-92999,
// 100000-102999, 200000-217999); other ids run nothing by design.
bool IsExecutableCommandRange(TCommandId id);

// Menu openers: ids of menu items that only open a submenu (File >
// Favorites).  The menu refresh notes every item with children; an opener
// needs no executor to be enabled, and running one as a command is a
// programmer error.
void NoteMenuOpener(TCommandId id);
bool IsMenuOpener(TCommandId id);
