#include "ui/commands/editing/PointerTools.h"

#include "document/model/doc/Document.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

constexpr TCommandId cmdNormalPointer = 700, cmdLastTool = 706;

void SelectFormatTool(TCommandId id) {
  const uint8_t current = GetMouseFormatTool();
  const uint8_t chosen = static_cast<uint8_t>(id - cmdNormalPointer);
  // While the Format Brush is on, Highlight and Font color change what the
  // brush carries (the brush's own commands), not the tool.
  if (current == mftFormatBrush && (chosen == mftHighlight || chosen == mftFontColor)) return;
  const uint8_t tool = chosen == current ? mftNone : chosen;
  SetMouseFormatTool(tool);
  TDoc* doc = GetCommandTargetDoc();
  if (tool == mftFormatBrush && doc) {
    // The brush takes the format where the caret is.
    SetBrushCharFormat(doc->HasSelection() ? doc->GetCharFormatAt(doc->Selection->GetItem(0)->Start.Pos)
                                           : doc->CaretFormat);
    RefreshFormatBrushSource();
  }
  if ((tool == mftHighlight || tool == mftFontColor) && doc && doc->HasSelection()) {
    // With text selected the colour goes on it at once; the tool stays off.
    ApplyFormatToolToSelection();
    SetMouseFormatTool(mftNone);
  }
  MarkUiDirty();
}

class TPointerToolCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id >= cmdNormalPointer && id <= cmdLastTool; }
  void Execute(TCommandId id, const void*) override { SelectFormatTool(id); }
};

TPointerToolCommands g_tools;

}  // namespace

void RegisterPointerToolCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_tools); }
