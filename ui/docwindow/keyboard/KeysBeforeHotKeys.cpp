// The keys the document window takes before the hot keys: Enter at a row
// end adds a row, Tab and Shift+Tab move through a table (Tab in the last
// cell adds a row), Backspace and Tab at the start of a list item change its
// level or end the list, and an Enter during a dead key waits for its
// key-up.
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/input/Keys.h"
#include "ui/docwindow/form/ClipCompletionHook.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/typing/WordCompletionService.h"

namespace {

// Edit "Flags": Tab and Backspace at the start of a list item change its
// level.
constexpr uint32_t efListKeys = 0x400;

bool CaretAtParStart(const TDoc& doc) {
  return !DocSelection(doc).HasSelection() && DocSelection(doc).Caret.Pos.Offset == 0;
}

}  // namespace

TKeyRoute TDocForm::KeyBeforeHotKeys(uint16_t key, TShiftState shift) {
  if (!CanEdit() || !key) return krHotKeys;
  // The clip-name completion's popup takes Enter, Escape and the keys of
  // its list while it is shown.
  if (!Keys.DeadChar && GetClipCompletionHook().Key(*this, key, shift)) return krConsumed;
  TDoc& doc = *FDoc;
  const bool plainOrShift = (shift & (ssCtrl | ssAlt)) == 0;
  const int32_t par = DocSelection(doc).Caret.Pos.Par;
  // A dead key waits for its character: the hot keys are not looked up, and
  // an Enter runs at the key-up.
  if (Keys.DeadChar) {
    if (key == VK_RETURN) {
      Keys.DeferredEnter = static_cast<uint8_t>(0x80 | (shift & 7));
      return krConsumed;
    }
    return key >= VK_SHIFT && key <= VK_MENU ? krHotKeys : krControl;
  }
  // The word-completion pop-up takes Enter, Esc, Up and Down while shown.
  if (GetWordCompletionService().KeyDown(*this, key, shift)) return krConsumed;
  // Shift+F10 and the Menu key open the context menu at the caret.
  if ((key == VK_APPS && plainOrShift) || (key == VK_F10 && (shift & (ssShift | ssCtrl | ssAlt)) == ssShift))
    return krControl;
  // Enter in a row-end mark adds a row below.
  if (key == VK_RETURN && shift == 0 && !DocSelection(doc).HasSelection() && DocTables(doc).IsRowEndPar(par)) {
    if (DocState(doc).CheckReadOnly()) return krConsumed;
    TTableHotSpot& spot = DocTables(doc).Tables.HotSpot;
    spot = TTableHotSpot{};
    spot.Kind = 1;
    spot.TablePar = par;
    spot.RefRow = DocTables(doc).GetTableRow(par);
    spot.BeforeRow = par + 1 < DocCore(doc).ParCount() && DocTables(doc).IsTablePar(par + 1) &&
                             DocTables(doc).InSameTable(par, par + 1)
                         ? DocTables(doc).GetTableRow(par + 1)
                         : nullptr;
    DocState(doc).DoSimpleOperation(ocInsertRowAtRowEnd);
    RecreateCaret();
    return krConsumed;
  }
  // Tab through the selected shapes, the arrows move or resize them.
  if ((key == VK_TAB || (key >= VK_LEFT && key <= VK_DOWN)) && ShapeKey(key, shift)) return krConsumed;
  // Tab to the next cell (a new row after the last), Shift+Tab back.
  if (key == VK_TAB && plainOrShift && DocTables(doc).IsTablePar(par)) {
    if (DocState(doc).CheckReadOnly()) return krConsumed;
    if (shift & ssShift)
      DocTables(doc).PreviousCell();
    else
      DocState(doc).DoSimpleOperation(ocNextCellOrNewRow);
    RecreateCaret();
    Invalidate();
    return krConsumed;
  }
  const bool backspace = key == VK_BACK;
  if ((backspace || key == VK_TAB) && (EditOptions.Flags & efListKeys) && CaretAtParStart(doc)) {
    // The modifiers do not matter here.
    if (backspace && DocWindowCommandEnabled(cmdPromote)) {
      RunDocWindowCommand(cmdPromote);
      return krConsumed;
    }
    if (!backspace && (DocWindowCommandEnabled(cmdPromote) || DocWindowCommandEnabled(cmdDemote))) {
      RunDocWindowCommand(cmdDemote);
      return krConsumed;
    }
  }
  // Backspace at the start of a list item takes it out of its list.
  if (backspace && CaretAtParStart(doc) && DocLists(doc).GetParList(par)) {
    if (DocLists(doc).CheckListNotStyleControlled() && !DocState(doc).CheckReadOnly())
      DocState(doc).DoSimpleOperation(ocRemoveList);
    RecreateCaret();
    Invalidate();
    return krConsumed;
  }
  return krHotKeys;
}
