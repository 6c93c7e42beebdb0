// Online help pages by context id, through the desktop's address opener.
#include "services/help/HelpManager.h"

#include <gtest/gtest.h>

#include "foundation/seams/DownloadService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/seams/HyperlinkServices.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"

namespace helpmanagertest {

namespace {

// Checks which help page opens for a context id, and what happens when requests come too fast or
// the desktop refuses the address. The fixture replaces the clock, the sound service, the site
// host and the shell, so a request made through the help manager ends up as a recorded shell
// request and a recorded sound event. Tests move the clock by hand and then compare both records.
// Setup has to come before the first request, because the host becomes part of the address.
struct TRecordingSounds : TSoundService {
  std::vector<uint32_t> Events;
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  void SuspendSounds() override {}
  void ResumeSounds() override {}
};

// Sounds is declared before the seam that holds its address, so it is built first and destroyed
// last. The old host is read while the members are built, before SetUp replaces it.
struct HelpTest : ::testing::Test {
  TScopedManualClock Clock{100000};
  TRecordingSounds Sounds;
  TScopedSeam<TSoundService> SoundSeam{SetSoundService, GetSoundService, &Sounds};
  std::string OldHost = ProgramWebHost();
  void SetUp() override {
    SetProgramWebHost("kestrane.test");
    TShellScript::Instance().Begin({true, true, true, true});
  }
  void TearDown() override {
    SetProgramWebHost(OldHost);
    TShellScript::Instance().End();
  }
  std::vector<std::string> Opened() const {
    std::vector<std::string> urls;
    for (const TShellRequest& r : TShellScript::Instance().Requests()) {
      // Checking the action here makes each test that reads the addresses also fail on any other
      // kind of shell request.
      EXPECT_EQ(r.Action, TShellAction::saOpenUrl);
      urls.push_back(r.Target);
    }
    return urls;
  }
};

TEST_F(HelpTest, PagesOfContextIds) {
  EXPECT_EQ(HelpPageOf(24000), "_general_settings.htm");
  EXPECT_EQ(HelpPageOf(24550), "_general_settings.htm#Measurements");
  EXPECT_EQ(HelpPageOf(2500), "_doc_formats.htm");
  EXPECT_EQ(HelpPageOf(234000), "highlight_sel_instances.htm");
  EXPECT_EQ(HelpPageOf(1), "");
  EXPECT_EQ(HelpPageOf(24008), "");
}

TEST_F(HelpTest, RequestsWithinThreeSecondsOpenOnePage) {
  THelpManager help;
  help.ShowContextHelp(24000);
  Clock.Clock.Advance(1000);
  help.ShowContextHelp(24550);
  // The clock now stands 3500 ms after the page that opened but only 2500 ms after the dropped
  // request. The page opens, so a dropped request does not start the three seconds again.
  Clock.Clock.Advance(2500);
  help.ShowContextHelp(24550);
  EXPECT_EQ(Opened(), (std::vector<std::string>{"https://kestrane.test/en/help/_general_settings.htm",
                                                "https://kestrane.test/en/help/_general_settings.htm#Measurements"}));
  EXPECT_EQ(Sounds.Events, (std::vector<uint32_t>{8300, 8300}));
  Clock.Clock.Advance(5000);
  help.OpenHelpContents();
  EXPECT_EQ(Opened().back(), "https://kestrane.test/en/help/");
}

TEST_F(HelpTest, UnknownIdOpensNothingAndPlaysNothing) {
  THelpManager help;
  help.ShowContextHelp(1);
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(Sounds.Events.empty());
}

// Without a browser the user learns it, with the address on the clipboard.
TEST_F(HelpTest, ARefusingDesktopLeavesTheAddressOnTheClipboard) {
  struct TClipboard : THyperlinkServices {
    std::string Text;
    bool ActivateOpenDocument(const std::string&) override { return false; }
    bool OpenDocumentPath(const std::string&) override { return false; }
    void SetClipboardText(const std::string& text) override { Text = text; }
  } clipboard;
  RegisterHyperlinkServices(&clipboard);
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  boxes.Begin({1});
  // This replaces the four accepting answers from SetUp with one refusal.
  TShellScript::Instance().Begin({false});
  THelpManager help;
  help.ShowContextHelp(9000);
  // The clipboard object is local to the test, so it is unregistered before it goes out of scope.
  RegisterHyperlinkServices(nullptr);
  EXPECT_EQ(clipboard.Text, "https://kestrane.test/en/help/_font_format.htm");
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].Text.find("Error launching Web browser."), std::string::npos);
  EXPECT_NE(boxes.Shown()[0].Text.find("https://kestrane.test/en/help/_font_format.htm"), std::string::npos);
  boxes.End();
}

}  // namespace

}  // namespace helpmanagertest
