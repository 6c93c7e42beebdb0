// Files, drives and paths: canonical paths, the current-directory stack,
// sizes, times and comparison of files, drive types, path shortening for
// display, file-name cleaning, menu captions and size texts.  Paths are
// UTF-8 with "/" as separator and compare case-sensitively.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/DateTime.h"

class TCanvas;
class TStream;

// The absolute path with "." and ".." resolved and repeated separators
// merged; links are not followed.  The path unchanged when it cannot be
// made absolute.
std::string CanonicalPath(const std::string& path);
// The name after the path's last "/" (the whole path without one).
std::string FileNameOf(const std::string& path);
// The path up to and including its last "/"; empty without one.
std::string FolderOf(const std::string& path);
// A stack of saved current directories.
void PushCurrentDirectory();
// Restores the last saved directory and drops it; nothing when empty.
void PopCurrentDirectory();
// The current directory with a trailing "/".
std::string GetCurrentDirectoryText();

// True for an existing file that is not a folder.
bool FileExists(const std::string& path);
// The size in bytes; 0 when the file cannot be opened.
int64_t GetFileSizeByName(const std::string& path);
// Equal sizes and equal contents, compared block by block; false when
// either cannot be read.
bool FilesEqual(const std::string& a, const std::string& b);
// The last-write and creation times as local date-times at two-second
// precision; the current date-time when the file is not found.
TDateTime GetFileModifiedTime(const std::string& path);
TDateTime GetFileCreationTime(const std::string& path);
// Writes the bytes as the whole file (safely: a failed write leaves the old
// file).  Raises EFCreateError / EWriteError.
void SaveStringToFile(const std::string& path, const std::string& bytes);
// Moves the stream to its start; true on success.
bool RewindFile(TStream& stream);

// The drive type (DRIVE_REMOVABLE, DRIVE_FIXED, ...) of the file system
// that holds the path.
int32_t GetDriveTypeOf(const std::string& path);
// True when the path lies on removable media or a USB or FireWire device;
// the answer is kept per mount.
bool IsRemovableDrive(const std::string& path);

// The path shortened to fit width pixels on the canvas: the file name alone
// unless the full path is wanted (or the settings ask for full paths, or
// the path is a folder); middle folders become "...", then a long file name
// loses characters from its middle.
std::string ShortenPathToWidth(const std::string& path, TCanvas& canvas, int32_t width, bool fullPath);
// The text without the characters " * / : < > ? \ |.
std::string RemoveFileNameChars(const std::string& text);
// "&" doubled so that it shows; a caption that is only "-" becomes "- ".
std::string EscapeMenuCaption(const std::string& text);
// "65 534 bytes", "98 KB", "3 MB", "16.00 MB" (interface texts).
std::string FileSizeText(int64_t size);
std::string FileSizeTextOf(const std::string& path);
// The size text of a folder tree's size on disk.
std::string FolderSizeText(const std::string& path);

// The logged-on user's name; empty on failure.
std::string GetUserLogonName();
// A new random GUID as 36 characters without braces; the current date-time
// as "yyyy-mm-ddThh:mm:ssZ" when no random numbers can be had.
std::string NewGuidText();
// The advance of the character in the canvas's font.
int32_t GetCharWidthABC(TCanvas& canvas, char16_t ch);
