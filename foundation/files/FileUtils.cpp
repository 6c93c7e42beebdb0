/*
 * Answers questions about files and paths and turns sizes, paths and captions into text for
 * display. Most functions stand alone; the state they share is a stack of saved directories and a
 * cache of drive answers, both kept for the life of the process without a lock. Failures mostly
 * come back as a plain value, such as 0, false or the current time, while SaveStringToFile lets
 * its exceptions through.
 */
#include "foundation/files/FileUtils.h"

#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "foundation/core/DateUtils.h"
#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/FileSystem.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Locale.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Pushes and pops must be paired by the callers, since the last directory saved is the first
// restored.
std::vector<std::string> g_directoryStack;
// Keyed by mount root, so all paths on one file system share a single query.
std::map<std::string, bool> g_removableByMount;

// Truncates to the two-second steps of the DOS date-time form.
TDateTime FromUnixSeconds(int64_t seconds) { return UnixTimeToLocalDateTime(seconds - (seconds & 1), 0); }

// Replaces the first "%s" only and does not read the argument as a pattern, so a percent sign in
// it is harmless. A format without "%s" comes back as it is.
std::string ReplaceArg(const char* format, const std::string& arg) {
  std::string s = format;
  const size_t p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, arg);
  return s;
}

// Whole number with blanks between groups of three digits.
std::string GroupDigits(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A blank goes in wherever the digits still to come are a multiple of three: for "65534" that
    // is at i = 2, with 3 left, giving "65 534".
    if (i > 0 && (n - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// The head already ends with its own separators, so none is put between it and the first part.
std::string Join(const std::string& head, const std::vector<std::u16string>& parts) {
  std::string s = head;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '/';
    s += Utf16ToUtf8(parts[i]);
  }
  return s;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  // Works on the text and the current directory alone, so the path need not exist.
  const fs::path abs = fs::absolute(fs::path(path), ec);
  if (ec) return path;
  std::string s = abs.lexically_normal().string();
  if (s.empty()) return path;
  return s;
}

void PushCurrentDirectory() { g_directoryStack.push_back(GetCurrentDirectoryText()); }

void PopCurrentDirectory() {
  if (g_directoryStack.empty()) return;
  std::error_code ec;
  // The error code keeps a vanished directory from throwing; the entry is dropped either way, so
  // later pops stay in step.
  fs::current_path(g_directoryStack.back(), ec);
  g_directoryStack.pop_back();
}

std::string GetCurrentDirectoryText() {
  std::error_code ec;
  return IncludeTrailingBackslash(fs::current_path(ec).string());
}

bool FileExists(const std::string& path) {
  // Follows links, so a link to a file counts and a dangling one does not.
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t GetFileSizeByName(const std::string& path) {
  try {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    const int64_t size = f.Size();
    return size < 0 ? 0 : size;
  } catch (const Exception&) {
    return 0;
  }
}

bool FilesEqual(const std::string& a, const std::string& b) {
  try {
    TFileStream fa(a, fmOpenRead | fmShareDenyNone);
    TFileStream fb(b, fmOpenRead | fmShareDenyNone);
    if (fa.Size() != fb.Size()) return false;
    std::vector<uint8_t> ba(64 * 1024), bb(64 * 1024);
    for (;;) {
      const size_t na = fa.Read(ba.data(), ba.size());
      const size_t nb = fb.Read(bb.data(), bb.size());
      // Differing block lengths mean that one file ended earlier, which can still happen after the
      // size test if a file changes during the comparison.
      if (na != nb) return false;
      if (na == 0) return true;
      if (std::memcmp(ba.data(), bb.data(), na) != 0) return false;
    }
  } catch (const Exception&) {
    return false;
  }
}

// Odd seconds are rounded down, so 1001 and 1000 give the same time. Compare such times only with
// others that went through the same rounding.
TDateTime GetFileModifiedTime(const std::string& path) {
  int64_t m, c;
  int32_t mn, cn;
  if (!GetFileTimesUnix(path, m, mn, c, cn)) return Now();
  return FromUnixSeconds(m);
}

TDateTime GetFileCreationTime(const std::string& path) {
  int64_t m, c;
  int32_t mn, cn;
  if (!GetFileTimesUnix(path, m, mn, c, cn)) return Now();
  return FromUnixSeconds(c);
}

void SaveStringToFile(const std::string& path, const std::string& bytes) {
  SaveFileAtomically(path, bytes.data(), bytes.size());
}

bool RewindFile(TStream& stream) { return stream.Seek(0, TSeekOrigin::soBeginning) == 0; }

int32_t GetDriveTypeOf(const std::string& path) { return DriveTypeOfMount(CanonicalPath(path)); }

bool IsRemovableDrive(const std::string& path) {
  // The path is made canonical first so that a relative one is matched to the right mount.
  const std::string mount = MountRootOf(CanonicalPath(path));
  auto it = g_removableByMount.find(mount);
  if (it == g_removableByMount.end()) it = g_removableByMount.emplace(mount, IsRemovableMount(mount)).first;
  return it->second;
}

// Shortens in stages and stops as soon as the text fits: drop the folders if allowed, then remove
// middle folders, then cut into the file name. The result can still be wider than asked, because
// the last name keeps at least ten characters.
std::string ShortenPathToWidth(const std::string& path, TCanvas& canvas, int32_t width, bool fullPath) {
  std::string text = path;
  // A folder path ends in "/", so cutting it down to the name after the last separator would leave
  // nothing.
  const bool folder = !path.empty() && path.back() == '/';
  if (!fullPath && !(FileHelperSettings().GeneralFlags & (1u << 27)) && !folder) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) text = path.substr(slash + 1);
  }
  if (canvas.TextWidth(text) <= width) return text;
  // The head: up to and including the first run of separators.
  std::string head;
  const size_t first = text.find('/');
  if (first != std::string::npos) {
    const size_t end = text.find_first_not_of('/', first);
    head = text.substr(0, end == std::string::npos ? text.size() : end);
  }
  std::vector<std::u16string> parts;
  const std::string rest = text.substr(head.size());
  // A path that ends in "/" yields an empty last part, which makes Join write the final separator
  // again.
  for (size_t p = 0;;) {
    const size_t q = rest.find('/', p);
    parts.push_back(Utf8ToUtf16(rest.substr(p, q == std::string::npos ? std::string::npos : q - p)));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  const int32_t folderMark = canvas.TextWidth(".../");
  int removedAt = -1;
  while (parts.size() > 1) {
    // The "..." is inserted only after the loop, so its width is added separately once something
    // has been removed.
    const int32_t w = canvas.TextWidth(Join(head, parts)) + (removedAt >= 0 ? folderMark : 0);
    if (w <= width) break;
    // The first folder is kept as long as possible and the last part is never removed.
    // "/home/ann/docs/a.txt" loses "ann", then "docs", giving "/home/.../a.txt"; if that is too
    // wide "home" goes too, leaving "/.../a.txt".
    const size_t at = parts.size() > 2 ? 1 : 0;
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at));
    if (removedAt < 0 || at < static_cast<size_t>(removedAt)) removedAt = static_cast<int>(at);
  }
  if (removedAt >= 0) parts.insert(parts.begin() + removedAt, u"...");
  // A long file name loses characters from its middle.
  std::u16string& name = parts.back();
  const int32_t nameMark = canvas.TextWidth("...");
  bool cut = false;
  while (name.size() > 10 && canvas.TextWidth(Join(head, parts)) + (cut ? nameMark : 0) > width) {
    // Characters leave from the middle, so the extension survives: "abcdefghijkl" cut to ten loses
    // "g" and "f" and is shown as "abcde...hijkl".
    name.erase(name.size() / 2, 1);
    cut = true;
  }
  if (cut) name.insert(name.size() / 2, u"...");
  return Join(head, parts);
}

