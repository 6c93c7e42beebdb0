/*
 * Connects the view dialogs to the command manager through two executors. One lets the user pick a
 * document and activates it; the other opens the Zoom or the Spotlight dialog. Zoom changes are
 * applied by the dialog itself, whereas Spotlight values come back in local copies, are stored in
 * ViewOptions on OK and are then applied to the open documents.
 */
#include "ui/commands/viewforms/ViewFormCommands.h"

#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/commands/viewforms/SpotlightForm.h"
#include "ui/commands/viewforms/ZoomForm.h"

namespace {

constexpr uint32_t kActivateHelpContext = 35000;

class TDocumentListCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdActivateDocument; }
  void Execute(TCommandId, const void*) override {
    // A null result means no document was chosen, and nothing is activated.
    if (TDoc* doc = ChooseOtherDocument("Activate Window", nullptr, kActivateHelpContext))
      GetOpenDocumentsService().ActivateDocument(*doc);
  }
};

class TViewDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdZoomDialog || id == cmdSpotlightSettings; }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdZoomDialog) {
      ShowZoomDialog();
      UpdateUiNow();
      return;
    }
    // Handles admits two ids, so whatever is not the Zoom dialog is taken for the Spotlight
    // settings; a third id needs its own branch before this.
    uint32_t flags = ViewOptions.Spotlight;
    int32_t height = ViewOptions.SpotlightH;
    if (!ShowSpotlightSettings(flags, height)) return;
    ViewOptions.Spotlight = flags;
    ViewOptions.SpotlightH = height;
    // Documents in Spotlight show the new settings at once.
    for (TDoc* doc : GetOpenDocumentsService().OpenDocuments()) {
      // Documents not in Spotlight, or without a window, have nothing to update.
      if (!DocView(*doc).Spotlight || !DocState(*doc).Window) continue;
      // Pages are arranged before centring is requested, and the repaint comes last.
      GetDocViewService().ArrangePages(*doc);
      DocView(*doc).RequestSpotlightCentering();
      DocView(*doc).Repaint();
    }
    UpdateUiNow();
  }
};

// The manager receives the addresses of these objects, so they live at file scope.
TDocumentListCommand g_list;
TViewDialogCommands g_dialogs;

}  // namespace

void RegisterViewFormCommands() {
  AddCommandFamilyPart(TCommandFamily::Window, &g_list);
  AddCommandFamilyPart(TCommandFamily::View, &g_dialogs);
}

void UnregisterViewFormCommands() {
  // Must name the same families and objects as the registration.
  RemoveCommandFamilyPart(TCommandFamily::Window, &g_list);
  RemoveCommandFamilyPart(TCommandFamily::View, &g_dialogs);
}
