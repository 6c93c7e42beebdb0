/*
 * Supports a library of clip files: it makes names fit for display, decides whether a file can be
 * used, and keeps icons for the list. CheckClipFile runs its tests from cheap to costly, first the
 * path text, then the file's type and size, and finally the content, where pictures are decoded
 * and other files go through the group check of RtfGroupsClose. The icon cache is independent of
 * these checks and holds paths and icons in two parallel lists.
 */
#include "document/editing/cliplibrary/ClipFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileIcons.h"

namespace {

// The largest document clip whose groups are checked; a larger one is left
// to the reader.
constexpr uint64_t kMaxCheckedBytes = 64u << 20;
constexpr int32_t kIconSize = 16;

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Writes control characters, DEL, backslashes and a leading dot as \xNN, so ".a" shows as "\x2Ea".
// The backslash is escaped too, or a name that really contains "\x2E" would look the same as an
// escaped dot. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact; the unsigned cast
// stops them from comparing as negative.
std::string Escaped(std::string_view name) {
  std::string shown;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '\\' || (i == 0 && c == '.')) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// The result keeps its dot. A dot before the last slash belongs to a folder, so "/a.b/c" has no
// extension.
std::string ExtensionOf(const std::string& lowerPath) {
  const size_t slash = lowerPath.rfind('/');
  const size_t dot = lowerPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return lowerPath.substr(dot);
}

}  // namespace

// Drops only the last extension: "note.v2.rtf" gives "note.v2". A name whose only dot comes first
// is kept whole, since cutting there would leave nothing.
std::string ClipDisplayName(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  return Escaped(dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot));
}

std::string ClipFolderDisplayName(std::string_view folderName) { return Escaped(folderName); }

// Compares text without touching the disk. The root must end in a slash, otherwise "/lib" would
// also match "/library/x"; "/lib/a/../b" fails on its ".." part.
bool IsPathInsideClipLibrary(std::string_view root, std::string_view path) {
  if (root.empty() || root.back() != '/' || path.size() <= root.size() || path.substr(0, root.size()) != root)
    return false;
  std::string_view rest = path.substr(root.size());
  // The loop below would accept a trailing slash, because nothing is left to examine after it.
  if (rest.back() == '/') return false;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

// Counts braces outside control words and binary data; bytes that do not start as RTF pass
// unchecked. In "{\rtf1\bin2 }}}" the first two closing braces are data and the third brings the
// depth back to 0.
bool RtfGroupsClose(std::string_view bytes) {
  if (bytes.substr(0, 5) != "{\\rtf") return true;
  TBoundedReader in(bytes);
  int64_t depth = 0;
  try {
    while (!in.AtEnd()) {
      const uint8_t c = in.U8();
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth < 0) return false;
      } else if (c == '\\') {
        if (in.AtEnd()) return false;
        // A control word: letters, then an optional number.
        if (!IsLetter(in.Peek())) {
          in.Skip(1);
          continue;
        }
        std::string word;
        while (!in.AtEnd() && IsLetter(in.Peek()) && word.size() < 32)
          word += static_cast<char>(in.U8());
        bool negative = false;
        if (in.Peek() == '-') {
          negative = true;
          in.Skip(1);
        }
        uint64_t number = 0;
        bool hasNumber = false;
        // The bound stops the number long before the 64-bit multiplication could overflow.
        while (!in.AtEnd() && in.Peek() >= '0' && in.Peek() <= '9' && number < (1ull << 40)) {
          number = number * 10 + static_cast<uint64_t>(in.U8() - '0');
          hasNumber = true;
        }
        // One space ends the control word and is part of it; the count of "\bin" starts after it.
        if (in.Peek() == ' ') in.Skip(1);
        // Raw bytes follow "\binN": they are not looked at.
        if (word == "bin" && hasNumber && !negative) in.Skip(in.CheckCount(number, 1));
      }
    }
  } catch (const EReadError&) {
    return false;
  }
  return depth == 0;
}

TClipFileState CheckClipFile(std::string_view root, const std::string& path) {
  if (!IsPathInsideClipLibrary(root, path)) return TClipFileState::Outside;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return TClipFileState::Missing;
  if (st.st_size == 0) return TClipFileState::Damaged;
  if (IsPictureFile(path)) {
    const uint8_t kind = GetPictureFileType(path);
    // The kinds the thumbnails decode are checked whole; the others are
    // left to the paste, which refuses what it cannot read.
    if (kind != pfkPng && kind != pfkGif && kind != pfkJpeg) return TClipFileState::Ok;
    TBitmap picture;
    return ReadClipPicture(path, picture) ? TClipFileState::Ok : TClipFileState::Damaged;
  }
  // Too large to read into memory for a check, so it passes as Ok; a file of exactly the limit is
  // still read.
  if (static_cast<uint64_t>(st.st_size) > kMaxCheckedBytes) return TClipFileState::Ok;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TClipFileState::Missing;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The file may have become shorter since stat, so only the bytes actually read are kept.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.empty()) return TClipFileState::Damaged;
  return RtfGroupsClose(bytes) ? TClipFileState::Ok : TClipFileState::Damaged;
}

// Looks for the exact path first, then for any cached file with the same extension: after "a.rtf",
// "B.RTF" gets the same icon and adds no entry. Icon files and names without an extension are kept
// per path. The surface colour is read when an icon is made, so cached icons do not follow a later
// change of it until Clear. The reference points into the cache and must not be used after Clear.
const TBitmap& TClipIconCache::GetIcon(const std::string& path) {
  const std::string lower = LowerCaseAscii(path);
  for (size_t i = 0; i < FPaths.size(); ++i)
    if (FPaths[i] == lower) return FIcons[i];
  const std::string extension = ExtensionOf(lower);
  if (extension != ".ico" && !extension.empty())
    for (size_t i = FPaths.size(); i-- > 0;)
      if (ExtensionOf(FPaths[i]) == extension) return FIcons[i];
  FPaths.push_back(lower);
  FIcons.push_back(FileTypeIcon(lower, kIconSize, InterfaceColors.Surface));
  return FIcons.back();
}

// Both lists are emptied together because an index in one refers to the same entry in the other.
void TClipIconCache::Clear() {
  FPaths.clear();
  FIcons.clear();
}
