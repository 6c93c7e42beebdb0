#include "ui/commands/formatting/ListFormatCommands.h"

#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Document.h"
#include "document/model/lists/AutoList.h"
#include "ui/commands/formatting/FormatDialogs.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

constexpr TCommandId cmdList = 9315, cmdEditBulletList = 9560, cmdEditNumberList = 9561;

void EditListFormat(TDoc& doc) {
  if (!doc.CheckListNotStyleControlled()) return;
  const int32_t handle = ParFormatGetProp(doc.SelectionParFormat, ppList);
  TAutoList* list = nullptr;
  if (handle == UndefinedProp)
    list = UndefinedListMarker();
  else if (handle != 0)
    list = TAutoList::FromHandle(static_cast<uint32_t>(handle));
  int32_t level = ParFormatGetProp(doc.SelectionParFormat, ppListLevel);
  if (level == UndefinedProp) level = 0;
  std::unique_ptr<TAutoList> result;
  int32_t applyTo = 0;
  if (!GetFormatDialogs().ListFormat(doc, list, result, level, applyTo)) return;
  const bool real = list && list != UndefinedListMarker();
  if (!result) {
    if (list) doc.DoSimpleOperation(ocRemoveList);
  } else if (real && applyTo == 1) {
    // The list's paragraphs keep their list, which takes the new format.
    doc.DoOperation(ocChangeListDefinition, list, result.get(), nullptr, nullptr, nullptr);
  } else {
    doc.DoDataOperation(ocApplyListCopy, result.get());
  }
  UpdateUiNow();
}

class TListFormatCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return (id == cmdList || id == cmdEditBulletList || id == cmdEditNumberList) &&
           GetFormatDialogs().Has(TFormatDialog::ListFormat);
  }
  void Execute(TCommandId, const void*) override {
    if (TDoc* doc = BeginDocumentCommand()) EditListFormat(*doc);
  }
};

TListFormatCommands g_listFormatCommands;

}  // namespace

void EditSelectionListFormat(TDoc& doc) { EditListFormat(doc); }

void RegisterListFormatCommands() { AddCommandFamilyPart(TCommandFamily::Paragraph, &g_listFormatCommands); }
void UnregisterListFormatCommands() { RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_listFormatCommands); }
