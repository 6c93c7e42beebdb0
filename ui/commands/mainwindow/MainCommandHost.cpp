/*
 * Answers the command rules from one object without fields, which reads the options, clipboard
 * manager, document dispatcher, toolbar manager and document facets anew at every call, so nothing
 * here has to be invalidated. Questions about a single document go to the command target document,
 * which callers push beforehand, as the main form's refresh does with the active one. Where the
 * dispatcher, the target or its window is absent, the answer falls back to false, zero or
 * unchecked. The main form registers the object when it is made and withdraws it when it is
 * destroyed. Clipboard notifications come in at the end: they only set flags and tell the
 * clipboard manager, and the refresh and idle passes do the rest.
 */
#include "ui/commands/mainwindow/MainCommandHost.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/projects/DocumentProjects.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/seams/SpellcheckService.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Forms.h"
#include "ui/commands/board/BoardParts.h"
#include "ui/commands/board/ListsPane.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/files/FileCommands.h"
#include "ui/commands/formatpanes/FormatPaneParts.h"
#include "ui/commands/editing/FindCommandService.h"
#include "ui/commands/mainwindow/HeaderFooterCommands.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/mainwindow/VedovoRudaWindow.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"
#include "ui/docwindow/split/SplitView.h"

namespace {

// Spelling options of General "SCFlags".
constexpr uint32_t scSpellAsYouType = 0x80, scUnderlineMisspellings = 0x100;
// The native data's flag of copied table cells; the table-selection kind
// is its high byte.
constexpr uint16_t nfTableCells = 0x4;
// How long the paste rule waits for the clipboard.
constexpr uint32_t kClipboardWaitMs = 0;

int Bit(bool on) { return on ? 1 : 0; }

// The bar switches of the view the active document is in (rulers, scroll
// bars, status bar).
TBarSet CurrentBarSet() {
  // Without an options holder the fallback below applies: both rulers off, since the set starts
  // zeroed, and both scroll bar bits on, so ViewRulers counts 0 and ViewScrollBars 3.
  if (const TOptionsHolder* holder = GetOptionsHolder()) return holder->CurrentBars;
  TBarSet bars{};
  bars[2] = 3;
  bars[3] = 1;
  return bars;
}

// Null when there is no target document, and callers also allow for a document without a form.
TDocForm* TargetForm() {
  TDoc* doc = GetCommandTargetDoc();
  return doc ? DocFormOf(doc) : nullptr;
}

// False without a target window, so the restored, minimized and maximized queries can all be false
// at once.
bool TargetWindowIs(uint8_t state) {
  TDocForm* form = TargetForm();
  return form && DocWindowState(*form) == state;
}

// The loaded check comes before the bank is fetched; callers must handle the null given while it
// is not loaded.
TDoc* LoadedVedovoRuda() {
  TClipboardManager& clipboard = GetClipboardManager();
  return clipboard.VedovoRudaLoaded() ? &clipboard.GetVedovoRuda().ClipDoc() : nullptr;
}

class TMainCommandHost : public TCommandHost {
 public:
  bool IsCustomizingToolbars() override { return ToolbarState().Customising; }
  bool IsMainWindowEnabled() override {
    TMainForm* form = GetMainForm();
    return form && form->Enabled();
  }
  int OpenDocumentCount() override { return static_cast<int>(GetOpenDocumentsService().OpenDocuments().size()); }
  int DocumentBarSelectionCount() override {
    // The dispatcher is fetched only once it is known to exist; until then the selection counts as
    // empty.
    return DocDispatcherExists() ? static_cast<int>(GetDocDispatcher().SelectedDocuments.size()) : 0;
  }
  bool SomeDocumentNeedsSaving() override {
    for (TDoc* doc : GetOpenDocumentsService().OpenDocuments())
      if (DocState(*doc).Modified) return true;
    return false;
  }
  bool IsDocumentProjectOpen() override { return DocDispatcherExists() && GetDocDispatcher().Project != nullptr; }
  bool IsVedovoRuda(const TDoc* doc) override {
    // This test must come first: while the bank is not loaded, LoadedVedovoRuda gives null, and a
    // null document would compare equal to it.
    if (!doc) return false;
    return doc == LoadedVedovoRuda() || GetDocumentHost().IsVedovoRuda(*doc);
  }

