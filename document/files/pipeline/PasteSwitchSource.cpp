/*
 * Installs a callback with the editing layer that turns three bits of the state word into paste
 * switches, reading the word afresh at every call.
 */
#include "document/files/pipeline/PasteSwitchSource.h"

#include "document/editing/clipboard/PasteSwitches.h"
#include "document/files/pipeline/DocDispFlags.h"

void RegisterPasteSwitchSource() {
  SetPasteSwitchesSource([] {
    const uint16_t flags = DocDispFlags();
    TPasteSwitches switches;
    switches.InternalPaste = (flags & ddfInternalPaste) != 0;
    switches.KeepFont = (flags & ddfKeepContentFont) != 0;
    switches.KeepParFormat = (flags & ddfKeepContentParFormat) != 0;
    return switches;
  });
}
