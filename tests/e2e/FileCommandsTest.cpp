// The File commands in the running program: saving by hot key, Save As in
// other formats and reading the files back, the question when a changed
// document closes, reopening from the recent list, saving over a link, a
// zip of two documents, Close and Delete, sending by e-mail and document
// projects.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/ZipReader.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/FileList.h"
#include "platform/base/Streams.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/forms/BatchConversionForm.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/dialogs/documents/TextConvDialog.h"
#include "ui/dialogs/documents/WebPageDialog.h"

namespace filecommandstest {

namespace {

namespace fs = std::filesystem;

// Runs File commands by key, menu and scripted dialog in a RunKdr session on temporary folders,
// then compares the document in memory with what is on disk. A command does not return until its
// dialogs are done, so what it will ask is prepared first: ChooseFile queues a file dialog,
// TModalDriver steps for a form, Answer the replies to message boxes, and TShellScript the
// outcomes of launched programs. Message boxes gather in Shown through the whole session, so its
// counts and indexes go on from one command to the next.
constexpr uint16_t vkF4 = 0x73, vkF12 = 0x7B;

// The next file dialog goes to the folder of the path and takes its name,
// with the file type when given.
void ChooseFile(const std::string& path, int32_t type = 0) {
  TFileDialogScript& script = TFileDialogScript::Instance();
  // Calls can follow each other in one test: a script already active is kept, and the new step is
  // added to it.
  if (!script.Active()) script.Begin();
  // Captured by value, because the step runs when a dialog opens, after this function has
  // returned.
  script.Push([path, type](TRunningFileDialog& d) {
    // Splits at the last slash: /t/documents/a.rtf gives the folder /t/documents and the name
    // a.rtf.
    const size_t slash = path.rfind('/');
    d.SetFolder(path.substr(0, slash));
    if (type) d.SelectType(type);
    d.SelectFiles({path.substr(slash + 1)});
    d.Accept();
  });
}

// The first item below the menu item whose caption holds the text.
TMenuItem* FindByCaption(TMenuItem* root, const std::string& text) {
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    // A match needs a click handler, so an item without one is not returned even when its caption
    // holds the text, though its own items are still searched. The search goes depth first, in
    // menu order.
    if (item->Caption().find(text) != std::string::npos && item->OnClick) return item;
    if (TMenuItem* found = FindByCaption(item, text)) return found;
  }
  return nullptr;
}

std::vector<std::string> ZipMembers(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  // Opened with "/", the archive lists a member first.rtf as /first.rtf.
  TUnpackedZip zip(file, "/");
  std::vector<std::string> names;
  for (int i = 0; i < zip.Count(); ++i) names.push_back(zip.Strings(i));
  return names;
}

TEST(FileCommands, CtrlSSavesTheTypedTextIntoTheDocumentsFile) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // The caret starts at the top of the document, so the typed text lands before the old: "Hello
    // " and "world." give "Hello world."
    kdr.Type("Hello ");
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_FALSE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_EQ(kdr.ReadDocumentText(path), "Hello world.");
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

// The document's file was made read-only while it was open: Ctrl+S says so
// and leaves the file as it was (a rename used to replace it); the changes
// stay, and Save As puts them under another name.
TEST(FileCommands, CtrlSOverAFileMadeReadOnlyKeepsTheFileAndTheChanges) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  // Kept to compare the file byte for byte after the refused save and again after Save As.
  const std::string original = MakeRtf({"world."});
  WriteFileBytes(path, original);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Type("Hello ");
    ::chmod(path.c_str(), 0444);
    kdr.Answer({idOK});
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("is read-only"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_TRUE(DocState(doc).Modified);
    EXPECT_EQ(kdr.DocText(doc), "Hello world.");
    const std::string copy = tmp.Path("documents/copy.rtf");
    ChooseFile(copy);
    kdr.Key(vkF12);
    kdr.Idle();
    EXPECT_EQ(DocFiles(doc).FilePath, copy);
    EXPECT_FALSE(DocState(doc).Modified);
    EXPECT_EQ(kdr.ReadDocumentText(copy), "Hello world.");
    EXPECT_EQ(ReadFileBytes(path), original);
  }));
  ::chmod(path.c_str(), 0644);
}

