/*
 * Tests what happens when the user follows a link, and the small helpers around shortcuts, the
 * file manager and folder choice. OpenHyperlink sends web and mail addresses to the desktop,
 * offers documents to the program first and asks before opening other local files, but never
 * starts a program. Nothing really opens: scripts record the desktop requests and message boxes
 * and give the answers, while TRecordingServices notes what is asked of the program itself.
 * Answers must therefore be loaded before the call that uses them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/files/PortablePaths.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"

namespace shellutilstest {

namespace fs = std::filesystem;

namespace {

// Records what a hyperlink asked of the dispatcher and the clipboard.
struct TRecordingServices : THyperlinkServices {
  std::string OpenDocument;  // a document open under this path
  // Keeps all three kinds of call in one list, so their order can be compared too.
  std::vector<std::string> Log;
  // Returning false for any other path lets the caller go on to its next way of opening it.
  bool ActivateOpenDocument(const std::string& path) override {
    if (path != OpenDocument) return false;
    Log.push_back("activate " + path);
    return true;
  }
  bool OpenDocumentPath(const std::string& path) override {
    Log.push_back("open " + path);
    return true;
  }
  void SetClipboardText(const std::string& text) override { Log.push_back("clipboard " + text); }
};

struct ShellUtilsTest : TFolderFixture {
  TRecordingServices Services;
  // Both scripts are shared objects, and Begin loads the answers and starts a new record. Tests
  // that count requests or boxes rely on that.
  TShellScript& Shell = TShellScript::Instance();
  TMessageBoxScript& Boxes = TMessageBoxScript::Instance();
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    RegisterHyperlinkServices(&Services);
  }
  // The desktop requests as "action target".
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const TShellRequest& r : Shell.Requests()) {
      // Indexed by the numeric value of the action, so the words must stay in the order of
      // TShellAction, and a new action needs a word here.
      static const char* names[] = {"url", "file", "show", "start", "folder", "beep"};
      out.push_back(std::string(names[static_cast<int>(r.Action)]) + " " + r.Target);
    }
    return out;
  }
};

TEST_F(ShellUtilsTest, WebAndMailAddressesOpenWithoutAQuestion) {
  struct Case {
    const char* target;
    const char* request;
  } cases[] = {
      {" https://example.com/a?b=1 ", "url https://example.com/a?b=1"},
      {"www.example.com", "url http://www.example.com"},
      {"example.org", "url http://example.org"},
      {"ftp://ftp.example.net/pub", "url ftp://ftp.example.net/pub"},
      {"john@example.com", "url MAILTO:john@example.com"},
      {"mailto:jane@example.com", "url mailto:jane@example.com"},
      {"http://user@host.example.com/", "url http://user@host.example.com/"},
  };
  for (const Case& c : cases) {
    Shell.Begin({true});
    OpenHyperlink(c.target);
    EXPECT_EQ(Requests(), (std::vector<std::string>{c.request})) << c.target;
  }
  EXPECT_TRUE(Boxes.Shown().empty());
}

TEST_F(ShellUtilsTest, ABrowserThatFailsLeavesTheAddressOnTheClipboard) {
  Shell.Begin({false});
  OpenHyperlink("https://example.com/");
  // The address would be lost with the failed browser, so it goes to the clipboard as well as into
  // the message.
  EXPECT_EQ(Services.Log, (std::vector<std::string>{"clipboard https://example.com/"}));
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_NE(Boxes.Shown()[0].Text.find("https://example.com/"), std::string::npos);
  EXPECT_NE(Boxes.Shown()[0].Text.find("Error launching Web browser."), std::string::npos);
  // Only the desktop script starts afresh; the boxes keep counting, so the mail error is the
  // second one.
  Shell.Begin({false});
  OpenHyperlink("x@example.com");
  ASSERT_EQ(Boxes.Shown().size(), 2u);
  EXPECT_EQ(Boxes.Shown()[1].Text, Txt(txtErrorLaunchingMail));
}

TEST_F(ShellUtilsTest, LocalFilesOpenOnlyAfterTheQuestion) {
  const std::string file = Folders.Path("documents/notes.pdf");
  WriteFileBytes(file, "%PDF");
  // Declining must stop everything before the desktop is asked.
  Boxes.Begin({7});  // No
  OpenHyperlink(file);
  EXPECT_TRUE(Shell.Requests().empty());
  ASSERT_EQ(Boxes.Shown().size(), 1u);
  EXPECT_NE(Boxes.Shown()[0].Text.find(file), std::string::npos);

  Boxes.Begin({6, 6, 6});  // Yes
  Shell.Begin({true, true, false});
  OpenHyperlink(file);
  OpenHyperlink("file://" + Folders.Path("documents/notes.pdf"));
  OpenHyperlink(Folders.Path("documents/picture.png"));  // missing: the error follows
  EXPECT_EQ(Requests(), (std::vector<std::string>{"file " + file, "file " + file}));
  // Three questions come first, one for each link, and the error for the missing file is the
  // fourth box.
  ASSERT_EQ(Boxes.Shown().size(), 4u);
  EXPECT_NE(Boxes.Shown()[3].Text.find("Unable to open"), std::string::npos);
}

TEST_F(ShellUtilsTest, ProgramsAreNeverStartedFromALink) {
  const std::string script = Folders.Path("documents/run-me");
  WriteFileBytes(script, "#!/bin/sh\n");
  // The script has no extension and is known by its execute permission, while the desktop entry is
  // not made executable here; each has to be caught in its own way.
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const std::string entry = Folders.Path("documents/app.desktop");
  WriteFileBytes(entry, "[Desktop Entry]\nExec=x\n");
  // Yes and success are ready for every link, so a program that slipped through would show up
  // among the requests.
  Boxes.Begin({6, 6, 6});
  Shell.Begin({true, true, true});
  for (const std::string& t : {script, entry, std::string("file://") + script}) OpenHyperlink(t);
  EXPECT_TRUE(Shell.Requests().empty());
  ASSERT_EQ(Boxes.Shown().size(), 3u);
  // Position 0 means the box opens with the refusal: the user is told and not asked.
  for (const TShownMessage& m : Boxes.Shown()) EXPECT_EQ(m.Text.find("Kestrane does not start programs"), 0u);
}

TEST_F(ShellUtilsTest, DocumentsGoToTheProgramFirst) {
  const std::string doc = Folders.Path("documents/letter.rtf");
  WriteFileBytes(doc, "{\\rtf1}");
  Services.OpenDocument = doc;
  OpenHyperlink(doc);
  // The open document comes to the front without a question, and no second copy is opened.
  EXPECT_EQ(Services.Log, (std::vector<std::string>{"activate " + doc}));
  // Not open: with the option, the dispatcher opens documents and pictures.
  Services.OpenDocument.clear();
  Services.Log.clear();
  // Bit 8 of the flags, value 256, is the option that lets the program open such files itself.
  FileHelperSettings().LoadSaveFlags |= 1u << 8;
  OpenHyperlink(doc);
  // This file is never made, and its extension is in capitals: the kind is judged from the name
  // alone, regardless of case.
  OpenHyperlink(Folders.Path("documents/photo.JPG"));
  EXPECT_EQ(Services.Log,
            (std::vector<std::string>{"open " + doc, "open " + Folders.Path("documents/photo.JPG")}));
  EXPECT_TRUE(Boxes.Shown().empty());
  EXPECT_TRUE(Shell.Requests().empty());
}

TEST_F(ShellUtilsTest, ShortcutsRoundTripWithTheirTargets) {
  // The comma, the blanks and the percent sign could each be taken for syntax, either of the
  // shortcut file or of a portable path.
  const std::string doc = UserDataPath("My Report, 100%.rtf");
  const std::string link = Folders.Path("documents/Report.rtf.lnk");
  // The shortcut stores the full target and also its portable form, here "%My Report, 100%.rtf".
  ASSERT_TRUE(CreateShellLink(link, doc, EncodePortablePath(doc), "", Folders.Path("documents/")));
  EXPECT_TRUE(IsShortcutFile(link));
  EXPECT_TRUE(IsShortcutFile("/x/A.LNK"));
  EXPECT_FALSE(IsShortcutFile("/x/a.lnk.rtf"));
  EXPECT_EQ(ResolveShortcut(link), doc);
  // The portable arguments follow the user data folder; the target alone does not.
  SetUserDataFolder(Folders.Path("moved"));
  fs::create_directories(Folders.Path("moved"));
  ResetProgramFolders();
  // The portable form wins over the stored target and is resolved against the new folder. The
  // document is not there, so resolving does not require the file to exist.
  EXPECT_EQ(ResolveShortcut(link), Folders.Path("moved/My Report, 100%.rtf"));
  const std::string plain = Folders.Path("documents/plain.lnk");
  // With no portable arguments the target is used as it stands. The backslash in it and the line
  // break in the description must not upset the reading.
  ASSERT_TRUE(CreateShellLink(plain, "/srv/a\\b c.rtf", "", "A\ndescription", ""));
  EXPECT_EQ(ResolveShortcut(plain), "/srv/a\\b c.rtf");
  // Anything unreadable gives the shortcut's own path.
  WriteFileBytes(Folders.Path("documents/bad.lnk"), "garbage");
  EXPECT_EQ(ResolveShortcut(Folders.Path("documents/bad.lnk")), Folders.Path("documents/bad.lnk"));
  EXPECT_EQ(ResolveShortcut(Folders.Path("documents/none.lnk")), Folders.Path("documents/none.lnk"));
}

TEST_F(ShellUtilsTest, ShowingAFileOpensItsFolderWhenNeeded) {
  const std::string file = Folders.Path("documents/a.txt");
  WriteFileBytes(file, "a");
  // The second call uses two answers: the failed attempt to show the file, then the opening of its
  // folder.
  Shell.Begin({true, false, true});
  ShowInExplorer(file);                             // the file manager shows it
  ShowInExplorer(file);                             // no file manager: the folder opens
  ShowInExplorer(Folders.Path("documents/gone.txt"));  // missing: its folder opens
  // The missing file is never passed to the file manager, so its single request is for the folder.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"show " + file, "show " + file,
                                                  "file " + Folders.Path("documents"),
                                                  "file " + Folders.Path("documents")}));
  EXPECT_EQ(ShellOpen(Folders.Path("documents/gone.txt")), 2);
}

TEST_F(ShellUtilsTest, FoldersKeysAndSmallHelpers) {
  EXPECT_EQ(GetShellFolder(5), Folders.Path("documents/"));
  EXPECT_EQ(GetShellFolder(39), Folders.Path("pictures/"));
  EXPECT_EQ(GetShellFolder(35), Folders.Path("common/"));
  // An unknown number gives an empty string, not a default folder.
  EXPECT_EQ(GetShellFolder(12345), "");
  Shell.Begin({true});
  Shell.PushFolder("/picked");
  std::string folder = "/start/";
  EXPECT_TRUE(BrowseForFolder("Choose", folder));
  EXPECT_EQ(folder, "/picked");
  // The string is both start folder and result; the start is handed over without its trailing
  // slash.
  EXPECT_EQ(Shell.Requests()[0].Target, "/start");
  // Only one folder was queued, so this second call counts as cancelled and must leave the string
  // as it was.
  EXPECT_FALSE(BrowseForFolder("Choose", folder));  // cancelled
  EXPECT_EQ(folder, "/picked");
  PlayMessageSound(0x30);
  EXPECT_EQ(Shell.Requests().back().Action, TShellAction::saBeep);
  EXPECT_EQ(GetAsyncModifierState(), 0u);
  EXPECT_FALSE(IsKeyDown('A'));
  EXPECT_EQ(ThemedPaddedBorder(), 0);
  uint32_t values[4] = {1, 2, 3, 4};
  FillUndefined(values, 3);
  EXPECT_EQ(values[0], 0x80000000u);
  EXPECT_EQ(values[2], 0x80000000u);
  // The count is 3 of 4 elements; the last one proves that nothing is written beyond it.
  EXPECT_EQ(values[3], 4u);
}

}  // namespace

}  // namespace shellutilstest
