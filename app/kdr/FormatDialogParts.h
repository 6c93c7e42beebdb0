// The formatting dialogs the commands open: the Font, Paragraph, Borders
// and Shading, Tabs, font scaling, Page Settings, Drop Cap and Footnote
// dialogs.
#pragma once

void RegisterFormatDialogParts();