  // The clipboard through the clipboard manager (or the data of a drop
  // while one runs).
  bool ReadClipboardState(bool& pasteable, uint8_t& tableKind) override {
    // Both results are set before anything can fail, so a caller that ignores the return value
    // sees nothing to paste and 255, meaning no table cells.
    pasteable = false;
    tableKind = 255;
    TClipboardManager& clipboard = GetClipboardManager();
    // Remembered so that the clipboard is closed below only if this call opened it; closing it for
    // an outer user would end that user's access midway.
    const bool wasOpen = clipboard.IsOpen();
    // With a wait of 0 ms a busy clipboard does not hold up the caller. False means that it could
    // not be read, which differs from true with pasteable false.
    if (!clipboard.Open(kClipboardWaitMs)) return false;
    pasteable = clipboard.CanPaste();
    const uint16_t native = clipboard.GetNativeFlags();
    // Flags of 0x0304 have the cell bit 0x4 set, so the kind is the high byte, 3. With 0x0300 the
    // bit is clear and the kind stays 255.
    if (native & nfTableCells) tableKind = static_cast<uint8_t>(native >> 8);
    if (!wasOpen) clipboard.Close();
    return true;
  }
  bool IsDropOrHistoryPasteRunning() override {
    const TClipboardManager& clipboard = GetClipboardManager();
    return clipboard.DropData() != nullptr || clipboard.PastingItem() != nullptr;
  }
  // The leading :: is needed: without it the method would call itself without end.
  void MarkUiDirty() override { ::MarkUiDirty(); }
  int PaneSelectionCount(TCommandPane pane) override { return PaneSelectionCountOf(pane); }
  bool PaneExists(TCommandPane pane) override { return PaneCounterRegistered(pane); }
  bool IsFullScreen() override {
    TMainForm* form = GetMainForm();
    return form && form->IsFullScreen();
  }

  bool IsVedovoRudaLoaded() override { return GetClipboardManager().VedovoRudaLoaded(); }
  bool VedovoRudaCanClear() override {
    return IsVedovoRudaLoaded() && GetClipboardManager().GetVedovoRuda().CanClear();
  }
  bool VedovoRudaHasContent() override {
    if (!IsVedovoRudaLoaded()) return false;
    TVedovoRuda& bank = GetClipboardManager().GetVedovoRuda();
    // An empty bank still counts as having content while it has something to clear.
    return !bank.IsEmpty() || bank.CanClear();
  }
  bool VedovoRudaNeedsSaving() override {
    return IsVedovoRudaLoaded() && GetClipboardManager().GetVedovoRuda().Modified();
  }

  std::string HighlightedStyleName() override { return StylesPaneHighlightedName(); }

