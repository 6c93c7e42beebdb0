/*
 * Fills the tool band's context from live state: the command host answers for the program as a
 * whole, and the document's facets answer for caret, selection and views. Nothing is stored here,
 * so each call reads the state afresh. Once registered, the band's source finds the target
 * document at the time of the call.
 */
#include "ui/commands/toolbars/ToolBandContextSource.h"

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/shapes/Shape.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/docwindow/form/DocForm.h"

TToolBandContext ToolBandContextOf(TDoc* doc) {
  TToolBandContext c;
  c.DocumentProjectOpen = GetCommandHost().IsDocumentProjectOpen();
  // These host answers do not depend on a document, so they are set before the null test and hold
  // with none open.
  c.DocumentBarEmbedded = GetCommandHost().Count(TCommandCount::ViewDocBarShown) != 0 &&
                          GetCommandHost().Count(TCommandCount::ViewDocBarPosition) == 0;
  if (!doc) return c;
  c.HasActiveDocument = true;
  c.EditingHeaderFooter = DocSections(*doc).EditedHeaderFooter != nullptr;
  c.InOneTable = DocSelection(*doc).SelectionWithinOneTable();
  // The list bars: the list common to the selected paragraphs (or the
  // caret's), bulleted or numbered by the first one's level.
  int32_t first = DocSelection(*doc).Caret.Pos.Par, last = first;
  if (DocSelection(*doc).HasSelection()) {
    const TTextRange span = DocSelection(*doc).Selection->GetSpan();
    first = span.Start.Pos.Par;
    last = span.End.Pos.Par;
  }
  TAutoList* list = first >= 0 && first < DocCore(*doc).ParCount() ? DocLists(*doc).GetParList(first) : nullptr;
  // A null list ends the loop, so one paragraph of another list is enough: paragraphs 4 to 6 in
  // lists A, A, B leave ListKind and OutlineList at their initial values.
  for (int32_t p = first + 1; list && p <= last && p < DocCore(*doc).ParCount(); ++p)
    if (DocLists(*doc).GetParList(p) != list) list = nullptr;
  if (list) {
    c.ListKind = list->IsBulletLevel(DocLists(*doc).GetParListLevel(first)) ? 1 : 2;
    c.OutlineList = !list->IsSimple();
  }
  for (const TShape* shape : DocObjects(*doc).SelectedShapes)
    if (shape && shape->Picture) ++c.Pictures;
  c.PicturesSelected = c.Pictures > 0;
  c.Spotlight = DocView(*doc).IsSpotlightOn();
  c.PrintPreview = DocView(*doc).PrintPreview != 0;
  if (const TDocForm* form = DocFormOf(doc)) c.SplitView = form->IsSplit();
  return c;
}

void RegisterToolBandContextSource() {
  // No document pointer is captured, so closing or switching documents needs no new registration.
  SetToolBandContextSource([] { return ToolBandContextOf(GetCommandTargetDoc()); });
}
