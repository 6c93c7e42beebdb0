// Online help in the running program: F1 in a dialog opens that dialog's
// page, Help > Contents the contents; a desktop that cannot show the page
// leaves the address on the clipboard and says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/font/FontFormatDialog.h"

namespace {

// The addresses handed to the desktop (the message box's beep aside).
std::vector<std::string> Opened() {
  std::vector<std::string> urls;
  for (const TShellRequest& r : TShellScript::Instance().Requests())
    if (r.Action == TShellAction::saOpenUrl) urls.push_back(r.Target);
  return urls;
}

TEST(OnlineHelp, F1InTheFontDialogWithARefusingDesktopLeavesTheAddressOnTheClipboard) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some words here."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    Clipboard().Clear();
    TShellScript& shell = TShellScript::Instance();
    // No browser takes the page.
    shell.Begin({false});
    kdr.Answer({idOK});
    TModalDriver driver;
    driver.Then([&] {
      TFontFormatForm* form = FindOpenForm<TFontFormatForm>();
      ASSERT_NE(form, nullptr);
      // F1 in the dialog: its help request.
      SendMessage(form->Handle(), WM_HELP);
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdFontFormat));
    kdr.Idle();
    ASSERT_TRUE(driver.Done());
    ASSERT_EQ(Opened().size(), 1u);
    const std::string page = Opened()[0];
    EXPECT_NE(page.find("/help/_font_format.htm"), std::string::npos) << page;
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text.find("Error launching Web browser."), 0u) << kdr.Shown()[0].Text;
    EXPECT_NE(kdr.Shown()[0].Text.find(page), std::string::npos);
    EXPECT_EQ(Clipboard().AsText(), std::u16string(page.begin(), page.end()));

    // Help > Contents, once the repeat guard has passed, opens the
    // contents page with a desktop that takes it, and tells nothing.
    kdr.Wait(3100);
    shell.Begin({true});
    ASSERT_TRUE(kdr.ClickMenu(cmdHelpContents));
    kdr.Idle();
    ASSERT_EQ(Opened().size(), 1u);
    const std::string contents = Opened()[0];
    EXPECT_EQ(contents.substr(contents.size() - 6), "/help/") << contents;
    EXPECT_EQ(kdr.Shown().size(), 1u);
    shell.End();
  }));
}

}  // namespace
