/*
 * Connects the Styles and Format Palette panes to the rest of the program. RegisterFormatPaneParts
 * hands the board a maker for each pane and puts two static executors into the command families.
 * It also sets a settings client and a selection counter. When a command runs, its executor asks
 * the live pane for the highlighted row and passes that on to the style or palette functions
 * together with the command target document. Collecting the paragraphs of a style is kept apart
 * from selecting them, so the ranges can be had without moving the selection.
 */
#include "ui/commands/formatpanes/FormatPaneParts.h"

#include <algorithm>
#include <memory>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/Startup.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/board/PaneAnswers.h"
#include "ui/commands/board/PaneRegistry.h"
#include "ui/commands/board/PaneSelection.h"
#include "ui/commands/formatpanes/FormatPalette.h"
#include "ui/commands/formatpanes/FormatPalettePane.h"
#include "ui/commands/formatpanes/StylesPane.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr int32_t kStylesPane = 4, kPalettePane = 9;

// Wraps one control class as a board pane, so that both panes share the same hosting code.
// TControlClass needs a constructor taking the host, plus Refresh and Invalidate.
template <class TControlClass>
class TSimplePane : public TBoardPane {
 public:
  explicit TSimplePane(TWinControl* host) {
    // The host is passed as the owner and the wrapper has no delete of its own, so FControl must
    // not be used once the host is gone.
    FControl = new TControlClass(host);
    FControl->SetParent(host);
    FControl->Align = TAlign::alClient;
    // Align is set after the control got its parent, so the host is asked here to lay out its
    // children and give the control its whole client area.
    host->AlignControls();
  }
  TControl* Control() override { return FControl; }
  void Refresh() override { FControl->Refresh(); }
  void UpdateColors() override { FControl->Invalidate(); }

 private:
  TControlClass* FControl;
};

// 9615: the highlighted style on the selection's paragraphs; 9609: the
// highlighted style takes the selection's formatting (one undo step); 9620:
// the paragraphs of the highlighted style become the selection.
class TStyleCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdApplyHighlightedStyle || id == cmdUpdateHighlightedStyle || id == cmdSelectStyleParagraphs;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    TStylePanel* panel = GetStylePanel();
    // The pane can be absent while its command is still reachable, for example from a key, so both
    // pointers are checked before the highlighted style is read.
    if (!doc || !panel) return;
    int32_t style = panel->HighlightedStyle();
    // A negative index means that no row is highlighted, or that the rows shown belong to a
    // document other than the active one.
    if (style < 0) return;
    switch (id) {
      case cmdApplyHighlightedStyle:
        ApplyStyleToSelection(*doc, style);
        // A style chosen in the pane: typing goes on in the document.
        FocusActiveDocument();
        break;
      case cmdUpdateHighlightedStyle:
        // The read-only check comes before the operation. Its early return also skips MarkUiDirty,
        // since nothing was changed.
        if (DocState(*doc).CheckReadOnly()) return;
        // The operation gets the address of a local variable, so it may read the index only during
        // the call. This differs from ocApplyStyleListChanges, which is handed a heap object.
        DocState(*doc).DoDataOperation(ocUpdateStyle, &style);
        // The pane stays on the updated style, remembered for the document.
        panel->HighlightStyle(style);
        break;
      case cmdSelectStyleParagraphs: (void)SelectStyleParagraphs(*doc, style); break;
      default: break;
    }
    MarkUiDirty();
  }
};

// 15800-15835: the palette.
class TPaletteCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    // The range test relies on the ids of the four edit commands lying between cmdEditFont and
    // cmdEditHotKey. An id given a place in that range is claimed here too and needs a case in
    // Execute.
    return id == cmdAddNewFormat || (id >= cmdEditFont && id <= cmdEditHotKey) || id == cmdDeleteFormat ||
           id == cmdRestoreFormatPalette || id == cmdLoadIntoBrush || id == cmdApplyPaletteItem;
  }
  void Execute(TCommandId id, const void*) override {
    TFormatPalManager* pane = GetFormatPalManager();
    // Without a pane the item falls back to 0, not to -1, so loading the brush and applying a
    // format then work with item 0.
    const int32_t item = pane ? pane->Highlighted() : 0;
    switch (id) {
      case cmdAddNewFormat: AddPaletteFormat(nullptr); break;
      case cmdEditFont:
      case cmdEditParagraph:
      case cmdEditName:
      case cmdEditHotKey: EditPaletteFormat(id); break;
      case cmdDeleteFormat: DeletePaletteFormat(); break;
      case cmdRestoreFormatPalette: RestoreDefaultPalette(); break;
      case cmdLoadIntoBrush:
        // The command is a toggle. While the brush is the active mouse tool it goes back to the
        // normal pointer, otherwise it loads the highlighted format.
        if (GetMouseFormatTool() == mftFormatBrush)
          ExecuteCommand(cmdNormalPointer);
        else
          LoadPaletteFormatIntoBrush(item);
        break;
      case cmdApplyPaletteItem:
        if (TDoc* doc = GetCommandTargetDoc()) (void)ApplyPaletteFormat(*doc, item);
        break;
      default: break;
    }
    MarkUiDirty();
  }
};

