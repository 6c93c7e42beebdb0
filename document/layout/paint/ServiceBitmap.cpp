#include "document/layout/paint/ServiceBitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Graphics.h"

namespace {

// Period, then the on (1) and off (0) elements.
struct TDashPattern {
  uint8_t Period;
  uint8_t On[8];
};
constexpr TDashPattern DashPatterns[DashStyleCount] = {
    {2, {1, 0}}, {3, {1, 0, 0}}, {5, {1, 0, 0, 0, 0}}, {8, {1, 0, 0, 1, 0, 0, 0, 0}}, {8, {1, 1, 0, 1, 1, 0, 0, 0}},
};

int32_t g_borderThickness = 1;
std::unique_ptr<TServiceBitmap> g_serviceBitmap;

}  // namespace

// A fill narrower than this writes the rows it finds drawn on without
// looking at them.
constexpr int32_t WideFill = 64;

TServiceBitmap::TServiceBitmap(int32_t screenWidth, int32_t screenHeight)
    : FWidth(std::max(screenWidth, 0) + 32), FHeight(std::max(screenHeight, 0) + 32), FBitmap(new TBitmap) {
  FBitmap->KeepWrittenRows();
}

TServiceBitmap::~TServiceBitmap() = default;

void TServiceBitmap::AllocateDib() {
  // A new size comes white; the same size is filled white again.
  if (FBitmap->Width() == FWidth && FBitmap->Height() == FHeight)
    FBitmap->Fill(clWhite);
  else
    FBitmap->SetSize(FWidth, FHeight);
  ResetClip();
}

bool TServiceBitmap::Allocated() const { return !FBitmap->Empty(); }

TCanvas& TServiceBitmap::Canvas() { return FBitmap->Canvas(); }
TBitmap& TServiceBitmap::Bitmap() { return *FBitmap; }

void TServiceBitmap::ResetClip() { Clip = Rect(0, 0, FBitmap->Width(), FBitmap->Height()); }

bool TServiceBitmap::TRowFills::Hold(int32_t left, int32_t right, uint32_t pixel) const {
  for (int32_t i = 0; i < Count; ++i)
    if (Spans[i].Left <= left && right <= Spans[i].Right && Spans[i].Pixel == pixel) return true;
  return false;
}

void TServiceBitmap::TRowFills::Add(int32_t left, int32_t right, uint32_t pixel, bool written) {
  if (written) Count = 0;
  // The spans the fill covered in part no longer hold their colour
  // throughout; the oldest goes when there is no room.
  int32_t kept = 0;
  for (int32_t i = 0; i < Count; ++i)
    if (Spans[i].Right <= left || right <= Spans[i].Left) Spans[kept++] = Spans[i];
  if (kept == Size) std::copy(Spans + 1, Spans + Size, Spans), --kept;
  Spans[kept++] = TSpan{left, right, pixel};
  Count = kept;
}

void TServiceBitmap::FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color) {
  left = std::max({left, Clip.Left, 0});
  top = std::max({top, Clip.Top, 0});
  right = std::min({right, Clip.Right, FBitmap->Width()});
  bottom = std::min({bottom, Clip.Bottom, FBitmap->Height()});
  if (left >= right || top >= bottom) return;
  const uint32_t pixel = ColorToPixel(color & 0xFFFFFF);
  // A page's margins and the room between its lines hold the page colour
  // from the last paint (of the same page, or of the one before in the
  // window), and the desk beside it the desk's: rows nothing was drawn on
  // since are left alone, unread.  Of the others one row is filled pixel
  // by pixel and the others are copies of it, which the library makes in
  // wide steps.  From the bottom up: the top rows, which are painted over
  // first, are then the ones still in the caches.  A wide row that already
  // holds the colour is only read: a row written leaves the cache to be
  // written back to memory.
  if (FRowFills.size() != size_t(FBitmap->Height())) FRowFills.assign(size_t(FBitmap->Height()), TRowFills{});
  const TBitmap& pixels = *FBitmap;
  const size_t bytes = static_cast<size_t>(right - left) * sizeof(uint32_t);
  const bool wide = right - left >= WideFill;
  const uint32_t* model = nullptr;
  for (int32_t y = bottom - 1; y >= top; --y) {
    TRowFills& fills = FRowFills[size_t(y)];
    const bool written = pixels.RowWritten(y);
    if (!written && fills.Hold(left, right, pixel)) {
      if (!model) model = pixels.ScanLine(y) + left;
      continue;
    }
    uint32_t* line = FBitmap->ScanLine(y) + left;
    if (!model) {
      std::fill(line, line + (right - left), pixel);
      model = line;
    } else if (!wide || std::memcmp(line, model, bytes) != 0) {
      std::memcpy(line, model, bytes);
    }
    fills.Add(left, right, pixel, written);
    FBitmap->ClearRowWritten(y);
  }
}

void TServiceBitmap::FrameArea(int32_t left, int32_t top, int32_t right, int32_t bottom, TColor color) {
  if (left >= right || top >= bottom) return;
  FillArea(left, top, right, top + 1, color);
  FillArea(left, top, left + 1, bottom, color);
  FillArea(right - 1, top, right, bottom, color);
  FillArea(left, bottom - 1, right, bottom, color);
}

void TServiceBitmap::DrawThickFrame(const TRect& r, TColor color) {
  for (int32_t i = 0; i < BorderThickness(); ++i) FrameArea(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i, color);
}

void TServiceBitmap::SetPixel(int32_t x, int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= FBitmap->Width() || y >= FBitmap->Height()) return;
  FBitmap->ScanLine(y)[x] = ColorToPixel(color & 0xFFFFFF);
}

TColor TServiceBitmap::GetPixel(int32_t x, int32_t y) const { return FBitmap->Pixel(x, y); }

bool TServiceBitmap::DashOn(int style, int32_t along) const {
  const TDashPattern& p = DashPatterns[std::clamp(style, 0, DashStyleCount - 1)];
  const int32_t element = (along / BorderThickness()) % p.Period;
  return p.On[element] != 0;
}

void TServiceBitmap::DrawDashLineH(int32_t xFrom, int32_t xTo, int style, TColor color, int32_t y) {
  xTo = std::min(xTo, Clip.Right - 1);
  const int32_t t = BorderThickness();
  for (int32_t x = xFrom; x <= xTo; ++x)
    if (DashOn(style, x - xFrom)) FillArea(x, y, x + 1, y + t, color);
}

void TServiceBitmap::DrawDashLineV(int32_t x, int32_t yFrom, int style, TColor color, int32_t yTo) {
  yTo = std::min(yTo, Clip.Bottom - 1);
  const int32_t t = BorderThickness();
  for (int32_t y = yFrom; y <= yTo; ++y)
    if (DashOn(style, y - yFrom)) FillArea(x, y, x + t, y + 1, color);
}

int32_t BorderThickness() { return g_borderThickness; }
void SetBorderThickness(int32_t pixels) { g_borderThickness = std::max(pixels, 1); }
int32_t HandleSize() { return 7 * g_borderThickness; }

TServiceBitmap* ServiceBitmap() { return g_serviceBitmap.get(); }

void CreateServiceBitmap(int32_t screenWidth, int32_t screenHeight) {
  g_serviceBitmap = std::make_unique<TServiceBitmap>(screenWidth, screenHeight);
  g_serviceBitmap->AllocateDib();
}

void FreeServiceBitmap() { g_serviceBitmap.reset(); }
