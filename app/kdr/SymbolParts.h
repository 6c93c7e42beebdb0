// The symbol window's parts: command 3580, the picker of the note dialog,
// the window's host in the command layer and its end at shut-down.
#pragma once

void RegisterSymbolParts();
