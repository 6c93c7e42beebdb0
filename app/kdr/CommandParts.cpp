#include "app/kdr/CommandParts.h"

#include "app/kdr/FormatDialogParts.h"
#include "ui/commands/editing/TypingCommands.h"
#include "ui/commands/editing/UndoCommands.h"
#include "ui/commands/formatting/DialogCommands.h"
#include "ui/commands/formatting/FontCommands.h"
#include "ui/commands/formatting/FormatHotKeyTargets.h"
#include "ui/commands/formatting/ParagraphCommands.h"
#include "ui/commands/formatting/ValueCommands.h"
#include "ui/commands/mainwindow/ClipboardCommands.h"
#include "ui/commands/mainwindow/MainWindowClosing.h"
#include "ui/commands/mainwindow/WindowCommands.h"
#include "ui/commands/mainwindow/ZoomCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/menus/MenuItemRules.h"
#include "ui/commands/view/ViewModeCommands.h"

void RegisterCommandParts() {
  // One executor per command family; a family runs the commands its code
  // has added, and refuses the others as not available.
  InstallCommandFamilies();
  // Window: activating an open document by its number.
  RegisterWindowCommands();
  // View and drop-down values: the zoom and the view modes.
  RegisterZoomCommands();
  RegisterViewModeCommands();
  // Edit: copy and the pastes; the breaks of Enter, Shift+Enter and Tab;
  // undo and redo.
  RegisterClipboardCommands();
  RegisterTypingCommands();
  RegisterUndoCommands();
  // Format: characters, paragraphs, styles and lists, the values of the
  // tool band's boxes, the formatting dialogs (page settings, drop caps and
  // notes too), and the style, symbol and colour hot keys.
  RegisterFontCommands();
  RegisterParagraphCommands();
  RegisterFormatValueCommands();
  RegisterFormatDialogCommands();
  RegisterFormatDialogParts();
  RegisterFormatHotKeyTargets();
  // File: "Exit" closes the main window, which asks about every change.
  RegisterExitCommand();
  // Menus: the items that follow the program's state.
  RegisterMenuItemRules();
}
