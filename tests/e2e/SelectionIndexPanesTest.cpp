// The Index and Selection panes in the running program: the Index pane
// lists a document's entries, goes to one, edits one through the entry
// dialog, deletes one as a single undo step that the saved file keeps; the
// Selection pane lists the ranges of a selection, then the locked
// fragments, and its commands act on the highlighted rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/IndexPane.h"
#include "ui/commands/board/SelectionPane.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/references/IndexDialog.h"

namespace selectionindexpanestest {

namespace {

constexpr int32_t kIndexPane = 2, kSelectionPane = 7;

// Three paragraphs with an index entry at the end of each; Banana's is
// bold.
std::string IndexRtf() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  rtf += "\\pard Apple pie.{\\xe {\\v Apple}}\\par\n";
  rtf += "\\pard Banana split.{\\xe {\\v Banana}\\bxe}\\par\n";
  rtf += "\\pard Cherry tart.{\\xe {\\v Cherry}}\\par\n";
  return rtf + "}";
}

// The Control Board with one of its panes, chosen by its selector.
void ShowPane(TKdrSession& kdr, int32_t pane) { EXPECT_TRUE(ClickBoardSelector(kdr, pane)); }

template <typename TList>
void ClickRow(TList& list, int row, TShiftState shift = 0) {
  const TRect r = list.ItemRect(row);
  list.MouseDown(TMouseButton::mbLeft, shift, r.Left + 5, (r.Top + r.Bottom) / 2);
  list.MouseUp(TMouseButton::mbLeft, shift, r.Left + 5, (r.Top + r.Bottom) / 2);
}

std::vector<std::string> IndexRows(TIndexPanel& pane) {
  std::vector<std::string> rows;
  for (const std::u16string& t : pane.DisplayTexts()) rows.push_back(Utf16ToUtf8(t));
  return rows;
}

TEST(SelectionIndexPanes, TheIndexPaneGoesToEditsAndDeletesEntriesAndTheFileKeepsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fruit.rtf");
  WriteFileBytes(path, IndexRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ShowPane(kdr, kIndexPane);
    TIndexPanel* pane = GetIndexPanel();
    ASSERT_TRUE(pane && pane->Showing()) << "the board shows the Index pane";
    ASSERT_EQ(IndexRows(*pane), (std::vector<std::string>{"Apple", "Banana\r(bold)", "Cherry"}));

    // A click makes Cherry current; a double click goes to its entry.
    ClickRow(*pane, 2);
    pane->DblClick();
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 12) << "at the entry after \"Cherry tart.\"";

    // Edit: the entry dialog in its modify mode gives Cherry italics.
    TModalDriver driver;
    driver.Then([] {
      TXEForm* form = FindOpenForm<TXEForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), "Modify Index Entry");
      form->Find<TCheckBox>("IChkBx")->SetChecked(true);
      form->Find<TButton>("MarkBtn")->Click();
    });
    EXPECT_EQ(GetCommandHost().PaneSelectionCount(TCommandPane::IndexEntries), 1);
    kdr.Command(cmdEditIndexEntry);
    kdr.Idle();
    EXPECT_EQ(IndexRows(*pane), (std::vector<std::string>{"Apple", "Banana\r(bold)", "Cherry\r(italic)"}));

    // Delete in the list removes Banana and highlights the row after it;
    // one undo brings it back.
    ClickRow(*pane, 1);
    pane->SetFocus();
    uint16_t key = VK_DELETE;
    pane->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_EQ(IndexRows(*pane), (std::vector<std::string>{"Apple", "Cherry\r(italic)"}));
    EXPECT_EQ(pane->ItemIndex(), 1);
    kdr.Command(cmdUndo);
    kdr.Idle();
    ASSERT_EQ(IndexRows(*pane).size(), 3u);
    ClickRow(*pane, 1);
    key = VK_DELETE;
    pane->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_EQ(IndexRows(*pane).size(), 2u);
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_FALSE(DocState(doc).Modified);

    // With both rows highlighted, Edit and Go To are refused; Delete is
    // not.  Deleting the rest leaves the disabled row and the focus in
    // the document.
    ClickRow(*pane, 0);
    ClickRow(*pane, 1, ssShift);
    kdr.Idle();
    EXPECT_EQ(GetCommandHost().PaneSelectionCount(TCommandPane::IndexEntries), 2);
    EXPECT_FALSE(IsCommandEnabled(cmdEditIndexEntry));
    EXPECT_FALSE(IsCommandEnabled(cmdGoToIndexEntry));
    EXPECT_TRUE(IsCommandEnabled(cmdDeleteIndexEntry));
    pane->SetFocus();
    key = VK_DELETE;
    pane->KeyDown(key, 0);
    kdr.Idle();
    EXPECT_TRUE(pane->DisplayTexts().empty());
    EXPECT_FALSE(pane->Enabled());
    EXPECT_FALSE(pane->Focused());
  }));
  const std::string saved = ReadFileBytes(path);
  EXPECT_NE(saved.find("Apple"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Cherry"), std::string::npos);
  EXPECT_EQ(saved.find("Banana\""), std::string::npos) << saved;
  // Reopened, the file lists the two entries kept.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ShowPane(kdr, kIndexPane);
    TIndexPanel* pane = GetIndexPanel();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(IndexRows(*pane), (std::vector<std::string>{"Apple", "Cherry\r(italic)"}));
  }));
}

