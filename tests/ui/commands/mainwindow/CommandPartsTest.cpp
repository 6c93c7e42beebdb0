// The program's answers to the command rules and the commands that run
// today: the main command host, the clipboard's state for the pastes, the
// window family's "Activate document #n" and the zoom commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/system/Clipboard.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/mainwindow/ClipboardCommands.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/WindowCommands.h"
#include "ui/commands/mainwindow/ZoomCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/docwindow/form/ZoomStep.h"

namespace commandpartstest {

namespace {

// The tests run commands by id and check what they change: a document's zoom and text, the
// clipboard, the pending work flags and the list of activated documents. The fixture registers the
// command host and the command families before each test and takes them away afterwards, because
// they are shared by the whole program. Two short documents stand open, the first of them active,
// and this service lists them and writes down activations instead of carrying them out.
class TListedDocuments : public NullOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  // Only the path is recorded, so the active document stays the same and a test can compare the
  // order of the calls.
  void ActivateDocument(TDoc& doc) override { Activated.push_back(DocFiles(doc).FilePath); }
  std::vector<TDoc*> Open;
  std::vector<std::string> Activated;
};

class CommandParts : public ::testing::Test {
 protected:
  // Command state and pending work are cleared first, so nothing left by an earlier test can
  // decide whether a command is enabled.
  void SetUp() override {
    ResetCommandState();
    ClearPendingWork();
    RegisterMainCommandHost();
    InstallCommandFamilies();
    RegisterWindowCommands();
    RegisterZoomCommands();
    RegisterClipboardCommands();
    DocFiles(A.Doc()).FilePath = "/d/a.rtf";
    DocFiles(B.Doc()).FilePath = "/d/b.rtf";
    // The order gives the numbers: the first entry answers to cmdFirstWindow, the second to
    // cmdActivateDocument2.
    Docs.Open = {&A.Doc(), &B.Doc()};
    SetActiveDoc(&A.Doc());
    // The settings are globals that tests overwrite freely, so TearDown puts these copies back.
    SavedView = ViewOptions;
    SavedGeneral = GeneralOptions;
    SavedFind = FindReplaceSettings;
  }
  // Undoes SetUp roughly in reverse. The active document is cleared here because A and B are
  // destroyed after TearDown, and the global would otherwise point at a dead document.
  void TearDown() override {
    ViewOptions = SavedView;
    GeneralOptions = SavedGeneral;
    FindReplaceSettings = SavedFind;
    SetActiveDoc(nullptr);
    UnregisterClipboardCommands();
    UnregisterZoomCommands();
    UnregisterWindowCommands();
    UninstallCommandFamilies();
    UnregisterMainCommandHost();
    Clipboard().Clear();
    ClearPendingWork();
    ResetCommandState();
  }
  // Takes no command id, so the tests call it right after the IsCommandEnabled whose refusal it
  // explains.
  std::string Reason() { return GetCommandManager().GetUnavailableReasonText(); }

  TListedDocuments Docs;
  // Declared after Docs, so it is destroyed before the object it points to.
  TScopedSeam<TOpenDocumentsService> DocsSeam{SetOpenDocumentsService, GetOpenDocumentsService, &Docs};
  TTestDoc A{"Alpha beta."};
  TTestDoc B{"Gamma."};
  TViewOptions SavedView;
  TGeneralOptions SavedGeneral;
  TFindReplaceSettings SavedFind;
};

}  // namespace

