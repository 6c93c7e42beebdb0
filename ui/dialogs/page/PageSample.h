// The schematic picture of a page (or of two facing pages) that the page,
// column, page-number and envelope dialogs show: the page in proportion,
// its text as rows of short bars, optional columns and a page-number mark,
// or, for envelopes, the two address blocks and the stamp.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

class TCanvas;
struct TPageParams;
struct TSectionProps;

// Flags of PaintPageSample.
constexpr uint32_t psfFrame = 1, psfEnvelope = 2;
// Which part of the text area the columns cover (the Apply-to scope of
// column settings): 0 all of it, 1 below a top band, 2 to 4 between a top
// and a bottom band.
constexpr uint8_t pslWhole = 0, pslPointForward = 1;

// The page-number mark: position 0 top, 1 bottom; alignment 0 left,
// 1 centre, 2 right, 3 inside, 4 outside.
struct TPageNumberMark {
  uint8_t Position;
  uint8_t Alignment;
};

// Where the picture's parts go, in pixels of the picture.
struct TPageSampleLayout {
  int32_t Scale = 0;  // twips per pixel; 0: only the background is drawn
  int Pages = 0;
  TRect Page[2];
  // Per page: the text area's boxes, each with whether it is columned.
  struct TBox {
    TRect Rect;
    bool Columned;
  };
  std::vector<TBox> Boxes[2];
  // The left and right margins in pixels as drawn on each page (exchanged
  // on the left-hand page of a pair).
  int32_t LeftMargin[2] = {0, 0};
  int32_t RightMargin[2] = {0, 0};
};

TPageSampleLayout LayoutPageSample(const TRect& rect, const TPageParams& params, uint32_t flags, uint8_t layoutKind,
                                   const TSectionProps* columns);

// The height of a bar of text and half the pitch of the rows, pixels; the
// column pattern pictures draw their bars at the same measures.
int32_t PageSampleBarUnit();

// Draws the picture into the rectangle of the canvas (the background in the
// canvas's brush colour).
void PaintPageSample(TCanvas& canvas, const TRect& rect, const TPageParams& params, uint32_t flags, uint8_t layoutKind,
                     const TPageNumberMark* pageNumber, const TSectionProps* columns);
