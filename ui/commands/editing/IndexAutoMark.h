// Index AutoMark: the index entries of a concordance file (a document with
// two-column tables: the text to mark, then its entry) marked throughout
// the document.
#pragma once

// Adds the command to the edit family (start-up) and takes it away.
void RegisterIndexAutoMark();
void UnregisterIndexAutoMark();
