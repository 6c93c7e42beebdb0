#include "ui/commands/toolbars/ToolBandContextSource.h"

#include "document/model/doc/Document.h"
#include "document/model/shapes/Shape.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/docwindow/form/DocForm.h"

TToolBandContext ToolBandContextOf(TDoc* doc) {
  TToolBandContext c;
  c.DocumentProjectOpen = GetCommandHost().IsDocumentProjectOpen();
  c.DocumentBarEmbedded = GetCommandHost().Count(TCommandCount::ViewDocBarShown) != 0 &&
                          GetCommandHost().Count(TCommandCount::ViewDocBarPosition) == 0;
  if (!doc) return c;
  c.HasActiveDocument = true;
  c.EditingHeaderFooter = doc->EditedHeaderFooter != nullptr;
  c.InOneTable = doc->SelectionWithinOneTable();
  for (const TShape* shape : doc->SelectedShapes)
    if (shape && shape->Picture) ++c.Pictures;
  c.PicturesSelected = c.Pictures > 0;
  c.Spotlight = doc->IsSpotlightOn();
  c.PrintPreview = doc->PrintPreview != 0;
  if (const TDocForm* form = DocFormOf(doc)) c.SplitView = form->IsSplit();
  return c;
}

void RegisterToolBandContextSource() {
  SetToolBandContextSource([] { return ToolBandContextOf(GetCommandTargetDoc()); });
}
