/*
 * Registers the program for its document types, checks what was written, then removes it all
 * again. Registration has two sides, both covered here: keys under the classes root of the
 * registry, and a desktop entry with a MIME package on disk, after which the desktop's update
 * tools are started. A second test covers the quoting of the program path in the desktop entry.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/FileAssociations.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "tests/support/TestSupport.h"

namespace fileassociationstest {

namespace {

constexpr auto HKCR = TRegistryRoot::HKEY_CLASSES_ROOT;

std::string Read(const std::string& key, const std::string& name = "") {
  std::string v;
  return RegReadString(HKCR, key, name, v) ? v : "<none>";
}

TEST(FileAssociations, RegistersAndRemovesEveryKind) {
  TTempFolders tmp;
  // Another program's claim on an extension is left alone.
  RegWriteString(HKCR, ".rtf\\OpenWithProgIds", "Other.Editor", "");
  // The argument false registers, true removes.
  RegisterFileAssociations(false);
  // The program path is quoted, as is each "%1", so that a path with blanks stays one argument.
  const std::string q = "\"" + ProgramPath() + "\"";
  EXPECT_EQ(Read("Kestrane.Document"), "Kestrane Document");
  EXPECT_EQ(Read("Kestrane.EncryptedDocument"), "Kestrane Encrypted Document");
  EXPECT_EQ(Read("Kestrane.DocumentProject"), "Kestrane Document Project");
  EXPECT_EQ(Read("Kestrane.Document\\DefaultIcon"), ProgramPath() + ",1");
  EXPECT_EQ(Read("Kestrane.DocumentProject\\shell\\open\\command"), q + " \"%1\"");
  EXPECT_EQ(Read("Kestrane.Document\\shell\\print\\command"), q + " /p \"%1\"");
  EXPECT_EQ(Read("Kestrane.EncryptedDocument\\shell\\printto\\command"), q + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
  for (const char* ext : {".doc", ".docx", ".rtf", ".txt", ".wri"})
    EXPECT_EQ(Read(std::string(ext) + "\\OpenWithProgIds", "Kestrane.Document"), "") << ext;
  EXPECT_EQ(Read(".cod\\OpenWithProgIds", "Kestrane.EncryptedDocument"), "");
  EXPECT_EQ(Read(".kdpr\\OpenWithProgIds", "Kestrane.DocumentProject"), "");

  const std::string entry = ReadFileBytes(DesktopEntryPath());
  // The line breaks on both sides make sure that the whole Exec line matches, not just a part of
  // it.
  EXPECT_NE(entry.find("\nExec=" + DesktopExecArgument(ProgramPath()) + " %F\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/msword;"), std::string::npos);
  EXPECT_NE(entry.find("application/x-kestrane-document-project;"), std::string::npos);
  const std::string mime = ReadFileBytes(MimePackagePath());
  EXPECT_NE(mime.find("<comment>Kestrane Encrypted Document</comment>"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.kdpr\"/>"), std::string::npos);
  // The XML check runs only where xmllint is installed; elsewhere it is skipped without failing
  // the test.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + MimePackagePath() + "'").c_str()), 0);
  }

  // The desktop is asked to read them again.
  const auto& started = TShellScript::Instance().Requests();
  // ASSERT, because the next lines index both requests. Their order is checked too: the MIME
  // database comes before the desktop database.
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].Target, "update-mime-database");
  EXPECT_EQ(started[0].Arguments, std::vector<std::string>{GetSpecialFolder(TSpecialFolder::sfAppData) + "mime"});
  EXPECT_EQ(started[1].Target, "update-desktop-database");

  // Removal deletes the program's own keys and both files, but under a shared extension only its
  // own value, so the other editor's entry survives.
  RegisterFileAssociations(true);
  EXPECT_FALSE(RegKeyExists(HKCR, "Kestrane.Document"));
  EXPECT_FALSE(RegKeyExists(HKCR, "Kestrane.DocumentProject"));
  EXPECT_EQ(Read(".rtf\\OpenWithProgIds", "Kestrane.Document"), "<none>");
  EXPECT_EQ(Read(".rtf\\OpenWithProgIds", "Other.Editor"), "");
  EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath()));
  EXPECT_FALSE(std::filesystem::exists(MimePackagePath()));
}

// A blank, "$", a backquote or a quote puts the path in quotes. The last three also get a
// backslash, which is itself doubled because the entry is unescaped twice: first as a string
// value, then as a quoted argument. So "$" ends up behind two backslashes.
TEST(FileAssociations, DesktopCommandsAreQuotedAndEscaped) {
  EXPECT_EQ(DesktopExecArgument("/opt/kestrane/kdr"), "/opt/kestrane/kdr");
  EXPECT_EQ(DesktopExecArgument("/home/u/My Apps/kdr"), "\"/home/u/My Apps/kdr\"");
  EXPECT_EQ(DesktopExecArgument("/a/$b`c/kdr"), "\"/a/\\\\$b\\\\`c/kdr\"");
  EXPECT_EQ(DesktopExecArgument("/a/\"x\"/kdr"), "\"/a/\\\\\"x\\\\\"/kdr\"");
  // "%" starts a field code in an Exec line, so a literal one is doubled. That alone needs no
  // quotes.
  EXPECT_EQ(DesktopExecArgument("/a/100%/kdr"), "/a/100%%/kdr");
}

}  // namespace

}  // namespace fileassociationstest
