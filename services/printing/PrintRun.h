// Printing a document: PrintDocument runs the Print dialog on it and then
// the print run, which lays the chosen pages out on sheets and prints them
// in one job on the printer or into a PDF file.  The run changes the
// document's view for its length (print layout, the printer's zoom,
// printing colours, the mode flags of printing) and puts everything back
// on every way out; the main window takes no input meanwhile.
#pragma once
#include <cstdint>

class TDoc;
struct TPrintChoice;

// The whole Print command on the document: dialog, printing, and the
// question about attached envelopes.
void PrintDocument(TDoc& doc);

enum TPrintOutcome : uint8_t {
  poPrinted = 0,
  poCancelled = 1,  // at the margin question
  poFailed = 2,     // reported to the user
};

// The print run with a dialog's choice on a document laid out in print
// layout; envelopes is the count of attached envelope pages at its end.
TPrintOutcome RunPrintJob(TDoc& doc, const TPrintChoice& choice, int32_t envelopes);

// Registers the Print command (File family) and the default printer's
// margins for Page Settings; and takes them away.
void RegisterPrinting();
void UnregisterPrinting();
