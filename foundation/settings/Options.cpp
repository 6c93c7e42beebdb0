/*
 * Defines the global options records, copies options sets, and keeps the Control Board's choices
 * valid. LiveOptions points one set at the global records without owning them, while
 * CopyOptionsSet gives an empty set records of its own and reuses them on later copies. Copying an
 * edited set back into the live one therefore writes straight into the globals that other code
 * reads. The remaining functions translate pane indices and document formats to and from their
 * stored forms.
 */
#include "foundation/settings/Options.h"

#include "foundation/CommandIds.h"
#include "foundation/files/DocFormatIds.h"
#include "platform/base/SysUtils.h"

TGeneralOptions GeneralOptions;
TViewOptions ViewOptions;
TEditOptions EditOptions;
TLoadSaveOptions LoadSaveOptions;
TEnvelopeOptions EnvelopeOptions;
TPrintOptions PrintOptions;
TSaveAsWebOptions SaveAsWebOptions;
TClipLibraryOptions ClipLibraryOptions;
TFindReplaceSettings FindReplaceSettings;
TAutocorrectSettings AutocorrectSettings;

namespace {
TOptionsHolder::TCommandRunner gCommandRunner = nullptr;
}

TGlobalDynamicOptions& LiveOptions() {
  static TGlobalDynamicOptions live;
  // General stands for all four pointers, here and in CopyOptionsSet, so they must be set
  // together. OwnsRecords stays false.
  if (!live.General) {
    live.General = &GeneralOptions;
    live.View = &ViewOptions;
    live.Edit = &EditOptions;
    live.LoadSave = &LoadSaveOptions;
  }
  return live;
}

TGlobalDynamicOptions::~TGlobalDynamicOptions() {
  // A set that only refers to the global records must not delete them.
  if (!OwnsRecords) return;
  delete General;
  delete View;
  delete Edit;
  delete LoadSave;
}

TOptionsHolder::TOptionsHolder() = default;
TOptionsHolder::~TOptionsHolder() = default;

void TOptionsHolder::ApplyBarSet(const TBarSet& bars) {
  for (int i = 0; i < 4; ++i) CurrentBars[static_cast<size_t>(i)] = bars[static_cast<size_t>(i)];
  if (bars[4] != CurrentBars[4]) {
    // Stored before the command runs, so a runner that comes back here with the same bars does not
    // start the command again. Without a runner the byte still changes.
    CurrentBars[4] = bars[4];
    if (gCommandRunner) gCommandRunner(cmdNormalPointer + bars[4]);
  }
}

void TOptionsHolder::SetCommandRunner(TCommandRunner runner) { gCommandRunner = runner; }

TOptionsHolder* GetOptionsHolder() {
  static TOptionsHolder holder;
  return &holder;
}

void CopyOptionsSet(const TGlobalDynamicOptions& source, TGlobalDynamicOptions& destination) {
  if (&source == &destination) return;
  if (!destination.General) {
    destination.General = new TGeneralOptions;
    destination.View = new TViewOptions;
    destination.Edit = new TEditOptions;
    destination.LoadSave = new TLoadSaveOptions;
    destination.OwnsRecords = true;
  }
  *destination.General = *source.General;
  destination.DefDocTemplates = source.DefDocTemplates;
  destination.NewDocMaximize = source.NewDocMaximize;
  destination.NewDocIndex = source.NewDocIndex;
  destination.NewDocViewMode = source.NewDocViewMode;
  destination.NewDocViewModeTxt = source.NewDocViewModeTxt;
  *destination.View = *source.View;
  *destination.Edit = *source.Edit;
  *destination.LoadSave = *source.LoadSave;
}

namespace {
constexpr int kPaneKinds = ControlBoardPaneCount;
constexpr uint32_t kAllPanes = (1u << kPaneKinds) - 1;
// The stored id of each pane index.
constexpr uint32_t kStoredIds[kPaneKinds] = {0, 1, 7, 2, 3, 4, 9, 8, 10, 5, 6};

// The highest pane (10 down to 0) of the set; 0 when the set is empty.
uint32_t HighestKind(uint32_t set) {
  for (int k = kPaneKinds - 1; k >= 0; --k)
    if (set & (1u << k)) return static_cast<uint32_t>(k);
  return 0;
}
}  // namespace

