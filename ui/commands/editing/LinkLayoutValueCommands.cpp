#include "ui/commands/editing/LinkLayoutValueCommands.h"

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommands.h"

namespace {

// The selection converted from one given layout into another; the
// selection stays as it was.
void ConvertBetweenGivenLayouts(const TLayoutChoice& value) {
  TDoc* doc = BeginDocumentCommand(true);
  if (!doc) return;
  TLayoutChoice choice = value;
  choice.Kind = lcGiven;
  const uint8_t mode = cmLayout;
  int32_t flags = ccRestoreSelection;
  DocState(*doc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, &flags);
}

class TLinkLayoutValueCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdOpenLinkValue || id == cmdConvertLayoutValue; }
  void Execute(TCommandId id, const void* value) override {
    if (!value) return;
    if (id == cmdOpenLinkValue)
      // The one link opener: web and mail addresses go to the desktop,
      // programs are refused and other files are opened only after a
      // question that names them.
      OpenLinkTarget(Utf16ToUtf8(*static_cast<const std::u16string*>(value)));
    else
      ConvertBetweenGivenLayouts(*static_cast<const TLayoutChoice*>(value));
  }
};

TLinkLayoutValueCommands g_values;

}  // namespace

void RegisterLinkLayoutValueCommands() { AddCommandFamilyPart(TCommandFamily::DropDown, &g_values); }
void UnregisterLinkLayoutValueCommands() { RemoveCommandFamilyPart(TCommandFamily::DropDown, &g_values); }
