// The DOCX writer: a document, or the range a save asks for, as an Office
// Open XML word-processing package.  Every part is built as a TXML tree,
// serialised into a private temporary folder and the folder zipped; the
// package's bytes go to the save's output, which the save pipeline puts in
// place of the target only when everything was written.  The package
// itself is DocxWriter.cpp; paragraphs, runs, fields and notes
// DocxWriterBody.cpp; property elements, styles, numbering, settings and
// document properties DocxWriterProperties.cpp; tables, sections, headers
// and footers DocxWriterTables.cpp; pictures, shapes and horizontal rules
// DocxWriterPictures.cpp.
#pragma once

class TWriterContext;

// Writes the package of the context's range: 0 when written, 2 when the
// package could not be zipped.  Errors raised while the parts are built
// leave through the caller (the pipeline reports the save as failed); the
// temporary folder and files are removed on every path.
[[nodiscard]] int WriteDocx(TWriterContext& context);

// Registers the writer with the save pipeline for the DOCX format.
void RegisterDocxWriter();