int32_t PaneIndexFromStoredId(uint32_t id) {
  for (int i = kPaneKinds - 1; i >= 0; --i)
    if (kStoredIds[i] == id) return i;
  return 0;
}

uint32_t PaneStoredId(int32_t index) {
  return index >= 0 && index < kPaneKinds ? kStoredIds[index] : 0;
}

// Stored bit 7 becomes bit 2, because kStoredIds[2] is 7. The ids 0 to 10 each occur once in the
// table, so PaneSetToStored restores those bits exactly.
uint32_t PaneSetFromStored(uint32_t stored) {
  uint32_t set = 0;
  for (int i = 0; i < kPaneKinds; ++i)
    if (stored & (1u << kStoredIds[i])) set |= 1u << i;
  return set;
}

uint32_t PaneSetToStored(uint32_t set) {
  uint32_t stored = 0;
  for (int i = 0; i < kPaneKinds; ++i)
    if (set & (1u << i)) stored |= 1u << kStoredIds[i];
  return stored;
}

// Example with two boards: CBTab 0x00030002, DisCBTabs 0x004 and CBTabs2 0x408. Pane 2 is off, so
// the first board takes pane 10; that leaves 0x008 for the second board, whose pane 3 stays
// active, and CBTab becomes 0x0003000A.
void MakeControlBoardConsistent(TViewOptions& view) {
  if (view.ControlBoard[0] > 1) view.ControlBoard[0] = 1;
  if (view.ControlBoard[1] > 2) view.ControlBoard[1] = 0;
  uint32_t off = view.DisCBTabs & kAllPanes;
  // Keeps the set of panes that are on from being empty, so HighestKind below finds a real pane
  // and its 0 for an empty set never matters.
  if (off == kAllPanes) off &= ~1u;
  view.DisCBTabs = off;
  const uint32_t on = kAllPanes & ~off;
  uint32_t first = view.CBTab & 0xFFFF, second = view.CBTab >> 16;
  if (first >= kPaneKinds || !(on & (1u << first))) first = HighestKind(on);
  if (second >= kPaneKinds) second = 0;
  if (view.ControlBoard[1] == 2) {
    // The first board's pane must be settled by now, since it is taken out of this set and may
    // just have changed.
    const uint32_t set = view.CBTabs2 & on & ~(1u << first);
    view.CBTabs2 = set;
    if (!set)
      view.ControlBoard[1] = 0;
    else if (!(set & (1u << second)))
      second = HighestKind(set);
  } else {
    view.CBTabs2 = 0;
  }
  // With one board the second index is kept if it is below 11; IsControlBoardTabActive ignores it
  // until two boards are shown.
  view.CBTab = first | (second << 16);
}

bool IsControlBoardTabActive(int32_t kind) {
  if (kind < 0 || kind >= kPaneKinds) return false;
  const uint32_t k = static_cast<uint32_t>(kind);
  if ((ViewOptions.CBTab & 0xFFFF) == k) return true;
  return ViewOptions.ControlBoard[1] == 2 && (ViewOptions.CBTab >> 16) == k;
}

namespace {
const char* const kFormatNames[7] = {"RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"};
}

int32_t DocFormatFromShortName(std::string_view name) {
  for (int i = 0; i < 7; ++i)
    if (SameText(name, kFormatNames[i])) return i;
  return -1;
}

// A format outside 0 to 6, such as the -1 of an unknown name, is written as "RTF".
const char* DocFormatShortName(int32_t format) { return format >= 0 && format < 7 ? kFormatNames[format] : "RTF"; }

bool IsWritableDocFormat(int32_t format) {
  return format == dfRtf || format == dfDoc || format == dfDocx || format == dfEncrypted || format == dfPlainText;
}
