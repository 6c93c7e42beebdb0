// The commands of the heading menu: collapse or expand the headings at the
// selection, or every heading of the document.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterHeadingCommands();
void UnregisterHeadingCommands();
