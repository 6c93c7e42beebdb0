// The Clip Library in the running program: the pane of the Control Board
// lists a folder's clips, a double click and a drag into the document
// insert one (a damaged or vanished clip is refused by name and inserts
// nothing), and typing a clip's name after an asterisk offers it for Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/TreeView.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/cliplibrary/ClipCompletion.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/cliplibrary/ClipOptionsForm.h"
#include "ui/docwindow/form/DocForm.h"

namespace cliplibrarytest {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kClipLibraryPane = 10;

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Shows the Control Board with the Clip Library pane, as its selector's
// click does.
TClipLibPanel* ShowPane(TKdrSession& kdr) {
  EXPECT_TRUE(ClickBoardSelector(kdr, kClipLibraryPane));
  TClipLibPanel* panel = GetClipLibPanel();
  return panel && panel->Showing() ? panel : nullptr;
}

TPoint RowCentre(TListBox* list, int row) {
  const TRect r = list->ItemRect(row);
  return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

int RowOf(TClipLibPanel& panel, const std::string& name) {
  const std::vector<std::string> clips = panel.ListedClips();
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i] == name) return static_cast<int>(i);
  return -1;
}

bool Mentions(TKdrSession& kdr, const std::string& what) {
  for (const TShownMessage& m : kdr.Shown())
    if (m.Text.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(ClipLibrary, ThePaneInsertsClipsByDoubleClickAndDragAndRefusesDamagedOnes) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  Write(path, MakeRtf({"Dear reader,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string root = GetClipLibrary().RootPath();
    Write(root + "Texts/Greeting.rtf", MakeRtf({"Hello from a clip"}));
    Write(root + "Texts/Broken.rtf", "{\\rtf1\\ansi {\\b cut short");
    Write(root + "Texts/Later.rtf", MakeRtf({"Gone before use"}));
    TClipLibPanel* panel = ShowPane(kdr);
    ASSERT_NE(panel, nullptr) << "the Clip Library pane is shown";
    // The library's first use made its Images folder.
    EXPECT_TRUE(fs::is_directory(root + "Images"));
    ASSERT_TRUE(panel->ChooseFolder(root + "Texts/"));
    kdr.Idle();
    EXPECT_EQ(panel->ListedClips(), (std::vector<std::string>{"Broken.rtf", "Greeting.rtf", "Later.rtf"}));
    TListBox* list = panel->List();

    // A double click on a clip inserts it at the caret, one "Insert Clip"
    // step.
    const int greeting = RowOf(*panel, "Greeting.rtf");
    TPoint at = RowCentre(list, greeting);
    SimulateClick(list, at.X, at.Y);
    SimulateDblClick(list, at.X, at.Y);
    kdr.Idle();
    EXPECT_EQ(Count(kdr.DocText(doc), "Hello from a clip"), 1) << kdr.DocText(doc);
    ASSERT_GE(DocUndo(doc).UndoIndex, 0);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Name(), "Insert Clip");

    // A clip cut short is refused by name; one that went after the scan
    // too; neither inserts anything.
    const int32_t steps = DocUndo(doc).UndoIndex;
    kdr.Answer({1, 1});
    at = RowCentre(list, RowOf(*panel, "Broken.rtf"));
    SimulateClick(list, at.X, at.Y);
    SimulateDblClick(list, at.X, at.Y);
    kdr.Idle();
    EXPECT_TRUE(Mentions(kdr, "\"Broken\""));
    fs::remove(root + "Texts/Later.rtf");
    at = RowCentre(list, RowOf(*panel, "Later.rtf"));
    SimulateClick(list, at.X, at.Y);
    SimulateDblClick(list, at.X, at.Y);
    kdr.Idle();
    EXPECT_TRUE(Mentions(kdr, "\"Later\""));
    EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
    EXPECT_EQ(Count(kdr.DocText(doc), "Gone before use"), 0);

    // Dragging a clip from the list into the document inserts it there.
    TDocForm* form = kdr.ActiveWindow();
    ASSERT_NE(form, nullptr);
    at = RowCentre(list, RowOf(*panel, "Greeting.rtf"));
    SimulateClick(list, at.X, at.Y);
    {
      const TRect area = form->Areas.Doc;
      TScriptedDrag drag(form, {TPoint{area.Left + 40, area.Top + 40}, TPoint{area.Left + 60, area.Top + 60}});
      SimulateMouseDown(list, TMouseButton::mbLeft, at.X, at.Y);
      SimulateMouseMove(list, at.X + 1, at.Y + 1, ssLeft);
      SimulateMouseUp(list, TMouseButton::mbLeft, at.X + 1, at.Y + 1);
    }
    kdr.Idle();
    EXPECT_EQ(Count(kdr.DocText(doc), "Hello from a clip"), 2) << kdr.DocText(doc);

    // Saved with the document and read back.
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = kdr.ReadDocumentText(path);
    EXPECT_EQ(Count(saved, "Hello from a clip"), 2) << saved;
  }));
}

