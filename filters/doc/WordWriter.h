// The Word 97 writer: a document, or the range the save asks for, as a Word
// binary document (a compound file with the "WordDocument" and "1Table"
// streams, a "Data" stream when needed, and the summary property sets).
// The save pipeline owns the target: the file goes to a new file beside it
// that replaces it only when everything was written, and a save to memory
// gets the file's bytes in its memory block.
#pragma once

class TWriterContext;

// Appends the document of the save context as a Word 97 file to the
// context's output: 0 when written, 2 when it could not be written.  The
// document is changed only for the time of the write.
int WriteWordDoc(TWriterContext& context);

// Registers the writer for the Word binary format with the save pipeline.
void RegisterWordWriter();
