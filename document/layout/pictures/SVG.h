// SVG pictures.  The picture keeps its source bytes unchanged (saving a
// document writes them as they were read), draws them through the
// platform's SVG renderer with every outside reference removed, and makes
// PNG renditions for whatever needs a raster picture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;
class TPNGImage;
class TStream;
class TSvgDocument;

// The largest natural size of an SVG picture, in pixels each way: larger
// sizes are scaled down to it, keeping the aspect.
constexpr int32_t MaxSvgNaturalSize = 4000;

// A length of the root element ("12", "12px", "3.5cm", "10pt"...) in
// pixels at 96 per inch; 0 for a missing, zero, negative, percentage or
// unreadable length, which the view box then replaces.
double SvgLengthToPixels(std::string_view text);

class TSVGImage {
 public:
  TSVGImage();
  ~TSVGImage();
  TSVGImage(const TSVGImage&) = delete;
  TSVGImage& operator=(const TSVGImage&) = delete;

  // Reads the rest of the stream as the source; a read error leaves the
  // picture empty.
  void LoadFromStream(TStream& stream);
  void LoadFromBytes(std::string_view bytes);
  // Writes nothing: writers store the source bytes (Source).
  void SaveToStream(TStream&) const {}
  void Assign(const TSVGImage& other);
  void Clear();
  bool Empty() const { return FSource.empty(); }
  const std::string& Source() const { return FSource; }

  // The natural size in pixels: the root's width and height (with units),
  // or for a missing or unusable one the view box's (scaled to the other
  // when only one is given), else 100; at most MaxSvgNaturalSize each way,
  // at least 1.  Without a drawable document both are 200 pixels at the
  // screen resolution.
  int32_t Width();
  int32_t Height();
  // True when the source parsed into a drawable document.
  bool Drawable();

  // Fills the rectangle white and draws the picture stretched into it;
  // without a drawable document the placeholder text (lines separated by
  // carriage returns) is drawn centred.
  void Draw(TCanvas& canvas, const TRect& rect, std::string_view placeholder = {});
  // The rendition at the natural size (made once and kept).
  const TPNGImage& GetPng();
  // The rendition at another size: the natural one when the size equals it,
  // else the kept one of that size, else a new one (replacing the kept one).
  const TPNGImage& GetPngSized(int32_t width, int32_t height);
  // How many renditions were drawn so far (for tests).
  int32_t RenderCount() const { return FRenderCount; }

 private:
  void Parse();
  void RenderInto(TBitmap& bitmap);
  std::string FSource;
  bool FParsed = false;
  std::unique_ptr<TSvgDocument> FDocument;
  int32_t FWidth = 0, FHeight = 0;
  std::unique_ptr<TPNGImage> FPng;
  std::unique_ptr<TPNGImage> FSized;
  int32_t FRenderCount = 0;
};
