// The tool band and the hot keys in the running program: what a document
// enables, keys the user assigns and buttons the user adds (kept from one
// run to the next), and the context bars that follow the selection.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/Document.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"

namespace {

// With a document open the program's own command registration enables the
// commands that act on it, and the opened menu shows them enabled.
TEST(ToolBand, TheProgramEnablesWhatAnOpenDocumentAllows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    EXPECT_FALSE(IsCommandEnabled(3840));
    kdr.Type("Oh, ");
    ASSERT_EQ(kdr.DocText(doc), "Oh, Hello world.");
    doc.SetSelection(0, 0, 0, 2, 0);
    kdr.Idle();
    // Enter, Shift+Enter, Tab, Copy (a selection), Undo (the typing).
    for (const int32_t id : {3000, 3001, 3003, 3340, 3840}) EXPECT_TRUE(IsCommandEnabled(id)) << id;
    // The Edit menu as the windowing system shows it.
    for (const int32_t id : {3340, 3840}) {
      TMenuItem* item = kdr.MenuItem(id);
      ASSERT_NE(item, nullptr) << id;
      SimulateSubmenuOpen(item->Parent());
      EXPECT_TRUE(NativeMenuItemState(item).Enabled) << id;
    }
  }));
}

// The table bar comes with a caret in a table cell and goes when the caret
// leaves the table.
TEST(ToolBand, TheTableBarFollowsTheCaretIntoATable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Before\\par"
                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl One\\cell Two\\cell\\row"
                 "\\pard After\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    TCommandBarBand* band = CommandBarBand();
    ASSERT_NE(band, nullptr);
    constexpr int kTableBar = 19;
    kdr.Idle();
    EXPECT_FALSE(band->ShownBars() & (1u << kTableBar));
    // The caret into the first cell.
    doc.SetCaret(TCaretPos{MakePos(1, 1), 0, 0}, 4);
    kdr.Idle();
    EXPECT_TRUE(band->ShownBars() & (1u << kTableBar));
    ASSERT_NE(band->Bar(kTableBar), nullptr);
    EXPECT_TRUE(band->Bar(kTableBar)->Visible());
    // Out of the table again.
    doc.SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
    kdr.Idle();
    EXPECT_FALSE(band->ShownBars() & (1u << kTableBar));
  }));
}

}  // namespace
