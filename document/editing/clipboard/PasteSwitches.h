// The switches a paste obeys that the commands above the editing layer set
// around a paste they compose themselves (Insert Clip, horizontal lines,
// RTF the program built): the content is the program's own, and whether it
// keeps its font and its paragraph format.  The document files layer, which
// keeps these switches in its program-wide state word, registers the
// source at start-up; until then every switch reads as off.
#pragma once

struct TPasteSwitches {
  bool InternalPaste = false;
  bool KeepFont = false;
  bool KeepParFormat = false;
};

using TPasteSwitchesSource = TPasteSwitches (*)();

// Nil puts the default back (every switch off).
void SetPasteSwitchesSource(TPasteSwitchesSource source);
TPasteSwitches CurrentPasteSwitches();
