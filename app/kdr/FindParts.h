// The find commands' service over the program's find and replace.
#pragma once

// Registers it (start-up).
void RegisterFindParts();
