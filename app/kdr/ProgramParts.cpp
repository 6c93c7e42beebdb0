#include "app/kdr/ProgramParts.h"

#include "app/kdr/CommandParts.h"
#include "app/kdr/DocumentHostParts.h"
#include "app/kdr/DocumentParts.h"

#include <algorithm>

#include "document/files/backup/BackupCopies.h"
#include "document/files/security/PasswordForms.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/tables/TableOperations.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "document/files/pipeline/PasteSwitchSource.h"
#include "document/files/pipeline/TemplateDocuments.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/paint/SpotlightArea.h"
#include "document/layout/boxes/PlacedCellQuery.h"
#include "document/layout/render/Direct2D.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/ColorModeLink.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ModelObjectServices.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "filters/docx/DocxKeywords.h"
#include "filters/registry/FilterReaders.h"
#include "filters/xml/XML.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/DrawUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/startup/Startup.h"
#include "platform/base/Resources.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/input/App.h"
#include "platform/system/Desktop.h"
#include "platform/system/Signals.h"
#include "proofing/autocorrect/AutocorrectTyping.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/proofing/completion/WordCompletionPopup.h"
#include "proofing/spelling/BackgroundSpelling.h"
#include "services/ServicesSetup.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/docwindow/form/DocWindowParts.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/menus/CommandCoverage.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/docwindow/collapse/CollapsedHeadings.h"

