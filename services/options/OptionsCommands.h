// The commands of the Options dialog and the small settings dialogs: Tools >
// Options... (640), File > New > Formats & Templates... (643), Tools >
// Customize > Status Bar... (644) and Tools > Default Language... (12445);
// and the Options dialog's host, through which the running program follows
// changed options.
#pragma once

void RegisterOptionsCommands();
