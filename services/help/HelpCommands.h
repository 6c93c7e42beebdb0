// The Help menu's commands: the help contents (F1), help topics by their
// id, the program's web pages, Check for Updates and the About box.  Every
// page opens in the desktop's browser over https.
#pragma once
#include <cstdint>
#include <string>

// The web page of a command of the Help menu (Technical Support 100090 and
// the pages 101120 to 101125); empty for any other id.
std::string HelpWebPageOf(int32_t id);

// Adds them to the help family (the start-up does this).
void RegisterHelpCommands();
void UnregisterHelpCommands();
