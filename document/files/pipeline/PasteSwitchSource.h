// The paste switches of the editing layer read from the program-wide state
// word (the internal-paste mark, keep the content's font, keep its
// paragraph format).
#pragma once

void RegisterPasteSwitchSource();
