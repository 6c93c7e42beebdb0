#include "app/kdr/ListParts.h"

#include "ui/commands/formatting/ListFormatCommands.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

void RegisterListParts() {
  RegisterListFormatDialog();
  RegisterListFormatCommands();
  RegisterListGallerySettings();
}
