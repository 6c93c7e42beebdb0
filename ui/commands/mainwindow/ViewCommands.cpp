/*
 * Runs the view commands by changing the global view, colour and bar settings or the target
 * document's own view, and then bringing the windows up to date. Execute passes the command to
 * Run, which picks the cheapest sufficient follow-up: a repaint, a new layout of the document
 * windows, or a mark in PendingWork for work done elsewhere. Whichever branch Run leaves by,
 * Execute then refreshes the interface. Commands that act on a document use the current command
 * target and do nothing to a document when there is none. Settings are changed before the layout
 * or repaint that depends on them.
 */
#include "ui/commands/mainwindow/ViewCommands.h"

#include <algorithm>
#include <vector>

#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/CommandIds.h"
#include "foundation/core/Ranges.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/split/SplitView.h"

namespace {

// Bar-set bytes (TBarSet).
constexpr size_t bsHorzRuler = 0, bsVertRuler = 1, bsScrollBars = 2, bsStatusBar = 3;
// Spotlight settings: keep the spotlight line in place.
constexpr uint32_t soKeepLineInPlace = 0x40;

std::vector<TDoc*> OpenDocs() { return GetOpenDocumentsService().OpenDocuments(); }

// A bar-set byte of the view the target document is in, and the current
// switches with it, so that print preview keeps bars of its own.
void SetBarByte(size_t index, uint8_t value) {
  // The value goes to two places: the set of the mode the document is in, which remembers it, and
  // CurrentBars, which BarByte reads. Writing just one would let the remembered and the present
  // switches drift apart. Without a target document the normal set is used.
  TOptionsHolder* holder = GetOptionsHolder();
  if (!holder) return;
  TDoc* doc = GetCommandTargetDoc();
  TBarSet& bars = doc && DocView(*doc).PrintPreview ? holder->PreviewBars : holder->NormalBars;
  bars[index] = value;
  holder->CurrentBars[index] = value;
}

// Reads the switches now in force, whichever mode they came from; without an options holder each
// bar counts as off.
uint8_t BarByte(size_t index) {
  const TOptionsHolder* holder = GetOptionsHolder();
  return holder ? holder->CurrentBars[index] : 0;
}

// Documents without a visible window are passed over, since they have nothing on the screen to
// refresh.
void RepaintDocuments() {
  for (TDoc* doc : OpenDocs()) {
    TDocForm* form = DocFormOf(doc);
    if (!form || !form->Visible()) continue;
    DocView(*doc).Repaint();
    // The other pane of a split window shows the same marks.
    if (form->IsSplit()) RenderInactivePane(*doc);
  }
}

// Only sets a mark, so several requests before the mark is taken up ask for the same single
// rebuild.
void RebuildDocBar() { PendingWork(pwDocBarRebuild) = 1; }

// Hiding the white space between pages changes every page's height: each
// document keeps its last visible page where the screen showed it.
void ToggleWhiteSpace() {
  // The flag is global and has to change before the loop, because each document is laid out again
  // under the new setting.
  ViewOptions.Flags ^= vfHideWhiteSpace;
  TDocViewService& view = GetDocViewService();
  for (TDoc* doc : OpenDocs()) {
    if (!DocState(*doc).Window) continue;
    // The page and its screen position are taken before the layout is refreshed, as the old
    // positions are gone afterwards. A negative page means that there is none to hold on to, and
    // the scrolling is left out.
    const int32_t page = view.LastVisiblePage(*doc);
    const int32_t screenTop = page >= 0 ? view.PagePosition(*doc, page).Y - DocView(*doc).ViewOrigin.Y : 0;
    // Window updates are held back while the layout and the scroll position disagree. The mode has
    // to be popped again before the scroll bars and the repaint below.
    DocCore(*doc).PushModeOn(mfNoWindowUpdate);
    view.RefreshLayout(*doc);
    if (page >= 0) {
      // Pages from the first up to the kept one are paginated first, because its new position
      // depends on the heights of those before it. If it stood at 5000 with the view at 4800, it
      // was 200 down the screen; if it now stands at 4600, the view goes to 4400.
      view.Paginate(*doc, 0, page);
      DocView(*doc).ScrollToY(view.PagePosition(*doc, page).Y - screenTop);
    }
    DocCore(*doc).PopMode();
    if (TDocForm* form = DocFormOf(doc)) form->UpdateScrollBars();
    DocView(*doc).Repaint();
  }
}

void ToggleSpotlight(TDoc& doc) {
  DocView(doc).Spotlight = DocView(doc).Spotlight ? 0 : 1;
  if (ViewOptions.Spotlight & soKeepLineInPlace) {
    // The centred Spotlight leaves room above the first page; the pages
    // move by what that room changed, and the view with them, so that the
    // text stays where it was on the screen.
    TDocViewService& view = GetDocViewService();
    // Measured before ArrangePages, so that the difference afterwards is just what the rearranging
    // moved.
    const int32_t before = view.PagePosition(doc, 0).Y;
    TPoint origin = DocView(doc).ViewOrigin;
    view.ArrangePages(doc);
    if (DocView(doc).Spotlight) {
      DocView(doc).RequestSpotlightCentering();
    } else {
      // If the first page moves from 900 to 300, the shift is -600, and a view at 1000 goes to
      // 400, leaving the text at the same screen height.
      origin.Y += view.PagePosition(doc, 0).Y - before;
      DocView(doc).ScrollTo(origin);
    }
  }
  DocView(doc).Repaint();
}

// The main window changes first, so that the document windows are laid out for its new size. The
// target document is activated last, after the windows have been rearranged.
void FullScreen() {
  TMainForm* main = GetMainForm();
  if (!main) return;
  main->SetFullScreen(!main->IsFullScreen());
  RelayoutDocumentWindows();
  RebuildDocBar();
  if (TDoc* doc = GetCommandTargetDoc()) GetOpenDocumentsService().ActivateDocument(*doc);
}

// Handles and Run have to be kept in step: an id accepted by Handles without a branch in Run
// changes nothing and merely refreshes the interface.
class TViewCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdShowMoreSelections:
      case cmdSpecialSymbols:
      case cmdMarginBorders:
      case cmdHorzRuler:
      case cmdVertRuler:
      case cmdHorzScrollBar:
      case cmdVertScrollBar:
      case cmdDocBar:
      case cmdStatusBar:
      case cmdStatusBarMaxWidth:
      case cmdFullScreen:
      case cmdDraftView:
      case cmdPrintLayoutView:
      case cmdDraftWrapView:
      case cmdWhiteSpace:
      case cmdSpotlight:
      case cmdCloseSpotlight:
      case cmdSplit:
      case cmdSwapPanes:
      case cmdCloseSplit:
      case cmdSplitHorizontally:
      case cmdSplitVertically:
      case cmdDimInactivePane:
      case cmdFollowLinks:
      case cmdSwitchPane: return true;
      default: break;
    }
    // These groups are tested as ranges, so they rely on the numeric order of the command ids.
    return InRange(id, cmdHideToolbars, cmdAutoHideToolbars) || InRange(id, cmdToolbarsTop, cmdClassicToolbars) ||
           InRange(id, cmdDocBarEmbedded, cmdDocBarRight) || InRange(id, cmdDocBarExtensions, cmdDocBarMaxWidth) ||
           InRange(id, cmdAutoColorMode, cmdCustomColorMode);
  }

  // The refresh sits here rather than in Run, so that the early returns there cannot skip it.
  void Execute(TCommandId id, const void*) override {
    Run(id);
    UpdateUiNow();
  }

 private:
  void Run(TCommandId id) {
    TDoc* doc = GetCommandTargetDoc();
    uint32_t& flags = ViewOptions.Flags;
    // In the grouped commands the setting is the distance from the group's first id:
    // cmdHideToolbars stores 0 and the id after it stores 1. Renumbering the ids would therefore
    // change the stored values.
    if (InRange(id, cmdHideToolbars, cmdAutoHideToolbars)) {
      ViewOptions.Toolbars[0] = static_cast<uint8_t>(id - cmdHideToolbars);
      // Clearing this mark says that the tool rows no longer match the settings; changing just the
      // toolbar position below leaves it alone.
      PendingWork(pwToolRowsBuilt) = 0;
      RebuildDocBar();
      return;
    }
    if (InRange(id, cmdToolbarsTop, cmdToolbarsTop + 2)) {
      ViewOptions.Toolbars[2] = static_cast<uint8_t>(id - cmdToolbarsTop);
      RebuildDocBar();
      return;
    }
    if (id == cmdToolBands || id == cmdClassicToolbars) {
      ViewOptions.Toolbars[1] = static_cast<uint8_t>(id - cmdToolBands);
      PendingWork(pwToolRowsBuilt) = 0;
      RebuildDocBar();
      return;
    }
    if (InRange(id, cmdDocBarEmbedded, cmdDocBarRight)) {
      ViewOptions.DocBar[1] = static_cast<uint8_t>(id - cmdDocBarEmbedded);
      RebuildDocBar();
      return;
    }
    if (InRange(id, cmdAutoColorMode, cmdCustomColorMode)) {
      // The automatic mode has to be tested apart, because its value comes from the system (1 for
      // dark, 0 otherwise) and not from its id. Choosing a mode by hand also stops following the
      // system.
      if (id == cmdAutoColorMode) {
        GeneralOptions.ColorModeFollowsSystem = 1;
        GeneralOptions.ColorMode = SystemUsesDarkApps() ? 1 : 0;
      } else {
        GeneralOptions.ColorModeFollowsSystem = 0;
        GeneralOptions.ColorMode = static_cast<uint8_t>(id - cmdLightColorMode);
      }
      ApplyColorModeToUI();
      return;
    }
    switch (id) {
      case cmdSpecialSymbols:
        flags ^= vfSpecialSymbols;
        RepaintDocuments();
        PendingWork(pwClipLibraryPane) = 1;
        break;
      case cmdMarginBorders: {
        flags ^= vfPageMarginBorders;
        TDocForm* form = doc ? DocFormOf(doc) : nullptr;
        // For a maximized target a repaint of that document is enough; in the other cases,
        // including no target, all document windows are laid out again.
        if (form && form->WindowState() == TWindowState::wsMaximized)
          DocView(*doc).Repaint();
        else
          RelayoutDocumentWindows();
        break;
      }
      case cmdHorzRuler:
      case cmdVertRuler: {
        const size_t index = id == cmdHorzRuler ? bsHorzRuler : bsVertRuler;
        SetBarByte(index, BarByte(index) ? 0 : 1);
        RelayoutDocumentWindows();
        break;
      }
      case cmdHorzScrollBar:
      case cmdVertScrollBar:
        // One byte holds both scroll bars: bit 1 for the horizontal and bit 2 for the vertical.
        // From 3, the horizontal command gives 2, and the vertical one is untouched.
        SetBarByte(bsScrollBars, BarByte(bsScrollBars) ^ (id == cmdHorzScrollBar ? 1 : 2));
        RelayoutDocumentWindows();
        break;
      case cmdDocBar: ViewOptions.DocBar[0] = ViewOptions.DocBar[0] ? 0 : 1; break;
      case cmdDocBarExtensions: flags ^= vfDocBarFileExtensions; RebuildDocBar(); break;
      case cmdDocBarSort:
        flags ^= vfDocBarSorted;
        RebuildDocBar();
        // Sorting can move the tabs, so the active tab gets a mark of its own besides the rebuild.
        PendingWork(pwDocBarActiveTab) = 1;
        break;
      case cmdDocBarVertical: flags ^= vfDocBarHorizontalButtons; RebuildDocBar(); break;
      case cmdDocBarCentred: flags ^= vfDocBarCentred; RebuildDocBar(); break;
      case cmdDocBarMaxWidth: flags ^= vfDocBarFullWidth; RebuildDocBar(); break;
      case cmdStatusBar: SetBarByte(bsStatusBar, BarByte(bsStatusBar) ? 0 : 1); break;
      case cmdStatusBarMaxWidth: flags ^= vfStatusBarFullWidth; break;
      case cmdFullScreen: FullScreen(); break;
      case cmdDraftView:
      case cmdDraftWrapView:
        if (!doc) break;
        // The fit mode is dropped before the switch to a draft view, so the zoom no longer follows
        // a page fit there; print layout below keeps it.
        DocView(*doc).FitMode = zfNone;
        DocView(*doc).SetViewMode(id == cmdDraftView ? vmDraft : vmDraftWrapped);
        break;
      case cmdPrintLayoutView:
        if (doc) DocView(*doc).SetViewMode(vmPrintLayout);
        break;
      case cmdWhiteSpace: ToggleWhiteSpace(); break;
      case cmdSpotlight:
      case cmdCloseSpotlight:
        if (doc) ToggleSpotlight(*doc);
        break;
      case cmdSplit:
      case cmdCloseSplit:
        if (doc) ToggleSplitView(*doc);
        break;
      case cmdSwapPanes:
        if (doc) SwapPanes(*doc);
        break;
      case cmdSwitchPane:
        if (doc) SwitchPane(*doc, false);
        break;
      case cmdSplitHorizontally:
      case cmdSplitVertically: {
        // New splits take the orientation too.
        if (id == cmdSplitVertically)
          flags |= vfVerticalSplit;
        else
          flags &= ~vfVerticalSplit;
        // A window that is already split changes over at once. The panes are laid out before the
        // inactive one is rendered, so that it is drawn for its new size.
        TDocForm* form = doc ? DocFormOf(doc) : nullptr;
        if (form && form->IsSplit()) {
          form->Split().Orientation = id == cmdSplitVertically ? 1 : 0;
          form->Relayout();
          RenderInactivePane(*doc);
          form->Invalidate();
        }
        break;
      }
      case cmdDimInactivePane:
        flags ^= vfDimInactivePane;
        RelayoutDocumentWindows();
        // Dimming is a global setting, so the inactive pane of each split window is rendered
        // again, not just the target's.
        for (TDoc* d : OpenDocs())
          if (TDocForm* form = DocFormOf(d); form && form->IsSplit()) RenderInactivePane(*d);
        break;
      case cmdFollowLinks: flags ^= vfFollowIntoNextPane; break;
      case cmdShowMoreSelections:
        if (doc) DocSelection(*doc).ScrollSelectionIntoView();
        break;
      default: break;
    }
  }
};

TViewCommands g_view;

}  // namespace

// Takes in hidden windows too, unlike RepaintDocuments, so they already fit the switches when they
// are shown again.
void RelayoutDocumentWindows() {
  for (TDoc* doc : OpenDocs())
    if (TDocForm* form = DocFormOf(doc)) form->Relayout();
}

// The family is given the address of the static executor, and the same address takes it out again.
void RegisterViewCommands() { AddCommandFamilyPart(TCommandFamily::View, &g_view); }
void UnregisterViewCommands() { RemoveCommandFamilyPart(TCommandFamily::View, &g_view); }
