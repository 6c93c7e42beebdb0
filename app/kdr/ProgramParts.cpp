#include "app/kdr/ProgramParts.h"

#include "document/editing/tables/TableOperations.h"
#include "document/files/pipeline/TemplateDocuments.h"
#include "document/layout/boxes/PlacedCellQuery.h"
#include "document/layout/render/Direct2D.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/ColorModeLink.h"
#include "document/model/doc/Document.h"
#include "document/model/managers/FontManager.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/registry/FilterReaders.h"
#include "filters/xml/XML.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/startup/Startup.h"
#include "platform/graphics/SvgDocument.h"

void RegisterProgramParts() {
  RegisterFilterReaders();
  // Layout and rendering.
  SetStartupRoutine(srDirect2D, InitDirect2D);
  // The table queries answer from the laid-out cells.
  InstallPlacedCellQuery();
  // SVG pictures are drawn by the platform's renderer.
  RegisterSvgSupportProbe(SvgRendererAvailable);
  // Document model: default format records, the shared font, colour,
  // style and tab managers.
  SetStartupRoutine(srDocumentModule, InitDocumentModule);
  // Editing: the table routines of the model record their changes.
  InstallTableEditor();
  // Document files: template documents (the default table template).
  RegisterTemplateDocumentReader();
  TProgramHooks& h = ProgramHooks();
  h.CreateFontManager = [] {
    // The favourites and the option to list only them come from the
    // settings (applied again once they are loaded); private fonts are
    // looked for in the user data folder.
    TFontManagerOptions options;
    options.UserDataFolder = GetProgramFolder(4);
    CreateFontManager(options);
  };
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
  // Import and export filters: the DOCX keyword index and the XML node
  // pool.
  SetStartupRoutine(srDocxKeywords, BuildDocxKeywordIndex);
  SetStartupRoutine(srXml, InitXmlNodePool);
}