TEST(FileCommands, SaveAsWritesEachFormatAndTheFileReadsBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Round trip."}));
  // The save dialog's types: RTF, DOC, DOCX, COD, TXT.
  struct TCase {
    const char* Name;
    int32_t Type;
    int32_t Format;
  };
  // Type is the position in the list above, counted from one: DOC is 2, DOCX 3, TXT 5. Plain text
  // stands last, which leaves the document on as.txt for the check after the web page.
  const TCase cases[] = {{"as.doc", 2, dfDoc}, {"as.docx", 3, dfDocx}, {"as.txt", 5, dfPlainText}};
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Each round starts from the file of the round before, since Save As moves the document: rtf
    // to doc, doc to docx, docx to txt.
    for (const TCase& c : cases) {
      const std::string target = tmp.Path(std::string("documents/") + c.Name);
      ChooseFile(target, c.Type);
      // Plain text asks its encoding while the default encoding is "ask".
      TModalDriver encoding;
      if (c.Format == dfPlainText)
        encoding.Then([] {
          TTextConvForm* form = FindOpenForm<TTextConvForm>();
          ASSERT_NE(form, nullptr);
          SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
        });
      kdr.Key(vkF12);
      kdr.Idle();
      if (c.Format == dfPlainText) {
        // Shows that the encoding form did come up; otherwise a save that never asked would pass
        // unnoticed.
        EXPECT_TRUE(encoding.Done());
      }
      EXPECT_EQ(DocFiles(*doc).FilePath, target) << c.Name;
      EXPECT_EQ(DocFiles(*doc).Format, c.Format) << c.Name;
      EXPECT_EQ(kdr.ReadDocumentText(target), "Round trip.") << c.Name;
    }
    // A web page is a copy: the document stays on its file.
    const std::string page = tmp.Path("documents/page.html");
    ChooseFile(page);
    TModalDriver web;
    web.Then([] {
      TSaveAsWebForm* form = FindOpenForm<TSaveAsWebForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAsWebPage));
    EXPECT_TRUE(web.Done());
    // The raw page is searched as well as read back, so that the text is known to stand in the
    // HTML unbroken.
    EXPECT_NE(ReadFileBytes(page).find("Round trip."), std::string::npos);
    EXPECT_EQ(kdr.ReadDocumentText(page), "Round trip.");
    EXPECT_EQ(DocFiles(*doc).FilePath, tmp.Path("documents/as.txt"));
    // Each written file opens as a document of its own.
    ChooseFile(tmp.Path("documents/as.docx"));
    ASSERT_TRUE(kdr.ClickMenu(cmdOpen));
    // as.docx is no longer the first document's file, which is as.txt by now, so it opens as a
    // second document.
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).Format, dfDocx);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Round trip.");
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

TEST(FileCommands, ClosingAChangedDocumentAsksAndCancelKeepsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Kept."}));
  // The bytes before any typing, to show at the end that neither Cancel nor No wrote to the file.
  const std::string before = ReadFileBytes(path);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Changed ");
    kdr.Answer({idCancel});
    kdr.Key('W', ssCtrl);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("has been modified"), std::string::npos) << kdr.Shown()[0].Text;
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    // Ctrl+F4 asks the same; No closes without saving.
    kdr.Answer({idNo});
    kdr.Key(vkF4, ssCtrl);
    kdr.Idle();
    // The count includes the cancelled question, so two means that Ctrl+F4 asked once.
    EXPECT_EQ(kdr.Shown().size(), 2u);
    EXPECT_TRUE(kdr.OpenDocs().empty());
    EXPECT_EQ(ReadFileBytes(path), before);
  }));
}

TEST(FileCommands, TheRecentListsReopenAClosedDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/recent.rtf");
  WriteFileBytes(path, MakeRtf({"Again."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Key('W', ssCtrl);
    kdr.Idle();
    ASSERT_TRUE(kdr.OpenDocs().empty());
    ASSERT_NE(kdr.MenuItem(1302), nullptr);
    // The whole main menu is searched, after the close, so any item that names the file and can be
    // clicked will do.
    TMenuItem* entry = FindByCaption(MainWindowMenus().Main->Items(), "recent.rtf");
    ASSERT_NE(entry, nullptr);
    entry->Click();
    kdr.Idle();
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Again.");
  }));
}

