/*
 * Registers the main window as the receiver of other copies' requests for as long as it lives,
 * answering with a number and queueing files in PendingRequests. The handler is set before the
 * listener starts and the listener stops before the handler is cleared, so requests find a
 * receiver.
 */
#include "foundation/forms/BasicMainWindow.h"

#include "foundation/startup/CommandLine.h"
#include "foundation/startup/Startup.h"
#include "platform/input/App.h"

TBasicMainWindow::TBasicMainWindow() : TForm(nullptr) {
  SetCaption(ApplicationTitle);
  SetBounds(100, 100, 800, 600);
  SetInstanceRequestHandler(this);
  StartInstanceListener();
}

TBasicMainWindow::~TBasicMainWindow() {
  StopInstanceListener();
  // A handler that another object has registered since stays in place.
  if (&GetInstanceRequestHandler() == this) SetInstanceRequestHandler(nullptr);
}

void TBasicMainWindow::WndProc(TMessage& msg) {
  if (msg.Msg == WM_STARTUP_DONE) {
    SetStartingUp(false);
    msg.Result = 0;
    return;
  }
  TForm::WndProc(msg);
}

int64_t TBasicMainWindow::HandleInstanceRequest(uint32_t code, const std::string& path) {
  if ((Application && Application->Terminated()) || StartMode() >= smPrint) return 0;
  switch (code) {
    case irRestore:
      if (WindowState() == TWindowState::wsMinimized) SetWindowState(TWindowState::wsNormal);
      BringToFront();
      return 0;
    case irPing: return 1;
    case irOpenFile:
    // The 1 means the file was queued, not yet opened or printed.
    case irPrintFile: PendingRequests.emplace_back(code, path); return 1;
    case irIsMinimized: return WindowState() == TWindowState::wsMinimized ? 1 : 0;
    case irMinimize: SetWindowState(TWindowState::wsMinimized); return 0;
    case irIsTestCopy: return HasSwitch(swDontLoadSettings) ? 1 : 0;
    default: return 0;
  }
}
