#include "ui/commands/editing/PointerTools.h"

#include <algorithm>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"

namespace {

// Some selected range spans paragraphs or takes in a paragraph mark.
bool SelectionReachesParagraphEnd(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return false;
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
    const TTextPos a = ComparePos(r.Start.Pos, r.End.Pos) <= 0 ? r.Start.Pos : r.End.Pos;
    const TTextPos b = ComparePos(r.Start.Pos, r.End.Pos) <= 0 ? r.End.Pos : r.Start.Pos;
    if (a.Par != b.Par || b.Offset >= DocCore(doc).GetParLength(b.Par)) return true;
  }
  return false;
}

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
    // The brush takes the format where the caret is, and the paragraph
    // format when the selection takes in a paragraph's end.
    TFormatBrush& brush = GetFormatBrush();
    brush.StyleName.clear();
    brush.ParFormat = UndefinedParFormat();
    if (SelectionReachesParagraphEnd(*doc)) {
      // The first selected paragraph's: a paragraph selected whole leaves
      // the caret at the start of the next one.
      const TTextRange& first = *DocSelection(*doc).Selection->GetItem(0);
      const int32_t par = std::min(first.Start.Pos.Par, first.End.Pos.Par);
      TParFormat format = DocCore(*doc).GetPar(par)->Format;
      for (int n : {ppStyle, ppOutlineLevel, ppList, ppListLevel, ppTableLevel, ppCollapsed})
        ParFormatClearProp(format, n);
      brush.ParFormat = format;
    }
    SetBrushCharFormat(DocSelection(*doc).HasSelection()
                           ? DocFormats(*doc).GetCharFormatAt(DocSelection(*doc).Selection->GetItem(0)->Start.Pos)
                           : DocSelection(*doc).CaretFormat);
    RefreshFormatBrushSource();
  }
  if ((tool == mftHighlight || tool == mftFontColor) && doc && DocSelection(*doc).HasSelection()) {
    // With text selected the colour goes on it at once; the tool stays off.
    ApplyFormatToolToSelection();
    SetMouseFormatTool(mftNone);
  }
  // The pointer over the document takes the tool's shape without a move.
  PendingWork(pwCursor) = 1;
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
