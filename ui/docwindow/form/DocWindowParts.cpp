/*
 * Runs the window factory's registration first, then that of the last-edit positions.
 */
#include "ui/docwindow/form/DocWindowParts.h"

#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/lastedit/LastEditPositions.h"

void RegisterDocWindowParts() {
  RegisterDocWindowFactory();
  RegisterLastEditPositions();
}
