// The command layer's part of the program: the executors of the command
// families with the commands that run today, and the menu items whose
// captions and marks follow the program's state.
#pragma once

void RegisterCommandParts();
