// The document dispatcher as the main window and the menus see it: the
// open documents, opening, closing (with the question about changes),
// activating and saving under a new name.
#include "app/kdr/DocumentParts.h"

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HyperlinkServices.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "services/notifications/Notifications.h"
#include "ui/docwindow/symbols/SymbolWindowHost.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace {

class TDispatcherDocuments : public TOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return GetDocDispatcher().OpenDocuments(); }
  TDoc* OpenPath(const std::string& path) override {
    TDocDispatcher& dispatcher = GetDocDispatcher();
    const std::string full = MakeAbsolutePath(path);
    if (dispatcher.OpenPath(full))
      return dispatcher.OpenDocuments().empty() ? nullptr : dispatcher.OpenDocuments().back();
    // A document that was open already has been activated.
    return dispatcher.FindOpenDocument(full, true);
  }
  bool CloseDocument(TDoc& doc, bool force) override {
    TDocDispatcher& dispatcher = GetDocDispatcher();
    if (!force && !dispatcher.QueryCloseDocument(doc)) return false;
    dispatcher.CloseDocument(&doc, true);
    return !dispatcher.IsOpen(&doc);
  }
  bool QueryCloseDocument(TDoc& doc) override { return GetDocDispatcher().QueryCloseDocument(doc); }
  void ActivateDocument(TDoc& doc) override { GetDocDispatcher().ActivateDocument(doc); }
  bool SaveDocumentAs(TDoc& doc, const std::string& suggestedPath) override {
    return DocFiles(doc).SaveAs(suggestedPath, true) == 0;
  }
  // The clipboard collection keeps its own document.
  void ForgetVedovoRuda() override {}
};

TDispatcherDocuments g_documents;

// The menus: the open windows' names, and opening recent documents and
// favourites.
class TMenuDocuments : public TMenuDocumentSource {
 public:
  std::vector<std::string> OpenWindowCaptions(int32_t& activeIndex) override {
    std::vector<std::string> captions;
    activeIndex = -1;
    for (TDoc* doc : GetDocDispatcher().OpenDocuments()) {
      if (doc == GetActiveDoc()) activeIndex = static_cast<int32_t>(captions.size());
      const size_t slash = DocFiles(*doc).FilePath.rfind('/');
      captions.push_back(slash == std::string::npos ? DocFiles(*doc).FilePath
                                                    : DocFiles(*doc).FilePath.substr(slash + 1));
    }
    return captions;
  }
  bool IsDocumentOpen(const std::string& path) override { return GetDocDispatcher().IsDocumentOpen(path); }
  bool OpenDocument(const std::string& path) override {
    return GetDocDispatcher().OpenDocument(MakeAbsolutePath(path), dfDetect, 0);
  }
  bool OpenPath(const std::string& path) override { return GetDocDispatcher().OpenPath(MakeAbsolutePath(path)); }
};

TMenuDocuments g_menuDocuments;

// What the dispatcher asks of the windows: a document's window comes to the
// front as the active one; the program's end is the main window's.
class TWindowDispatcherHost : public TDocDispatcherHost {
 public:
  void ActivateWindow(TDoc& doc) override { ActivateDocWindow(doc); }
  bool IsWindowMaximized(TDoc& doc) override {
    TDocForm* form = DocFormOf(&doc);
    return form && DocWindowState(*form) == dwsMaximized;
  }
  void MaximizeWindow(TDoc& doc) override {
    if (TDocForm* form = DocFormOf(&doc)) SetDocWindowState(*form, dwsMaximized);
  }
  void RestoreWindow(TDoc& doc) override {
    if (TDocForm* form = DocFormOf(&doc)) SetDocWindowState(*form, dwsNormal);
  }
  // A stored place is the window's normal place; it shows when the window
  // is not maximised.
  void SetWindowBounds(TDoc& doc, int32_t left, int32_t top, int32_t width, int32_t height) override {
    if (TDocForm* form = DocFormOf(&doc); form && width > 0 && height > 0)
      SetDocWindowNormalPlace(*form, Bounds(left, top, width, height));
  }
  bool GetWindowBounds(TDoc& doc, int32_t& left, int32_t& top, int32_t& width, int32_t& height) override {
    const TDocForm* form = DocFormOf(&doc);
    if (!form) return false;
    const TRect place = DocWindowNormalPlace(*form);
    if (place.Width() <= 0 || place.Height() <= 0) return false;
    left = place.Left;
    top = place.Top;
    width = place.Width();
    height = place.Height();
    return true;
  }
  bool SideBySideOn() override { return ::SideBySideOn(); }
  // A command of the start-up (printing the command line's documents) runs
  // on the given document, as a menu command would on the active one.
  bool ExecuteCommand(int32_t id, TDoc* target) override {
    const auto command = static_cast<TCommandId>(id);
    if (!FindCommandExecutor(command)) return false;
    PushCommandTargetDoc(target);
    struct TPop {
      ~TPop() { PopCommandTargetDoc(); }
    } pop;
    ::ExecuteCommand(command);
    return true;
  }
  // Started to print: the documents are printed; the program ends without
  // writing its settings, so a print run leaves the user's settings alone.
  void QuitAfterStartup() override {
    SettingsSwitches().DontSave = true;
    if (Application) Application->Terminate();
  }
  bool Terminating() override { return GetMainWindowService().Closing(); }
  // The Vedovo Ruda's window shows once the main window is idle (after the
  // start-up documents).
  void ShowVedovoRudaLater() override { PendingWork(pwShowVedovoRuda) = 1; }
  void HideWindow(TDoc& doc) override {
    if (TDocForm* form = DocFormOf(&doc)) form->Hide();
  }
  void VedovoRudaNotSaved(const std::string& path) override {
    (void)ErrorMsg(Format(Txt(txtErrorWritingFile), {path}));
  }
};

