// Test main: one application object on the offscreen platform for the whole
// test program; message boxes and desktop requests answered by script (never
// shown, nothing outside started); web requests only to loopback servers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/App.h"
#include "platform/system/HttpStream.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {
class TScriptEveryTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    TMessageBoxScript::Instance().Begin();
    TShellScript::Instance().Begin();
    if (Application) {
      Application->CancelTerminate();
      // What an earlier test left queued is handled now, not inside this one.
      Application->ProcessMessages();
      // Nor does a modifier key an earlier test held stay down.
      ResetSimulatedKeyboardState();
    }
    RunTestResets();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
  }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  TApp app(argc, argv);
  // Tests reach only their own local servers, never the network.
  RestrictHttpToLoopback(true);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TScriptEveryTest);
  return RUN_ALL_TESTS();
}
