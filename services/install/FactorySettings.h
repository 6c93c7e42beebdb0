// Tools > Factory Settings... (command 647): a test copy of the program on
// default settings that writes nothing, or, confirmed, a restart on factory
// settings, which the restarted program then writes into the settings file.
#pragma once
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;

class TFactSettingsForm : public TFormEx {
 public:
  explicit TFactSettingsForm(TComponent* owner);
  ~TFactSettingsForm() override;
  const char* ClassName() const override { return "TFactSettingsForm"; }
  TButton* TestCopyButton() const { return FTest; }
  TButton* SwitchButton() const { return FSwitch; }
  // "Launch a test copy": a running test copy comes to the front, else a
  // new one starts.
  void LaunchTestCopy();
  // "Switch to factory settings": closes with mrYes when confirmed and no
  // other copy runs.
  void SwitchToFactorySettings();

 private:
  TButton* FTest;
  TButton* FSwitch;
};

// The arguments of a test copy, and of the restart on factory settings
// with the settings file it is to write.
std::vector<std::string> TestCopyArguments();
std::vector<std::string> FactoryRestartArguments(const std::string& settingsFile);

// Shows the dialog; on a confirmed switch schedules the restart and closes
// the main window.  True when the program is to restart.
bool RunFactorySettingsDialog();