TEST_F(CommandParts, TheHostAnswersFromTheSettingsItReads) {
  ViewOptions.Toolbars[0] = 2;
  ViewOptions.Toolbars[1] = 1;
  ViewOptions.Toolbars[2] = 2;
  ViewOptions.DocBar[0] = 1;
  ViewOptions.DocBar[1] = 3;
  // With 0 rows stored here, the table below still expects ViewDocBarRows to answer 1.
  ViewOptions.DocBar[2] = 0;
  ViewOptions.ControlBoard[0] = 0;
  ViewOptions.ControlBoard[1] = 2;
  ViewOptions.DisCBTabs = 0x24;
  ViewOptions.CBTabs2 = 0x3;
  const struct {
    TCommandCount Count;
    int Answer;
  } counts[] = {
      {TCommandCount::ViewToolbars, 2},          {TCommandCount::ViewToolbarStyle, 1},
      {TCommandCount::ViewToolbarBand, 2},       {TCommandCount::ViewDocBarShown, 1},
      {TCommandCount::ViewDocBarPosition, 3},    {TCommandCount::ViewDocBarRows, 1},
      {TCommandCount::ViewControlBoardShown, 0}, {TCommandCount::ViewControlBoardSides, 2},
      {TCommandCount::HiddenPanes, 0x24},        {TCommandCount::SecondBoardPanes, 0x3},
      {TCommandCount::ViewStatusBar, 0},  // no main window: no status bar
      {TCommandCount::DocumentMapHeadings, 0},   {TCommandCount::FormatPaletteFormats, 22},  // the built-in palette
  };
  // The number printed on failure is the enum value, which tells which row failed.
  for (const auto& c : counts) EXPECT_EQ(GetCommandHost().Count(c.Count), c.Answer) << static_cast<int>(c.Count);

  // With this bit alone, checking as you type is expected on and underlining off, so the two
  // answers must come from different bits.
  GeneralOptions.SCFlags = 0x80;
  GeneralOptions.SavedSearches.clear();
  FindReplaceSettings.FindHistory.clear();
  // The find history is empty, yet FindHasHistory is expected to be true: a replace history alone
  // is enough.
  FindReplaceSettings.ReplaceHistory = {u"x"};
  DocInfo(A.Doc()).EditingTime = 0;
  // Only the inactive document has writing time, which separates the two queries: false for the
  // active document, true for any.
  DocInfo(B.Doc()).EditingTime = 12.5;
  const struct {
    TCommandQuery Query;
    bool Answer;
  } queries[] = {
      {TCommandQuery::SpellcheckAsYouType, true},   {TCommandQuery::UnderlineMisspellings, false},
      {TCommandQuery::FindHasHistory, true},        {TCommandQuery::FindHasSavedSearches, false},
      {TCommandQuery::WritingTimeOfActive, false},  {TCommandQuery::WritingTimeOfAny, true},
      {TCommandQuery::VedovoRudaCollecting, false}, {TCommandQuery::SplitView, false},
      {TCommandQuery::SideBySide, false},           {TCommandQuery::DocumentMapShown, false},
  };
  for (const auto& q : queries) EXPECT_EQ(GetCommandHost().Query(q.Query), q.Answer) << static_cast<int>(q.Query);
  EXPECT_EQ(GetCommandHost().OpenDocumentCount(), 2);
}

TEST_F(CommandParts, PasteFollowsTheClipboardOnceItsChangeIsNoted) {
  Clipboard().Clear();
  NoteClipboardChanged();
  EXPECT_FALSE(IsCommandEnabled(cmdPaste));
  EXPECT_EQ(Reason(), UnavailableReasonText(9));
  // Noting a change also leaves work for later: one flag for the clipboard and one for the refresh
  // of the window.
  EXPECT_EQ(PendingWork(pwClipboardChanged), 1);
  EXPECT_EQ(PendingWork(pwUiDirty), 1);

  Clipboard().SetAsText(u"copied");
  // Until the change is noted the rule keeps what it read.
  EXPECT_FALSE(IsCommandEnabled(cmdPaste));
  NoteClipboardChanged();
  EXPECT_TRUE(IsCommandEnabled(cmdPaste));
  EXPECT_EQ(GetCommandManager().TablePasteKind, 255);
  // The paste runs and puts the text at the caret.
  ExecuteCommand(cmdPaste);
  // A search rather than a full comparison, so the test doesn't depend on where the caret stood.
  EXPECT_NE(DocumentText(A.Doc()).find(u"copied"), std::u16string::npos);
  // Without a document there is nothing to paste into.
  SetActiveDoc(nullptr);
  EXPECT_FALSE(IsCommandEnabled(cmdPaste));
}

TEST_F(CommandParts, CopyPutsTheSelectionOnTheClipboard) {
  // The clipboard's formats are written by the filters.
  RegisterFilterReaders();
  Clipboard().Clear();
  // Selects characters 0 to 5 of the first paragraph, the word "Alpha" of "Alpha beta.".
  DocSelection(A.Doc()).SetSelection(0, 0, 0, 5, 0);
  ASSERT_TRUE(IsCommandEnabled(cmdCopy));
  ExecuteCommand(cmdCopy);
  EXPECT_EQ(Clipboard().AsText(), u"Alpha");
}

TEST_F(CommandParts, ActivateDocumentNumberBringsThatDocumentBack) {
  EXPECT_TRUE(IsCommandEnabled(cmdFirstWindow));
  EXPECT_TRUE(IsCommandEnabled(cmdActivateDocument2));
  ExecuteCommand(cmdFirstWindow);
  ExecuteCommand(cmdActivateDocument2);
  EXPECT_EQ(Docs.Activated, (std::vector<std::string>{"/d/a.rtf", "/d/b.rtf"}));
  // A third document is not open.
  EXPECT_FALSE(IsCommandEnabled(cmdActivateDocument3));
  EXPECT_EQ(Reason(), UnavailableReasonText(101));
  // Running a disabled command must do nothing, so the list keeps its two entries.
  ExecuteCommand(cmdActivateDocument3);
  EXPECT_EQ(Docs.Activated.size(), 2u);
  // An id of the family without a command runs nothing.
  EXPECT_FALSE(IsCommandEnabled(90404));
}

