// What the hot keys ask of the formatting tools: the active document and
// its selection, a style by its shortcut and its application, a symbol in
// a font, the tools' font and highlight colours and the mouse tool.  The
// other answers (characters by code, fast-navigation marks, the Format
// Palette, full screen, the command bars' hover, user activity) go to the
// targets registered before these.
#pragma once

// Registers them with the hot-key manager (the start-up does this), and
// puts the earlier targets back.
void RegisterFormatHotKeyTargets();
void UnregisterFormatHotKeyTargets();
