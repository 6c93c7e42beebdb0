// The Lists pane in the running program: shown from the Control Board on a
// document with a bulleted and a numbered list, a double click on the
// numbered entry selects its paragraphs, and the pane's commands follow
// the highlighted entry: the bulleted list removed from its paragraphs is
// one undo step, and the saved file keeps the change.  An outline whose
// entry shows only some of its levels offers the Full preview button while
// the pointer rests on it; the button opens the whole list in a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/ListsPane.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/docwindow/form/DocForm.h"

namespace listspanetest {

namespace {

constexpr int32_t kListsPane = 5;

// Bullets on "Apple" and "Pear", numbers on "One" and "Two", then a plain
// paragraph.
std::string TwoListsRtf() {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
         "{\\*\\listtable"
         "{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelstartat1\\leveljc0\\levelfollow0"
         "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}\\listid1}"
         "{\\list\\listsimple1{\\listlevel\\levelnfc0\\levelstartat1\\leveljc0\\levelfollow0"
         "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid2}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
         "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
         "\\pard\\ls1\\fi-360\\li720 Apple\\par\\pard\\ls1\\fi-360\\li720 Pear\\par"
         "\\pard\\ls2\\fi-360\\li720 One\\par\\pard\\ls2\\fi-360\\li720 Two\\par"
         "\\pard Body\\par}";
}

std::vector<int32_t> SelectedPars(TDoc& doc) {
  std::vector<int32_t> pars;
  // Neighbouring paragraphs may share one range.
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) pars.push_back(p);
  }
  return pars;
}

// The RTF text from the paragraph start before the word to the word.
std::string ParagraphOpening(const std::string& rtf, const std::string& word) {
  const size_t at = rtf.find(word);
  if (at == std::string::npos) return {};
  const size_t start = rtf.rfind("\\pard", at);
  return start == std::string::npos ? std::string{} : rtf.substr(start, at - start);
}

TEST(ListsPane, ADoubleClickSelectsAListAndTheRemoveCommandActsOnTheHighlightedOne) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/lists.rtf");
  WriteFileBytes(path, TwoListsRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    ASSERT_EQ(DocLists(doc).GetParList(0), DocLists(doc).GetParList(1));
    ASSERT_NE(DocLists(doc).GetParList(0), nullptr);
    ASSERT_NE(DocLists(doc).GetParList(2), nullptr);
    ASSERT_NE(DocLists(doc).GetParList(0), DocLists(doc).GetParList(2));
    TAutoList* bullets = DocLists(doc).GetParList(0);
    TAutoList* numbers = DocLists(doc).GetParList(2);
    ViewOptions.LstManType = 3;
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kListsPane)) << "the board has a Lists button";
    kdr.Idle();
    TListManager* pane = GetListManager();
    ASSERT_NE(pane, nullptr) << "the Lists pane is made";
    ASSERT_TRUE(pane->Showing());
    ASSERT_EQ(pane->ShownLists(), (std::vector<TAutoList*>{bullets, numbers}));
    EXPECT_EQ(pane->HighlightedList(), bullets) << "the caret's list";

    // A double click on the numbered entry selects "One" and "Two".
    TListManListBox* box = pane->List();
    const TRect second = box->ItemRect(1);
    SimulateDblClick(box, (second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
    kdr.Idle();
    EXPECT_EQ(pane->HighlightedList(), numbers);
    EXPECT_EQ(SelectedPars(doc), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
    // With the list's paragraphs selected, including them or using the list
    // as a template is refused with the reason.
    EXPECT_FALSE(IsCommandEnabled(cmdIncludeSelection));
    EXPECT_NE(GetCommandManager().GetUnavailableReasonText().find("already belongs"), std::string::npos);
    EXPECT_FALSE(IsCommandEnabled(cmdUseAsTemplate));
    EXPECT_NE(GetCommandManager().GetUnavailableReasonText().find("are selected in the document"),
              std::string::npos);

    // The bulleted entry highlighted by a click; Remove takes the list off
    // its paragraphs in one undo step.
    const TRect first = box->ItemRect(0);
    SimulateClick(box, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
    kdr.Idle();
    ASSERT_EQ(pane->HighlightedList(), bullets);
    ASSERT_TRUE(IsCommandEnabled(cmdRemoveList));
    const int32_t undoBefore = DocUndo(doc).UndoIndex;
    kdr.Command(cmdRemoveList);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, undoBefore + 1);
    EXPECT_EQ(DocLists(doc).GetParList(0), nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(2), numbers);
    EXPECT_EQ(pane->ShownLists(), std::vector<TAutoList*>{numbers}) << "the pane follows";
    kdr.Command(cmdUndo);
    kdr.Idle();
    EXPECT_EQ(DocLists(doc).GetParList(0), bullets);
    EXPECT_EQ(pane->ShownLists(), (std::vector<TAutoList*>{bullets, numbers}));
    SimulateClick(box, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
    kdr.Idle();
    kdr.Command(cmdRemoveList);
    kdr.Idle();
    ASSERT_EQ(DocLists(doc).GetParList(0), nullptr);

    // Select list in document on the remaining entry, from the command.
    DocSelection(doc).SetSelection(4, 0, 4, 0, 0);
    kdr.Idle();
    ASSERT_EQ(pane->HighlightedList(), numbers);
    kdr.Command(cmdSelectListInDocument);
    kdr.Idle();
    EXPECT_EQ(SelectedPars(doc), (std::vector<int32_t>{2, 3}));

    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_EQ(ParagraphOpening(saved, "Apple").find("\\ls"), std::string::npos) << ParagraphOpening(saved, "Apple");
    EXPECT_EQ(ParagraphOpening(saved, "Pear").find("\\ls"), std::string::npos);
    EXPECT_NE(ParagraphOpening(saved, "One").find("\\ls"), std::string::npos) << ParagraphOpening(saved, "One");
    EXPECT_EQ(kdr.ReadDocumentText(path).substr(0, 10), "Apple\r\nPea");
  }));
}

