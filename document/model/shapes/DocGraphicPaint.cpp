// Painting pictures and the picture memory budget after painting.
#include <algorithm>

#include "document/layout/pictures/BitmapHelpers.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/SVG.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "foundation/core/Constant.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/graphics/Graphics.h"

namespace {

// Only the address is compared; the pointer is never followed.
TShape* gLastPainted = nullptr;

// Bit 0 of the view flags hides pictures.
bool PicturesHidden() { return ViewOptions.Flags & 1; }

}  // namespace

void KeepPictureLoaded(TShape& painted, const std::vector<TDoc*>& documents) {
  TDocGraphic& picture = *painted.Picture;
  const bool wasLast = gLastPainted == &painted;
  // The last painted shape is recorded before the early return, so it is also right while the
  // total is still within the budget.
  gLastPainted = &painted;
  if (picture.Unloaded || !IsPictureMemoryExceeded()) return;
  TShape* least = nullptr;
  for (TDoc* doc : documents) {
    if (!doc) continue;
    TShape* candidate = DocObjects(*doc).FindLeastRecentPicture(&painted);
    // Each document offers its least used loaded picture and the lowest UseCount among them wins;
    // on a tie the earlier document's picture stays chosen.
    if (candidate && (!least || candidate->Picture->UseCount < least->Picture->UseCount)) least = candidate;
  }
  // If this picture has been used 5 times and the other 3 times, the other goes. At 3 against 3
  // this one goes, unless it was also the last one painted. With no other loaded picture this one
  // is unloaded itself. One picture goes per call, so the total may still be above the budget
  // afterwards.
  if (least && (wasLast || least->Picture->UseCount < picture.UseCount))
    least->Picture->SetUnloaded(true);
  else
    picture.SetUnloaded(true);
}