  // Each case looks up its own document or service and treats a missing one as false; a query
  // without a case is false too.
  bool Query(TCommandQuery query) override {
    switch (query) {
      case TCommandQuery::DefaultFormatPalette: return FormatPaletteIsDefault();
      case TCommandQuery::WrapPointsEdited: {
        TDoc* doc = GetCommandTargetDoc();
        return doc && DocView(*doc).GetGeometry().WrapEditShape != nullptr;
      }
      case TCommandQuery::MainTextHidden: {
        TDoc* doc = GetCommandTargetDoc();
        return doc && DocSections(*doc).MainTextHidden;
      }
      case TCommandQuery::HeaderFooterOfOtherPage: {
        TDoc* doc = GetCommandTargetDoc();
        return doc && EditedHeaderFooterIsLinked(*doc);
      }
      case TCommandQuery::FindHasHistory:
        return !FindReplaceSettings.FindHistory.empty() || !FindReplaceSettings.ReplaceHistory.empty();
      case TCommandQuery::FindHasSavedSearches: return !GeneralOptions.SavedSearches.empty();
      case TCommandQuery::FindCanSaveSearch: return GetFindCommandService().CanSaveSearch();
      case TCommandQuery::HyperlinkHistoryBack:
      case TCommandQuery::HyperlinkHistoryForward: {
        TDoc* doc = GetCommandTargetDoc();
        if (!doc) return false;
        // Both directions share the target lookup above, so the query is looked at again here to
        // choose between them.
        return query == TCommandQuery::HyperlinkHistoryBack ? HasLinkHistoryBack(*doc) : HasLinkHistoryForward(*doc);
      }
      case TCommandQuery::AutoHyphenation: {
        TDoc* doc = GetCommandTargetDoc();
        return doc && DocFormats(*doc).HyphSettings.Automatic;
      }
      case TCommandQuery::SpellcheckAsYouType: return (GeneralOptions.SCFlags & scSpellAsYouType) != 0;
      case TCommandQuery::UnderlineMisspellings: return (GeneralOptions.SCFlags & scUnderlineMisspellings) != 0;
      case TCommandQuery::MisspeltWordAtCaret: return GetSpellcheckService().MisspeltWordAtCaret();
      case TCommandQuery::DownloadableSpellchecker: return GetSpellcheckService().DownloadableSpellcheckerAtCaret();
      case TCommandQuery::VizavErizOneLanguage: {
        // Every selected character in one language (looked at up to a
        // limit: longer texts are refused by the command anyway).
        TDoc* doc = GetCommandTargetDoc();
        if (!doc || !DocSelection(*doc).HasSelection()) return false;
        // A language of -1 means that none has been seen yet. The count of looked-at positions
        // runs on across ranges: after a range of 3000, only 1096 positions of the next one are
        // examined.
        int32_t language = -1, looked = 0;
        for (int32_t i = 0; i < DocSelection(*doc).Selection->Count() && looked < 4096; ++i) {
          const TTextRange& r = *DocSelection(*doc).Selection->GetItem(i);
          TTextPos p = r.Start.Pos;
          // The range end is exclusive. The offset decides only in the last paragraph; in earlier
          // ones the first comparison keeps the loop going whatever the offset.
          for (; (p.Par < r.End.Pos.Par || p.Offset < r.End.Pos.Offset) && looked < 4096; ++looked) {
            const int32_t l = DocFormats(*doc).GetLanguageAt(p.Par, p.Offset);
            // The first position only sets the language; the first one that differs ends the
            // search.
            if (language >= 0 && l != language) return false;
            language = l;
            // The position at CharCount is looked at as well before moving on: in a paragraph of 5
            // characters that the range runs past, offsets 0 to 5 are visited, then offset 0 of
            // the next. In the last paragraph the range end stops the loop.
            if (p.Par < r.End.Pos.Par && p.Offset >= DocCore(*doc).GetPar(p.Par)->CharCount)
              p = MakePos(p.Par + 1, 0);
            else
              ++p.Offset;
          }
        }
        // Still negative if the ranges held no position to look at, so a selection of empty ranges
        // answers false.
        return language >= 0;
      }
      case TCommandQuery::WritingTimeOfActive: {
        TDoc* doc = GetCommandTargetDoc();
        return doc && DocInfo(*doc).EditingTime > 0;
      }
      case TCommandQuery::WritingTimeOfAny: {
        // The remembered times of saved documents, the open documents'
        // times and the Vedovo Ruda's.
        if (!GeneralOptions.WritingData.Entries.empty()) return true;
        // Held in a local so that begin and end below belong to the same list.
        const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
        const TDoc* bank = LoadedVedovoRuda();
        return (bank && DocInfo(*bank).EditingTime > 0) ||
               std::any_of(docs.begin(), docs.end(), [](const TDoc* d) { return DocInfo(*d).EditingTime > 0; });
      }
      case TCommandQuery::SelectedDocsDeletable:
        // True as soon as one selected document passes the filter; the others need not.
        return DocDispatcherExists() && !DeletableDocuments(GetDocDispatcher().SelectedDocuments).empty();
      case TCommandQuery::VedovoRudaVisible: return VedovoRudaWindowShown();
      case TCommandQuery::ListPaneListAllSelected:
      case TCommandQuery::SelectionInListPaneList: {
        TDoc* doc = GetCommandTargetDoc();
        if (!doc) return false;
        return query == TCommandQuery::ListPaneListAllSelected ? ListPaneListAllSelected(*doc)
                                                               : SelectionInListPaneList(*doc);
      }
      case TCommandQuery::DocumentMapShown: return DocMapShown();
      // Moving up lowers the level number by one, hence -1, and moving down raises it.
      case TCommandQuery::HeadingsCanMoveUp: return DocMapCanChangeLevel(-1);
      case TCommandQuery::HeadingsCanMoveDown: return DocMapCanChangeLevel(1);
      case TCommandQuery::VedovoRudaCollecting: return GetClipboardManager().CollectsClipboard;
      case TCommandQuery::DocWindowRestored: return TargetWindowIs(dwsNormal);
      case TCommandQuery::DocWindowMinimized: return TargetWindowIs(dwsMinimized);
      case TCommandQuery::DocWindowMaximized: return TargetWindowIs(dwsMaximized);
      case TCommandQuery::SomeWindowNotMinimized: return SomeDocWindowNotMinimized();
      case TCommandQuery::WindowsMinimizedByAll: return DocWindowsMinimizedByAll();
      case TCommandQuery::SideBySide: return SideBySideOn();
      case TCommandQuery::SplitView: {
        TDocForm* form = TargetForm();
        return form && form->IsSplit();
      }
      case TCommandQuery::SplitHorizontal: {
        // Panes one above the other.
        TDocForm* form = TargetForm();
        // The split is asked for its orientation only after IsSplit has confirmed it.
        return form && form->IsSplit() && form->Split().Orientation == 0;
      }
      case TCommandQuery::WideWindowNeedsScroll: {
        TDoc* doc = GetCommandTargetDoc();
        // The window can be missing even when there is a document, and its width is needed next.
        if (!doc || !DocState(*doc).Window) return false;
        // The gap counts as part of the needed width: with a page of 790 and a gap of 20, a window
        // 800 wide needs scrolling and one 810 wide does not.
        return DocState(*doc).Window->ClientWidth() < DocSections(*doc).MaxPageExtents.WidestPageZoomed + PageGap();
      }
      default: return false;
    }
  }

