// The Control Board in the program: the board commands (6420-6460,
// 6500-6511) and the heading commands (6520-6587) in the view family, the
// boards as the main window's side panels, and the Headings pane in the
// pane registry.
#pragma once

void RegisterControlBoardParts();
void UnregisterControlBoardParts();

// What the command rules ask of the document map.
bool DocMapShown();
int DocMapHeadingCount();
bool DocMapCanChangeLevel(int delta);
