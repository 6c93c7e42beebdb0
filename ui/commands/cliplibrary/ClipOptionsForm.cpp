/*
 * Builds the dialog from named form parts, shows the library's root and the current setting, and
 * writes the check box straight to the global option flags, so nothing waits to be applied when
 * the dialog closes. ShowClipLibraryOptions runs it modally and asks for the rescan afterwards.
 */
#include "ui/commands/cliplibrary/ClipOptionsForm.h"

#include <filesystem>
#include <system_error>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/cliplibrary/ClipCommands.h"

namespace {

constexpr uint32_t kHelpContext = 37200;
// "ClipLib" flags: clip names are replaced as you type.
constexpr uint32_t clReplaceAsYouType = 4;

}  // namespace

TOrganizeClipLibForm::TOrganizeClipLibForm(TComponent* owner)
    : TStdDlgForm(owner, DialogFormChain("TOrganizeClipLibForm")) {
  SetHelpContext(kHelpContext);
  SetCaption(Txt(txtClipOptionsCaption));
  FormPart<TLabel>(this, "LocatLbl")->SetCaption(Txt(txtClipOptionsFolder));
  FLocation = FormPart<TEdit>(this, "LocatEdt");
  FView = FormPart<TButton>(this, "ViewBtn");
  FReplace = FormPart<TCheckBox>(this, "RplcChkBx");
  FView->SetCaption(Txt(txtClipOptionsView));
  FReplace->SetCaption(Txt(txtClipOptionsReplace));
  FLocation->SetReadOnly(true);
  FLocation->SetCaption(GetClipLibrary().RootPath());
  FReplace->SetChecked((ClipLibraryOptions.Flags & clReplaceAsYouType) != 0);
  FReplace->OnClick = [this](TControl*) {
    // The reference leads to the global options, so a click counts at once. Only bit 4 is touched:
    // flags 1 become 5 when the box is checked, and 5 become 1 when it is cleared.
    uint32_t& flags = ClipLibraryOptions.Flags;
    flags = FReplace->Checked() ? (flags | clReplaceAsYouType) : (flags & ~clReplaceAsYouType);
  };
  FView->OnClick = [](TControl*) {
    const std::string root = GetClipLibrary().RootPath();
    std::error_code ec;
    // The folder is made first so that there is something to open. The error code keeps a failure
    // from throwing out of the click handler.
    std::filesystem::create_directories(root, ec);
    (void)ShellOpen(root);
  };
  DlgButtons()->Buttons = dbsOK;
  DlgButtons()->Rebuild();
  if (TDlgButton* close = DlgButtons()->Button(dbkOK)) close->SetCaption(Txt(txtFmtDlgClose));
}

TOrganizeClipLibForm::~TOrganizeClipLibForm() = default;

void ShowClipLibraryOptions() {
  {
    // The inner block destroys the dialog before the rescan is requested.
    TOrganizeClipLibForm dialog(nullptr);
    (void)dialog.ShowModal();
  }
  RequestClipLibraryRescan();
}
