// What the installer's tests share: a fresh folder tree, the installer's
// state put back, and a small payload like the real one.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/payload/AttachedFiles.h"
#include "installer/setup/SetupState.h"
#include "installer/texts/InstallerTexts.h"
#include "platform/base/DateTime.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

struct TInstallerTest : ::testing::Test {
  TTempFolders Folders;

  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    installer::ResetSetupState();
    installer::SetInstallerLanguage(installer::kEnglish);
  }

  static TDateTime BuildTime() { return EncodeDate(2024, 5, 6) + EncodeTime(10, 20, 30, 0); }

  // The program and its web module, the licence, a template and a clip, and a second
  // "License.txt" inside a folder.
  static std::vector<installer::TPayloadFile> StandardFiles() {
    const TDateTime t = BuildTime();
    return {{"kdr", t, "#!the word processor"},
            {"Templates\\Letters\\License.txt", t, "not the licence"},
            {"License.txt", t, "The licence text."},
            {"Templates\\Letters\\Formal.rtf", t, "{\\rtf1 formal}"},
            {"Clip Library\\Images\\Signs\\Ok.png", t, "png bytes"},
            {"kdr-network.so", t, "the web module"}};
  }
  static std::string Packed(const std::vector<installer::TPayloadFile>& files) {
    return installer::DeflatePayload(installer::BuildPayloadRecords(files));
  }
  static std::unique_ptr<installer::TAttachedFiles> Attached(
      const std::vector<installer::TPayloadFile>& files = StandardFiles()) {
    const std::string packed = Packed(files);
    return std::make_unique<installer::TAttachedFiles>(reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
  }

  // The installer's state ("Setup" is GoogleTest's guard against a misspelt
  // SetUp inside a test).
  static installer::TSetupState& State() { return installer::Setup(); }
  static TMessageBoxScript& Boxes() { return TMessageBoxScript::Instance(); }
  std::string Path(const std::string& relative) const { return Folders.Path(relative); }
  // The installation folder of these tests.
  std::string Target() const { return Folders.Path("apps/writer"); }
};
