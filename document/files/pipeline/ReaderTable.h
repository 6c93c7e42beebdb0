// The readers of the open pipeline by format.  RTF, encrypted RTF and
// plain text are built in; the filters register the readers of the other formats when the
// program starts.  A format without a reader cannot be opened: the load
// fails with the pipeline's error message, never with an empty document.
#pragma once
#include "document/files/pipeline/DocFormats.h"

class TReaderContext;

// A reader fills the context's document from its input; true when the
// document was read.  It catches what it raises itself and returns false.
using TDocumentReader = bool (*)(TReaderContext& context);

// Registers (or, with nullptr, removes) the reader of a format: DOC, DOCX,
// ODT, WRI, HTML.
void RegisterDocumentReader(TDocFormat format, TDocumentReader reader);
// The reader of a format: RTF for 0, encrypted RTF for 4, plain text for 6
// and every format that has no entry of its own; nullptr for a known
// format without a registered reader.
TDocumentReader DocumentReaderOf(TDocFormat format);
// Removes every registered reader (tests).
void ResetDocumentReaders();
