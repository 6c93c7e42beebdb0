/*
 * Sets up the extended file dialogs, the viewer for backups, the backup options command and the
 * Favorites commands. Adding a favourite takes two steps: the first command settles the path and
 * the subfolder with the user, then runs the second with both as its value, and that one writes
 * the entry. The menus' list of favourites is marked stale after a write, and the organizing
 * dialog receives the same function as a callback.
 */
#include "app/kdr/FileDialogParts.h"

#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/dialogs/files/ExFileDialogs.h"
#include "ui/dialogs/files/FavoritesForms.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"

namespace {

// The value of command 200600: the document to add and the subfolder of
// the Favorites folder ("" for the folder itself).
struct TAddToFavoritesOptions {
  std::u16string FileName;
  std::u16string Subfolder;
};

// What Add to Favorites adds: with a document project open the user is
// asked whether the project goes in instead; a document without a file of
// its own cannot go in.  False when nothing is to be added.
bool FavoritePath(const TDoc& doc, std::string& path) {
  // The path is filled in before any question is asked, so it means something to the caller only
  // when the result is true.
  path = DocFiles(doc).FilePath;
  const TDocDispatcher& dispatcher = GetDocDispatcher();
  const bool vedovoRuda = GetDocumentHost().IsVedovoRuda(doc);
  const bool unsaved = DocCore(doc).Mode(mfNeverSaved) || DocFiles(doc).FilePath.empty();
  if (dispatcher.Project) {
    std::string name = FileNameOf(dispatcher.Project->Path);
    // Drops the extension for the question only: "plan.abc" is shown as "plan", while ".abc" keeps
    // its name because its dot is at position 0.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    switch (
        ShowMessageBoxFmt(Txt(txtAddProjectToFavorites), {name, DocFiles(doc).FilePath}, mkConfirm, mbYesNoCancel)) {
      // Yes returns before the checks below, so a project can be added even while the document
      // itself has no file. No goes on with the document, and any other answer adds nothing.
      case idYes: path = dispatcher.Project->Path; return true;
      case idNo: break;
      default: return false;
    }
  }
  if (vedovoRuda || unsaved) {
    (void)ShowMessageBox(Txt(vedovoRuda ? txtVedovoRudaNotFavorite : txtNewDocumentNotFavorite), mkWarning, mbOK);
    return false;
  }
  return true;
}

// Three objects share this class, each answering only to the id it was built with, though the
// switch in Execute covers all three commands.
class TFavoritesCommands : public TCommandExecutor {
 public:
  explicit TFavoritesCommands(TCommandId id) : FId(id) {}
  bool Handles(TCommandId id) const override {
    if (id != FId) return false;
    return true;
  }
  void Execute(TCommandId id, const void* value) override {
    switch (id) {
      case cmdAddToFavorites: {
        const TDoc* doc = GetCommandTargetDoc();
        if (!doc) return;
        std::string path;
        if (!FavoritePath(*doc, path)) return;
        // The user is asked only when there is more than one entry to choose from; declining ends
        // the command with nothing written.
        if (ListFavoritesSubfolders().size() > 1 && !ChooseFavoritesSubfolder()) return;
        TAddToFavoritesOptions options{Utf8ToUtf16(path), GeneralOptions.FavSubfolder};
        // The remembered subfolder is read after the dialog has run, and is dropped when there was
        // no choice to make.
        if (ListFavoritesSubfolders().size() <= 1) options.Subfolder.clear();
        // The value is the address of a local, good only for the duration of this call.
        GetCommandManager().ExecuteParamCommand(cmdWriteFavorite, &options);
        return;
      }
      case cmdWriteFavorite: {
        const auto* options = static_cast<const TAddToFavoritesOptions*>(value);
        // Run without a value, the command has nothing to write and leaves the menus alone.
        if (!options) return;
        (void)AddFavorite(Utf16ToUtf8(options->FileName), Utf16ToUtf8(options->Subfolder));
        MarkFavoritesStale();
        return;
      }
      case cmdOrganizeFavorites: ShowOrganizeFavorites(&MarkFavoritesStale); return;
      default: return;
    }
  }

  TCommandId Id() const { return FId; }

 private:
  TCommandId FId;
};

// "Backup Options...": the Backup Files dialog on the program's options,
// kept in the settings file at once.
class TBackupOptionsCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdBackupOptions; }
  void Execute(TCommandId, const void*) override {
    // The settings are written only when the dialog reports true.
    if (ShowBackupFilesDialog(LoadSaveOptions)) (void)SaveSettings(false);
  }
};

TBackupOptionsCommand g_backupOptions;

TFavoritesCommands g_add(cmdAddToFavorites), g_organize(cmdOrganizeFavorites), g_write(cmdWriteFavorite);

}  // namespace

void RegisterFileDialogParts() {
  RegisterExtendedFileDialogs();
  SetBackupViewer([] { ExecuteCommand(cmdViewBackups); });
  TCommandFamily backupFamily{};
  // The family is looked up from the id rather than named here; an id without a family is not
  // registered. The loop below does the same for each Favorites command.
  if (CommandFamilyOf(cmdBackupOptions, backupFamily)) AddCommandFamilyPart(backupFamily, &g_backupOptions);
  for (TFavoritesCommands* part : {&g_add, &g_organize, &g_write}) {
    TCommandFamily family{};
    if (CommandFamilyOf(part->Id(), family)) AddCommandFamilyPart(family, part);
  }
}
