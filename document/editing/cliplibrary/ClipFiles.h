// What the Clip Library checks before a clip is inserted, and how clip and
// category names are shown.  Names come from file and folder names, which
// may hold anything but "/": a name is shown escaped, and a clip is only
// ever read from a path that lies inside the library folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"

class TClipLibFolder;

// The clip's name as the pane and the completion show it: the file name
// without its extension (the whole name for ".name"), with control
// characters, backslashes and a leading dot written as "\xHH".
std::string ClipDisplayName(std::string_view fileName);
// A folder's name shown the same way (no extension taken off).
std::string ClipFolderDisplayName(std::string_view folderName);

// True when path names a file below root (both with "/" separators, root
// ending with "/"), read lexically: no empty, "." or ".." component.
bool IsPathInsideClipLibrary(std::string_view root, std::string_view path);

enum class TClipFileState : uint8_t {
  Ok,
  // Not a path inside the library folder.
  Outside,
  // Gone, or not a regular file.
  Missing,
  // A picture that cannot be decoded, an RTF file whose groups do not
  // close (cut short), an empty file.
  Damaged,
};
// Reads the clip again from its file (never from anything kept of an
// earlier scan).
TClipFileState CheckClipFile(std::string_view root, const std::string& path);
// True when an RTF text closes every group it opens (escaped braces and
// "\bin" data skipped); text that is not RTF counts as whole.
bool RtfGroupsClose(std::string_view bytes);

// The small icons of the pane's list, by lower-cased path: a path with the
// extension of one already cached reuses its icon (".ico" files excepted),
// so the icon of a kind of file is made once.
class TClipIconCache {
 public:
  const TBitmap& GetIcon(const std::string& path);
  size_t Count() const { return FPaths.size(); }
  void Clear();

 private:
  std::vector<std::string> FPaths;
  std::vector<TBitmap> FIcons;
};
