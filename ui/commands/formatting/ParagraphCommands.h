// The paragraph, style and list commands (9000 to 11999): alignment,
// indents, spacing, line spacing, the paragraph flags, borders and
// shading, tabs, the Paragraph dialog, the copied paragraph format, style
// updates, bullets, numbering and outline lists, list levels, the list
// label sizes, starting and resuming numbering and selecting a list or a
// list level.  While the Format Brush is on, its commands change the
// brush's paragraph format instead of the document.
#pragma once

// Adds them to the paragraph family (the start-up does this).
void RegisterParagraphCommands();
void UnregisterParagraphCommands();