  // Gives numbers, switches as 0 or 1, bit sets and check states through one int; the meaning
  // depends on the count asked for, and an unlisted one gives 0.
  int Count(TCommandCount count) override {
    const TBarSet bars = CurrentBarSet();
    switch (count) {
      case TCommandCount::DocumentMapHeadings: return DocMapHeadingCount();
      case TCommandCount::FormatPaletteFormats: return FormatPaletteFormatCount();
      case TCommandCount::ViewToolbars: return ViewOptions.Toolbars[0];
      case TCommandCount::ViewToolbarStyle: return ViewOptions.Toolbars[1];
      case TCommandCount::ViewToolbarBand: return ViewOptions.Toolbars[2];
      case TCommandCount::ViewDocBarShown: return Bit(ViewOptions.DocBar[0] != 0);
      case TCommandCount::ViewDocBarPosition: return ViewOptions.DocBar[1];
      // A stored 0 is reported as one row, so callers never get fewer than 1.
      case TCommandCount::ViewDocBarRows: return std::max<int>(1, ViewOptions.DocBar[2]);
      case TCommandCount::ViewControlBoardShown: return Bit(ViewOptions.ControlBoard[0] != 0);
      case TCommandCount::ViewControlBoardSides: return ViewOptions.ControlBoard[1];
      // Bit 0 is the first ruler switch and bit 1 the second. Any nonzero value counts as on, so
      // switches of 0 and 5 give 2.
      case TCommandCount::ViewRulers: return Bit(bars[0] != 0) | (Bit(bars[1] != 0) << 1);
      // Only the two low bits are passed on; higher ones are dropped.
      case TCommandCount::ViewScrollBars: return bars[2] & 3;
      // Taken from the actual status bar rather than the stored switch, so it is 0 while there is
      // no main window.
      case TCommandCount::ViewStatusBar: return Bit(IsStatusBarVisible());
      case TCommandCount::ToolbarSpacing: return Bit(GetToolbarManager().GetActiveSettings().CompactSpacing);
      case TCommandCount::ToolbarNames: return Bit(GetToolbarManager().GetActiveSettings().ToolbarNames);
      case TCommandCount::ToolbarTooltips: return GetToolbarManager().GetActiveSettings().TooltipMode;
      case TCommandCount::ToolbarPreviews: return Bit(GetToolbarManager().GetActiveSettings().ShowPreviews);
      case TCommandCount::HiddenPanes: return static_cast<int>(ViewOptions.DisCBTabs);
      case TCommandCount::SecondBoardPanes: return static_cast<int>(ViewOptions.CBTabs2);
      case TCommandCount::SelectedDocsReadOnly: {
        if (!DocDispatcherExists()) return csUnchecked;
        const std::vector<TDoc*>& selected = GetDocDispatcher().SelectedDocuments;
        const auto readOnly =
            std::count_if(selected.begin(), selected.end(), [](TDoc* d) { return DocState(*d).IsReadOnly(); });
        // Zero must be tested before the comparison with the size: in an empty selection both are
        // 0, which would otherwise come out as checked. With 2 of 3 documents read-only the result
        // is mixed.
        if (readOnly == 0) return csUnchecked;
        return readOnly == static_cast<std::ptrdiff_t>(selected.size()) ? csChecked : csMixed;
      }
      default: return 0;
    }
  }
};

// Has static storage because the registration keeps a bare pointer to it; the object must outlast
// that registration.
TMainCommandHost g_host;

}  // namespace

void RegisterMainCommandHost() { SetCommandHost(&g_host); }

void UnregisterMainCommandHost() {
  // Withdraws only its own registration, so a host that another caller has set in the meantime
  // stays in place.
  if (&GetCommandHost() == &g_host) SetCommandHost(nullptr);
}

// Reader and writer share this one value through the reference; storing 0 drops a pending change.
uint32_t& ClipboardChangeTick() {
  static uint32_t tick = 0;
  return tick;
}

void NoteClipboardChanged() {
  // Leaves before anything is recorded, so the stored sequence number, the tick and the flags stay
  // as they were.
  if (HandlingException()) return;
  // Heard of: the watch has nothing to make up for.
  GetClipboardManager().SequenceNumber = GetClipboardSequenceNumber();
  ClipboardChangeTick() = 0;
  // Added with |= so that other state flags waiting for the refresh are kept.
  CommandStateFlags() |= csfClipboardChanged;
  // While this entry is set, the idle handler's mark and the manager's own handling are skipped;
  // the sequence number is still recorded, and the paste commands are still refreshed.
  if (!PendingWork(pwViewerRegistration)) {
    // Set before the manager is called, so the mark is already there for whatever that call leads
    // to.
    PendingWork(pwClipboardChanged) = 1;
    GetClipboardManager().ClipboardChanged();
  }
  ::MarkUiDirty();
}
