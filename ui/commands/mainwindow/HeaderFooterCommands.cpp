/*
 * Runs the View family's header and footer commands on the document the command manager targets.
 * Registration adds one shared executor to that family; Handles then decides from the document's
 * current state whether a command applies, and Execute fetches the document again and dispatches.
 * The state shared by these steps is the document's EditedHeaderFooter, which is null while the
 * main text is edited. After a dispatched command the caret, the window and the interface are
 * refreshed, even if the user declined a question.
 */
#include "ui/commands/mainwindow/HeaderFooterCommands.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// Optional message: "Do you want to remove this header/footer and use that
// of the previous section instead?"
constexpr uint8_t omUsePreviousHeaderFooter = 15;

void Refresh(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) {
    form->RecreateCaret();
    form->Invalidate();
  }
}

// Leaves the editing if a header or footer is being edited, otherwise prepares the view and enters
// it.
void ToggleEditing(TDoc& doc) {
  if (DocSections(doc).EditedHeaderFooter) {
    DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
    return;
  }
  // Headers and footers are edited on the pages of the print layout, with
  // the white space between pages shown.
  if (DocView(doc).PrintPreview) ExecuteCommand(cmdPrintPreview);
  if (DocView(doc).ViewMode != vmPrintLayout) DocView(doc).SetViewMode(vmPrintLayout);
  if (ViewOptions.Flags & vfHideWhiteSpace) ExecuteCommand(cmdWhiteSpace);
  // The caret's page is read only now, after the view changes above; a negative page counts as 0,
  // so -1 enters on page 0.
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, std::max(DocSelection(doc).Caret.Page, 0));
}

// Only breaking away from a section's own header or footer asks first; a linked one goes straight
// to the operation, which is the same code in both directions.
void ToggleSameAsPrevious(TDoc& doc) {
  if (!EditedHeaderFooterIsLinked(doc) &&
      ShowOptionalMessage(Txt(txtOptUsePreviousHeaderFooter), mkConfirm, omUsePreviousHeaderFooter) != idYes)
    return;
  DocState(doc).DoSimpleOperation(ocLinkToPreviousHeaderFooter);
}

class THeaderFooterCommands : public TCommandExecutor {
 public:
  // Tells by number alone whether the command belongs here; Handles adds the conditions that
  // depend on the document.
  bool Owns(TCommandId id) const override {
    switch (id) {
      case cmdHeaderFooter:
      case cmdCloseHeaderFooter:
      case cmdShowHideDocumentText:
      case cmdSameAsPrevious:
      case cmdSwitchHeaderFooter:
      case cmdShowPrevious:
      case cmdShowNext: return true;
      default: return false;
    }
  }
  // Header & Footer needs a document; the others a header or footer being
  // edited.
  bool Handles(TCommandId id) const override {
    if (!Owns(id)) return false;
    TDoc* doc = GetCommandTargetDoc();
    return doc && (id == cmdHeaderFooter || DocSections(*doc).EditedHeaderFooter);
  }

  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    switch (id) {
      case cmdHeaderFooter: ToggleEditing(*doc); break;
      case cmdCloseHeaderFooter:
        // The same call enters the editing when nothing is edited, so without this test Close
        // would ask for page 0's header or footer.
        if (DocSections(*doc).EditedHeaderFooter) DocSections(*doc).ToggleHeaderFooterEditing(nullptr, 0);
        break;
      case cmdSameAsPrevious: ToggleSameAsPrevious(*doc); break;
      case cmdShowHideDocumentText:
        DocSections(*doc).MainTextHidden = !DocSections(*doc).MainTextHidden;
        DocView(*doc).ScheduleRepaint(0);
        break;
      case cmdSwitchHeaderFooter: (void)SwitchHeaderFooter(*doc); break;
      case cmdShowPrevious:
      case cmdShowNext: (void)ShowNextHeaderFooter(*doc, id == cmdShowNext); break;
      // An unknown command leaves before the refresh below.
      default: return;
    }
    Refresh(*doc);
    UpdateUiNow();
  }
};

THeaderFooterCommands g_headerFooter;

}  // namespace

// Compares pointers, not contents: if the edited one is found among the section's own entries the
// search stops before the end and the answer is false. With nothing edited, or no section for the
// page, it is also false.
bool EditedHeaderFooterIsLinked(TDoc& doc) {
  if (!DocSections(doc).EditedHeaderFooter) return false;
  const TSection* section = DocSections(doc).GetSectionOfPage(DocSections(doc).EditedPage);
  if (!section) return false;
  return std::find(section->HeadersFooters, section->HeadersFooters + HeaderFooterCount,
                   DocSections(doc).EditedHeaderFooter) == section->HeadersFooters + HeaderFooterCount;
}

void RegisterHeaderFooterCommands() { AddCommandFamilyPart(TCommandFamily::View, &g_headerFooter); }
void UnregisterHeaderFooterCommands() { RemoveCommandFamilyPart(TCommandFamily::View, &g_headerFooter); }
