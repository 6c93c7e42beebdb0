// A test of the document dispatcher: its own folder tree (user data,
// documents, temporary folder), scripted message boxes and file dialogs,
// the options the dispatcher reads put back afterwards, and a host that
// records what the windows were asked.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/CommandLine.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FileDialog.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"

// Stands in for the application windows. What the dispatcher orders is appended to Bounds and
// Commands or sets Quit, and what it asks is answered from Maximized, SideBySide and Places, which
// a test fills before the call. The document pointers are there to be compared; the host owns none
// of them.
struct TRecordingDispatcherHost : TDocDispatcherHost {
  struct TBounds {
    TDoc* Doc;
    int32_t Left, Top, Width, Height;
  };
  std::vector<TBounds> Bounds;
  std::vector<std::pair<int32_t, TDoc*>> Commands;
  bool Quit = false;
  void SetWindowBounds(TDoc& doc, int32_t l, int32_t t, int32_t w, int32_t h) override {
    Bounds.push_back({&doc, l, t, w, h});
  }
  // Returns true without running anything, so a test can check which commands were sent and in
  // which order, but not their effect.
  bool ExecuteCommand(int32_t id, TDoc* target) override {
    Commands.emplace_back(id, target);
    return true;
  }
  void QuitAfterStartup() override { Quit = true; }
  // The windows as a test sets them: maximised (all of them), side by side,
  // and the normal places of some.
  bool Maximized = false, SideBySide = false;
  std::vector<TBounds> Places;
  bool IsWindowMaximized(TDoc&) override { return Maximized; }
  bool SideBySideOn() override { return SideBySide; }
  // The first entry of Places for the document wins. Without an entry the result is false and the
  // four out parameters keep the values the caller gave them.
  bool GetWindowBounds(TDoc& doc, int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
    for (const TBounds& place : Places) {
      if (place.Doc != &doc) continue;
      l = place.Left;
      t = place.Top;
      w = place.Width;
      h = place.Height;
      return true;
    }
    return false;
  }
};

struct DispatcherTest : TFolderFixture {
  TRecordingDispatcherHost Host;
  uint32_t SavedGeneralFlags = 0, SavedLoadSaveFlags = 0, SavedViewFlags = 0;
  TDefDocTemplates SavedTemplates;
  uint8_t SavedViewMode = 0, SavedViewModeTxt = 0;
  int32_t SavedNewDocMaximize = 0;

  // The folder fixture goes first because the lines after it need its folders. The options are
  // saved before they are overwritten; the other way round, TearDown would put the test values
  // back.
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    std::filesystem::create_directories(GetProgramFolder(4));
    std::filesystem::create_directories(Folders.Path("work"));
    SavedGeneralFlags = GeneralOptions.Flags;
    SavedLoadSaveFlags = LoadSaveOptions.Flags;
    SavedViewFlags = ViewOptions.Flags;
    SavedTemplates = LiveOptions().DefDocTemplates;
    SavedViewMode = LiveOptions().NewDocViewMode;
    SavedViewModeTxt = LiveOptions().NewDocViewModeTxt;
    SavedNewDocMaximize = LiveOptions().NewDocMaximize;
    ClearReloadSettings();
    // A fixed starting value rather than the saved one. Tests that need another bit OR it in, so
    // 0x1000000 gives 0x1000001.
    GeneralOptions.Flags = 1;
    LoadSaveOptions.Flags = 0;
    ViewOptions.Flags = 0;
    LiveOptions().DefDocTemplates = TDefDocTemplates{};
    DocDispFlags() = 0;
    RecentFileLists().RecentDocs.Clear();
    RecentFileLists().RecentlyClosed.Clear();
    ParseCommandLine({"kdr"});
    SetDocDispatcherHost(&Host);
    TMessageBoxScript::Instance().Begin();
    TFileDialogScript::Instance().Begin();
  }
  void TearDown() override {
    // The dispatcher goes while the host and the scripts are still in place, so anything it calls
    // on its way out still finds them.
    FreeDocDispatcher();
    SetActiveDoc(nullptr);
    SetDocDispatcherHost(nullptr);
    // Read before End closes the script. EXPECT, not ASSERT: an ASSERT would leave TearDown here
    // and the options below would stay changed for the next test.
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
    TFileDialogScript::Instance().End();
    GeneralOptions.Flags = SavedGeneralFlags;
    LoadSaveOptions.Flags = SavedLoadSaveFlags;
    ViewOptions.Flags = SavedViewFlags;
    LiveOptions().DefDocTemplates = SavedTemplates;
    LiveOptions().NewDocViewMode = SavedViewMode;
    LiveOptions().NewDocViewModeTxt = SavedViewModeTxt;
    LiveOptions().NewDocMaximize = SavedNewDocMaximize;
    ClearReloadSettings();
    DocDispFlags() = 0;
    ParseCommandLine({"kdr"});
    TFolderFixture::TearDown();
  }

  // Run before and after a test. These three are emptied rather than saved, so values they held
  // before the test do not come back.
  static void ClearReloadSettings() {
    LoadSaveOptions.DocsToReload.clear();
    LoadSaveOptions.ReloadDocToActivate.clear();
    LoadSaveOptions.DocWndPlacement.Clear();
  }

  // A file of the test tree holding an RTF document with one paragraph.
  std::string WriteRtf(const std::string& relative, const std::string& text) {
    const std::string path = Folders.Path(relative);
    // SetUp makes only "work"; this lets a test name another folder, as in "other/A.rtf".
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The text goes in unescaped, so a brace or backslash in it would be read as RTF. The content
    // is RTF whatever the extension of the path says.
    WriteFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}");
    return path;
  }

  // The texts in the order shown, counted from the start of the test: a second question makes the
  // size 2, not 1.
  static std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
    return texts;
  }

  // The first paragraph's text.
  static std::string FirstParText(TDoc& doc) {
    const TDocCore& core = DocCore(doc);
    std::u16string text;
    for (int32_t i = 0; i < core.GetParLength(0); ++i) {
      const char16_t ch = core.GetParChar(0, i);
      // Drops control characters, such as a paragraph mark, so that a test can compare with the
      // plain words. A tab is dropped too.
      if (ch >= 0x20) text += ch;
    }
    return Utf16ToUtf8(text);
  }

  // Asks for the dispatcher at every use, so no reference is kept past FreeDocDispatcher in
  // TearDown.
  static TDocDispatcher& D() { return GetDocDispatcher(); }
};
