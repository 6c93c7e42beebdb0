// The state the command rules share: the command state flags, the reason
// stack of IsCommandEnabled, the mouse format tool, the sorted id lists
// (Format Brush ids, commands a read-only document keeps or forbids), the
// selection facts and the small helpers the rule tables use.
#pragma once
#include <cstdint>

#include "foundation/core/CommandId.h"

class TDoc;

// Reason codes of a refusal: 0 to 110 as the rules give them, and
// urNotAvailable for a command whose executor is not part of this program.
constexpr uint8_t urNoDocument = 0, urNothingSelected = 7, urRowEnds = 8, urHeaderFooter = 22, urNotes = 23,
                  urFormatBrush = 21, urNotPrintLayout = 3, urPrintPreview = 24, urFullScreen = 25, urDraftWrap = 26,
                  urObjectsSelected = 104, urNoTable = 82, urReadOnly = 110, urNotAvailable = 111;
// The interface text of a reason code ("" for an unknown code).
const char* UnavailableReasonText(uint8_t code);

// Command state flags (start value 0x21): bit 0 the clipboard changed since
// its pasteable state was read, bit 5 the Favorites listing is stale, bit
// 22 the clipboard holds pasteable data.
constexpr uint32_t csfClipboardChanged = 0x1, csfFavoritesStale = 0x20, csfClipboardPasteable = 0x400000;
uint32_t& CommandStateFlags();

// The reason stack.  IsCommandEnabled moves up one level on entry and back
// on exit; rules write into the current level.
void SetUnavailableReason(uint8_t code);
uint8_t CurrentUnavailableReason();
// The reason of the outermost question (the second byte of the stack).
uint8_t OutermostUnavailableReason();
class TReasonLevel {
 public:
  TReasonLevel();
  ~TReasonLevel();
  TReasonLevel(const TReasonLevel&) = delete;
  TReasonLevel& operator=(const TReasonLevel&) = delete;
};

// The mouse format tool: 0 none, 1 Easy Hand, 2 Format Brush, 3 Magnifying
// Glass, 4 Highlight, 5 Font color, 6 pick a new format.
constexpr uint8_t mftNone = 0, mftEasyHand = 1, mftFormatBrush = 2, mftMagnifier = 3, mftHighlight = 4,
                  mftFontColor = 5, mftPickFormat = 6;
uint8_t GetMouseFormatTool();
void SetMouseFormatTool(uint8_t tool);
bool IsFormatBrushOn();

// True for the 44 commands that change the Format Brush while it is on.
bool IsFormatBrushCommand(TCommandId id);
// True for the ids of the read-only list.
bool IsInReadOnlyList(TCommandId id);
// True for the commands of the families that change the document (edit,
// paragraph, font, object) and the drop-down values they take.
bool IsEditingRangeCommand(TCommandId id);
// The read-only rule: true when a read-only document refuses the id.
bool ReadOnlyRefuses(TCommandId id);

// The underline kind of an underline command (12160 to 12169).
int32_t UnderlineKindOfCommand(TCommandId id);

// The selection facts 0 to 9 of the target document (false without one).
// While an interface refresh runs (BeginCommandRefresh .. EndCommandRefresh)
// each fact is computed once.
bool GetSelectionFact(int fact);
void BeginCommandRefresh();
void EndCommandRefresh();
// True when the target document has selected objects; then reason 104.
bool AreObjectsSelected();

// Start-up of the command unit: the state flags 0x21, the table-paste kind
// unknown, the stacks empty.
void InitCommandUnit();
// Puts the module state and the target-document stack back to their start
// (the tests between cases).
void ResetCommandState();
void ResetCommandTargetStack();
