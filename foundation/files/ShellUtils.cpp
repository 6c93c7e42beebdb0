/*
 * Opens link targets, reads and writes link files in desktop-entry form, and wraps some desktop
 * and keyboard queries. OpenHyperlink sorts a target into web address, mail address or local path;
 * local ones go to OpenLocalTarget, which tries the hyperlink services first and hands the rest to
 * the desktop only after asking. CreateShellLink and ResolveShortcut are a pair: a change to the
 * escaping, the key names or the percent coding on one side must be made on the other too.
 */
#include "foundation/files/ShellUtils.h"

#include <sys/stat.h>

#include <algorithm>

#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/HyperlinkServices.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/files/UrlUtils.h"
#include "platform/system/Folders.h"
#include "platform/input/KeyState.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

namespace {

// Key for the link's arguments; the desktop-entry format leaves names beginning with "X-" to
// extensions.
constexpr const char* kLinkArguments = "X-Kestrane-Arguments";

// Lower case and with its dot, so callers compare against ".lnk" and the like. A dot in a folder
// name does not count: "/a.b/c" gives an empty string.
std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return LowerCaseAscii(path.substr(dot));
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Decodes byte by byte, so the bytes of a UTF-8 character come together again. "%41" gives "A"; an
// incomplete or non-hexadecimal escape such as "%4" stays as it is.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string PercentEncodePath(const std::string& s) { return PercentEncode(s, "/-._~!$&'()*+,;=:@"); }

// A local path from a "file:" address: "file://" and a host part of
// "localhost" go, percent escapes are decoded.
std::string LocalPathOf(const std::string& address) {
  std::string s = address;
  if (StartsWithNoCase(s, "file://")) s = s.substr(7);
  else if (StartsWithNoCase(s, "file:")) s = s.substr(5);
  if (StartsWithNoCase(s, "localhost/")) s = s.substr(9);
  return PercentDecode(s);
}

// Desktop-entry string values escape line breaks and backslashes.
std::string EscapeValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::string UnescapeValue(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char n = s[++i];
    // An unknown escape gives the character itself, which also turns a doubled backslash into one.
    out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n == 's' ? ' ' : n;
  }
  return out;
}

bool IsPictureExtension(const std::string& ext) {
  for (const char* e : {".bmp", ".emf", ".wmf", ".jpg", ".jpeg", ".gif", ".png", ".svg"})
    if (ext == e) return true;
  return false;
}

bool IsDocumentExtension(const std::string& ext) {
  for (const char* e : {".rtf", ".doc", ".docx", ".odt", ".cod", ".wri", ".txt"})
    if (ext == e) return true;
  return false;
}

// Files that would start a program when opened: anything executable, desktop
// entries, and the program and script types of other systems.
bool IsProgramFile(const std::string& path) {
  // The name alone is enough here, whether or not the file exists or has execute rights.
  for (const char* e : {".desktop", ".exe", ".com", ".bat", ".cmd", ".scr", ".msi", ".pif", ".vbs", ".vbe", ".js",
                        ".jse", ".wsf", ".ps1", ".jar", ".sh", ".run", ".appimage", ".lnk", ".url"})
    if (Extension(path) == e) return true;
  struct stat st{};
  // stat follows links, so a link to an executable counts too. Folders are left out by S_ISREG,
  // since their execute bits only mean that they may be entered.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

void OpenLocalTarget(const std::string& target) {
  THyperlinkServices& services = GetHyperlinkServices();
  if (services.ActivateOpenDocument(target)) return;
  const std::string ext = Extension(target);
  // Bit 8 of LoadSaveFlags lets the program open documents and pictures itself. This comes before
  // the program test, so a ".txt" file with an execute bit still opens as a document.
  if ((FileHelperSettings().LoadSaveFlags & (1u << 8)) && (IsDocumentExtension(ext) || IsPictureExtension(ext))) {
    services.OpenDocumentPath(target);
    return;
  }
  if (IsProgramFile(target)) {
    ErrorMsgFmtW(Txt(txtProgramLinkRefused), Utf8ToUtf16(target));
    return;
  }
  // Must be set before the question is shown, so that No is its default button.
  MessageDlgInfo.DefaultButton = biNo;
  if (ShowOptionalMessageFmtW(Txt(txtOptOpenPossiblyHarmful), Utf8ToUtf16(target), mkConfirm, 11) != idYes) return;
  if (ShellOpen(target) <= 32) ErrorMsgFmtW(Txt(txtUnableToOpenLink), Utf8ToUtf16(target));
}

}  // namespace

bool IsShortcutFile(const std::string& path) { return Extension(path) == ".lnk"; }

// Gives back the path itself when the file cannot be read, lacks the header as its first line or
// names no target, so a caller can pass in an ordinary file.
std::string ResolveShortcut(const std::string& path) {
  TStringList lines;
  try {
    lines.LoadFromFile(path);
  } catch (const Exception&) {
    return path;
  }
  if (lines.Count() == 0 || lines[0] != "[Desktop Entry]") return path;
  std::string url, arguments;
  for (int i = 1; i < lines.Count(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("URL=", 0) == 0) url = UnescapeValue(l.substr(4));
    else if (l.rfind(std::string(kLinkArguments) + "=", 0) == 0)
      arguments = UnescapeValue(l.substr(std::string(kLinkArguments).size() + 1));
  }
  // Arguments in portable form take precedence over the URL: they are resolved against the present
  // folders, while the URL holds the absolute path from when the link was made.
  if (!arguments.empty() && arguments[0] == '%') return DecodePortablePath(arguments);
  if (url.empty()) return path;
  return StartsWithNoCase(url, "file:") ? LocalPathOf(url) : url;
}

