// Where the keys go in the running program: a box of the tool band gives
// the keyboard back to the document once it took its value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/HyperBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/board/RevealPanel.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/ContextPanel.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

// The first shown bar of the tool band that has the command, and the
// command's control there.
TCommandBar* BarWith(int32_t id, TControl** control = nullptr) {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return nullptr;
  for (int j = 0; j < ToolbarCount; ++j)
    if (TCommandBar* bar = band->Bar(j); bar && bar->Showing())
      if (TControl* c = bar->FindCommandControl(id); c && c->Showing()) {
        if (control) *control = c;
        return bar;
      }
  return nullptr;
}

// After the step the document window has the keyboard.
void ExpectKeysWithTheDocument(TKdrSession& kdr, const std::string& step) {
  kdr.Idle();
  TControl* focused = FocusedControl();
  EXPECT_EQ(focused, kdr.ActiveWindow()) << step << ": the keyboard is with "
                                         << (focused ? focused->ClassName() : "nobody");
}

// A value typed into a box of the tool band is taken with Enter, and the
// keys go on to the document; Escape goes back to it without a change.
TEST(KeyboardFocus, AToolBandBoxGivesTheKeysBackAfterEnterOrEscape) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/box.rtf");
  WriteFileBytes(path, MakeRtf({"Some words."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Idle();
    TControl* control = nullptr;
    ASSERT_NE(BarWith(cmdFontSizeBox, &control), nullptr);
    auto* box = dynamic_cast<TCommandBarComboBox*>(control);
    ASSERT_NE(box, nullptr);
    doc->SetSelection(0, 0, 0, 4, 0);
    kdr.Idle();

    // In the box as its hot key puts the user there.
    box->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), box);
    box->SelectAll();
    kdr.Type("15\n");
    EXPECT_EQ(doc->GetParCharFormat(0, 1)[cpSize], 30) << "the typed size went on the selection";
    ExpectKeysWithTheDocument(kdr, "after Enter in the box");
    kdr.Type("x");
    EXPECT_EQ(kdr.DocText(*doc), "x words.");

    box->SetFocus();
    kdr.Idle();
    ASSERT_EQ(FocusedControl(), box);
    // Escape as the keyboard sends it, with its character.
    EXPECT_TRUE(SimulateSystemKey(VK_ESCAPE, 0, u"\x1b"));
    ExpectKeysWithTheDocument(kdr, "after Escape in the box");
    kdr.Type("y");
    EXPECT_EQ(kdr.DocText(*doc), "xy words.");
  }));
}

}  // namespace
