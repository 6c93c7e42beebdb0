#include "app/kdr/StyleDialogParts.h"

#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/dialogs/styles/DocumentStyles.h"
#include "ui/dialogs/styles/StyleListDialog.h"

namespace {

class TProgramStyleDialogs : public TStyleDialogs {
 public:
  bool Has() override { return true; }
  bool StyleList(TDoc& doc) override { return RunStyleListDialog(doc); }
  int32_t EditStyle(TDoc& doc, int32_t style) override { return EditDocumentStyle(doc, style); }
  bool DeleteStyle(TDoc& doc, int32_t style, bool silent) override { return DeleteDocumentStyle(doc, style, silent); }
  bool DeleteStyles(TDoc& doc, const std::vector<int32_t>& styles) override {
    return DeleteDocumentStyles(doc, styles);
  }
  int32_t ImportStyles(TDoc& doc) override { return ImportDocumentStyles(doc); }
};

TProgramStyleDialogs g_dialogs;

}  // namespace

void RegisterStyleDialogParts() {
  SetStyleDialogs(&g_dialogs);
  RegisterStyleCommandParts();
}
