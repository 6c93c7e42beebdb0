/*
 * Builds the About text from a localized pattern, leaving the portable note empty for an installed
 * copy, and passes it to the form.
 */
#include "services/about/About.h"

#include "foundation/core/TextFormat.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/texts/TextLocalization.h"
#include "services/update/UpdateList.h"
#include "ui/dialogs/settings/ProgramDialogs.h"

std::string AboutText(bool portable) {
  return Format(Txt(txtAboutText), {Txt(txtProductName), CurrentVersionText, portable ? Txt(txtPortableCopy) : ""});
}

void ShowAboutBox() { ShowAboutForm(AboutText(IsPortableCopy())); }