// A nine-level numbered outline on "One" (level 1) and "Two" (level 2).
std::string OutlineRtf() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1";
  for (int level = 0; level < 9; ++level)
    rtf += "{\\listlevel\\levelnfc0\\levelstartat1\\leveljc0\\levelfollow0{\\leveltext\\'02\\'0" +
           std::to_string(level) + ".;}{\\levelnumbers\\'01;}\\fi-360\\li" + std::to_string(360 * (level + 1)) + "}";
  rtf +=
      "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
      "\\pard\\ls1\\ilvl0\\fi-360\\li360 One\\par\\pard\\ls1\\ilvl1\\fi-360\\li720 Two\\par\\pard Body\\par}";
  return rtf;
}

TEST(ListsPane, AnOutlineShownInPartOffersItsFullPreviewWhileThePointerRestsOnIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/outline.rtf");
  WriteFileBytes(path, OutlineRtf());
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ViewOptions.LstManType = 3;
    kdr.Idle();
    ASSERT_TRUE(ClickBoardSelector(kdr, kListsPane));
    kdr.Idle();
    TListManager* pane = GetListManager();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->ShownLists().size(), 1u);
    TListManListBox* box = pane->List();
    const TRect entry = box->ItemRect(0);
    // The pointer comes to rest on the entry: the button shows over it.
    SetSimulatedCursorPos(box->ClientToScreen(TPoint{(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2}));
    ASSERT_TRUE(kdr.WaitFor([] {
      TFullListPreviewButtonForm* b = FullPreviewButtonWindow();
      return b && b->Visible();
    })) << "the Full preview button appears";
    TFullListPreviewButtonForm* button = FullPreviewButtonWindow();
    const TPoint entryOnScreen = box->ClientToScreen(TPoint{entry.Left, entry.Top});
    EXPECT_GE(button->ShownAt.Left, entryOnScreen.X);
    EXPECT_LE(button->ShownAt.Right, entryOnScreen.X + entry.Width());
    EXPECT_LE(button->ShownAt.Bottom, entryOnScreen.Y + entry.Height()) << "inside the entry";
    EXPECT_EQ(button->Item.Value, 0);
    EXPECT_GT(button->Item.Bottom - button->Item.Top, entry.Height()) << "nine levels need more than the entry";

    // Its click opens the preview window with the whole list; a key closes
    // it.
    SimulateClick(button->Button(), 3, 3);
    kdr.Idle();
    TFullListPreviewForm* preview = FullListPreviewWindow();
    ASSERT_NE(preview, nullptr);
    bool listed = false;
    for (TForm* form : AllForms()) listed = listed || form == preview;
    EXPECT_TRUE(listed) << "the preview is one of the program's windows";
    EXPECT_TRUE(preview->Visible());
    EXPECT_EQ(preview->Height(), button->Item.Bottom - button->Item.Top + 2);
    SimulateKey(preview, VK_ESCAPE);
    kdr.Idle();
    EXPECT_EQ(FullListPreviewWindow(), nullptr);

    // The pointer leaves the pane: the button goes.
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    SetSimulatedCursorPos(window->ClientToScreen(TPoint{window->ClientWidth() / 2, window->ClientHeight() / 2}));
    EXPECT_TRUE(kdr.WaitFor([] { return !FullPreviewButtonWindow()->Visible(); }));
  }));
}

}  // namespace

}  // namespace listspanetest
