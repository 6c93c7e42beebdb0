/*
 * Turns absolute paths into a stored form relative to the user data folder or the program's mount
 * point, and back. Decoding tests "%%" before "%", because the longer marker also begins with the
 * shorter. Both directions use the folders in effect at the call, so stored text follows a moved
 * copy.
 */
#include "foundation/files/PortablePaths.h"

#include <sys/stat.h>

#include <vector>

#include "foundation/files/FolderUtils.h"
#include "foundation/files/ProgramLocation.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// Offset just after the first n folder names of an absolute path, or npos.
size_t AfterComponents(const std::string& path, size_t n) {
  size_t pos = 0;
  // With n = 2, "/media/old/a.rtf" moves pos 0, 6, 10; an empty name as in "//" gives npos.
  for (size_t i = 0; i < n; ++i) {
    if (pos >= path.size() || path[pos] != '/') return std::string::npos;
    const size_t next = path.find('/', pos + 1);
    if (next == pos + 1) return std::string::npos;
    pos = next == std::string::npos ? path.size() : next;
  }
  return pos;
}

size_t ComponentCount(const std::string& drive) {
  size_t n = 0;
  for (char c : drive) n += c == '/';
  return n;
}

}  // namespace

std::string EncodePortablePath(const std::string& path) {
  const std::string userFolder = GetProgramFolder(4);
  if (path.size() >= userFolder.size() && path.compare(0, userFolder.size(), userFolder) == 0)
    return "%" + path.substr(userFolder.size());
  const TProgramLocation& l = ProgramLocation();
  // The "/" test keeps "/media/stick2/a" from matching the drive "/media/stick".
  if (l.Removable && !l.Drive.empty() && !WritingInstalledCopySettings() && path.size() > l.Drive.size() &&
      path.compare(0, l.Drive.size(), l.Drive) == 0 && path[l.Drive.size()] == '/')
    return "%%" + path.substr(l.Drive.size());
  return path;
}

std::string DecodePortablePath(const std::string& text) {
  if (text.rfind("%%", 0) == 0) return ProgramLocation().Drive + text.substr(2);
  if (text.rfind("%", 0) == 0) return GetProgramFolder(4) + text.substr(1);
  return text;
}

void ExpandDriveLetter(std::string& path) {
  const TProgramLocation& l = ProgramLocation();
  if (!l.Portable || l.Drive.empty() || path.empty() || path[0] != '/') return;
  const size_t end = AfterComponents(path, ComponentCount(l.Drive));
  if (end == std::string::npos || path.compare(0, end, l.Drive) == 0 || Exists(path)) return;
  // With the drive "/media/new", "/media/old/a.rtf" becomes "/media/new/a.rtf"; path changes only
  // if that exists.
  const std::string moved = l.Drive + path.substr(end);
  if (Exists(moved)) path = moved;
}
