// Printing a document: PrintDocument runs the Print dialog on it and then
// the print run, which lays the chosen pages out on sheets and prints them
// in one job on the printer or into a PDF file, or, printing two-sided
// without a duplex printer, in two jobs with the user turning the stack
// between them (into two files when printing to a file).  The run changes the
// document's view for its length (print layout, the printer's zoom,
// printing colours, the mode flags of printing) and puts everything back
// on every way out; the main window takes no input meanwhile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/printing/PageRanges.h"

class TDoc;
struct TPrintChoice;

// The whole Print command on the document: dialog, printing, and the
// question about attached envelopes.
void PrintDocument(TDoc& doc);

enum TPrintOutcome : uint8_t {
  poPrinted = 0,
  poCancelled = 1,  // at the margin question
  poFailed = 2,     // reported to the user
  poRefused = 3,    // booklets of a landscape grid, reported to the user
  poStopped = 4,    // a two-sided prompt was cancelled; the jobs before it printed
};

// The print run with a dialog's choice on a document laid out in print
// layout; envelopes is the count of attached envelope pages at its end.
TPrintOutcome RunPrintJob(TDoc& doc, const TPrintChoice& choice, int32_t envelopes);

// Prints the document into a PDF file as the Print command does after its
// dialog, with the dialog's first choices (one copy, one page per sheet)
// and the pages of the ranges (none: every page but attached envelopes);
// for checks without a window.  A failure is reported as the command
// reports it (a message).
TPrintOutcome PrintDocumentToPdf(TDoc& doc, const std::string& pdfPath, const std::vector<TPageRange>& ranges);

// What the last print run sent, job by job and sheet side by sheet side:
// the page index in each slot (-1 a blank slot; no pages, a blank side),
// whether the side got cut lines, and the file of a job into a file.
struct TPrintedSide {
  std::vector<int32_t> Pages;
  bool CutLines = false;
};
struct TPrintedJob {
  std::string File;
  std::vector<TPrintedSide> Sides;
};
std::vector<TPrintedJob>& LastPrintRunJobs();

// Registers the Print command (File family) and the default printer's
// margins for Page Settings; and takes them away.
void RegisterPrinting();
void UnregisterPrinting();
