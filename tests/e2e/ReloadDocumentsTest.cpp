// "Reload open documents at startup": the documents open at exit come back
// at the next start with no files on the command line, the active one
// active, one made read-only still read-only, and normal windows in their
// places; with the option off nothing comes back.
#include <gtest/gtest.h>

#include <string>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace {

constexpr uint32_t lsReloadDocuments = 1u << 6;

// Ticks or clears "Reload open documents at startup" on the Load/Save page
// of Tools > Options.
void SetReloadOption(TKdrSession& kdr, bool on) {
  TModalDriver driver;
  driver.Then([&] {
    TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
    ASSERT_NE(form, nullptr);
    form->Categories()->SetItemIndex(3);
    if (form->Categories()->OnSelect) form->Categories()->OnSelect(form->Categories());
    auto* box = dynamic_cast<TCheckBox*>(form->Control("ReloadChkBx"));
    ASSERT_TRUE(box && box->Visible());
    EXPECT_EQ(box->Caption(), "Re&load open documents at startup");
    if (box->Checked() != on) SimulateClick(box, 3, 3);
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
  kdr.Idle();
  ASSERT_TRUE(driver.Done()) << "the Options dialog did not open";
  EXPECT_EQ((LoadSaveOptions.Flags & lsReloadDocuments) != 0, on);
}

TDoc* OpenDoc(TKdrSession& kdr, const std::string& path) {
  for (TDoc* doc : kdr.OpenDocs())
    if (DocFiles(*doc).FilePath == path) return doc;
  return nullptr;
}

TEST(ReloadDocuments, TheDocumentsOfTheLastRunComeBackAsTheyWere) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"The first one."}));
  WriteFileBytes(second, MakeRtf({"The second one."}));
  const TRect place = Bounds(40, 30, 420, 260);
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    SetReloadOption(kdr, true);
    TDoc* a = OpenDoc(kdr, first);
    TDoc* b = OpenDoc(kdr, second);
    ASSERT_TRUE(a && b);
    // The second one read-only (its tab's "Read-Only Document"), then the
    // first active.
    ASSERT_EQ(kdr.ActiveDoc(), b);
    ASSERT_TRUE(ChooseFromTabMenu(kdr, b, cmdReadOnly));
    ASSERT_TRUE(DocCore(*b).Mode(mfReadOnly));
    // Windows of their own, the first one moved.
    ASSERT_TRUE(kdr.ClickMenu(cmdCascade));
    kdr.Idle();
    ASSERT_NE(DocFormOf(a), nullptr);
    SetDocWindowNormalPlace(*DocFormOf(a), place);
    GetDocDispatcher().ActivateDocument(*a);
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), a);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    TDoc* a = OpenDoc(kdr, first);
    TDoc* b = OpenDoc(kdr, second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(kdr.ActiveDoc(), a);
    EXPECT_FALSE(DocCore(*a).Mode(mfReadOnly));
    EXPECT_TRUE(DocCore(*b).Mode(mfReadOnly));
    EXPECT_EQ(kdr.DocText(*a), "The first one.");
    ASSERT_NE(DocFormOf(a), nullptr);
    EXPECT_EQ(DocWindowState(*DocFormOf(a)), dwsNormal);
    const TRect back = DocWindowNormalPlace(*DocFormOf(a));
    EXPECT_EQ(back.Left, place.Left);
    EXPECT_EQ(back.Top, place.Top);
    EXPECT_EQ(back.Width(), place.Width());
    EXPECT_EQ(back.Height(), place.Height());
    // Switched off, the next start opens none of them.
    SetReloadOption(kdr, false);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    EXPECT_EQ(OpenDoc(kdr, first), nullptr);
    EXPECT_EQ(OpenDoc(kdr, second), nullptr);
  }));
}

}  // namespace