// Separators are dropped as well, so pass a single name and not a path.
std::string RemoveFileNameChars(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos) out += c;
  return out;
}

std::string EscapeMenuCaption(const std::string& text) {
  if (text == "-") return "- ";
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// Sizes below 65535 are shown in bytes and those from 16777215 in megabytes with two decimals.
// Between them, exact multiples of a megabyte are shown whole (3145728 gives 3) and the rest in
// rounded kilobytes (100000 / 1024 = 97.66 gives 98).
std::string FileSizeText(int64_t size) {
  constexpr int64_t MB = 1 << 20;
  if (size < 65535) return ReplaceArg(Txt(txtFileSizeBytes), GroupDigits(std::to_string(size)));
  if (size >= 16777215) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(size) / MB);
    const std::string s = buf;
    // The number is split at the point so that only the whole part is grouped and the user's
    // decimal separator can be put in.
    const size_t dot = s.find('.');
    return ReplaceArg(Txt(txtFileSizeMB), GroupDigits(s.substr(0, dot)) + FormatSettings().DecimalSeparator + s.substr(dot + 1));
  }
  if (size % MB == 0) return ReplaceArg(Txt(txtFileSizeMB), GroupDigits(std::to_string(size / MB)));
  return ReplaceArg(Txt(txtFileSizeKB), GroupDigits(std::to_string(std::llround(static_cast<double>(size) / 1024))));
}

std::string FileSizeTextOf(const std::string& path) { return FileSizeText(GetFileSizeByName(path)); }
std::string FolderSizeText(const std::string& path) { return FileSizeText(FolderSizeOnDisk(path)); }

std::string GetUserLogonName() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) != 0 || !result || !result->pw_name) return {};
  // The name points into the local buffer, and the returned string copies it before the buffer
  // goes.
  return result->pw_name;
}

std::string NewGuidText() {
  uint8_t b[16];
  if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return FormatIsoDateTime(Now());
  // Only the upper four bits are replaced: 0xAB becomes 0x4B, so the third group starts with 4.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4: random
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
  char out[37];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

int32_t GetCharWidthABC(TCanvas& canvas, char16_t ch) { return canvas.TextExtentW(std::u16string(1, ch)).cx; }

// FolderOf and FileNameOf split at the same "/", so their results joined give the path back. A
// path ending in "/" has an empty file name.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
