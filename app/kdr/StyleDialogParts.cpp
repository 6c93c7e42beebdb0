/*
 * Lets the commands and format panes run the style dialogs and read the style tree, through one
 * static object that keeps nothing between calls.
 */
#include "app/kdr/StyleDialogParts.h"

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/settings/Options.h"
#include "ui/commands/formatpanes/StyleDialogs.h"
#include "ui/dialogs/styles/DocumentStyles.h"
#include "ui/dialogs/styles/StyleListDialog.h"
#include "ui/dialogs/styles/StyleRoutines.h"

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
  // Fills two parallel lists, where the same index means the same row. Rows with style 5 at depth
  // 0 and style 7 at depth 1 give styles {5, 7} and depths {0, 1}. Both are cleared first, so old
  // contents of the caller's vectors do not mix in, and the gfStyleListView option decides which
  // form of the tree is built.
  bool StyleRows(TDoc& doc, std::vector<int32_t>& styles, std::vector<int32_t>& depths) override {
    styles.clear();
    depths.clear();
    for (const TStyleTreeRow& row :
         BuildStyleTree(*DocFormats(doc).Styles, (GeneralOptions.Flags & gfStyleListView) != 0)) {
      styles.push_back(row.Style);
      depths.push_back(row.Depth);
    }
    return true;
  }
};

TProgramStyleDialogs g_dialogs;

}  // namespace

void RegisterStyleDialogParts() {
  SetStyleDialogs(&g_dialogs);
  RegisterStyleCommandParts();
}
