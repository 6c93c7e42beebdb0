/*
 * Registers the program's file types in two places, or takes them out of both: registry keys under
 * HKCR, and a desktop entry with a MIME package in the per-user data folder. One table of file
 * types drives everything, so registering and removing walk the same names. The desktop's cache
 * tools are started last, once the two files have been written or deleted. A file that cannot be
 * written is passed over and the run goes on.
 */
#include "foundation/files/FileAssociations.h"

#include <unistd.h>

#include <filesystem>

#include "foundation/texts/TextLocalization.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

// Slots left out of the extension and MIME lists are null, and the loops over them skip nulls. The
// order matters: MimePackage starts at index 1, so the ordinary document types must stay first,
// and each later entry needs its first extension and first MIME type filled.
const TFileTypeDef FileTypeDefs[3] = {
    {"Kestrane.Document",
     txtFileTypeDocument,
     {"doc", "docx", "rtf", "txt", "wri"},
     {"application/msword", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      "application/rtf", "text/rtf", "text/plain", "application/x-mswrite"}},
    {"Kestrane.EncryptedDocument", txtFileTypeEncryptedDocument, {"cod"}, {"application/x-kestrane-encrypted-document"}},
    {"Kestrane.DocumentProject", txtFileTypeDocumentProject, {"kdpr"}, {"application/x-kestrane-document-project"}},
};

namespace {

constexpr auto HKCR = TRegistryRoot::HKEY_CLASSES_ROOT;

}  // namespace

// Two layers of escaping are applied, the command-line one first. A folder named a$b becomes a\$b
// and gets quotes around it, then the text layer doubles the backslash, giving "a\\$b". Swapping
// the passes would leave the backslashes of the first one single.
std::string DesktopExecArgument(const std::string& arg) {
  std::string quoted;
  // An empty argument still needs a pair of quotes, or it would vanish from the command line.
  bool needsQuotes = arg.empty();
  for (char c : arg) {
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos) needsQuotes = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  if (needsQuotes) quoted = "\"" + quoted + "\"";
  std::string out;
  for (char c : quoted) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '%')
      out += "%%";
    else
      out += c;
  }
  return out;
}

namespace {

// Works character by character, so the "&" of an entity it has just written is not escaped again.
std::string XmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A failure to create the folder is not tested here, because the save that follows then fails too
// and ends in the handler.
void WriteTextFile(const std::string& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  try {
    SaveFileAtomically(path, text.data(), text.size());
  } catch (const Exception&) {
    // The desktop keeps what it knew.
  }
}

// Every MIME type is followed by ";", the last one included, as lists in desktop entries are
// written. The "%F" is appended after the program path has been escaped, since DesktopExecArgument
// would double its percent sign.
std::string DesktopEntry(const std::string& program) {
  std::string mimeTypes;
  for (const TFileTypeDef& t : FileTypeDefs)
    for (const char* m : t.MimeTypes)
      if (m) mimeTypes += std::string(m) + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kestrane Word Processor\n"
         // Only for opening files: the installer's launcher is the menu's one entry.
         "NoDisplay=true\n"
         "Exec=" +
         DesktopExecArgument(program) +
         " %F\n"
         "Terminal=false\n"
         "Categories=Office;WordProcessor;\n"
         "MimeType=" +
         mimeTypes + "\n";
}

std::string MimePackage() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  // The program's own kinds of files; the others are the desktop's.
  for (size_t i = 1; i < std::size(FileTypeDefs); ++i) {
    const TFileTypeDef& t = FileTypeDefs[i];
    xml += std::string("  <mime-type type=\"") + t.MimeTypes[0] + "\">\n";
    xml += "    <comment>" + XmlEscaped(Txt(t.DescriptionId)) + "</comment>\n";
    xml += std::string("    <glob pattern=\"*.") + t.Extensions[0] + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

}  // namespace

// The relative part is appended directly, so the folder text has to end with "/".
std::string DesktopEntryPath() { return GetSpecialFolder(TSpecialFolder::sfAppData) + "applications/kestrane-kdr.desktop"; }

std::string MimePackagePath() { return GetSpecialFolder(TSpecialFolder::sfAppData) + "mime/packages/kestrane-kdr.xml"; }

void RegisterFileAssociations(bool remove) {
  const std::string program = ProgramPath();
  const std::string quoted = "\"" + program + "\"";
  for (const TFileTypeDef& t : FileTypeDefs) {
    const std::string key = t.ProgId;
    if (remove) {
      RegDeleteKey(HKCR, key);
    } else {
      RegWriteString(HKCR, key, "", Txt(t.DescriptionId));
      RegWriteString(HKCR, key + "\\DefaultIcon", "", program + ",1");
      // The quotes around both the program and "%1" keep paths with blanks together as one
      // argument each.
      RegWriteString(HKCR, key + "\\shell\\open\\command", "", quoted + " \"%1\"");
      RegWriteString(HKCR, key + "\\shell\\print\\command", "", quoted + " /p \"%1\"");
      RegWriteString(HKCR, key + "\\shell\\printto\\command", "", quoted + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    }
  }
  for (const TFileTypeDef& t : FileTypeDefs)
    for (const char* ext : t.Extensions) {
      if (!ext) continue;
      // The ProgId is added as a value beside those of other programs, so removal deletes just
      // that value and leaves the rest of the extension's key alone.
      const std::string key = std::string(".") + ext + "\\OpenWithProgIds";
      if (remove)
        RegDeleteValue(HKCR, key, t.ProgId);
      else
        RegWriteString(HKCR, key, t.ProgId, "");
    }
  if (remove) {
    ::unlink(DesktopEntryPath().c_str());
    ::unlink(MimePackagePath().c_str());
  } else {
    WriteTextFile(DesktopEntryPath(), DesktopEntry(program));
    WriteTextFile(MimePackagePath(), MimePackage());
  }
  // The desktop's caches of both, where the desktop has the tools.
  const std::string data = GetSpecialFolder(TSpecialFolder::sfAppData);
  // Both tools run after removal as well, so that the caches drop the deleted entries.
  StartProgram("update-mime-database", {data + "mime"});
  StartProgram("update-desktop-database", {data + "applications"});
}