// The palette goes into "FormatPalette" when it changed; a palette never
// made keeps the value read at start.
class TPaletteSettings : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string&, bool) override {
    // The existence test comes first so that saving the settings does not ask for a palette nobody
    // has used; the stored string is then written back as it was read.
    if (FormatPaletteExists()) GeneralOptions.FormatPalette = GetFormatPalette().SettingsValue();
  }
};

// These objects are registered by address. They have static storage, so the pointers stay valid
// between registration and removal.
TStyleCommands gStyleCommands;
TPaletteCommands gPaletteCommands;
TPaletteSettings gPaletteSettings;

}  // namespace

// Must be paired with UnregisterFormatPaneParts. The pane makers run later, when the board
// supplies a host, so no pane exists yet when this returns.
void RegisterFormatPaneParts() {
  RegisterBoardPane(kStylesPane, [](TWinControl* host) { return std::make_unique<TSimplePane<TStylePanel>>(host); });
  RegisterBoardPane(kPalettePane,
                    [](TWinControl* host) { return std::make_unique<TSimplePane<TFormatPalManager>>(host); });
  AddCommandFamilyPart(TCommandFamily::Paragraph, &gStyleCommands);
  AddCommandFamilyPart(TCommandFamily::Object, &gPaletteCommands);
  RegisterSettingsClient(TSettingsSlot::General, &gPaletteSettings);
  SetPaneSelectionCounter(TCommandPane::Styles, StylesPaneSelectionCount);
  ProgramHooks().FreeFormatPalette = FreeFormatPalette;
}

// Each executor has to leave the same family it joined, Paragraph for the styles and Object for
// the palette.
void UnregisterFormatPaneParts() {
  UnregisterBoardPane(kStylesPane);
  UnregisterBoardPane(kPalettePane);
  SetPaneSelectionCounter(TCommandPane::Styles, nullptr);
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &gStyleCommands);
  RemoveCommandFamilyPart(TCommandFamily::Object, &gPaletteCommands);
  UnregisterSettingsClient(&gPaletteSettings);
}

// Walks the paragraphs once in ascending order and adds one range for each match, so the ranges
// come out in document order. The fragment is emptied first, and earlier contents are lost even
// when the result is false.
bool CollectStyleParagraphs(TDoc& doc, int32_t style, TCompoundFragment& fragment) {
  fragment.SetCount(0);
  // The default scan ends just before the first header or footer paragraph. If that story starts
  // at paragraph 40, last is 39.
  int32_t first = 0, last = DocCore(doc).StoryStart(stHeadersFooters) - 1;
  if (DocSections(doc).EditedHeaderFooter) {
    TTextRange edited;
    if (!DocText(doc).GetHeaderFooterRange(edited)) return false;
    first = edited.Start.Pos.Par;
    last = edited.End.Pos.Par;
  }
  // Keeps the scan inside the existing paragraphs, whichever of the two ways set the bounds.
  last = std::min(last, DocCore(doc).ParCount() - 1);
  auto styleOf = [&](int32_t p) { return ParFormatGetProp(DocCore(doc).GetPar(p)->Format, ppStyle); };
  for (int32_t p = std::max(0, first); p <= last; ++p) {
    // IsTablePar is asked first, so the row-end question is put only to paragraphs that are in a
    // table.
    if (styleOf(p) != style || (DocTables(doc).IsTablePar(p) && DocTables(doc).IsRowEndPar(p))) continue;
    int32_t end = DocCore(doc).GetParLength(p);
    if (DocTables(doc).IsTablePar(p) && DocTables(doc).GetCellEndPar(p) == p) {
      // The cell's end mark would select the whole cell, and with it the
      // paragraphs of other styles in the row.
      const int32_t rowFirst = DocTables(doc).GetRowStartPar(p), rowLast = DocTables(doc).GetRowEndPar(p);
      bool others = false;
      // The search ends at the first paragraph of another style. The row-end paragraph is passed
      // over, because its style says nothing about the cells.
      for (int32_t q = rowFirst; q <= rowLast && !others; ++q)
        others = !DocTables(doc).IsRowEndPar(q) && styleOf(q) != style;
      // With a length of 6 the range ends at 5. A length of 1 gives an empty range from 0 to 0,
      // which is still added and counts as a match.
      if (others) end = std::max(0, end - 1);
    }
    fragment.Add(p, 0, p, end);
  }
  return fragment.Count() > 0;
}

bool SelectStyleParagraphs(TDoc& doc, int32_t style) {
  // The fragment is borrowed, and the custom deleter gives it back through ReleaseFragment on the
  // early return as well.
  std::unique_ptr<TCompoundFragment, void (*)(TCompoundFragment*)> ranges(AcquireFragment(), ReleaseFragment);
  if (!CollectStyleParagraphs(doc, style, *ranges)) return false;
  SelectRangesFromPane(doc, *ranges);
  return true;
}

int StylesPaneSelectionCount() {
  // HighlightedStyle already answers -1 when the list shows another document, so a stale highlight
  // counts as 0.
  TStylePanel* panel = GetStylePanel();
  return panel && panel->HighlightedStyle() >= 0 ? 1 : 0;
}

std::string StylesPaneHighlightedName() {
  TStylePanel* panel = GetStylePanel();
  return panel ? Utf16ToUtf8(panel->HighlightedName()) : std::string();
}

int FormatPaletteFormatCount() { return GetFormatPalette().Count(); }
bool FormatPaletteIsDefault() { return !GetFormatPalette().Modified(); }
