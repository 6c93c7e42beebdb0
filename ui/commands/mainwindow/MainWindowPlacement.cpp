/*
 * Carries the main window's place and state between the settings and the form through one settings
 * client: loading applies them, saving reads them back. Both directions do nothing while the form
 * or the options holder is missing. The client is a static object registered by address, so it
 * outlives its registration.
 */
#include "ui/commands/mainwindow/MainWindowPlacement.h"

#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/startup/Startup.h"
#include "ui/commands/mainwindow/MainForm.h"

namespace {

class TPlacementClient : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage&) override {
    TMainForm* form = GetMainForm();
    TOptionsHolder* options = GetOptionsHolder();
    if (!form || !options) return;
    const TMainWindowSettings& w = options->MainWindow;
    // The bounds go first, so a maximised window has its normal place to return to. An empty
    // stored rectangle leaves the form's bounds alone.
    if (w.Placement.Width() > 0 && w.Placement.Height() > 0)
      form->SetBounds(w.Placement.Left, w.Placement.Top, w.Placement.Width(), w.Placement.Height());
    // A stored 1 (minimised) comes back as normal.
    form->SetWindowState(w.State == 2 ? TWindowState::wsMaximized : TWindowState::wsNormal);
  }

  void BeforeSettingsSaved(const std::string&, bool) override {
    TMainForm* form = GetMainForm();
    TOptionsHolder* options = GetOptionsHolder();
    if (!form || !options) return;
    TMainWindowSettings& w = options->MainWindow;
    // A run that printed and ended keeps the state from before it was
    // minimised to print.
    TWindowState state = form->WindowState();
    if (!PrinterName().empty()) state = static_cast<TWindowState>(RememberedWindowState());
    w.State = state == TWindowState::wsMaximized ? 2 : state == TWindowState::wsMinimized ? 1 : 0;
    const TRect r = form->NormalPlacement();
    // An empty rectangle keeps the place stored before.
    if (r.Width() > 0 && r.Height() > 0) w.Placement = r;
  }
};

TPlacementClient gPlacement;

}  // namespace

void RegisterMainWindowPlacement() { RegisterSettingsClient(TSettingsSlot::MainWnd, &gPlacement); }
void UnregisterMainWindowPlacement() { UnregisterSettingsClient(&gPlacement); }
