// The idle handler's steps and the timers' background work.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/managers/FontManager.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/UserActivity.h"
#include "platform/input/App.h"
#include "platform/system/Clipboard.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/IdleSteps.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/statusbar/StatusBarServices.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "foundation/settings/Options.h"

namespace idlestepstest {

namespace {

class TListedDocuments : public NullOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  std::vector<TDoc*> Open;
};

class IdleSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPendingWork();
    ResetCommandState();
    SetStartingUp(false);
    Form = std::make_unique<TMainForm>();
    Application->MainForm = Form.get();
    Docs.Open = {&A.Doc()};
    SetActiveDoc(&A.Doc());
  }
  void TearDown() override {
    SetActiveDoc(nullptr);
    Application->MainForm = nullptr;
    Form.reset();
    Clipboard().Clear();
    ClearPendingWork();
    ResetCommandState();
  }

  TScopedManualClock Clock;
  TListedDocuments Docs;
  TScopedSeam<TOpenDocumentsService> DocsSeam{SetOpenDocumentsService, GetOpenDocumentsService, &Docs};
  TTestDoc A{"Alpha."};
  std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(IdleSteps, AClipboardChangeReachesThePasteRuleAndIsCollectedOnceTheUserRests) {
  CommandStateFlags() &= ~csfClipboardChanged;
  Clipboard().SetAsText(u"news");
  Application->ProcessMessages();
  // The main window heard of the change.
  EXPECT_TRUE(CommandStateFlags() & csfClipboardChanged);
  EXPECT_EQ(PendingWork(pwClipboardChanged), 1);
  // The collection waits for 50 ms of rest.
  NoteUserActivity();
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 1);
  Clock.Clock.Advance(60);
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 0);
}

// The watch makes up for a lost listener: a change nobody told of is looked
// at once 5 s have passed, and the main window listens again; a change the
// listener heard of is never looked at a second time.
TEST_F(IdleSteps, AClipboardChangeNobodyToldOfIsLookedAtAfterFiveSeconds) {
  GetClipboardManager().SequenceNumber = GetClipboardSequenceNumber();
  ClipboardChangeTick() = 0;
  RemoveClipboardFormatListener(Form->Handle());
  Clipboard().SetAsText(u"unheard");
  Application->ProcessMessages();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 0) << "nobody heard of it";
  Form->AppIdle();
  Clock.Clock.Advance(5000);
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 0) << "not before 5 s";
  Clock.Clock.Advance(1);
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 1);
  EXPECT_TRUE(GetClipboardManager().ChangePending());
  EXPECT_EQ(PendingWork(pwViewerRegistration), 0);
  // Listening again: the next change is heard at once.
  CommandStateFlags() &= ~csfClipboardChanged;
  Clipboard().SetAsText(u"heard");
  Application->ProcessMessages();
  EXPECT_TRUE(CommandStateFlags() & csfClipboardChanged);
}

TEST_F(IdleSteps, AClipboardChangeTheListenerHeardIsLookedAtOnce) {
  Clipboard().SetAsText(u"heard");
  Application->ProcessMessages();
  ASSERT_EQ(PendingWork(pwClipboardChanged), 1);
  Clock.Clock.Advance(60);
  Form->AppIdle();
  ASSERT_EQ(PendingWork(pwClipboardChanged), 0);
  Clock.Clock.Advance(6000);
  Form->AppIdle();
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwClipboardChanged), 0);
  EXPECT_EQ(ClipboardChangeTick(), 0u);
}

TEST_F(IdleSteps, AScheduledRepaintRunsWhenItIsDue) {
  TDoc& doc = A.Doc();
  DocView(doc).ScheduleRepaint(100);
  Form->AppIdle();
  EXPECT_TRUE(DocCore(doc).Mode(mfRepaintPending));
  Clock.Clock.Advance(100);
  Form->AppIdle();
  EXPECT_FALSE(DocCore(doc).Mode(mfRepaintPending));
}

TEST_F(IdleSteps, BackgroundLayoutPaginatesWhileTheUserRests) {
  TTestFontScope fontFile;
  TFontManager fonts;
  const std::string font =
      "{font=" + std::to_string(FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle) + "}";
  // Pages of 3000 twips with margins of 300: 8 lines a page.
  std::string d;
  for (int i = 0; i < 40; ++i) d += font + "p" + std::to_string(i) + "\n";
  TTestDoc t(d);
  TDoc& doc = t.Doc();
  TSection& s = *DocSections(doc).GetSection(0);
  s.PageParams.PageWidth = s.PageParams.PageHeight = 3000;
  s.PageParams.LeftMargin = s.PageParams.RightMargin = s.PageParams.TopMargin = s.PageParams.BottomMargin = 300;
  s.PageParams.TextWidth = 2400;
  const TScopedSeam<TDocViewService> view(SetDocViewService, GetDocViewService, &LayoutViewService());
  NoteUserActivity();
  BackgroundLayoutStep(doc);
  EXPECT_EQ(GetPageCount(doc), 0) << "the user is not resting yet";
  Clock.Clock.Advance(300);
  for (int i = 0; i < 10 && !DocCore(doc).Mode(mfPaginationComplete); ++i) BackgroundLayoutStep(doc);
  EXPECT_TRUE(DocCore(doc).Mode(mfPaginationComplete));
  // Every paragraph has its place: 8 lines a page.
  EXPECT_EQ(GetPageCount(doc), (DocCore(doc).ParCount() + 7) / 8);
  SetDefaultFormatFonts(0, 0);
}

