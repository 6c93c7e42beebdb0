// The view commands' switches: the bar set of the view the document is in,
// the tool band, document bar and status bar settings, the colour modes,
// and header and footer editing, which the command can only leave.
#include <gtest/gtest.h>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

// Answers the question for the open documents with the pointers in Open, which it does not own.
// The rest of the service keeps its null behaviour.
class TOneDocument : public NullOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  std::vector<TDoc*> Open;
};

class ViewCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandState();
    ClearPendingWork();
    RegisterMainCommandHost();
    // The host and the families are set up before the view commands register, and TearDown takes
    // the three away in the reverse order.
    InstallCommandFamilies();
    RegisterViewCommands();
    Docs.Open = {&A.Doc()};
    SetActiveDoc(&A.Doc());
    // Both option records are global and the tests write to them directly, so they are copied here
    // and put back in TearDown.
    SavedView = ViewOptions;
    SavedGeneral = GeneralOptions;
    // The normal and preview sets differ at indexes 1 and 2 but both have 1 at index 0, the
    // horizontal ruler, so a test can see in which set the ruler was switched off.
    Holder.NormalBars = {1, 1, 3, 1, 0};
    Holder.PreviewBars = {1, 0, 2, 1, 0};
    Holder.CurrentBars = Holder.NormalBars;
  }
  void TearDown() override {
    ViewOptions = SavedView;
    GeneralOptions = SavedGeneral;
    SetActiveDoc(nullptr);
    UnregisterViewCommands();
    UninstallCommandFamilies();
    UnregisterMainCommandHost();
    ClearPendingWork();
    ResetCommandState();
  }
  // The bar switches as the main window takes them for a document.
  void Switch(TDoc& doc) { Holder.ApplyBarSet(DocView(doc).PrintPreview ? Holder.PreviewBars : Holder.NormalBars); }

  TOneDocument Docs;
  // Declared after Docs, whose address it installs, and therefore destroyed before it, so the
  // service pointer does not outlive the object.
  TScopedSeam<TOpenDocumentsService> DocsSeam{SetOpenDocumentsService, GetOpenDocumentsService, &Docs};
  TTestDoc A{"Alpha beta."};
  // Must stay above SavedBars, whose initializer uses it: members are initialized in the order of
  // declaration.
  TOptionsHolder& Holder = *GetOptionsHolder();
  TViewOptions SavedView;
  TGeneralOptions SavedGeneral;
  // The holder's bar sets are put back after each test.
  class TRestore {
   public:
    // Runs while the fixture is constructed, before SetUp overwrites the bar sets, so the copies
    // hold the values from before the test. The destructor likewise runs after TearDown.
    explicit TRestore(TOptionsHolder& h) : H(h), N(h.NormalBars), P(h.PreviewBars), C(h.CurrentBars) {}
    ~TRestore() {
      H.NormalBars = N;
      H.PreviewBars = P;
      H.CurrentBars = C;
    }
    TOptionsHolder& H;
    TBarSet N, P, C;
  } SavedBars{Holder};
};

TEST_F(ViewCommands, ARulerHiddenInPrintPreviewStaysShownInTheOtherViews) {
  TDoc& doc = A.Doc();
  DocView(doc).PrintPreview = 1;
  Switch(doc);
  // In print preview the switch changes index 0 from 1 to 0 in the preview set and in the current
  // one. The normal set is not touched, so applying it again below brings the ruler back.
  ExecuteCommand(cmdHorzRuler);
  EXPECT_EQ(Holder.PreviewBars[0], 0);
  EXPECT_EQ(Holder.CurrentBars[0], 0);
  DocView(doc).PrintPreview = 0;
  Switch(doc);
  EXPECT_EQ(Holder.NormalBars[0], 1);
  EXPECT_EQ(Holder.CurrentBars[0], 1);
}

