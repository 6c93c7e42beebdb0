/*
 * Holds an SVG picture as source bytes and derives the rest on demand. Loading only stores the
 * bytes; the first call that needs a size or a drawing runs Parse, which builds the document and
 * settles the natural size. Draw renders straight to a canvas, while GetPng and GetPngSized render
 * into bitmaps that are kept until replaced or cleared. Each load goes through Clear, so a
 * document or rendition never outlives the source it came from.
 */
#include "document/layout/pictures/SVG.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/system/SystemInfo.h"

double SvgLengthToPixels(std::string_view text) {
  std::string s(text);
  const char* start = s.c_str();
  while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r') ++start;
  char* end = nullptr;
  const double v = std::strtod(start, &end);
  // Also stops "nan" and "inf", which strtod accepts as numbers.
  if (end == start || !std::isfinite(v) || v <= 0) return 0;
  std::string unit(end);
  while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\t' || unit.back() == '\n' || unit.back() == '\r'))
    unit.pop_back();
  double factor;
  if (unit.empty() || unit == "px")
    factor = 1;
  else if (unit == "pt")
    factor = 96.0 / 72;
  else if (unit == "pc")
    factor = 16;
  else if (unit == "in")
    factor = 96;
  else if (unit == "cm")
    factor = 96 / 2.54;
  else if (unit == "mm")
    factor = 96 / 25.4;
  else if (unit == "em")
    factor = 16;
  else if (unit == "ex")
    factor = 8;
  else
    return 0;  // percentages and unknown units
  // A finite number times its factor can still overflow to infinity, which counts as unreadable
  // too.
  const double px = v * factor;
  return std::isfinite(px) ? px : 0;
}

namespace {

// The view box's width and height; false when it has no usable size.
bool ParseViewBox(const std::string& text, double& width, double& height) {
  std::vector<double> values;
  const char* p = text.c_str();
  // Stops after four numbers, so anything behind them is ignored. Commas and white space separate
  // the numbers in any mix.
  while (*p && values.size() < 4) {
    while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return false;
    values.push_back(v);
    p = end;
  }
  // Only the size is checked, since the first two numbers, the origin, are not used here.
  if (values.size() != 4 || !std::isfinite(values[2]) || !std::isfinite(values[3]) || values[2] <= 0 || values[3] <= 0)
    return false;
  width = values[2];
  height = values[3];
  return true;
}

}  // namespace

TSVGImage::TSVGImage() = default;
TSVGImage::~TSVGImage() = default;

void TSVGImage::Clear() {
  FSource.clear();
  FDocument.reset();
  FPng.reset();
  FSized.reset();
  FParsed = false;
  FWidth = FHeight = 0;
}

void TSVGImage::LoadFromStream(TStream& stream) {
  Clear();
  try {
    // Counts from the current position, so a picture may follow other data in the stream.
    const int64_t size = stream.Size() - stream.Position();
    if (size <= 0) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    stream.ReadBuffer(bytes.data(), bytes.size());
    // Stored only after the whole read succeeded. A failure derived from std::exception does not
    // reach the caller, who sees just an empty picture.
    FSource = std::move(bytes);
  } catch (const std::exception&) {
    Clear();
  }
}

void TSVGImage::LoadFromBytes(std::string_view bytes) {
  Clear();
  FSource.assign(bytes);
}

void TSVGImage::Assign(const TSVGImage& other) {
  // Without this test LoadFromBytes would clear FSource while its argument still pointed into it.
  if (&other == this) return;
  LoadFromBytes(other.FSource);
}

void TSVGImage::Parse() {
  if (FParsed) return;
  // Set before the work, so a source that fails is not parsed again on every call; Clear resets
  // it.
  FParsed = true;
  if (FSource.empty()) return;
  FDocument = TSvgDocument::Parse(FSource);
  if (!FDocument) return;
  double w = SvgLengthToPixels(FDocument->WidthAttribute), h = SvgLengthToPixels(FDocument->HeightAttribute);
  double vw = 0, vh = 0;
  const bool box = ParseViewBox(FDocument->ViewBoxAttribute, vw, vh);
  if (w <= 0 && h <= 0) {
    w = box ? vw : 100;
    h = box ? vh : 100;
  } else if (w <= 0) {
    // The view box supplies the aspect: a height of 50 with a 200 x 100 box gives a width of 50 *
    // 200 / 100 = 100.
    w = box ? h * vw / vh : 100;
  } else if (h <= 0) {
    h = box ? w * vh / vw : 100;
  }
  // Scale a huge picture down to the cap, keeping the aspect.
  const double userWidth = w, userHeight = h;
  const double largest = std::max(w, h);
  // An 8000 x 2000 picture becomes 4000 x 1000. The uncapped size is kept above because the
  // renderer is offered that one first.
  if (largest > MaxSvgNaturalSize) {
    w = w * MaxSvgNaturalSize / largest;
    h = h * MaxSvgNaturalSize / largest;
  }
  // The renderer refuses user sizes it finds too large: the capped size
  // serves then.
  if (!FDocument->Prepare(userWidth, userHeight) && !FDocument->Prepare(std::max(w, 1.0), std::max(h, 1.0))) {
    // With both sizes refused the document is dropped, so Drawable turns false and the callers
    // fall back as for unreadable source.
    FDocument.reset();
    return;
  }
  // The cast drops the fraction, and the lower bound keeps a very thin picture at 1 pixel: 8000 x
  // 1 scales to 4000 x 0.5 and ends as 4000 x 1.
  FWidth = std::clamp(static_cast<int32_t>(w), 1, MaxSvgNaturalSize);
  FHeight = std::clamp(static_cast<int32_t>(h), 1, MaxSvgNaturalSize);
}

