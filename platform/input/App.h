// The application object and the message queue: posted and sent messages
// with numeric ids, window timers by id, an idle handler that runs once each
// time the queue empties, and modal loops.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Types.h"

// Anything that receives messages: windows, controls and plain receivers.
// Its handle stays valid until it is destroyed; messages posted to a handle
// that no longer exists are dropped.
class TMessageTarget {
 public:
  TMessageTarget();
  virtual ~TMessageTarget();
  TMessageTarget(const TMessageTarget&) = delete;
  TMessageTarget& operator=(const TMessageTarget&) = delete;
  THandle Handle() const { return FHandle; }
  virtual void WndProc(TMessage& msg);

 private:
  THandle FHandle;
};

TMessageTarget* FindMessageTarget(THandle handle);

// Queues a message for the target; false when the handle is not valid.
// May be called from any thread.
bool PostMessage(THandle target, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
// Runs the target's WndProc at once and returns its result (0 when the
// handle is not valid).  Main thread only.
intptr_t SendMessage(THandle target, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
// Starts or restarts timer id of the target: WM_TIMER with wParam = id every
// interval milliseconds, as a low-priority message.
bool SetTimer(THandle target, uint32_t id, uint32_t intervalMs);
bool KillTimer(THandle target, uint32_t id);
// True while timer id of the target runs.
bool IsTimerSet(THandle target, uint32_t id);

class TForm;
struct TAppImpl;

class TApp {
 public:
  // Creates the windowing system's application.  Exactly one exists.
  TApp(int& argc, char** argv);
  ~TApp();
  TApp(const TApp&) = delete;
  TApp& operator=(const TApp&) = delete;

  // Runs the message loop until Terminate is called.
  void Run();
  // One step of the loop: one message when one is waiting; otherwise the idle
  // handler runs and the loop waits for the next message.
  void HandleMessage();
  // Handles one waiting message; false when there was none.
  bool ProcessMessage();
  // Handles every waiting message without running the idle handler.
  void ProcessMessages();
  // Runs the idle handler once, then waits unless it asked to be called again.
  void Idle();

  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Clears the terminated flag (a cancelled shut-down, or the next test).
  void CancelTerminate() { FTerminated = false; }

  // The idle handler: called with done = true; setting done to false asks
  // to be called again before waiting.
  std::function<void(bool& done)> OnIdle;

  std::string Title = "";
  TForm* MainForm = nullptr;
  // Number of modal loops running.
  int ModalLevel = 0;

  // Frees a form at the next step of the loop (outside its own handlers).
  void ReleaseForm(TForm* form);

  // Errors inside the loop.  Every message, timer, event of a control and
  // the idle handler runs in a protected block of its own: an error that
  // leaves it goes to HandleException and the loop goes on.
  //
  // Called inside a catch block: the silent abort (EAbort) is dropped, any
  // other error goes to OnException, or to ShowException when it is empty.
  void HandleException();
  void HandleException(std::exception_ptr error);
  // Shows the error's message in a message box.
  void ShowException(const std::exception& error);
  // The error goes to HandleException at the next step of the loop (for
  // errors of painting, which must not show anything while it runs).
  void QueueException(std::exception_ptr error);
  std::function<void(const std::exception& error)> OnException;

 private:
  void WaitMessage();
  bool FTerminated = false;
  std::unique_ptr<TAppImpl> FImpl;
};

// The one application object (null before it is made).
extern TApp* Application;