// Inserting a clip adjusts it to the paragraph it lands in; with Ctrl held
// the clip keeps its own paragraph format.
TEST(ClipLibrary, CtrlHeldWhileInsertingKeepsTheClipsParagraphFormat) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  Write(path, MakeRtf({"Dear reader,"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string root = GetClipLibrary().RootPath();
    Write(root + "Texts/Indented.rtf", "{\\rtf1\\ansi\\pard\\li720\\fs40 Indented\\par Tail}");
    TClipLibPanel* panel = ShowPane(kdr);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->ChooseFolder(root + "Texts/"));
    kdr.Idle();
    TListBox* list = panel->List();
    const TPoint at = RowCentre(list, RowOf(*panel, "Indented.rtf"));
    // The size of the last inserted copy of the clip's first paragraph
    // (each insertion lands at the caret, behind the one before).
    const auto insertedSize = [&] {
      int32_t size = -1;
      for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) {
        std::u16string text;
        DocText(doc).GetParTextWithListLabel(par, text);
        const size_t at = text.find(u"Indented");
        if (at != std::u16string::npos)
          size = DocFormats(doc).GetParCharFormat(par, static_cast<int32_t>(at) + 1)[cpSize];
      }
      return size;
    };
    const int32_t targetSize = DocFormats(doc).GetParCharFormat(0, 1)[cpSize];
    ASSERT_NE(targetSize, 40);

    SimulateClick(list, at.X, at.Y);
    SimulateDblClick(list, at.X, at.Y);
    kdr.Idle();
    ASSERT_EQ(Count(kdr.DocText(doc), "Indented"), 1) << kdr.DocText(doc);
    EXPECT_EQ(insertedSize(), targetSize) << "without Ctrl the clip takes the paragraph's format";

    // Ctrl goes down (the toolkit takes the key state from a key pressed
    // with it, here in a window of the test's own).
    TForm keys(nullptr);
    keys.Show();
    SimulateKeyDown(&keys, VK_CONTROL, ssCtrl);
    SimulateKey(&keys, 'K', ssCtrl, 0x0B);
    SimulateClick(list, at.X, at.Y, ssCtrl);
    SimulateDblClick(list, at.X, at.Y, ssCtrl);
    kdr.Idle();
    ResetSimulatedKeyboardState();
    ASSERT_EQ(Count(kdr.DocText(doc), "Indented"), 2) << kdr.DocText(doc);
    EXPECT_EQ(insertedSize(), 40) << "with Ctrl the clip keeps its own format";
  }));
}

TEST(ClipLibrary, TypingAClipsNameAfterAnAsteriskOffersItAndEnterInsertsIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/memo.rtf");
  Write(path, MakeRtf({""}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string root = GetClipLibrary().RootPath();
    Write(root + "Letters/Caption.rtf", MakeRtf({"A caption clip"}));
    Write(root + "Letters/Closing.rtf", MakeRtf({"Kind regards"}));
    Write(root + "Captions/Cape.rtf", MakeRtf({"A cape"}));
    Write(root + "Signs/cap.rtf", MakeRtf({"Small cap"}));

    // Replacing clip names as you type is switched on in the options.
    TModalDriver driver;
    driver.Then([&] {
      TOrganizeClipLibForm* form = FindOpenForm<TOrganizeClipLibForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Location()->Text(), root);
      SimulateClick(form->ReplaceBox(), 6, form->ReplaceBox()->Height() / 2);
      form->SetModalResult(mrOk);
    });
    kdr.Command(cmdClipLibraryOptions);
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_TRUE(ClipLibraryOptions.Flags & 4);

    // What each pattern offers, by name.
    const struct {
      std::string Typed;
      std::vector<std::string> Offered;
    } cases[] = {
        {"*cap", {"Letters/Caption.rtf", "Captions/Cape.rtf", "Signs/cap.rtf"}},
        {"*ca", {}},
        {"**cap", {"Captions/"}},
        {"****cap", {}},
        {"*clo", {"Letters/Closing.rtf"}},
        {"*zzz", {}},
    };
    for (const auto& c : cases) {
      kdr.Type(c.Typed);
      kdr.Idle();
      std::vector<std::string> offered;
      if (ClipNameCompletionShown())
        for (const std::string& item : ClipCompletionItems()) offered.push_back(item.substr(root.size()));
      std::vector<std::string> expected = c.Offered;
      std::sort(offered.begin(), offered.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(offered, expected) << c.Typed;
      // Escape takes the pattern away when a popup was shown; a space
      // ends it otherwise.
      if (ClipNameCompletionShown())
        kdr.Key(VK_ESCAPE);
      else
        kdr.Type(std::string_view(" "));
      kdr.Idle();
    }
    EXPECT_FALSE(ClipNameCompletionShown());
    // Escape took away the patterns it was pressed on; the others stay.
    EXPECT_EQ(kdr.DocText(doc).find("*ca ****cap *zzz "), 0u) << kdr.DocText(doc);

    // Enter puts the highlighted clip in place of the pattern.
    kdr.Type("Signed: *clo");
    kdr.Idle();
    ASSERT_TRUE(ClipNameCompletionShown());
    kdr.Key(VK_RETURN);
    kdr.Idle();
    EXPECT_FALSE(ClipNameCompletionShown());
    std::string text = kdr.DocText(doc);
    EXPECT_NE(text.find("Signed: Kind regards"), std::string::npos) << text;
    EXPECT_EQ(text.find("*clo"), std::string::npos) << text;
    // One undo takes the clip back and brings the pattern back with the
    // typing.
    kdr.Command(cmdUndo);
    kdr.Idle();
    text = kdr.DocText(doc);
    EXPECT_EQ(text.find("Kind regards"), std::string::npos) << text;
    kdr.Command(cmdRedo);
    kdr.Idle();
    EXPECT_NE(kdr.DocText(doc).find("Kind regards"), std::string::npos) << kdr.DocText(doc);
    kdr.Command(cmdSave);
    kdr.Idle();
    EXPECT_NE(kdr.ReadDocumentText(path).find("Signed: Kind regards"), std::string::npos);
  }));
}

}  // namespace cliplibrarytest
