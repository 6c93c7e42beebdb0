// The style changes the format panes make on a document, each through the
// routines of the Style dialog and applied as one undo step: a new style, a
// modified style, a deleted style (with its derived styles as the user
// answers) and imported styles.
#pragma once
#include <cstdint>
#include <vector>

class TDoc;

// The Edit Style dialog on a copy of the style (NoStyle: a new style based
// on Normal); on OK the change is applied.  The style's index afterwards,
// -1 when nothing changed.
int32_t EditDocumentStyle(TDoc& doc, int32_t style);
// Deletes the style (asking about derived styles unless silent); true when
// something was deleted.
bool DeleteDocumentStyle(TDoc& doc, int32_t style, bool silent);
// Deletes the styles with their derived styles without a question, as one
// step (Normal stays); true when something was deleted.
bool DeleteDocumentStyles(TDoc& doc, const std::vector<int32_t>& styles);
// The Import Styles dialog; the first imported style, -1 when nothing was
// imported.
int32_t ImportDocumentStyles(TDoc& doc);
