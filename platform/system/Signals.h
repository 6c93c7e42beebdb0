// Termination requests from the system (SIGTERM, SIGINT, SIGHUP) end the
// message loop normally, so the program shuts down in order.
#pragma once

void EndLoopOnTerminationSignals();