TEST(FileCommands, SavingADocumentOpenedThroughALinkChangesTheLinkedFile) {
  TTempFolders tmp;
  const std::string real = tmp.Path("documents/real.rtf");
  const std::string link = tmp.Path("documents/link.rtf");
  WriteFileBytes(real, MakeRtf({"text."}));
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  EXPECT_TRUE(RunKdr(tmp, {link}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("New ");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_FALSE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_EQ(kdr.ReadDocumentText(real), "New text.");
  }));
  struct stat st {};
  // lstat looks at the link itself where stat would follow it. A save that wrote a new file and
  // renamed it over link.rtf would leave a regular file here.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FileCommands, SaveAllAsZipHoldsBothDocumentsUnderTheirNames) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  const std::string zip = tmp.Path("documents/both.zip");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    // A change not yet saved goes into the zip through a copy.
    kdr.Type("Changed ");
    ChooseFile(zip);
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAllAsZip));
    // Zipping is not saving: the document keeps its change and still counts as modified.
    EXPECT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  ASSERT_TRUE(FileExists(zip));
  // The names carry no folders, just the root slash, and follow the order in which the documents
  // were opened.
  EXPECT_EQ(ZipMembers(zip), (std::vector<std::string>{"/first.rtf", "/second.rtf"}));
  // The own file is unchanged.
  EXPECT_EQ(ReadFileBytes(second), MakeRtf({"Two."}));
}

TEST(FileCommands, CloseAndDeleteAsksThenMovesTheFileToTheTrash) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/gone.rtf");
  WriteFileBytes(path, MakeRtf({"Bye."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Answer({idNo});
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseAndDelete));
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_TRUE(FileExists(path));
    kdr.Answer({idYes});
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseAndDelete));
    // Two questions have been recorded by now, so index 1 is the one answered with Yes.
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_NE(kdr.Shown()[1].Text.find(path), std::string::npos);
    EXPECT_NE(kdr.Shown()[1].Text.find("trash"), std::string::npos);
    EXPECT_TRUE(kdr.OpenDocs().empty());
    EXPECT_FALSE(FileExists(path));
    // IndexOf gives -1 for a name not in the list: the deleted file must not be offered for
    // reopening.
    EXPECT_EQ(RecentFileLists().RecentDocs.IndexOf(path), -1);
  }));
  // In the user's trash, with its information file.
  EXPECT_TRUE(FileExists(tmp.Path("data/Trash/files/gone.rtf")));
  // Files in this kind of trash come in pairs, and the .trashinfo part is what a file manager
  // needs to put the document back.
  EXPECT_TRUE(FileExists(tmp.Path("data/Trash/info/gone.rtf.trashinfo")));
}

TEST(FileCommands, SendingHandsTheFileToTheMailClientOrListsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear friend."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    // Stands in for launching programs: Begin takes the outcomes in turn, and Requests records
    // what would have been started.
    TShellScript& shell = TShellScript::Instance();
    // "xdg-email" takes the file as an attachment.
    shell.Begin({true});
    ASSERT_TRUE(kdr.ClickMenu(cmdSendByEmail));
    ASSERT_EQ(shell.Requests().size(), 1u);
    const TShellRequest mail = shell.Requests()[0];
    EXPECT_EQ(mail.Target, "xdg-email");
    ASSERT_EQ(mail.Arguments.size(), 4u);
    EXPECT_EQ(mail.Arguments[2], "--attach");
    EXPECT_EQ(FileNameOf(mail.Arguments[3]), "letter.rtf");
    // Name and contents are compared, not the path, so a copy made for sending is accepted too.
    EXPECT_EQ(ReadFileBytes(mail.Arguments[3]), ReadFileBytes(path));
    EXPECT_TRUE(kdr.Shown().empty());
    shell.End();
    // Without it, a mail address lists the file and the user is told.
    shell.Begin({false, true});
    kdr.Answer({idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdSendByEmail));
    // (The message box's alert sound is a request of its own.)
    std::vector<TShellRequest> handOvers;
    for (const TShellRequest& r : shell.Requests())
      if (r.Action != TShellAction::saBeep) handOvers.push_back(r);
    // The first is the failed xdg-email call, the second the mailto address tried after it.
    ASSERT_EQ(handOvers.size(), 2u);
    // rfind from position 0 can match at the very start alone, so this tests a prefix; the rest of
    // the address is left open.
    EXPECT_EQ(handOvers[1].Target.rfind("mailto:?subject=letter.rtf&body=", 0), 0u)
        << handOvers[1].Target;
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("could not be attached"), std::string::npos);
    // Neither: the error.
    shell.End();
    shell.Begin({false, false});
    kdr.Answer({idOK});
    ASSERT_TRUE(kdr.ClickMenu(cmdSendByEmail));
    ASSERT_EQ(kdr.Shown().size(), 2u);
    EXPECT_EQ(kdr.Shown()[1].Text, "Error launching mail client.");
    shell.End();
  }));
}

