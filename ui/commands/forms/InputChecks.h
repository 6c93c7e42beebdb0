// The checks of the input boxes that ask for a bookmark name or a clip
// name, and the click handlers of menu items made at run time from the
// document's bookmarks and from the languages.  Each check shows its
// message and answers false; the input box then stays open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Replaces, in place, every character a bookmark name may not hold (a word
// delimiter other than "_", a quote mark, a leading digit) by "_"; true
// when anything was replaced.
bool MakeValidBookmarkName(std::u16string& name);
// True for the name the program keeps for itself ("_PictureBullets", case
// ignored), after saying so.
bool IsReservedBookmarkName(const std::u16string& name);
// The check of a new bookmark's name in the active document: not blank,
// not reserved, only valid characters; an existing name becomes the
// current bookmark and is accepted only when the user agrees to replace it.
bool ValidateBookmarkName(const std::u16string& name);

// The longest clip name, characters.
constexpr size_t kMaxClipNameLength = 128;
// The clip folder the check compares with: the file name of the clip being
// renamed (its extension is the new name's) and the names of the folder's
// files.
struct TClipFolderNames {
  std::string CurrentFile;
  std::vector<std::string> Files;
};
// The check of a clip's new name: not blank, at most 128 characters, no
// control code and none of " * / : < > ? [ \ ] { | }, and no other clip of
// the folder with that name (case ignored).
bool ValidateClipName(const std::u16string& name, const TClipFolderNames& folder);

// A bookmark list's item: the active document goes to the bookmark at that
// index of its bookmark names.
void GoToBookmarkItem(int32_t index);
// A language item: the selection (or, from the spelling menu, the word at
// the caret) gets the language as one undoable step; nothing on a
// read-only document.
void ApplyLanguageItem(int32_t language);
