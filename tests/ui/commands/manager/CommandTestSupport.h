// Shared pieces of the command tests: an executor that records what runs,
// a command host whose answers a test sets, and a fixture that puts the
// command unit back to its start and the active document away.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "document/editing/formatting/CopiedFormats.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "tests/support/ScopedSeam.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

// Runs every id except those it is told to leave alone, and records them.
class TRecordingExecutor : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return !Unhandled.count(id); }
  void Execute(TCommandId id, const void* value) override { Ran.push_back({id, value}); }
  std::set<TCommandId> Unhandled;
  std::vector<std::pair<TCommandId, const void*>> Ran;
};

class TScopedExecutor {
 public:
  explicit TScopedExecutor(TCommandExecutor& e) : FExecutor(e) { RegisterCommandExecutor(&e); }
  ~TScopedExecutor() { UnregisterCommandExecutor(&FExecutor); }
  TScopedExecutor(const TScopedExecutor&) = delete;
  TScopedExecutor& operator=(const TScopedExecutor&) = delete;

 private:
  TCommandExecutor& FExecutor;
};

// A host whose answers the test sets.
class TFakeCommandHost : public TCommandHost {
 public:
  void HideCompletionPopups() override { ++PopupsHidden; }
  bool IsCustomizingToolbars() override { return Customizing; }
  bool IsFullScreen() override { return FullScreen; }
  int OpenDocumentCount() override { return Documents; }
  bool IsVedovoRuda(const TDoc* doc) override { return doc && doc == VedovoRuda; }
  bool ReadClipboardState(bool& pasteable, uint8_t& tableKind) override {
    ++ClipboardReads;
    pasteable = Pasteable;
    tableKind = TableKind;
    return true;
  }
  int PaneSelectionCount(TCommandPane pane) override {
    auto it = PaneSelections.find(pane);
    return it == PaneSelections.end() ? 0 : it->second;
  }
  bool Query(TCommandQuery q) override { return Queries.count(q) != 0; }
  int Count(TCommandCount c) override {
    auto it = Counts.find(c);
    return it == Counts.end() ? 0 : it->second;
  }

  int PopupsHidden = 0;
  int ClipboardReads = 0;
  bool Customizing = false;
  bool FullScreen = false;
  int Documents = 0;
  const TDoc* VedovoRuda = nullptr;
  bool Pasteable = false;
  uint8_t TableKind = 255;
  std::map<TCommandPane, int> PaneSelections;
  std::set<TCommandQuery> Queries;
  std::map<TCommandCount, int> Counts;
};

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() : FHostSeam(SetCommandHost, GetCommandHost, &Host) {
    ResetCommandState();
    ForgetCopiedFormats();
    SetActiveDoc(nullptr);
  }
  ~CommandTest() override {
    SetActiveDoc(nullptr);
    ResetCommandState();
    ForgetCopiedFormats();
  }
  // Formats copied with the copy-format commands outlive a command run.
  static void ForgetCopiedFormats() {
    GetFormatBrush() = TFormatBrush{};
    ParFormatBrush().Valid = 0;
    CopiedFontFormat() = TCopiedFontFormat{};
  }
  // The reason text a refusal left.
  std::string Reason() { return GetCommandManager().GetUnavailableReasonText(); }

  TFakeCommandHost Host;

 private:
  TScopedSeam<TCommandHost> FHostSeam;
};
