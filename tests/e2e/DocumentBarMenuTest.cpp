// The document bar's menu on the documents selected there: selecting all
// and none, the read-only switch, the word count of the selection, saving
// the selection as a document project, closing and deleting the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/Menus.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/manager/CommandManager.h"

namespace documentbarmenutest {

namespace {

std::string Write(TTempFolders& tmp, const std::string& name, const std::vector<std::string>& pars) {
  const std::string path = tmp.Path("documents/" + name);
  WriteFileBytes(path, MakeRtf(pars));
  return path;
}

TDocBarButton* TabOf(TDoc* doc) { return GetDocBar() ? GetDocBar()->FindDocButton(doc) : nullptr; }

std::vector<TDoc*> Selected() { return GetDocDispatcher().SelectedDocuments; }

// The caption of an item of the bar's menu as its opening shows it.
std::string TabMenuCaption(TKdrSession& kdr, TDoc* doc, int32_t command) {
  TDocBarButton* tab = TabOf(doc);
  if (!tab) return "(no tab)";
  SimulateMouseDown(tab, TMouseButton::mbRight, 5, 5);
  SimulateMouseUp(tab, TMouseButton::mbRight, 5, 5);
  kdr.Idle();
  TPopupMenu* menu = MainWindowMenus().DocumentBar;
  if (!menu || !menu->IsOpen()) return "(no menu)";
  TMenuItem* item = FindMenuItemByCommand(*menu, command);
  std::string caption = item ? item->Caption() : "(no item)";
  if (item && !item->Visible()) caption += " (hidden)";
  menu->CloseUp();
  kdr.Idle();
  return caption;
}

TEST(DocumentBarMenu, SelectAllThenReadOnlyThenWordCountThenDeselect) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", {"One two three."});
  // A plain text file beside the RTF one: the formats are counted.
  const std::string second = tmp.Path("documents/second.txt");
  WriteFileBytes(second, "Four five.\r\nSix.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const std::vector<TDoc*> docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 2u);
    // Nothing selected: the selection commands are not offered.
    EXPECT_FALSE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsReadOnly));
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdSelectAllDocuments));
    ASSERT_EQ(Selected().size(), 2u);
    // The submenu of the selection is named with its count.
    std::string caption = TabMenuCaption(kdr, docs[0], cmdSelectionSubmenu);
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    EXPECT_EQ(caption, "Selected Documents (2)");

    // Read-only for both, then writable again.
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsReadOnly));
    EXPECT_TRUE(DocState(*docs[0]).IsReadOnly());
    EXPECT_TRUE(DocState(*docs[1]).IsReadOnly());
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[1], cmdDocumentsReadOnly));
    EXPECT_FALSE(DocState(*docs[0]).IsReadOnly());
    EXPECT_FALSE(DocState(*docs[1]).IsReadOnly());

    // The word count sums both documents in a box of its own caption.
    kdr.Answer({idOK});
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsWordCount));
    ASSERT_FALSE(kdr.Shown().empty());
    const TShownMessage& box = kdr.Shown().back();
    EXPECT_EQ(box.Caption, "Selected Documents Statistics");
    // Only pages of print layout count: the text file shows in draft.
    ASSERT_NE(DocView(*docs[1]).ViewMode, vmPrintLayout);
    EXPECT_EQ(box.Text.rfind("Pages: 1\rWords: 6\r", 0), 0u) << box.Text;
    EXPECT_NE(box.Text.find("Paragraphs: 3\r"), std::string::npos) << box.Text;
    EXPECT_NE(box.Text.find("Format: Rich Text Format (1), "), std::string::npos) << box.Text;
    EXPECT_EQ(box.Text.back(), ')') << box.Text;

    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdDeselectAll));
    EXPECT_TRUE(Selected().empty());
  }));
}

