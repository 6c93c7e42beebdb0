// Clip-name completion: typing an asterisk pattern in a document ("*cap"
// clips of every folder, "**ima" folders, "***c" clips of the current
// folder) offers the matching clips in a popup under the caret; Enter puts
// the highlighted clip in place of the pattern (or opens the highlighted
// folder), Escape takes the pattern away.  Offered while the "ClipLib" flag
// "replace clip names as you type" is on.
#pragma once
#include <string>
#include <vector>

#include "document/model/text/TextPositions.h"

class TClipLibFolder;
class TDocForm;

// Looks at the text before the caret (folder nil) or lists a folder's
// clips, and shows, moves or hides the popup.
void ShowClipNameCompletion(TDocForm& form, TClipLibFolder* folder);
void HideClipNameCompletion();
bool ClipNameCompletionShown();

// What the popup offers: full paths of clips, or of folders (ending with
// "/"), in the order shown, and the highlighted row.
const std::vector<std::string>& ClipCompletionItems();
int ClipCompletionIndex();
void SetClipCompletionIndex(int index);
// The pattern's range in the document.
TTextPos ClipCompletionStart();
TTextPos ClipCompletionEnd();

// Enter and Escape while the popup is shown.
void AcceptClipCompletion(TDocForm& form);
void CancelClipCompletion(TDocForm& form);

void RegisterClipNameCompletion();
void UnregisterClipNameCompletion();
