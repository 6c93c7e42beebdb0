// The Clip Library's commands: Insert Clip (5200) puts the selected clip in
// at the caret through the paste path, Clip Library Options (5215) runs the
// options dialog, Edit Quick Tables (5260) shows the table clips in the
// pane (QuickTables.h).  The selected clip is the "ClipLib" setting "RecentClip";
// the pane and the clip-name completion set it.
#pragma once
#include <string>

class TDoc;

// Inserts the clip file at the caret of the document as one undo step
// named "Insert Clip": a picture clip as a picture, a document clip as its
// content (keeping its paragraph format when keepParFormat); a clip of the
// Symbols category without smart spacing and keeping its font.  The file is
// checked first and read afresh: a clip outside the library folder, gone
// or damaged is refused with a message that names it, and nothing is
// inserted.  True when the document changed.
bool InsertClip(TDoc& doc, const std::string& path, bool keepParFormat = false);

// The selected clip (full path; empty for none).
const std::string& SelectedClip();
void SetSelectedClip(const std::string& path);

// The library must be scanned again the next time the pane or the
// completion looks at it (forced: the pane rebuilds its tree whatever the
// scan finds).
void RequestClipLibraryRescan(bool forced = false);

// Registers the commands, the pane and the completion with the program.
void RegisterClipLibraryParts();
void UnregisterClipLibraryParts();
