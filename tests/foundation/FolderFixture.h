// A test with its own folder tree and the file helpers' global state put
// back to the start before and after: program location, program folders,
// user data folder, settings, system data, temporary folder and the
// registered services.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/FileHelperSettings.h"
#include "foundation/FolderUtils.h"
#include "foundation/HyperlinkServices.h"
#include "foundation/ProgramLocation.h"
#include "foundation/SysData.h"
#include "foundation/SystemFolderQuestion.h"
#include "foundation/TempFiles.h"
#include "tests/common/TestSupport.h"

struct TFolderFixture : ::testing::Test {
  TTempFolders Folders;

  void SetUp() override { ResetState(); }
  void TearDown() override {
    CleanTempFiles();
    ResetState();
  }

  static void ResetState() {
    ResetProgramLocation();
    ResetProgramFolders();
    SetUserDataFolder(std::string());
    FileHelperSettings() = TFileHelperSettings();
    FreeSystemData();
    SetInstanceWindowCounter(nullptr);
    RegisterSystemFolderQuestion(nullptr);
    RegisterHyperlinkServices(nullptr);
    SetWritingInstalledCopySettings(false);
  }

  // The program runs from "program/" of the test tree, portable or not,
  // optionally from a removable medium mounted at drive.
  void RunFrom(bool portable, bool removable = false, const std::string& drive = std::string()) {
    TProgramLocation l;
    l.Folder = Folders.Path("program/");
    l.Path = l.Folder + "kdr";
    l.Drive = drive;
    l.Removable = removable;
    l.Portable = portable;
    SetProgramLocation(l);
    ResetProgramFolders();
  }
};
