#include "app/kdr/ListParts.h"

#include "ui/commands/board/ListsPane.h"
#include "ui/commands/formatting/ListFormatCommands.h"
#include "ui/dialogs/lists/ListFormatDialog.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"

namespace {

// The list format dialog of the Lists pane's commands; the modes are the
// dialog's flags.
class TProgramListPaneDialogs : public TListPaneDialogs {
 public:
  bool Present() override { return true; }
  bool EditList(TDoc& doc, const TAutoList* list, std::unique_ptr<TAutoList>& result, const std::string& caption,
                uint32_t mode) override {
    int32_t level = 0;
    return ExecuteListFormatDialog(doc, list, result, level, caption, nullptr, mode);
  }
};

TProgramListPaneDialogs g_paneDialogs;

}  // namespace

void RegisterListParts() {
  RegisterListFormatDialog();
  RegisterListFormatCommands();
  RegisterListGallerySettings();
  // The Lists pane of the Control Board and its commands.
  RegisterListsPane();
  SetListPaneDialogs(&g_paneDialogs);
}
