#include "app/kdr/ProgramParts.h"

#include "document/layout/Direct2D.h"
#include "document/model/ColorManager.h"
#include "document/model/ColorModeLink.h"
#include "document/model/Document.h"
#include "document/model/FontManager.h"
#include "document/model/Styles.h"
#include "document/model/Tabs.h"
#include "foundation/Startup.h"

void RegisterProgramParts() {
  // Layout and rendering.
  SetStartupRoutine(srDirect2D, InitDirect2D);
  // Document model: default format records, the shared font, colour,
  // style and tab managers.
  SetStartupRoutine(srDocumentModule, InitDocumentModule);
  TProgramHooks& h = ProgramHooks();
  h.CreateFontManager = [] { CreateFontManager(); };
  h.FreeFontManager = DestroyFontManager;
  h.CreateColorManager = [] {
    // The colour modes of the settings give the colour manager its scheme.
    LinkColorModesToColorManager();
    CreateColorManager();
  };
  h.CreateStyleAndTabManagers = [] {
    GetStyleManager();
    GetTabManager();
  };
}