TEST(DocumentBarMenu, TheSelectionSavedAsAProjectListsItsDocumentsAndClosesWithoutTheOthers) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", {"One."});
  const std::string second = Write(tmp, "second.rtf", {"Two."});
  const std::string third = Write(tmp, "third.rtf", {"Three."});
  const std::string project = tmp.Path("documents/chosen.kdpr");
  EXPECT_TRUE(RunKdr(tmp, {first, second, third}, [&](TKdrSession& kdr) {
    kdr.Idle();
    std::vector<TDoc*> docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 3u);
    // The active third document, then a Ctrl click on the first: both
    // are selected; the first becomes active through its menu.
    TDocBarButton* tab = TabOf(docs[0]);
    ASSERT_NE(tab, nullptr);
    SimulateClick(tab, 5, 5, ssCtrl);
    kdr.Idle();
    ASSERT_EQ(Selected().size(), 2u);
    // One of them read-only by choice: the project does not say so.
    DocCore(*docs[2]).SetMode(mfReadOnly, true);
    DocFiles(*docs[2]).ReadOnlyByChoice = true;
    AnswerFileDialogWith(project);
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdSaveAsProject));
    EXPECT_EQ(ReadFileBytes(project), EncodePortablePath(third) + "\r\n*" + EncodePortablePath(first));
    // The open project does not change.
    EXPECT_EQ(GetDocDispatcher().Project, nullptr);

    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[1], cmdClose));
    docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(DocFiles(*docs[0]).FilePath, second);
    EXPECT_TRUE(Selected().empty());
  }));
}

TEST(DocumentBarMenu, CloseAndDeleteOffersOnlyWhatCanBeDeletedAndTrashesIt) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", {"One."});
  const std::string second = Write(tmp, "second.rtf", {"Two."});
  const std::string kept = Write(tmp, "kept.rtf", {"Kept."});
  EXPECT_TRUE(RunKdr(tmp, {first, second, kept}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const std::vector<TDoc*> docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 3u);
    SimulateClick(TabOf(docs[0]), 5, 5, ssCtrl);
    SimulateClick(TabOf(docs[1]), 5, 5, ssCtrl);
    kdr.Idle();
    ASSERT_EQ(Selected().size(), 3u);
    // Read-only documents are not deleted: with the two made read-only
    // only the third would go.
    DocCore(*docs[0]).SetMode(mfReadOnly, true);
    DocCore(*docs[1]).SetMode(mfReadOnly, true);
    DocCore(*docs[2]).SetMode(mfReadOnly, true);
    EXPECT_FALSE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsCloseAndDelete));
    DocCore(*docs[0]).SetMode(mfReadOnly, false);
    DocCore(*docs[1]).SetMode(mfReadOnly, false);
    // The question names the deletable files; No keeps everything.
    kdr.Answer({idNo});
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsCloseAndDelete));
    ASSERT_FALSE(kdr.Shown().empty());
    EXPECT_NE(kdr.Shown().back().Text.find(first), std::string::npos);
    EXPECT_NE(kdr.Shown().back().Text.find(second), std::string::npos);
    EXPECT_EQ(kdr.Shown().back().Text.find(kept), std::string::npos);
    EXPECT_EQ(kdr.OpenDocs().size(), 3u);
    kdr.Answer({idYes});
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[0], cmdDocumentsCloseAndDelete));
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[0]).FilePath, kept);
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(FileExists(second));
    EXPECT_TRUE(FileExists(kept));
  }));
}

TEST(DocumentBarMenu, CombiningMakesANewDocumentOfTheSelectedTextsWithoutUndoSteps) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", {"First {\\b bold} text."});
  const std::string second = Write(tmp, "second.rtf", {"Second text.", "Its end."});
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const std::vector<TDoc*> docs = kdr.OpenDocs();
    ASSERT_EQ(docs.size(), 2u);
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[1], cmdSelectAllDocuments));
    ASSERT_TRUE(ChooseFromTabMenu(kdr, docs[1], cmdCombine));
    ASSERT_EQ(kdr.OpenDocs().size(), 3u);
    TDoc* combined = kdr.ActiveDoc();
    ASSERT_NE(combined, nullptr);
    EXPECT_NE(combined, docs[0]);
    EXPECT_NE(combined, docs[1]);
    const std::string text = kdr.DocText(*combined);
    const size_t one = text.find("First bold text."), two = text.find("Second text.\r\nIts end.");
    ASSERT_NE(one, std::string::npos) << text;
    ASSERT_NE(two, std::string::npos) << text;
    EXPECT_LT(one, two);
    EXPECT_FALSE(IsCommandEnabled(cmdUndo));
    // The sources are left as they were.
    EXPECT_EQ(kdr.DocText(*docs[0]), "First bold text.");
    EXPECT_FALSE(DocState(*docs[0]).Modified);
  }));
}

}  // namespace

}  // namespace documentbarmenutest
