// The context menu from the keyboard: Shift+F10 and the Menu key ask for
// the menu of what lies at the caret, as a right click there would, and the
// menu keeps the caret line clear.
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/docwindow/form/DocContextMenu.h"
#include "ui/docwindow/form/DocForm.h"

TRect TDocForm::CaretLineRect() {
  TDoc& doc = *FDoc;
  DocSelection(doc).UpdateCaretPixelPos();
  const TPoint top = DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
  return TRect{0, top.Y, ClientWidth(), top.Y + DocSelection(doc).CaretGeometry[1]};
}

void TDocForm::KeyboardContextMenu() {
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  // A caret outside the selection goes into its last range, before its
  // last character, so that the menu is about the selection.
  if (DocSelection(doc).HasSelection() && !DocSelection(doc).IsPosInSelection(DocSelection(doc).Caret.Pos)) {
    const TTextRange& last = *DocSelection(doc).Selection->GetItem(DocSelection(doc).Selection->Count() - 1);
    TTextPos to = last.End.Pos;
    if (to.Offset > 0 && !(to == last.Start.Pos)) --to.Offset;
    PlaceCaretAt(TCaretPos{to, 0, LineNotLocated});
  }
  const TRect line = CaretLineRect();
  const TPoint at{
      DocToClient(TPoint{DocSelection(doc).CaretX + DocSelection(doc).CaretGeometry[2], DocSelection(doc).CaretY}).X +
          1,
      line.Top + (line.Bottom - line.Top) / 2};
  FKeyboardMenuRect = &line;
  (void)GetDocContextMenu().Show(*this, at);
  FKeyboardMenuRect = nullptr;
}
