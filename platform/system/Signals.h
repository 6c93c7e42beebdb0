// Termination requests from the system (SIGTERM, SIGINT, SIGHUP) reach the
// program inside its message loop, where it shuts down in order.
#pragma once
#include <functional>

void EndLoopOnTerminationSignals();

// What a termination request does, run on the main thread; empty (the
// default): the message loop ends.  The program's main window takes it to
// keep every unsaved change before it ends.
using TTerminationHandler = std::function<void()>;
void SetTerminationHandler(TTerminationHandler handler);
// Runs the termination request as a signal would (tests).
void RequestTermination();