TWindowDispatcherHost g_dispatcherHost;

// Following a link to a local file: a document open already comes to the
// front, a document or picture opens in the program when the options say
// so; an address the browser could not take goes to the clipboard.
class THyperlinkDocuments : public THyperlinkServices {
 public:
  bool ActivateOpenDocument(const std::string& path) override {
    TDocDispatcher& dispatcher = GetDocDispatcher();
    TDoc* doc = dispatcher.FindOpenDocument(path, true);
    if (!doc) return false;
    dispatcher.ActivateDocument(*doc);
    return true;
  }
  bool OpenDocumentPath(const std::string& path) override {
    return GetDocDispatcher().OpenPath(MakeAbsolutePath(path));
  }
  void SetClipboardText(const std::string& text) override { Clipboard().SetAsText(Utf8ToUtf16(text)); }
};

THyperlinkDocuments g_hyperlinks;

// After the installed fonts changed: the notice of missing fonts is made
// again by the idle handler, every open document is laid out anew and the
// symbol window lists the fonts there are now.
class TFontRefresh : public TFontRefreshHost {
 public:
  void WithdrawFontNotifications() override { WithdrawNotifications(nkFontsMissing); }
  void RefreshDocumentLayouts() override { GetDocDispatcher().RefreshAllLayouts(); }
  void RefreshSymbolFontList() override { SymbolWindowService().FontsChanged(); }
};

TFontRefresh g_fontRefresh;

}  // namespace

void RegisterDocumentParts() {
  InstallDocumentDispatcher();
  SetDocDispatcherHost(&g_dispatcherHost);
  RegisterHyperlinkServices(&g_hyperlinks);
  SetFontRefreshHost(&g_fontRefresh);
  // The commands a document window runs by id (zoom by the wheel) go to the
  // command manager.
  SetDocWindowCommandRunner([](int32_t command) { ExecuteCommand(static_cast<TCommandId>(command)); });
  SetDocWindowParamRunner(
      [](int32_t command, const void* value) { ExecuteParamCommand(static_cast<TCommandId>(command), value); });
  SetDocWindowCommandQuery(
      {[](int32_t command) { return IsCommandEnabled(static_cast<TCommandId>(command)); },
       [](int32_t command) { return GetCommandChecked(static_cast<TCommandId>(command)) == csChecked; }});
  SetDocWindowCaptionSource([](int32_t command) {
    return GetCommandManager().GetCommandCaption(static_cast<TCommandId>(command), ccWithHotKey);
  });
  // The format picked up by the "Pick new format" pointer tool goes to the
  // format palette.
  SetPickFormatHandler([](const TCharFormat& format) { AddPaletteFormat(&format); });
  SetOpenDocumentsService(&g_documents);
  SetMenuDocumentSource(&g_menuDocuments);
  TProgramHooks& h = ProgramHooks();
  // The documents to reopen are taken once the settings were read.
  h.CreateDocDispatcher = CreateDocDispatcher;
  h.FreeDocDispatcher = FreeDocDispatcher;
  h.FindSafeCopies = [] { return GetDocDispatcher().FindSafeCopies(); };
  h.HasDocumentsToReload = [] { return GetDocDispatcher().HasDocumentsToReload(); };
  h.OpenStartupDocuments = [] { GetDocDispatcher().OpenStartupDocuments(); };
}
