// Tools > Install as portable / Install as non-portable (660) and Tools >
// Factory Settings... (647).
#pragma once

// Adds them to the file family (the start-up does this).
void RegisterInstallCommands();