TEST(FileCommands, ANewProjectIsWrittenWithItsDocumentsAndClosesWithThem) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  const std::string project = tmp.Path("documents/work.kdpr");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    EXPECT_FALSE(kdr.MenuEnabled(cmdSaveProject));
    ChooseFile(project);
    ASSERT_TRUE(kdr.ClickMenu(cmdNewProject));
    ASSERT_TRUE(kdr.MenuEnabled(cmdSaveProject));
    kdr.Type("Changed ");
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveProject));
    EXPECT_FALSE(DocState(*kdr.ActiveDoc()).Modified);
    // The project file holds one path a line, with a star before the active document and no line
    // end after the last: first.rtf, CRLF, *second.rtf.
    EXPECT_EQ(ReadFileBytes(project), first + "\r\n*" + second);
    // Closing all documents offers to close the project; No keeps it.
    kdr.Answer({idNo});
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseAll));
    EXPECT_TRUE(kdr.OpenDocs().empty());
    // The documents were saved with the project, so closing them asks nothing and the one message
    // is about the project, named after work.kdpr without its extension.
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("\"work\""), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_TRUE(kdr.MenuEnabled(cmdCloseProject));
    // Opening the project brings its documents back, the active one last.
    kdr.Answer({idNo});
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseProject));
    // Checked here so that the enabled state after the reopening is known to come from
    // cmdOpenProject.
    EXPECT_FALSE(kdr.MenuEnabled(cmdCloseProject));
    ChooseFile(project);
    ASSERT_TRUE(kdr.ClickMenu(cmdOpenProject));
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    // The star in the project file marked second.rtf, so it is active again.
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    EXPECT_TRUE(kdr.MenuEnabled(cmdCloseProject));
  }));
}

TEST(FileCommands, BatchConversionConvertsTheDocumentsOfAFolderTree) {
  TTempFolders tmp;
  const std::string in = tmp.Path("documents/in");
  // Not created here; the conversion has to make it, with the sub folder inside.
  const std::string out = tmp.Path("documents/out");
  fs::create_directories(in + "/sub");
  WriteFileBytes(in + "/a.rtf", MakeRtf({"Alpha."}));
  WriteFileBytes(in + "/sub/b.rtf", MakeRtf({"Beta."}));
  WriteFileBytes(in + "/notes.txt", "not asked for");
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    // No type ticked: the dialog says so and stays.
    kdr.Answer({idOK});
    // The first of two steps for the same form. With no type ticked, OK raises the message
    // answered above and the form stays, so the next step finds it still open.
    driver.Then([&] { SimulateClick(FindOpenForm<TBatConvForm>()->DlgButtons()->Button(dbkOK), 3, 3); });
    driver.Then([&] {
      TBatConvForm* form = FindOpenForm<TBatConvForm>();
      ASSERT_NE(form, nullptr);
      // The first box selects the RTF files: a.rtf and b.rtf are converted, and notes.txt is left
      // out, as the last check shows.
      form->TypeBox(0)->SetChecked(true);
      form->SrcPathEdt()->SetText(in);
      form->SubFoldChkBx()->SetChecked(true);
      form->DestFmtCmbBx()->SetItemIndex(2);  // DOCX
      form->DestPathEdt()->SetText(out);
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBatchConversion));
    EXPECT_TRUE(driver.Done());
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "Please choose at least one document type to convert.");
    EXPECT_EQ(kdr.ReadDocumentText(out + "/a.docx"), "Alpha.");
    // The tree is kept below the target: in/sub/b.rtf becomes out/sub/b.docx.
    EXPECT_EQ(kdr.ReadDocumentText(out + "/sub/b.docx"), "Beta.");
    EXPECT_FALSE(FileExists(out + "/notes.docx"));
  }));
}

}  // namespace

}  // namespace filecommandstest
