// Commands in the running program: the pastes follow the clipboard, the
// Window menu lists the open documents and brings one back, and a command
// whose family is not part of the program stays unavailable.
#include <gtest/gtest.h>

#include <string>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Commands, PasteIsAvailableOnceTextIsOnTheClipboardAndPastesIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    Clipboard().Clear();
    kdr.Idle();
    EXPECT_FALSE(kdr.MenuEnabled(cmdPaste));
    // Another program copies text.
    Clipboard().SetAsText(u"Dear ");
    kdr.Idle();
    ASSERT_TRUE(kdr.MenuEnabled(cmdPaste));
    ASSERT_TRUE(kdr.ClickMenu(cmdPaste));
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Dear Hello world.");
    // A word of the document copied and pasted again.
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetSelection(0, 5, 0, 11, 0);
    ASSERT_TRUE(kdr.ClickMenu(cmdCopy));
    kdr.Idle();
    EXPECT_EQ(Clipboard().AsText(), u"Hello ");
    // Pasted over the selected "Dear ".
    DocSelection(doc).SetSelection(0, 0, 0, 5, 0);
    ASSERT_TRUE(kdr.ClickMenu(cmdPaste));
    EXPECT_EQ(kdr.DocText(doc), "Hello Hello world.");
  }));
}

TEST(Commands, TheWindowMenuListsTheOpenDocumentsAndBringsOneBack) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    // Each look refreshes the menu, which lists the windows again: an item
    // is read before the next look.
    TMenuItem* one = kdr.MenuItem(cmdFirstWindow);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Caption(), "&1 first.rtf");
    EXPECT_FALSE(one->Checked());
    TMenuItem* two = kdr.MenuItem(cmdFirstWindow + 1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Caption(), "&2 second.rtf");
    EXPECT_TRUE(two->Checked());
    EXPECT_EQ(kdr.MenuItem(cmdFirstWindow + 2), nullptr);
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow));
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    EXPECT_TRUE(kdr.MenuItem(cmdFirstWindow)->Checked());
  }));
}

TEST(Commands, ACommandWithNothingToRunStaysUnavailable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    EXPECT_FALSE(kdr.MenuEnabled(cmdHotKeysHelp));
    EXPECT_FALSE(kdr.ClickMenu(cmdHotKeysHelp));
    kdr.Idle();
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
  }));
}

TEST(Commands, TheZoomCommandsZoomTheActiveDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Command(cmdZoom100);  // Zoom 100%
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 100);
    kdr.Command(cmdZoomIn);
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 110);
    kdr.Command(cmdZoomOut);
    kdr.Command(cmdZoomOut);
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 90);
  }));
}

}  // namespace
