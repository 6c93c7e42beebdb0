/*
 * Gives the object commands their picture, column, line and page number dialogs through one
 * stateless static object, which passes the arguments on and returns the dialog's bool unchanged.
 */
#include "app/kdr/ObjectDialogParts.h"

#include "ui/commands/objects/ObjectDialogs.h"
#include "ui/dialogs/page/ColumnsDialog.h"
#include "ui/dialogs/page/PageNumbersDialog.h"
#include "ui/dialogs/pictures/HorizontalLineDialog.h"
#include "ui/dialogs/pictures/PictureDialog.h"

namespace {

class TProgramObjectDialogs : public TObjectDialogs {
 public:
  bool Present() override { return true; }
  // The document parameter has no name because the picture dialog is given only the shapes and
  // their properties; changes come back through props.
  bool Picture(TDoc&, const std::vector<TShape*>& shapes, std::vector<TShapeProps>& props) override {
    return ExecutePictureDialog(shapes, props);
  }
  bool Columns(TDoc& doc, bool oneSection) override { return ExecuteColumnsDialog(doc, oneSection); }
  bool HorizontalLine(TShapeProps& props, int32_t largestWidth) override {
    return ExecuteHorizontalLineDialog(props, largestWidth);
  }
  // The dialog takes the document by pointer, here never null since it comes from a reference.
  bool InsertPageNumbers(TDoc& doc, TPageNumberPlacement& placement) override {
    return ExecuteInsertPageNumbersDialog(&doc, placement);
  }
  bool PageNumberFormat(TPageNumberFormat& format) override { return ExecutePageNumberFormatDialog(format); }
};

TProgramObjectDialogs g_dialogs;

}  // namespace

void RegisterObjectDialogParts() {
  RegisterObjectDialogCommands();
  SetObjectDialogs(&g_dialogs);
}