TEST(SelectionIndexPanes, TheSelectionPaneListsRangesThenLockedFragments) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/ranges.rtf");
  WriteFileBytes(path, MakeRtf({"Alpha beta gamma.", "Delta epsilon.", "Zeta eta."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ShowPane(kdr, kSelectionPane);
    TSelPanel* pane = GetSelPanel();
    ASSERT_TRUE(pane && pane->Showing()) << "the board shows the Selection pane";
    EXPECT_EQ(pane->Heading(), "<No selected fragments>");

    // Two ranges: "beta" and "epsilon".
    DocSelection(doc).Selection->SetCount(0);
    DocSelection(doc).Selection->Add(0, 6, 0, 10);
    DocSelection(doc).Selection->Add(1, 6, 1, 13);
    DocSelection(doc).PlaceCaretAt(TTextPos{1, 13}, 0);
    DocSelection(doc).SelectionChanged();
    kdr.Idle();
    EXPECT_EQ(pane->Heading(), "Selected fragments (2):");
    ASSERT_EQ(pane->Rows().size(), 2u);
    EXPECT_EQ(Utf16ToUtf8(pane->Rows()[0]), "beta");
    EXPECT_EQ(Utf16ToUtf8(pane->Rows()[1]), "epsilon");

    // A double click on the first row puts the caret at its start.
    ClickRow(*pane->List(), 0);
    pane->List()->DblClick();
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{0, 6}));

    // Locked, the rows are the locked fragments; Reselect goes to the
    // highlighted one, Exclude unlocks it.
    kdr.Command(cmdLockSelection);
    kdr.Idle();
    EXPECT_EQ(pane->Heading(), "Locked fragments (2):");
    ClickRow(*pane->List(), 1);
    kdr.Idle();
    EXPECT_EQ(GetCommandHost().PaneSelectionCount(TCommandPane::LockedFragments), 1)
        << "the command rules read the highlighted row";
    kdr.Command(cmdReselectLocked);
    kdr.Idle();
    EXPECT_EQ(DocSelection(doc).Caret.Pos, (TTextPos{1, 6}));
    ClickRow(*pane->List(), 1);
    kdr.Command(cmdExcludeLocked);
    kdr.Idle();
    EXPECT_EQ(pane->Heading(), "Locked fragments (1):");
    ASSERT_EQ(pane->Rows().size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(pane->Rows()[0]), "beta");
  }));
}

}  // namespace

}  // namespace selectionindexpanestest
