// Format > List... (9315) and the Edit List Format... items of the bullet
// and number menus (9560, 9561): the list format dialog on the selection's
// list; what it hands back goes on as one undo step.  Choose bullet symbol
// and Choose bullet picture (9530, 9531) of the bulleted list bar: the
// bullet choosers on the level in use, one undo step.
#pragma once

class TAutoList;
class TDoc;

// The dialog on the selection's list (none, one, or a mix) and the result
// applied: no list takes the list off; the whole list changes its
// definition; otherwise the selected paragraphs get a list of their own.
void EditSelectionListFormat(TDoc& doc);

// What the dialog starts from: for each level in use, the first-line and
// left indents that all target paragraphs of the list at that level share
// (the selected ones, or every paragraph of the list when nothing is
// selected) are written into the list; levels whose paragraphs differ, or
// that have none, keep their own.
void TakeListIndentsFromParagraphs(TDoc& doc, TAutoList& list);

void RegisterListFormatCommands();
void UnregisterListFormatCommands();
