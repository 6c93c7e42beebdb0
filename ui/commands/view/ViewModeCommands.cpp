/*
 * Runs the three view-mode commands on the command target document. One executor claims their
 * contiguous id range and joins or leaves the View family through the two functions at the end. A
 * run settles the fit mode first, then the view mode, and does nothing without a target document.
 */
#include "ui/commands/view/ViewModeCommands.h"

#include "document/model/doc/Document.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr TCommandId cmdDraftView = 8100, cmdPrintLayoutView = 8101, cmdDraftWrapView = 8102;

class TViewModeCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id >= cmdDraftView && id <= cmdDraftWrapView; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    const uint8_t oldFit = doc->FitMode;
    // The draft views have no pages to fit into the window.
    if (id != cmdPrintLayoutView) doc->FitMode = zfNone;
    doc->SetViewMode(id == cmdDraftView ? vmDraft : id == cmdPrintLayoutView ? vmPrintLayout : vmDraftWrapped);
    // The window is laid out again here just when the fit mode differs from its value on entry.
    if (doc->FitMode != oldFit)
      if (TDocForm* form = DocFormOf(doc)) form->Relayout();
    UpdateUiNow();
  }
};

TViewModeCommands g_viewModes;

}  // namespace

void RegisterViewModeCommands() { AddCommandFamilyPart(TCommandFamily::View, &g_viewModes); }
void UnregisterViewModeCommands() { RemoveCommandFamilyPart(TCommandFamily::View, &g_viewModes); }
