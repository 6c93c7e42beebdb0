// The service bitmap: one off-screen 32-bit bitmap of screen size that every
// document window paints into before the changed part is copied to the
// window.  Besides its device context (a canvas over the bitmap) it offers
// direct pixel fills, frames and dash-pattern lines, which every painter of
// the layout uses; each of them stays inside the clip rectangle.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;

// Dash styles of DrawDashLineH / DrawDashLineV: 0 on-off, 1 on-off-off,
// 2 on and four off, 3 and 4 the two dash-dot patterns of eight elements.
constexpr int DashStyleCount = 5;

class TServiceBitmap {
 public:
  // A bitmap of width x height pixels (each plus 32); no pixels yet.
  TServiceBitmap(int32_t screenWidth, int32_t screenHeight);
  ~TServiceBitmap();
  TServiceBitmap(const TServiceBitmap&) = delete;
  TServiceBitmap& operator=(const TServiceBitmap&) = delete;

  // Makes the pixels (white) and resets the clip.
  void AllocateDib();
  bool Allocated() const;
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // The device context that draws into the bitmap.
  TCanvas& Canvas();
  TBitmap& Bitmap();

  // The clip rectangle every pixel operation stays inside.
  TRect Clip;
  void ResetClip();
  // The document's view origin during a paint (anchors the highlight
  // patterns to the document).
  TPoint ViewOrigin;

  // Fills [left, right) x [top, bottom) after clipping; colours are
  // 0x00BBGGRR.  A row that the last fills of those columns left in the
  // colour, with nothing written on it since, is not touched.
  void FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color);
  void FillBounds(int32_t left, int32_t top, int32_t width, int32_t height, TColor color) {
    FillArea(left, top, left + width, top + height, color);
  }
  void FillRect(const TRect& r, TColor color) { FillArea(r.Left, r.Top, r.Right, r.Bottom, color); }
  // One-pixel frame just inside the rectangle.
  void FrameArea(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color);
  void FrameBounds(int32_t left, int32_t top, int32_t width, int32_t height, TColor color) {
    FrameArea(left, top, left + width, top + height, color);
  }
  void FrameRect(const TRect& r, TColor color) { FrameArea(r.Left, r.Top, r.Right, r.Bottom, color); }
  // Border-thickness frames, each one pixel inside the previous.
  void DrawThickFrame(const TRect& r, TColor color);
  // One pixel when it lies inside the bitmap (the clip is not consulted).
  void SetPixel(int32_t x, int32_t y, TColor color);
  TColor GetPixel(int32_t x, int32_t y) const;
  // A dash line of a style, thickness pixels wide (rows from y down, or
  // columns from x right), each pattern element thickness pixels long;
  // both ends inclusive, clipped.
  void DrawDashLineH(int32_t xFrom, int32_t xTo, int style, TColor color, int32_t y);
  void DrawDashLineV(int32_t x, int32_t yFrom, int style, TColor color, int32_t yTo);

 private:
  // The spans of a row that hold the colour a fill gave them, while the
  // bitmap's mark says the row was not written since.
  struct TRowFills {
    struct TSpan {
      int32_t Left, Right;
      uint32_t Pixel;
    };
    static constexpr int Size = 4;  // the desk, a page and the desk again
    TSpan Spans[Size];
    int32_t Count = 0;
    bool Hold(int32_t left, int32_t right, uint32_t pixel) const;
    // A fill of the span; after a write elsewhere on the row (written) it
    // is all that is known of the row.
    void Add(int32_t left, int32_t right, uint32_t pixel, bool written);
  };
  bool DashOn(int style, int32_t along) const;
  int32_t FWidth;
  int32_t FHeight;
  std::unique_ptr<TBitmap> FBitmap;
  std::vector<TRowFills> FRowFills;  // one a row of the bitmap
};

// The border thickness in pixels (1 by default; the interface scale may
// raise it) and the size of sizing handles.
int32_t BorderThickness();
void SetBorderThickness(int32_t pixels);
int32_t HandleSize();

// The one service bitmap, made by the shared managers at start-up.  nil
// before CreateServiceBitmap and after FreeServiceBitmap.
TServiceBitmap* ServiceBitmap();
void CreateServiceBitmap(int32_t screenWidth, int32_t screenHeight);
void FreeServiceBitmap();
