// The readers of the filters, registered with the open pipeline's table of
// readers by format.
#pragma once

// Registers every reader the filters have (Windows Write, Word binary, DOCX,
// OpenDocument text, HTML), the picture inserter of the Write reader and the
// OpenDocument reader's sinks, and the DOCX, Word binary and HTML writers with the
// save pipeline.  Safe to call more than once.
void RegisterFilterReaders();
