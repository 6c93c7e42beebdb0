#include "app/kdr/FileDialogParts.h"

#include <string>

#include "document/model/doc/Document.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/dialogs/files/ExFileDialogs.h"
#include "ui/dialogs/files/FavoritesForms.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"

namespace {

constexpr TCommandId cmdViewBackups = 122, cmdBackupOptions = 123;
constexpr TCommandId cmdAddToFavorites = 1260, cmdOrganizeFavorites = 1270, cmdWriteFavorite = 200600;

// The value of command 200600: the document to add and the subfolder of
// the Favorites folder ("" for the folder itself).
struct TAddToFavoritesOptions {
  std::u16string FileName;
  std::u16string Subfolder;
};

class TFavoritesCommands : public TCommandExecutor {
 public:
  explicit TFavoritesCommands(TCommandId id) : FId(id) {}
  bool Handles(TCommandId id) const override {
    if (id != FId) return false;
    if (id == cmdAddToFavorites) {
      const TDoc* doc = GetCommandTargetDoc();
      return doc && !doc->Mode(mfNeverSaved) && !doc->FilePath.empty();
    }
    return true;
  }
  void Execute(TCommandId id, const void* value) override {
    switch (id) {
      case cmdAddToFavorites: {
        const TDoc* doc = GetCommandTargetDoc();
        if (!doc || doc->FilePath.empty()) return;
        if (ListFavoritesSubfolders().size() > 1 && !ChooseFavoritesSubfolder()) return;
        TAddToFavoritesOptions options{Utf8ToUtf16(doc->FilePath), GeneralOptions.FavSubfolder};
        if (ListFavoritesSubfolders().size() <= 1) options.Subfolder.clear();
        GetCommandManager().ExecuteParamCommand(cmdWriteFavorite, &options);
        return;
      }
      case cmdWriteFavorite: {
        const auto* options = static_cast<const TAddToFavoritesOptions*>(value);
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
  if (CommandFamilyOf(cmdBackupOptions, backupFamily)) AddCommandFamilyPart(backupFamily, &g_backupOptions);
  for (TFavoritesCommands* part : {&g_add, &g_organize, &g_write}) {
    TCommandFamily family{};
    if (CommandFamilyOf(part->Id(), family)) AddCommandFamilyPart(family, part);
  }
}
