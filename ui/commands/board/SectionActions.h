// What the Sections pane's links and commands do to a section: its page
// settings, columns, numbering and note options through their dialogs, the
// options switched by its check boxes, and its headers and footers made,
// shown and taken away, each change one undo step.
#pragma once
#include <cstdint>

class TDoc;

// The caret goes into the section: it stays where it is when it already
// lies there and keepInside is set, else it goes to the start of the
// section's first paragraph; a header or footer being edited is closed.
void MakeSectionCurrent(TDoc& doc, int32_t section, bool keepInside);
// Carries out a change link of the pane (ids 9 to 45 of SectionText.h) on
// the section.
void RunSectionLink(TDoc& doc, int32_t section, int32_t id);

// The header and footer links.  Creating asks first to switch on the
// option that a first-page or even-page kind needs, and is refused while no
// page of the section would show the kind; own makes a copy of the header
// or footer the section shows from an earlier section.  True when something
// changed (or, for viewing, the editing began).
bool CreateSectionHeaderFooter(TDoc& doc, int32_t section, int kind, bool own);
bool ViewSectionHeaderFooter(TDoc& doc, int32_t section, int kind);
bool DeleteSectionHeaderFooter(TDoc& doc, int32_t section, int kind);

// Deletes the section with its text as one undo step; the last section
// gives its place to the one before, which keeps its own formatting.  False
// when the document has a single section.
bool DeleteSection(TDoc& doc, int32_t section);

// The "HYPERBOX" menu was opened from the Sections pane (its Expand All
// and Collapse All act on the pane).
void SetSectionMenuTarget(bool fromSections);

// The pane's commands: make the highlighted section current (15660, and
// 15675 from the list), select it (15661), merge it with the section before
// (15662) or after (15663), delete it (15664), show it in the pane (15643), and expand or
// collapse all groups (6590, 6591).
void RegisterSectionCommands();
void UnregisterSectionCommands();