bool TSVGImage::Drawable() {
  Parse();
  return FDocument != nullptr;
}

int32_t TSVGImage::Width() {
  Parse();
  // The fallback follows the screen: 200 pixels at 96 dpi, 400 at 192.
  return FDocument ? FWidth : 200 * GetScreenDpi() / 96;
}

int32_t TSVGImage::Height() {
  Parse();
  return FDocument ? FHeight : 200 * GetScreenDpi() / 96;
}

void TSVGImage::Draw(TCanvas& canvas, const TRect& rect, std::string_view placeholder) {
  Parse();
  TBrushSpec brush = canvas.Brush;
  // The background is filled whether or not there is a document, and the caller's brush is put
  // back straight after.
  canvas.Brush = TBrushSpec{clWhite, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  canvas.Brush = brush;
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  if (FDocument && canvas.IsPrintDevice()) {
    // A printer takes the drawing as it is.
    FDocument->Render(canvas, rect);
    ++FRenderCount;
    return;
  }
  if (FDocument) {
    // On other devices each call renders afresh into a bitmap of the rectangle's size; unlike
    // GetPng, nothing is kept.
    TBitmap picture(rect.Width(), rect.Height());
    picture.Fill(clWhite);
    FDocument->Render(picture, TRect{0, 0, rect.Width(), rect.Height()});
    ++FRenderCount;
    canvas.Draw(rect.Left, rect.Top, picture);
    return;
  }
  std::vector<std::string_view> lines;
  // A trailing carriage return adds an empty last line, which counts in the centring: "a\r" gives
  // "a" and "". An empty placeholder gives no lines.
  for (size_t start = 0; start <= placeholder.size() && !placeholder.empty();) {
    const size_t end = std::min(placeholder.find('\r', start), placeholder.size());
    lines.push_back(placeholder.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty()) return;
  const TBrushStyle style = canvas.Brush.Style;
  // A clear brush keeps the text from painting a background behind itself; the old style returns
  // after the last line.
  canvas.Brush.Style = TBrushStyle::bsClear;
  const int32_t lineHeight = canvas.TextHeight("Ey");
  // Centres the block as a whole: three lines of 16 in a height of 100 start 26 below the top. A
  // block taller than the rectangle starts above it.
  int32_t y = rect.Top + (rect.Height() - int32_t(lines.size()) * lineHeight) / 2;
  for (std::string_view line : lines) {
    canvas.TextOut(rect.Left + (rect.Width() - canvas.TextWidth(line)) / 2, y, line);
    y += lineHeight;
  }
  canvas.Brush.Style = style;
}

// Does not parse by itself: both callers have called Width() before, which does. Without a
// document the bitmap stays white and still counts as a rendition.
void TSVGImage::RenderInto(TBitmap& bitmap) {
  bitmap.Fill(clWhite);
  if (FDocument) FDocument->Render(bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()});
  ++FRenderCount;
}

const TPNGImage& TSVGImage::GetPng() {
  if (!FPng) {
    FPng = std::make_unique<TPNGImage>();
    FPng->PixelFormat = TPixelFormat::pf24bit;
    FPng->SetSize(Width(), Height());
    RenderInto(*FPng);
  }
  return *FPng;
}

// A request for another size frees the rendition kept before, and Clear or a load frees them all,
// so callers must not hold the returned reference across such calls.
const TPNGImage& TSVGImage::GetPngSized(int32_t width, int32_t height) {
  if (width == Width() && height == Height()) return GetPng();
  if (FSized && FSized->Width() == width && FSized->Height() == height) return *FSized;
  FSized = std::make_unique<TPNGImage>();
  FSized->PixelFormat = TPixelFormat::pf24bit;
  FSized->SetSize(std::clamp(width, 1, MaxSvgNaturalSize), std::clamp(height, 1, MaxSvgNaturalSize));
  RenderInto(*FSized);
  return *FSized;
}
