// The command layer's single door: every user action is a command id.
// Menus, command bars, hot keys, the document window and dialogs run
// commands through ExecuteCommand / ExecuteParamCommand and draw them with
// their caption, hint, enabled and checked state.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/core/CommandId.h"

class TDoc;
class TStringList;

// Flags of GetCommandCaption.
constexpr uint8_t ccWithHotKey = 1;      // append " (hot key)" when the command has one
constexpr uint8_t ccEmptyIfUnknown = 2;  // "" instead of "Unknown command"

// Answers of GetCommandChecked.
constexpr int csUnchecked = 0, csChecked = 1, csMixed = 2;

class TCommandManager {
 public:
  // The caption of a command (flags above).
  std::string GetCommandCaption(TCommandId id, uint8_t flags = 0);
  // The display text of the first hot key bound to a command; "" when none.
  std::string GetCommandHotKeyText(TCommandId id);
  // The rich hint of a command bar button with its mark-up; helpContext is
  // the command's help context, 0 when it has none.
  std::string GetCommandHint(TCommandId id, int32_t& helpContext);
  // Adds the commands of the groups whose bit is set in the mask (captions
  // as strings, ids as objects); ids already in the list are skipped.
  void ListCommandGroups(TStringList& list, uint32_t groupMask);
  // The caption of a clipboard command in a context menu.
  std::string GetClipboardCommandCaption(TCommandId id);

  // Runs a command: hides completion pop-ups, ends the target document's
  // range preview, runs the executor when the command is enabled, and
  // records user activity in any case.
  void ExecuteCommand(TCommandId id);
  // The same for a drop-down command with its value record.
  void ExecuteParamCommand(TCommandId id, const void* value);
  // The reason text of the outermost refusal of IsCommandEnabled.
  std::string GetUnavailableReasonText();

  // The paste command a plain paste into a table runs (3360, 3381, 3382 or
  // 3383).
  TCommandId ChoosePasteCommand();
  // The table-selection kind of copied table cells (1 columns, 2 rows, 3
  // tables), 255 while unknown; the paste rule reads it from the clipboard.
  uint8_t TablePasteKind = 255;

  // Runs the clipboard command of a clipboard message (cut 0x300, copy
  // 0x301, paste 0x302, clear 0x303); true when the message was one.
  bool HandleClipboardMessage(uint32_t message);
  // The display text of a hot key bound to a command with a value: kind 0
  // font (name), 1 font size (value in half-points), 2 font colour, 3
  // highlight colour (0xFF000000 automatic or none).
  std::string DescribeComplexCommand(uint8_t kind, const std::u16string& fontName, uint32_t value);
};

TCommandManager& GetCommandManager();
void ExecuteCommand(TCommandId id);
void ExecuteParamCommand(TCommandId id, const void* value);
// True when the command can run now; a refusal leaves its reason for
// GetUnavailableReasonText.
bool IsCommandEnabled(TCommandId id);
// csUnchecked, csChecked or csMixed.
int GetCommandChecked(TCommandId id);
// The document commands act on: a pushed one, else the active document.
TDoc* GetCommandTargetDoc();
// The target document of a command about to run: its editing time counted
// and its deferred refresh done; nil when there is none, or when the
// command edits text and the document is read-only (which says so).
TDoc* BeginDocumentCommand(bool editsText = false);
void PushCommandTargetDoc(TDoc* doc);
void PopCommandTargetDoc();
// After a mouse selection: applies the Format Brush, the highlight or the
// font colour tool to the selection; nothing without a selection.
void ApplyFormatToolToSelection();
// The selected ranges, from the last, skipping those over several
// paragraphs: true when one holds nothing but word delimiters before the
// first that holds something else.
bool SelectionIsDelimitersOnly();
