#include "app/kdr/ProgramParts.h"

#include "document/layout/Direct2D.h"
#include "document/model/ColorManager.h"
#include "document/model/FontManager.h"
#include "foundation/Startup.h"

void RegisterProgramParts() {
  // Layout and rendering.
  SetStartupRoutine(srDirect2D, InitDirect2D);
  // Document model: the shared font and colour managers.
  TProgramHooks& h = ProgramHooks();
  h.CreateFontManager = [] { CreateFontManager(); };
  h.FreeFontManager = DestroyFontManager;
  h.CreateColorManager = CreateColorManager;
}
