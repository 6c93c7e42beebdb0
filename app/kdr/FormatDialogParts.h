// The formatting dialogs the commands open: the Font, Paragraph, Borders
// and Shading, Tabs and font scaling dialogs.
#pragma once

void RegisterFormatDialogParts();
