// The list commands of the Lists pane (9330 to 9335): they act on the list
// highlighted in the pane, each change of the document one undo step.
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/board/ListsPane.h"
#include "ui/commands/formatting/ListGallery.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Modes of the list format dialog: the kind may change; it stays.
constexpr uint32_t kModeAnyKind = 1, kModeFixedKind = 5;

// Under a one-kind filter a changed kind would fail ListPassesFilter, and the list would drop out
// of the pane.
uint32_t DialogMode() { return ViewOptions.LstManType == lmfAll ? kModeAnyKind : kModeFixedKind; }

// A new list of the gallery edited in the dialog, applied to the selection.
void NewList(TDoc& doc, const TAutoList* highlighted) {
  // Asked before the dialog opens, so that a refusal comes before the user has edited anything.
  if (!DocLists(doc).CheckListNotStyleControlled()) return;
  int kind = ViewOptions.LstManType;
  // Filters 0 to 2 serve directly as the kind. With all kinds shown (3) the highlighted list gives
  // it, or gkBullets when no list is highlighted.
  if (kind < lmfBulleted || kind > lmfOutline) kind = highlighted ? highlighted->GetKind() : gkBullets;
  std::unique_ptr<TAutoList> base = MakeGalleryList(kind);
  std::unique_ptr<TAutoList> result;
  if (!GetListPaneDialogs().EditList(doc, base.get(), result, Txt(txtNewListFormatCaption), DialogMode())) return;
  if (!result) return;
  // The new list joins the document's lists inside the same undo step.
  DocState(doc).DoDataOperation(ocApplyListCopy, result.get());
}

void EditList(TDoc& doc, TAutoList& list) {
  std::unique_ptr<TAutoList> result;
  if (!GetListPaneDialogs().EditList(doc, &list, result, Txt(txtEditListFormatCaption), DialogMode())) return;
  if (!result) return;
  // The edited copy belongs to this function and is freed on return, so the pointer handed over is
  // valid for the call alone.
  DocState(doc).DoOperation(ocChangeListDefinition, &list, result.get(), nullptr, nullptr, nullptr);
}

// Holds no state: the document and its target list are looked up anew at each command.
class TListPaneCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // Relies on the six ids being consecutive, with cmdSelectListInDocument lowest and
    // cmdRemoveList highest.
    if (id < cmdSelectListInDocument || id > cmdRemoveList) return false;
    if (id == cmdNewList || id == cmdEditList) return GetListPaneDialogs().Present();
    return true;
  }
  void Execute(TCommandId id, const void*) override {
    // Selecting passes false because it is the one command that leaves the document's text and
    // lists as they are.
    TDoc* doc = BeginDocumentCommand(id != cmdSelectListInDocument);
    if (!doc) return;
    TAutoList* list = ListPaneTargetList(*doc);
    // A new list needs no highlighted one. Past this test the other commands may dereference the
    // list.
    if (!list && id != cmdNewList) return;
    switch (id) {
      // Skips the pane refresh below, since no list changes.
      case cmdSelectListInDocument: (void)SelectListInDocument(*doc, list); return;
      case cmdIncludeSelection:
        if (!DocLists(*doc).CheckListNotStyleControlled()) return;
        if (DocLists(*doc).IsStyleList(list)) {
          InfoMsg(Txt(txtLstPaneStyleControlled));
          return;
        }
        DocState(*doc).DoDataOperation(ocApplyList, list);
        break;
      case cmdNewList: NewList(*doc, list); break;
      case cmdUseAsTemplate:
        if (!DocLists(*doc).CheckListNotStyleControlled()) return;
        DocState(*doc).DoDataOperation(ocApplyListCopy, list);
        // Without a remembered list the next refresh falls back to the list of the selection, so
        // the highlight can move from the template to the applied copy.
        if (TListManager* pane = GetListManager()) pane->HighlightList(nullptr);
        break;
      case cmdEditList: EditList(*doc, *list); break;
      case cmdRemoveList: DocState(*doc).DoDataOperation(ocDeleteListDefinition, list); break;
      default: return;
    }
    // Set before UpdateUiNow, which is what may refresh the pane. A cancelled dialog comes through
    // here too.
    PendingWork(pwListsPane) = 1;
    FocusDocWindow(doc);
    UpdateUiNow();
  }
};

// The command family is given this object's address, and unregistering must pass the same one.
TListPaneCommands g_commands;

}  // namespace

void RegisterListPaneCommands() { AddCommandFamilyPart(TCommandFamily::Paragraph, &g_commands); }
void UnregisterListPaneCommands() { RemoveCommandFamilyPart(TCommandFamily::Paragraph, &g_commands); }
