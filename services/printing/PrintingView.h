// The view a print run borrows from its document and gives back on every
// way out: the mode flags of printing, the printing colours, the zoom the
// pages are laid out at, and the main window's input.  Every print run (the
// Print command's and the envelopes') prints inside one.
#pragma once
#include <cstdint>

class TDoc;
class TForm;

// The zoom at which pages lay out in pixels of a printer's resolution
// (dots per inch).
int32_t PrintingZoom(int32_t dpi);

class TPrintingView {
 public:
  explicit TPrintingView(TDoc& doc);
  // Puts everything back and lays the document windows out again: their
  // pages were laid out at the printer's zoom meanwhile.
  ~TPrintingView();
  TPrintingView(const TPrintingView&) = delete;
  TPrintingView& operator=(const TPrintingView&) = delete;

 private:
  TDoc& FDoc;
  int32_t FZoom;
  bool FStandardColours = true;
  TForm* FMain = nullptr;
  bool FMainDisabled = false;
};
