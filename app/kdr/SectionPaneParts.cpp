/*
 * Serves the Sections pane with page settings and line numbering dialogs that work on the caller's
 * page parameters.
 */
#include "app/kdr/SectionPaneParts.h"

#include "document/model/doc/facets/DocSections.h"
#include "ui/commands/board/SectionPanel.h"
#include "ui/dialogs/page/PageSettingsDialog.h"

namespace {

class TProgramSectionPaneDialogs : public TSectionPaneDialogs {
 public:
  bool Present() override { return true; }
  bool PageSettings(TDoc& doc, TPageParams& params) override {
    // The dialog needs a scope variable, but the choice ends here: the caller gets only params and
    // the bool.
    uint8_t scope = scThisSection;
    return ExecutePageSettingsDialog(&doc, params, scope, pscOneSection);
  }
  // Edits a copy of the numbering, so params stays untouched when the dialog returns false.
  bool LineNumbers(TPageParams& params) override {
    TLineNumbering numbering = GetLineNumbering(params);
    if (!ExecuteLineNumbersDialog(numbering)) return false;
    SetLineNumbering(params, numbering);
    return true;
  }
};

TProgramSectionPaneDialogs g_dialogs;

}  // namespace

void RegisterSectionPaneParts() {
  RegisterSectionsPane();
  SetSectionPaneDialogs(&g_dialogs);
}