TEST_F(ViewCommands, ScrollBarAndStatusBarSwitchesToggleOnlyTheirOwnBit) {
  // The horizontal switch leaves the vertical bit as it was, and the other
  // way round (the horizontal one is offered where pages can be wider than
  // the window).
  DocView(A.Doc()).FitMode = zfWholePage;
  // Bit 1 is the horizontal scroll bar and bit 2 the vertical one, so the four start values cover
  // each combination. Starting from 3, the horizontal switch gives 2 and then 3 again, and the
  // vertical one gives 3 ^ 2 = 1.
  for (uint8_t start : {uint8_t{3}, uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
    // Both sets get the start value, so the stored and the shown state agree before the first
    // switch.
    Holder.NormalBars[2] = Holder.CurrentBars[2] = start;
    ExecuteCommand(cmdHorzScrollBar);
    EXPECT_EQ(Holder.CurrentBars[2], start ^ 1) << int(start);
    ExecuteCommand(cmdHorzScrollBar);
    EXPECT_EQ(Holder.CurrentBars[2], start) << int(start);
    ExecuteCommand(cmdVertScrollBar);
    EXPECT_EQ(Holder.NormalBars[2], start ^ 2) << int(start);
  }
  ExecuteCommand(cmdStatusBar);
  // Index 3 is the status bar. It is still 1 from SetUp, because the loop above changed index 2
  // only.
  EXPECT_EQ(Holder.NormalBars[3], 0);
  EXPECT_EQ(GetCommandChecked(cmdStatusBar), csUnchecked);
}

TEST_F(ViewCommands, BandDocumentBarAndFlagCommandsSetTheirSettings) {
  struct TCase {
    int32_t Id;
    uint8_t* Byte;
    uint8_t Value;
  };
  ViewOptions.Toolbars[0] = 1;
  ViewOptions.DocBar[0] = 1;
  // The rows run in order on shared bytes: 6072 takes Toolbars[0] from 1 to 2 and 6071 then takes
  // it back to 1, so both commands have something to change.
  for (const TCase& c : {TCase{6072, &ViewOptions.Toolbars[0], 2}, TCase{6071, &ViewOptions.Toolbars[0], 1},
                         TCase{6077, &ViewOptions.Toolbars[2], 2}, TCase{6079, &ViewOptions.Toolbars[1], 1},
                         TCase{6078, &ViewOptions.Toolbars[1], 0}, TCase{6122, &ViewOptions.DocBar[1], 2},
                         TCase{6100, &ViewOptions.DocBar[0], 0}}) {
    // Cleared before each command, so a 1 afterwards was raised by that command. Only 6100 is
    // expected to leave the rebuild unrequested.
    PendingWork(pwDocBarRebuild) = 0;
    ExecuteCommand(c.Id);
    EXPECT_EQ(*c.Byte, c.Value) << c.Id;
    EXPECT_EQ(PendingWork(pwDocBarRebuild), c.Id == 6100 ? 0 : 1) << c.Id;
  }
  ViewOptions.DocBar[0] = 1;
  for (auto [id, bit] : {std::pair{6000, 0x40u}, std::pair{6141, 0x20000u}, std::pair{6131, 0x80u},
                         std::pair{6132, 0x400u}}) {
    const uint32_t before = ViewOptions.Flags;
    ExecuteCommand(id);
    // The exclusive or of the old and new flags leaves just the bits that changed. Comparing it
    // with the one bit proves that no other flag moved, whichever way the command switched.
    EXPECT_EQ(ViewOptions.Flags ^ before, bit) << id;
    EXPECT_EQ(GetCommandChecked(id), (ViewOptions.Flags & bit) ? csChecked : csUnchecked) << id;
  }
}

TEST_F(ViewCommands, ColourModesChooseTheModeAndEndFollowingTheDesktop) {
  // Following the system has to be on at the start, or its being switched off by an explicit
  // choice of mode would not show.
  GeneralOptions.ColorModeFollowsSystem = 1;
  ExecuteCommand(cmdDarkColorMode);
  EXPECT_EQ(GeneralOptions.ColorMode, 1);
  EXPECT_EQ(GeneralOptions.ColorModeFollowsSystem, 0);
  EXPECT_EQ(CurrentColorModeIndex(), 1);
  ExecuteCommand(cmdLightColorMode);
  EXPECT_EQ(GeneralOptions.ColorMode, 0);
  EXPECT_EQ(CurrentColorModeIndex(), 0);
}

TEST_F(ViewCommands, HeaderAndFooterCommandIsUnavailableUntilOneIsEdited) {
  EXPECT_FALSE(IsCommandEnabled(cmdHeaderFooter));
  EXPECT_FALSE(IsCommandEnabled(cmdCloseHeaderFooter));
}

}  // namespace
