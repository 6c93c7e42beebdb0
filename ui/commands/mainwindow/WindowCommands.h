// The window family's commands that run today: "Activate document #1" to
// "#9" bring the window of that open document to the front.
#pragma once
#include <cstdint>

// Adds them to the window family (the start-up does this).
void RegisterWindowCommands();
void UnregisterWindowCommands();
