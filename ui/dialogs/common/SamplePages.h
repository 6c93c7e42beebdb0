// The sample documents of dialog previews (the table of contents and the
// index): pages as wide as the preview picture, painted at 100 % so that
// the sample reads as it will in the document.
#pragma once
#include <cstdint>

class TBitmap;
class TDoc;

// Gives every page of the sample the picture's width less insetPixels,
// the height in twips, and the margins in twips (top apart).
void FitSamplePages(TDoc& sample, int32_t pictureWidth, int32_t insetPixels, int32_t height, int32_t sideMargins,
                    int32_t topMargin);
// Lays the sample out and paints its first page into the picture, which is
// filled white first.
void PaintSamplePage(TDoc& sample, TBitmap& picture);