bool CreateShellLink(const std::string& linkFile, const std::string& target, const std::string& arguments,
                     const std::string& description, const std::string& workingFolder) {
  // Without a "/", rfind gives npos and adding 1 wraps to 0, so the whole string is the name.
  std::string name = linkFile.substr(linkFile.rfind('/') + 1);
  if (IsShortcutFile(name)) name.resize(name.size() - 4);
  std::string text = "[Desktop Entry]\nType=Link\nName=" + EscapeValue(name) + "\n";
  text += "URL=" + EscapeValue(!target.empty() && target[0] == '/' ? "file://" + PercentEncodePath(target) : target) + "\n";
  if (!arguments.empty()) text += std::string(kLinkArguments) + "=" + EscapeValue(arguments) + "\n";
  if (!description.empty()) text += "Comment=" + EscapeValue(description) + "\n";
  if (!workingFolder.empty()) text += "Path=" + EscapeValue(workingFolder) + "\n";
  try {
    SaveStringToFile(linkFile, TStringList::EncodeText(text));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool BrowseForFolder(const std::string& title, std::string& folder) {
  std::string chosen = ExcludeTrailingBackslash(folder);
  // On cancel the caller's folder stays untouched.
  if (!ChooseFolder(title, chosen)) return false;
  folder = chosen;
  return true;
}

// Answers in the manner of ShellExecute, where values above 32 mean success: 2 for an empty or
// missing path, 31 when the desktop could not open it, 42 when it did.
int32_t ShellOpen(const std::string& path) {
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 2;
  return DesktopOpenFile(CanonicalPath(path)) ? 42 : 31;
}

void ShowInExplorer(const std::string& path) {
  const std::string p = ExcludeTrailingBackslash(path);
  const size_t slash = p.rfind('/');
  // The parent of "/a" is "/", and that of a bare name is the current folder. It is opened when
  // the entry is missing or the desktop cannot show it.
  const std::string parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0 || !DesktopShowItem(p)) ShellOpen(parent);
}

// Takes the Windows CSIDL numbers and creates the folder if needed. An unlisted number or a folder
// that cannot be created gives an empty string.
std::string GetShellFolder(int32_t csidl) {
  TSpecialFolder f;
  switch (csidl) {
    case 0: case 16: f = TSpecialFolder::sfDesktop; break;
    case 5: f = TSpecialFolder::sfDocuments; break;
    case 26: f = TSpecialFolder::sfAppData; break;
    case 32: f = TSpecialFolder::sfCache; break;
    case 35: f = TSpecialFolder::sfCommonData; break;
    case 39: f = TSpecialFolder::sfPictures; break;
    case 40: f = TSpecialFolder::sfHome; break;
    default: return std::string();
  }
  const std::string p = GetSpecialFolder(f);
  return CreateDirectoryPath(p) ? p : std::string();
}

void OpenHyperlink(const std::string& target) {
  const std::string t = Trim(target);
  if (t.empty()) return;
  const bool at = t.find('@') != std::string::npos;
  const bool slashes = t.find("//") != std::string::npos;
  if (IsWebAddress(t) && (!at || slashes)) {
    std::string url = EnsureUrlScheme(t);
    // The desktop needs the scheme that "www" stands for.
    if (StartsWithNoCase(url, "www")) url = "http://" + url;
    const std::string scheme = LowerCaseAscii(url.substr(0, url.find(':')));
    if (scheme == "file") {
      OpenLocalTarget(LocalPathOf(url));
      return;
    }
    // Another scheme leaves this block without returning and reaches the last line, where the text
    // is treated as a local path.
    if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto") {
      if (!DesktopOpenUrl(url)) {
        // The address goes to the clipboard so that the user can still paste it into a browser.
        GetHyperlinkServices().SetClipboardText(url);
        ErrorMsgFmtW(Txt(txtErrorLaunchingBrowser), Utf8ToUtf16(url));
      }
      return;
    }
  } else if (IsWebAddress(t)) {
    const std::string mail = StartsWithNoCase(t, "mailto:") ? t : "MAILTO:" + t;
    if (!DesktopOpenUrl(mail)) ErrorMsg(Txt(txtErrorLaunchingMail));
    return;
  }
  OpenLocalTarget(StartsWithNoCase(t, "file:") ? LocalPathOf(t) : t);
}

void PlayMessageSound(uint32_t kind) { SystemBeep(); }

bool IsKeyDown(uint16_t key) { return IsVirtualKeyDown(key); }

// The bits add up: Shift with the left mouse button gives 1 + 8 = 9.
uint32_t GetAsyncModifierState() {
  uint32_t s = 0;
  if (IsVirtualKeyDown(VK_SHIFT)) s |= 1;
  if (IsVirtualKeyDown(VK_CONTROL)) s |= 4;
  if (IsVirtualKeyDown(VK_LBUTTON)) s |= 8;
  if (IsVirtualKeyDown(VK_RBUTTON)) s |= 16;
  return s;
}

int32_t ThemedPaddedBorder() { return 0; }

// count is in elements, not bytes; 0 writes nothing.
void FillUndefined(uint32_t* values, size_t count) { std::fill(values, values + count, 0x80000000u); }
