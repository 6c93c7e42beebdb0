// A test with its own folder tree and the file helpers' global state put
// back to the start before and after: program location, program folders,
// user data folder, settings, system data, temporary folder and the
// registered services.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/HyperlinkServices.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/settings/SysData.h"
#include "foundation/seams/SystemFolderQuestion.h"
#include "foundation/files/TempFiles.h"
#include "tests/support/TestSupport.h"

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
