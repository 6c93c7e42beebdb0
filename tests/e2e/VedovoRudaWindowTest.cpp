// The Vedovo Ruda in the running program: F8 (Edit > Vedovo Ruda > Show and
// Hide) shows it in a document window of its own and closes that window
// again with its content written to its file, a start after a run that
// ended with it shown shows it again (and keeps the document the user
// worked on active), and while it collects, what reaches the clipboard from
// another document or another program is appended to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "platform/testing/ForeignData.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

TDoc* Bank() {
  TClipboardManager& clipboard = GetClipboardManager();
  return clipboard.VedovoRudaLoaded() ? &clipboard.GetVedovoRuda().ClipDoc() : nullptr;
}

bool IsOpen(TKdrSession& kdr, TDoc* doc) {
  const std::vector<TDoc*> open = kdr.OpenDocs();
  return doc && std::find(open.begin(), open.end(), doc) != open.end();
}

bool WindowShown(TDoc* doc) {
  TDocForm* form = doc ? DocFormOf(doc) : nullptr;
  return form && form->Visible();
}

// The document bar shows a tab for the document.
bool HasTab(TDoc* doc) {
  TDocBar* bar = GetDocBar();
  if (!bar || !bar->Visible() || !doc) return false;
  for (TDocBarButton* tab : bar->Tabs())
    if (tab->Doc() == doc) return true;
  return false;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string MenuCaption(TKdrSession& kdr) {
  kdr.Idle();
  TMenuItem* item = kdr.MenuItem(cmdVedovoRuda);
  if (!item) return "(no item)";
  // Without the hot key's column.
  const std::string caption = item->Caption();
  return caption.substr(0, caption.find('\t'));
}

TEST(VedovoRudaWindow, F8ShowsAndHidesItAndItsContentOutlivesTheRun) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Alpha beta."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* note = kdr.ActiveDoc();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(MenuCaption(kdr), "&Show");
    // The whole text goes to the Vedovo Ruda (Ctrl+F8: Append to Vedovo
    // Ruda); it is loaded but no window shows it yet.
    kdr.Key('A', ssCtrl);
    kdr.Key(VK_F8, ssCtrl);
    kdr.Idle();
    TDoc* bank = Bank();
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(IsOpen(kdr, bank));
    EXPECT_FALSE(WindowShown(bank));

    // F8: its own window, active, with a tab on the document bar.
    kdr.Key(VK_F8);
    kdr.Idle();
    EXPECT_TRUE(IsOpen(kdr, bank));
    EXPECT_TRUE(WindowShown(bank));
    EXPECT_EQ(kdr.ActiveDoc(), bank);
    EXPECT_TRUE(Contains(kdr.DocText(*bank), "Alpha beta."));
    EXPECT_TRUE(HasTab(bank));
    EXPECT_EQ(MenuCaption(kdr), "&Hide");
    EXPECT_EQ(GetCommandChecked(cmdVedovoRuda), csChecked);
    // Typed into it, the text is the bank's.
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" Gamma");
    kdr.Idle();
    EXPECT_TRUE(Contains(kdr.DocText(*bank), "Gamma"));

    // F8 again: the window goes, the note is active again, the bank stays
    // loaded and its file holds what it collected.
    kdr.Key(VK_F8);
    kdr.Idle();
    EXPECT_FALSE(IsOpen(kdr, bank));
    EXPECT_FALSE(WindowShown(bank));
    EXPECT_FALSE(HasTab(bank));
    EXPECT_EQ(kdr.ActiveDoc(), note);
    EXPECT_EQ(Bank(), bank);
    EXPECT_EQ(MenuCaption(kdr), "&Show");
    EXPECT_EQ(GetCommandChecked(cmdVedovoRuda), csUnchecked);
    const std::string file = GetVedovoRudaFileName();
    ASSERT_TRUE(FileExists(file));
    const std::string kept = kdr.ReadDocumentText(file);
    EXPECT_TRUE(Contains(kept, "Alpha beta.")) << kept;
    EXPECT_TRUE(Contains(kept, "Gamma")) << kept;

    // Shown again (through the menu) and left shown at the exit.
    ASSERT_TRUE(kdr.ClickMenu(cmdVedovoRuda));
    kdr.Idle();
    EXPECT_TRUE(WindowShown(bank));
    EXPECT_TRUE(Contains(kdr.DocText(*bank), "Gamma"));
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  // The next start shows it again with its content, and the document named
  // on the command line stays the active one.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* bank = Bank();
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(IsOpen(kdr, bank));
    EXPECT_TRUE(WindowShown(bank));
    EXPECT_TRUE(Contains(kdr.DocText(*bank), "Alpha beta."));
    EXPECT_TRUE(Contains(kdr.DocText(*bank), "Gamma"));
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    // Hidden at this exit: the start after it shows no Vedovo Ruda.
    kdr.Key(VK_F8);
    kdr.Idle();
    EXPECT_FALSE(WindowShown(bank));
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* bank = Bank();
    EXPECT_FALSE(bank && IsOpen(kdr, bank));
    EXPECT_EQ(MenuCaption(kdr), "&Show");
  }));
}

TEST(VedovoRudaWindow, WhileItCollectsCopiesFromOtherDocumentsAndProgramsAreAppended) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Copied words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* note = kdr.ActiveDoc();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(kdr.ClickMenu(cmdBankCollects));
    kdr.Idle();
    EXPECT_TRUE(kdr.MenuItem(cmdBankCollects)->Checked());

    // A copy in the note reaches the bank once the user rests.
    kdr.Key('A', ssCtrl);
    kdr.Key('C', ssCtrl);
    ASSERT_TRUE(kdr.WaitFor([&] { return Bank() && Contains(kdr.DocText(*Bank()), "Copied words."); }));
    // Another program's copy follows on a paragraph of its own.
    PutForeignClipboard({{"text/plain", "From elsewhere"}});
    ASSERT_TRUE(kdr.WaitFor([&] { return Contains(kdr.DocText(*Bank()), "From elsewhere"); }));
    TDoc* bank = Bank();
    const std::string collected = kdr.DocText(*bank);
    EXPECT_LT(collected.find("Copied words."), collected.find("From elsewhere")) << collected;
    EXPECT_NE(collected.find('\n', collected.find("Copied words.")), std::string::npos) << collected;

    // F8 shows what was collected.
    kdr.Key(VK_F8);
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), bank);
    EXPECT_TRUE(WindowShown(bank));
    // A copy made in the Vedovo Ruda itself is not collected again.
    kdr.Key('A', ssCtrl);
    kdr.Key('C', ssCtrl);
    kdr.Wait(300);
    EXPECT_EQ(kdr.DocText(*bank), collected);
    // Switched off, nothing more is collected.
    ASSERT_TRUE(kdr.ClickMenu(cmdBankCollects));
    PutForeignClipboard({{"text/plain", "Not wanted"}});
    kdr.Wait(300);
    EXPECT_FALSE(Contains(kdr.DocText(*bank), "Not wanted"));
  }));
}

}  // namespace
