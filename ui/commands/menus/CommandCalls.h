// The calls of the menus and the hot keys into the command layer, in one
// place so that tests can answer them with states of their own.  The
// default passes every call to the command manager.
#pragma once
#include <string>

#include "ui/commands/manager/CommandManager.h"

class TCommandCalls {
 public:
  virtual ~TCommandCalls() = default;
  virtual bool Enabled(TCommandId id) { return IsCommandEnabled(id); }
  virtual int Checked(TCommandId id) { return GetCommandChecked(id); }
  virtual void Execute(TCommandId id) { ExecuteCommand(id); }
  virtual void ExecuteParam(TCommandId id, const void* value) { ExecuteParamCommand(id, value); }
  virtual std::string Caption(TCommandId id) { return GetCommandManager().GetCommandCaption(id, ccEmptyIfUnknown); }
  virtual std::string UnavailableReason() { return GetCommandManager().GetUnavailableReasonText(); }
  virtual std::string ClipboardCaption(TCommandId id) { return GetCommandManager().GetClipboardCommandCaption(id); }
  // The paste command a plain paste runs now.
  virtual TCommandId PasteCommand() { return GetCommandManager().ChoosePasteCommand(); }
  // The name of the step Undo (or Redo) would undo (redo) in the target
  // document; "" when there is none.
  virtual std::string UndoStepName(bool redo);
};
TCommandCalls& CommandCalls();
// nullptr puts the command manager back.
void SetCommandCalls(TCommandCalls* calls);
