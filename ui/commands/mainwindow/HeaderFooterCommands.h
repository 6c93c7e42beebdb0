// The header and footer commands of the View family: Header & Footer
// (enters or leaves the editing), Close header/footer, Same as previous,
// Switch between header and footer, Show previous and Show next.
#pragma once

class TDoc;

// The edited header or footer is one that an earlier section gives the
// edited page's section ("Same as previous" is on).
bool EditedHeaderFooterIsLinked(TDoc& doc);

// Adds them to the view family (the start-up does this).
void RegisterHeaderFooterCommands();
void UnregisterHeaderFooterCommands();