TEST_F(CommandParts, ZoomCommandsAndTheZoomValue) {
  TDoc& doc = A.Doc();
  // From 100 the steps of 10 go to 110, back to 100 and then to 90.
  DocView(doc).SetZoom(100);
  ExecuteCommand(cmdZoomIn);
  EXPECT_EQ(DocZoom(doc).Zoom, 110);
  ExecuteCommand(cmdZoomOut);
  ExecuteCommand(cmdZoomOut);
  EXPECT_EQ(DocZoom(doc).Zoom, 90);
  // Values outside 10 to 500 are brought to the nearer limit: 5 gives 10 and 900 gives 500.
  const struct {
    int32_t Value;
    int32_t Zoom;
  } values[] = {{5, 10}, {900, 500}, {250, 250}, {100, 100}};
  for (const auto& v : values) {
    // The command takes a pointer to a changeable value, so the constant row is copied first.
    int32_t value = v.Value;
    ExecuteParamCommand(cmdZoomBox, &value);
    EXPECT_EQ(DocZoom(doc).Zoom, v.Zoom) << v.Value;
    EXPECT_EQ(DocView(doc).FitMode, zfNone);
  }
  // At the limit a step changes nothing.
  int32_t most = 500;
  ExecuteParamCommand(cmdZoomBox, &most);
  ExecuteCommand(cmdZoomIn);
  EXPECT_EQ(DocZoom(doc).Zoom, 500);
  // 6174 is 100 %.
  ExecuteCommand(cmdZoom100);
  EXPECT_EQ(DocZoom(doc).Zoom, 100);
  // A fit kind in the high half.
  int32_t wholePage = zfWholePage << 16;
  // The low half is 0 here, so the value carries a fit kind and no percentage.
  ExecuteParamCommand(cmdZoomBox, &wholePage);
  EXPECT_EQ(DocView(doc).FitMode, zfWholePage);
}

TEST_F(CommandParts, AZoomStepMovesByTheStepWithinTheLimitsAndLeavesTheFitKind) {
  TDoc& doc = A.Doc();
  struct TCase {
    const char* Name;
    int32_t Zoom;
    uint8_t Fit;
    uint8_t In;
    int32_t Step;
    int32_t NewZoom;
    uint8_t NewFit;
  };
  // The limits cut a step short: 480 + 25 would be 505 and ends at 500, while 20 - 25 would be -5
  // and ends at 10.
  const TCase cases[] = {
      {"in", 100, zfNone, 1, 25, 125, zfNone},
      {"out", 100, zfNone, 0, 25, 75, zfNone},
      {"Shift's step", 150, zfNone, 1, 100, 250, zfNone},
      {"up to the most", 480, zfNone, 1, 25, 500, zfNone},
      {"down to the least", 20, zfNone, 0, 25, 10, zfNone},
      {"a fit kind is left", 100, zfPageWidth, 1, 10, 110, zfNone},
      // At a limit nothing happens, not even the fit kind changes.
      {"at the most", 500, zfPageWidth, 1, 25, 500, zfPageWidth},
      {"at the least", 10, zfNone, 0, 10, 10, zfNone},
  };
  for (const TCase& c : cases) {
    DocView(doc).SetZoom(c.Zoom);
    // Set after the zoom, so the row's fit kind stands whatever SetZoom does to it.
    DocView(doc).FitMode = c.Fit;
    TZoomStepRecord record;
    record.ZoomIn = c.In;
    record.Step = c.Step;
    ExecuteParamCommand(cmdZoomStep, &record);
    EXPECT_EQ(DocZoom(doc).Zoom, c.NewZoom) << c.Name;
    EXPECT_EQ(DocView(doc).FitMode, c.NewFit) << c.Name;
  }
  // The other document is the command's target only when pushed.
  DocView(B.Doc()).SetZoom(100);
  // Both documents start at 100, so the one that moved is the one the command chose.
  DocView(doc).SetZoom(100);
  // Left at its defaults, which zoom in by 25: 100 becomes 125.
  TZoomStepRecord record;
  // The pushed target wins over the active document, which is still A. It must be popped again, or
  // later commands would go on acting on B.
  PushCommandTargetDoc(&B.Doc());
  ExecuteParamCommand(cmdZoomStep, &record);
  PopCommandTargetDoc();
  EXPECT_EQ(DocZoom(B.Doc()).Zoom, 125);
  EXPECT_EQ(DocZoom(doc).Zoom, 100);
}

}  // namespace commandpartstest