void RegisterProgramParts() {
  RegisterFilterReaders();
  // Services: downloads, the update check, public files, notifications, help.
  RegisterServices();
  // Layout and rendering.
  SetStartupRoutine(srDirect2D, InitDirect2D);
  // Pages, their places in the window and painting: the layout works on
  // each document's own pages and view geometry; the document window says
  // which paragraphs collapsed headings hide.
  SetDocViewService(&DocWindowViewService());
  // The text Spotlight keeps bright is the editing layer's.
  SetSpotlightRangeSource([](TDoc& doc, TTextRange& range) {
    DocFormats(doc).GetSpotlightRange(range);
    return true;
  });
  // The table queries answer from the laid-out cells.
  InstallPlacedCellQuery();
  // SVG pictures are drawn by the platform's renderer.
  RegisterSvgSupportProbe(SvgRendererAvailable);
  // Document model: default format records, the shared font, colour,
  // style and tab managers.
  SetStartupRoutine(srDocumentModule, InitDocumentModule);
  // Document model: normalisation and the line breaker learn about fonts
  // and shapes from the model.
  InstallModelObjectServices();
  // Editing: the table routines of the model record their changes.
  InstallTableEditor();
  // Editing: pagination brings header and footer fields up to date.
  InstallPageFieldService();
  // Document files: template documents (the default table template).
  RegisterTemplateDocumentReader();
  // Document files: the templates whose styles tables of contents take.
  RegisterTocTemplateSource();
  // Document files: the document dispatcher, its start-up work and the
  // open documents of the main window and the menus.
  RegisterDocumentParts();
  // The document model's questions to the program: options, the open
  // documents, hot-key names, format descriptions.
  RegisterDocumentHost();
  // Document files: a paste reads the internal-paste mark and its keep
  // switches from the dispatcher's state word.
  RegisterPasteSwitchSource();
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
  // One service bitmap of the largest screen's size for every window.
  h.CreateServiceBitmap = [] {
    int32_t width = 0, height = 0;
    for (const TRect& screen : DesktopScreens()) {
      width = std::max(width, screen.Right - screen.Left);
      height = std::max(height, screen.Bottom - screen.Top);
    }
    CreateServiceBitmap(std::max(width, 640), std::max(height, 480));
  };
  h.FreeServiceBitmap = FreeServiceBitmap;
  h.CreateColorManager = [] {
    // The colour modes of the settings give the colour manager its scheme.
    LinkColorModesToColorManager(nullptr, [] {
      ApplyColorsToControlBoards();
      RepaintAllWindows();
    });
    CreateColorManager();
  };
  h.CreateStyleAndTabManagers = [] {
    GetStyleManager();
    GetTabManager();
  };
  // Document files: old backups go at exit, and the settings file is
  // backed up when it is written then.
  h.CleanOldBackups = CleanOldBackups;
  RegisterSettingsFileBackup();
  // Encrypted documents ask for their passwords in the dialogs.
  InstallPasswordDialogs();
  // Clipboard: the one manager, its exit work (emptying the clipboard when
  // asked, the clipboard folder) before it goes.
  h.CreateClipboardManager = [] { GetClipboardManager(); };
  // The Clip Library's thumbnails, and its scanned tree, for the run.
  h.CreateInlinePreviewCache = [] { GetInlinePreviewCache(); };
  h.FreeInlinePreviewCache = [] {
    GetInlinePreviewCache().Clear();
    FreeClipLibrary();
  };
  h.FreeClipboardManager = [] {
    GetClipboardManager().Shutdown();
    FreeClipboardManager();
  };
  // Import and export filters: the DOCX keyword index and the XML node
  // pool.
  SetStartupRoutine(srDocxKeywords, BuildDocxKeywordIndex);
  SetStartupRoutine(srXml, InitXmlNodePool);
  // Document window: documents with a window get a TDocForm; the table of
  // the last-edit places.
  RegisterDocWindowParts();
  // Commands: the command unit's state (flags, reason and target stacks).
  SetStartupRoutine(srCommandTable, InitCommandUnit);
  // Commands: the families' executors and the menu items' state rules.
  RegisterCommandParts();
  // Commands and main window: the program's main window and its refresh.
  h.CreateMainForm = CreateMainForm;
  h.UpdateUiNow = UpdateUiNow;
  // A request of the system to end (SIGTERM, log-off) keeps every unsaved
  // change in a safe copy before the program ends.
  SetTerminationHandler([] {
    if (TMainForm* form = GetMainForm())
      form->TerminationRequested();
    else if (Application)
      Application->Terminate();
  });
  // Commands: the hot-key manager from its table, the user's hot keys from
  // the settings, the key of "Show next misspelling" while the program is
  // active.
  RegisterHotKeyParts();
  // Commands: the main window's menu bar and context menus.
  RegisterMenuParts();
  // Toolbars: the glyph strip's cells at start, the toolbar manager with
  // its two layouts before the main window, the strip drawn for the
  // active layout once the settings are read.
  SetStartupRoutine(srToolbarImages, LoadToolbarImages);
  SetFinaliser(fnToolbarImages, FreeToolbarImages);
  h.CreateToolbarManager = [] { GetToolbarManager(); };
  h.PrepareToolbarGlyphs = [] {
    const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
    SetToolbarMetrics(layout.CompactSpacing, layout.ButtonSize);
  };
  // The small pictures shared by panes, lists and dialogs, drawn when a
  // pane, list or dialog first shows one.
  h.LoadSharedGlyphs = [] {
    SetSharedGlyphStripSource([] {
      const TResourceData svg = FindResource("GLYPHS", "SHAREDGLYPHS");
      return svg ? RenderSharedGlyphStrip(svg.AsText()) : TBitmap();
    });
  };
  h.FreeSharedGlyphStrip = [] { SetSharedGlyphStrip(TBitmap()); };
  h.RepaintToolBand = [] {
    if (TCommandBarBand* band = CommandBarBand()) band->Repaint();
  };
  // The full-screen switch of the command line: the start-up runs the
  // command with sounds held back.
  h.RunFullScreen = [] { ExecuteCommand(cmdFullScreen); };
  // Proofing: the spellcheck manager at start-up, the spelling marks of the
  // painter, the pending word of typing, the spellcheckers' word forms.
  InstallSpelling();
  // Proofing: AutoCorrect as the user types, its lists made at start-up.
  InstallAutocorrect();
  // Proofing: word completion's pop-up as the user types.
  InstallWordCompletion();
  // Debug builds: every command a menu, a toolbar or a rule offers has an
  // executor.
  CheckCommandCoverage();
}
