// The dialogs of the Sections pane's links: one section's page settings and
// the line numbering.
#pragma once

void RegisterSectionPaneParts();
