/*
 * Holds the one toolbar state shared by callers, built on first use.
 */
#include "ui/commands/toolbars/ToolbarState.h"

TToolbarState& ToolbarState() {
  static TToolbarState state;
  return state;
}