namespace {

// Finds a misspelling only from the given call on.
class TLateSpelling : public NullStatusBarServices {
 public:
  bool GoToNextSpellingIssue() override { return ++Calls >= FoundFromCall; }
  int Calls = 0, FoundFromCall = 1;
};

}  // namespace

// A click on the spelling indicator before the running check found anything
// is retried by the idle handler, after 10 ms of rest each time, until a
// misspelling is found or the check ends.
TEST_F(IdleSteps, TheNextMisspellingIsLookedForAgainWhileTheCheckRuns) {
  TLateSpelling spelling;
  TScopedSeam<TStatusBarServices> seam{SetStatusBarServices, GetStatusBarServices, &spelling};
  spelling.FoundFromCall = 3;
  DocProofing(A.Doc()).SpellState = 5;
  PendingWork(pwNextMisspelling) = 1;
  NoteUserActivity();
  Form->AppIdle();
  EXPECT_EQ(spelling.Calls, 0) << "not while the user is busy";
  Clock.Clock.Advance(20);
  Form->AppIdle();
  EXPECT_EQ(spelling.Calls, 1);
  EXPECT_EQ(PendingWork(pwNextMisspelling), 1) << "nothing found yet: tried again";
  Clock.Clock.Advance(20);
  Form->AppIdle();
  Clock.Clock.Advance(20);
  Form->AppIdle();
  EXPECT_EQ(spelling.Calls, 3);
  EXPECT_EQ(PendingWork(pwNextMisspelling), 0) << "found";
  Clock.Clock.Advance(20);
  Form->AppIdle();
  EXPECT_EQ(spelling.Calls, 3);

  // A check that has ended is not waited for.
  spelling.Calls = 0;
  spelling.FoundFromCall = 100;
  DocProofing(A.Doc()).SpellState = 4;
  PendingWork(pwNextMisspelling) = 1;
  Clock.Clock.Advance(20);
  Form->AppIdle();
  EXPECT_EQ(spelling.Calls, 1);
  EXPECT_EQ(PendingWork(pwNextMisspelling), 0);
}

namespace {

TEST_F(IdleSteps, LowerLayerRequestsReachTheMainWindowsFlags) {
  TMainWindowService& service = GetMainWindowService();
  ASSERT_EQ(&service, static_cast<TMainWindowService*>(Form.get()));
  service.SetPendingWork(PendingWorkListsPane);
  EXPECT_EQ(PendingWork(pwListsPane), 1);
  // Numbers that name no flag are ignored.
  for (int flag : {-1, static_cast<int>(pwCount), 1000}) {
    service.SetPendingWork(flag);
    service.EndPendingWork(flag);
  }
  // A held refresh waits and runs once the hold ends.
  service.SetPendingWork(PendingWorkUiSuspended);
  MarkUiDirty();
  const uint32_t refreshes = Form->RefreshCount();
  Form->AppIdle();
  EXPECT_EQ(Form->RefreshCount(), refreshes);
  service.EndPendingWork(PendingWorkUiSuspended);
  Form->AppIdle();
  EXPECT_EQ(Form->RefreshCount(), refreshes + 1);
  EXPECT_EQ(PendingWork(pwUiDirty), 0);
}

TEST_F(IdleSteps, ChangedCommandBarsRefreshOnlyWhileTheBandShows) {
  TCommandBarBand* band = CommandBarBand();
  ASSERT_NE(band, nullptr);
  for (bool shown : {false, true}) {
    band->SetVisible(shown);
    PendingWork(pwCommandBars) = 1;
    const uint32_t refreshes = Form->RefreshCount();
    Form->AppIdle();
    EXPECT_EQ(Form->RefreshCount(), refreshes + (shown ? 1u : 0u)) << shown;
    EXPECT_EQ(PendingWork(pwCommandBars), shown ? 0 : 1) << shown;
  }
}

}  // namespace

namespace {

TEST_F(IdleSteps, AnAutoHidingBandFollowsTheRuleWithoutAskingForARefresh) {
  TCommandBarBand* band = CommandBarBand();
  ASSERT_NE(band, nullptr);
  const uint8_t mode = ViewOptions.Toolbars[0];
  const bool active = ToolbarState().ApplicationActive;
  ViewOptions.Toolbars[0] = bmAutoHide;
  // Another program is active: the band hides.
  ToolbarState().ApplicationActive = false;
  band->Show();
  const uint32_t refreshes = Form->RefreshCount();
  Form->AppIdle();
  EXPECT_EQ(Form->RefreshCount(), refreshes + 1);
  EXPECT_FALSE(band->Visible());
  // Band and rule agree: nothing more to do.
  Form->AppIdle();
  EXPECT_EQ(Form->RefreshCount(), refreshes + 1);
  ToolbarState().ApplicationActive = active;
  ViewOptions.Toolbars[0] = mode;
}

}  // namespace

}  // namespace idlestepstest
