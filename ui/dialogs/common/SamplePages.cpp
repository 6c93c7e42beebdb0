/*
 * Sizes and paints the sample documents behind dialog previews. FitSamplePages puts page size and
 * margins on the whole main text through one document operation. PaintSamplePage then resets the
 * view state, arranges the pages at 100 % and draws into the caller's bitmap.
 */
#include "ui/dialogs/common/SamplePages.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "platform/graphics/Graphics.h"
#include "ui/docwindow/form/DocForm.h"

void FitSamplePages(TDoc& sample, int32_t pictureWidth, int32_t insetPixels, int32_t height, int32_t sideMargins,
                    int32_t topMargin) {
  TPageParams request;
  PageParamsClear(request);
  // The floor of 20 pixels keeps the page width positive: a picture of 10 with an inset of 30
  // gives 20, not -20.
  request.PageWidth = DocView(sample).PixelsToTwips(std::max(pictureWidth - insetPixels, 20));
  request.PageHeight = height;
  request.LeftMargin = request.RightMargin = sideMargins;
  request.TopMargin = topMargin;
  request.BottomMargin = sideMargins;
  TTextRange all = MainTextRange(sample);
  DocState(sample).DoOperation(ocChangePageParams, &request, &all, nullptr, nullptr, nullptr);
}

void PaintSamplePage(TDoc& sample, TBitmap& picture) {
  const int32_t width = picture.Width(), height = picture.Height();
  TCanvas& canvas = picture.Canvas();
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(TRect{0, 0, width, height});
  // Text is laid out with the program's fonts; without them the page stays blank.
  if (!FontManager()) return;
  // A selection or caret left in the sample would otherwise carry over into the picture.
  DocSelection(sample).ClearSelection(0);
  DocSelection(sample).Caret = TCaretPos{MakePos(0, 0), 0, 0};
  DocCore(sample).SetMode(mfInterfaceRefresh, false);
  // The view takes the bitmap's size before ArrangePages runs; a sample without a form skips this.
  if (TDocForm* form = DocFormOf(&sample)) form->SetViewSize(width, height);
  DocCore(sample).SetMode(mfKeepScrollState, true);
  DocView(sample).SetZoom(100);
  DocView(sample).ArrangePages();
  DocCore(sample).SetMode(mfPaginationComplete, true);
  DocCore(sample).SetMode(mfFirstVisiblePageOnly, true);
  DocView(sample).PaintDocument(&canvas, nullptr);
}
