/*
 * Offers two ways to run the program on default settings and carries out the restart behind one of
 * them. The test button brings a running test copy forward or starts a new one, and sets no modal
 * result. The switch button only sets mrYes; RunFactorySettingsDialog acts on it once the dialog
 * object is gone, registering the program with its restart arguments and then closing the main
 * window.
 */
#include "services/install/FactorySettings.h"

#include "foundation/files/ProgramLocation.h"
#include "foundation/files/Processes.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Shell.h"
#include "foundation/controls/FormClasses.h"

namespace {

constexpr uint32_t kHelpContext = 233000;
// FindInstanceWindow: the copy that answers that it runs as a test copy.
constexpr int32_t kFindTestCopy = 3;

std::string Switch(int32_t index) { return std::string("-") + SwitchName(index); }

}  // namespace

std::vector<std::string> TestCopyArguments() { return {Switch(swDontLoadSettings), Switch(swDontSaveSettings)}; }

// Unlike TestCopyArguments this has no switch against saving, because the restarted copy has to
// write the settings file named here.
std::vector<std::string> FactoryRestartArguments(const std::string& settingsFile) {
  return {Switch(swDontLoadSettings), Switch(swSettingsFile), settingsFile};
}

TFactSettingsForm::TFactSettingsForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TFactSettingsForm")) {
  SetHelpContext(kHelpContext);
  FTest = FormPart<TButton>(this, "TestBtn");
  FSwitch = FormPart<TButton>(this, "SwitchBtn");
  FTest->OnClick = [this](TControl*) { LaunchTestCopy(); };
  FSwitch->OnClick = [this](TControl*) { SwitchToFactorySettings(); };
}

TFactSettingsForm::~TFactSettingsForm() = default;

void TFactSettingsForm::LaunchTestCopy() {
  const TInstanceWindow running = FindInstanceWindow(kFindTestCopy);
  if (!running.empty()) {
    SendInstanceRequest(running, irRestore);
    return;
  }
  StartProgram(ProgramLocation().Path, TestCopyArguments());
}

void TFactSettingsForm::SwitchToFactorySettings() {
  // The count includes this program's own window, so 2 already means another copy.
  if (CountInstanceWindows() >= 2) {
    ShowMessageBox(Txt(txtCloseOtherInstances), mkInformation, mbOK);
    return;
  }
  if (ShowMessageBox(Txt(txtConfirmFactorySettings), mkConfirm, mbYesNo) == idYes) SetModalResult(mrYes);
}

bool RunFactorySettingsDialog() {
  TModalResult result = mrNone;
  {
    TFactSettingsForm dialog(nullptr);
    result = dialog.ShowModal();
  }
  if (result != mrYes) return false;
  // Registered before Close, so that the restart is in place by the time the main window goes.
  SetPendingProgram(ProgramLocation().Path, FactoryRestartArguments(SettingsFilePath()), false);
  if (TForm* main = GetMainWindowService().GetMainForm()) main->Close();
  return true;
}
