// The object commands: tables, pictures and horizontal lines, drop caps,
// sections, the Format Brush and similar formatting (the object family),
// and the edit commands of bookmarks, hyperlinks, tables of contents,
// fields, indexes, notes, the locked selection and instance highlighting.
// Commands whose dialog or pane is not part of the program stay
// unavailable.
#pragma once
#include <cstdint>
#include <string>

class TDoc;

// Adds them to their families and installs the link opener that following
// a hyperlink uses (the start-up does this).
void RegisterObjectCommands();
void UnregisterObjectCommands();

// The parts, one per unit.
void RegisterTableCommands();
void UnregisterTableCommands();
void RegisterShapeSectionCommands();
void UnregisterShapeSectionCommands();
void RegisterFieldCommands();
void UnregisterFieldCommands();
void RegisterNoteCommands();
void UnregisterNoteCommands();

// The hyperlink history of the document has an earlier (a later) place that
// is still in its text.
bool HasLinkHistoryBack(TDoc& doc);
bool HasLinkHistoryForward(TDoc& doc);

// The shading colour the selected cells (the caret's cell without a
// selection) share: AutoColor for none, UndefinedProp when they differ or
// there is no cell.
int32_t CommonCellShading(TDoc& doc);

// Following a link: web (http, https, ftp) and mail addresses go to the
// desktop, local files open after a question that names them, and a link
// of any other scheme is refused with a message.
bool IsOpenableLinkTarget(const std::string& target);
void OpenLinkTarget(const std::string& target);
