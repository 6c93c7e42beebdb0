// The formatting dialogs the commands open: the Font, Paragraph, Borders
// and Shading, Tabs, font scaling, Page Settings and Drop Cap dialogs.
#pragma once

void RegisterFormatDialogParts();