void TDocGraphic::Paint(TCanvas& canvas, const TPicturePaint& paint) {
  const TRect& r = paint.Rect;
  TDoc* doc = Shape ? Shape->Document : nullptr;
  const TPenSpec oldPen = canvas.Pen;
  const TBrushSpec oldBrush = canvas.Brush;
  const TFontSpec oldFont = canvas.Font;
  const bool rule = Shape && Shape->IsHorizontalRule();
  if (rule) {
    const int32_t heightTwips = Shape->Props.PictureHeight;
    // Without a document there is no zoom to apply, and 15 twips make one pixel, so 1440 twips
    // give 96.
    const auto pixels = [&](int32_t twips) { return doc ? DocView(*doc).TwipsToPixelsY(twips) : twips / 15; };
    int32_t fill = Shape->Props.GetProp(spFillColor);
    // An undefined fill is black, the value 0xFF000000 takes the automatic colour, and otherwise
    // only the low 24 bits count.
    TColor colour = fill == ShapePropUndefined      ? clBlack
                    : uint32_t(fill) == 0xFF000000u ? paint.AutoColor
                                                    : static_cast<TColor>(fill) & 0xFFFFFF;
    if (paint.Faded) colour = LightenColor(colour);
    const int32_t top = r.Top + pixels(50);
    // The band leaves 50 twips free above and below. At 15 twips a pixel, a height of 300 starts 3
    // pixels down and is 200 / 15 = 13 pixels high. Heights of 100 twips or less still give one
    // pixel.
    const int32_t height = std::max(1, pixels(heightTwips - 100));
    canvas.Brush = TBrushSpec{colour, TBrushStyle::bsSolid};
    canvas.FillRect(TRect{r.Left, top, r.Right, top + height});
  } else if (!PicturesHidden() || paint.Printing) {
    // An empty rectangle or a failed load paints nothing and does not count as a use.
    if (Load() && r.Width() > 0 && r.Height() > 0) {
      if (paint.Faded && !paint.Printing) {
        // The faded rendition is kept for one size and made again when the rectangle's size
        // changes; unloading the picture drops it.
        if (!FFaded || FFaded->Width() != r.Width() || FFaded->Height() != r.Height()) {
          FFaded = std::make_unique<TBitmap>(r.Width(), r.Height());
          FFaded->Fill(clWhite);
          if (FSvg)
            FSvg->Draw(FFaded->Canvas(), TRect{0, 0, r.Width(), r.Height()});
          else if (FMetafile)
            FMetafile->Play(*FFaded, TRect{0, 0, r.Width(), r.Height()});
          else if (const TBitmap* bitmap = GetBitmap())
            FFaded->Canvas().StretchDraw(TRect{0, 0, r.Width(), r.Height()}, *bitmap);
          LightenBitmap(*FFaded, LightenLevel());
        }
        canvas.Draw(r.Left, r.Top, *FFaded);
      } else if (FSvg) {
        FSvg->Draw(canvas, r, Txt(txtSvgErrorPlaceholder));
      } else if (FMetafile) {
        TBitmap played(r.Width(), r.Height());
        played.Fill(clWhite);
        FMetafile->Play(played, TRect{0, 0, r.Width(), r.Height()});
        canvas.Draw(r.Left, r.Top, played);
      } else if (const TBitmap* bitmap = GetBitmap()) {
        // Both sides must fit: a 200 x 100 bitmap shown at 100 x 80 is filtered down, but at 100 x
        // 150 it is stretched directly.
        const bool smaller = r.Width() <= bitmap->Width() && r.Height() <= bitmap->Height();
        if (bitmap->Width() == r.Width() && bitmap->Height() == r.Height()) {
          canvas.Draw(r.Left, r.Top, *bitmap);
        } else if (smaller && !bitmap->Transparent && !paint.Printing) {
          // Shown smaller than its pixels, a picture is filtered down (fine
          // lines and letters stay readable), once for each size.
          if (!FShrunk || FShrunk->Width() != r.Width() || FShrunk->Height() != r.Height())
            FShrunk = std::make_unique<TBitmap>(SmoothResizeBitmap(*bitmap, r.Width(), r.Height()));
          canvas.Draw(r.Left, r.Top, *FShrunk);
        } else {
          canvas.StretchDraw(r, *bitmap);
        }
      }
      // The use is counted before the budget is applied, since KeepPictureLoaded compares use
      // counts. That call may unload this very picture, so its decoded objects must not be used
      // after it.
      ++UseCount;
      if (Shape) {
        std::vector<TDoc*> documents;
        if (auto provider = PictureDocumentsProvider()) documents = provider();
        if (documents.empty() && doc) documents.push_back(doc);
        KeepPictureLoaded(*Shape, documents);
      }
    }
  } else {
    // The placeholder of hidden pictures.
    if (!paint.Selected) {
      // The frame is left out for a selected picture, because the selection bars below cover the
      // same edge.
      canvas.Brush = TBrushSpec{paint.FrameColor, TBrushStyle::bsSolid};
      canvas.FrameRect(r);
    }
    TFontSpec font;
    font.Name = "Arial";
    font.Height = doc ? DocView(*doc).FontSizeToLogicalHeight(16) : -11;
    font.Color = paint.AutoColor;
    canvas.Font = font;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.SetClipRect(r);
    const char* text = Txt(txtPicturePlaceholder);
    // Text wider than the rectangle gives a negative offset: 100 pixels of text in 40 start 30 to
    // the left, and the clip cuts off both ends.
    canvas.TextOut(r.Left + (r.Width() - canvas.TextWidth(text)) / 2,
                   r.Top + (r.Height() - canvas.TextHeight(text)) / 2, text);
    canvas.ClearClip();
  }
  if (paint.Selected) {
    canvas.Brush = TBrushSpec{clBlack, TBrushStyle::bsSolid};
    const bool bars = rule || (Shape && Shape->Props.UniformScaleFlag);
    // Four thin bars round the picture.
    canvas.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1});
    // Right and bottom edges are exclusive, so the last row and column inside the rectangle start
    // one pixel before them.
    canvas.FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
    if (!bars) {
      const TShapeHandles handles = GetShapeHandles(r);
      // Squares are numbered from 1 to 8 and square n is shown when bit n of the mask is set; bit
      // 0 is not used.
      for (int n = 1; n <= 8; ++n)
        if (handles.Mask & (1u << n)) canvas.FillRect(handles.Squares[n]);
    }
  }
  canvas.Pen = oldPen;
  canvas.Brush = oldBrush;
  canvas.Font = oldFont;
}
