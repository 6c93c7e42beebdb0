// The program's dealings with the desktop: opening files and web addresses,
// following hyperlinks, showing a file in the file manager, shortcut files,
// the folder browser, the user's special folders, key states and the
// message sound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Shortcut files (".lnk") are small desktop-entry texts of the program's
// own: a target, arguments, a description and a working folder.
bool IsShortcutFile(const std::string& path);
// The arguments' expansion when they are a portable path (they begin with
// "%"), else the target; the shortcut's own path when it cannot be read.
std::string ResolveShortcut(const std::string& path);
// Writes a shortcut; false when it could not be written.
bool CreateShellLink(const std::string& linkFile, const std::string& target, const std::string& arguments,
                     const std::string& description, const std::string& workingFolder);

// The folder browser, opened at folder; on OK folder becomes the choice.
bool BrowseForFolder(const std::string& title, std::string& folder);
// Opens a local file or folder with the desktop's program for it: above 32
// on success, 2 when it does not exist, 31 when nothing could open it.
int32_t ShellOpen(const std::string& path);
// The file manager with the file selected; a missing file opens its
// parent folder.
void ShowInExplorer(const std::string& path);
// A shell folder by its CSIDL number (created when missing): 0 and 16 the
// desktop, 5 documents, 26 per-user data, 32 the cache, 35 the data of all
// users, 39 pictures, 40 the home folder; empty for others.
std::string GetShellFolder(int32_t csidl);

// Follows a hyperlink: web addresses (http, https, ftp) open in the
// browser and mail addresses in the mail program without a question; a
// document that is open is activated; documents and pictures open in the
// program when the settings say so; any other local file opens with its
// program after the optional question, and programs are never started.
void OpenHyperlink(const std::string& target);

// The system's alert for a message box of the kind (question 0x20,
// asterisk 0x40, hand 0x10, exclamation 0x30).
void PlayMessageSound(uint32_t kind);
// The key is down now.
bool IsKeyDown(uint16_t key);
// Bits 1 Shift, 4 Ctrl, 8 left mouse button, 16 right mouse button.
uint32_t GetAsyncModifierState();
// The themed window frame's padded border: the desktop keeps none, 0.
int32_t ThemedPaddedBorder();
// Sets count 32-bit values to the undefined marker 0x80000000.
void FillUndefined(uint32_t* values, size_t count);
