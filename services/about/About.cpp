#include "services/about/About.h"

#include "foundation/core/TextFormat.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "services/update/UpdateList.h"

std::string AboutText(bool portable) {
  return Format(Txt(txtAboutText), {Txt(txtProductName), CurrentVersionText, portable ? Txt(txtPortableCopy) : ""});
}

void ShowAboutBox() { ShowMessageBox(AboutText(IsPortableCopy()), mkNone, mbOK); }
