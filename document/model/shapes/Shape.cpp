#include "document/model/shapes/Shape.h"

#include <algorithm>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/model/doc/Document.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/shapes/WrapOutline.h"
#include "foundation/core/Constant.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"

TShape::TShape(TDoc* document)
    : Document(document), Picture(std::make_unique<TDocGraphic>(this)), FHandle(THandleTable<TShape>::Add(this)) {}

TShape::~TShape() { THandleTable<TShape>::Remove(FHandle); }

TShape* TShape::FromHandle(uint32_t handle) { return THandleTable<TShape>::Get(handle); }

TSize TShape::GetScale() const {
  if (Props.UniformScaleFlag) return TSize{Props.UniformScale, Props.UniformScale};
  return TSize{Props.ScaleX, Props.ScaleY};
}

void TShape::ShrinkToFit(int32_t widthTwips, int32_t heightTwips, bool forced) {
  constexpr uint32_t FitLargePictures = 1u << 16;
  if (!forced && !(GeneralOptions.FlagsDOn & FitLargePictures)) return;
  if (Props.PictureWidth <= 0 || Props.PictureHeight <= 0) return;
  const int64_t s = std::min(
      {int64_t(100), int64_t(widthTwips) * 100 / Props.PictureWidth, int64_t(heightTwips) * 100 / Props.PictureHeight});
  if (s < Props.ScaleX) Props.ScaleX = Props.ScaleY = static_cast<int32_t>(std::max<int64_t>(s, 1));
}

TSize TShape::GetPictureDeviceSize() const {
  const auto convert = [](int32_t twips) { return std::clamp(twips / 15, 0, MaxPictureDeviceSize); };
  return TSize{convert(Props.PictureWidth), convert(Props.PictureHeight)};
}

int32_t TShape::GetWrapKind() const {
  const int32_t kind = Props.WrapKind;
  if (Document && Document->ViewMode != vmPrintLayout && kind != wkInline && kind != wkTopBottom) return wkSquare;
  return kind;
}

bool TShape::IsBehindTextOrPolygon() const {
  return Props.GetProp(spBehindDocument) == 1 ||
         ((Props.WrapKind == wkTight || Props.WrapKind == wkThrough) && Props.HasWrapPolygon());
}

bool TShape::IsHorizontalRule() const {
  if (Props.HasProp(spPctHR) || Props.HasProp(spHeightHR) || Props.HasProp(spWidthHR)) return true;
  const int32_t rule = Props.GetProp(spHorizRule);
  return rule != ShapePropUndefined && rule > 0;
}

const std::vector<TRect>& TShape::GetWrapBands() {
  if (!(Flags & sfWrapBandsValid)) {
    WrapBands = MakeWrapBands(Props.WrapPolygon, Rectangle.Width(), Rectangle.Height(), GetWrapKind() == wkTight);
    Flags |= sfWrapBandsValid;
  }
  return WrapBands;
}

namespace {

// GIF pictures are kept as PNG (the first frame).
std::string GifToPng(std::string_view bytes) {
  TGIFImage gif;
  TPointerStream in(bytes.data(), bytes.size());
  gif.LoadFromStream(in);
  TPNGImage png;
  gif.AssignTo(png);
  if (png.Empty()) return {};
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Palette.clear();
  TMemoryStream out;
  png.SaveToStream(out);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

}  // namespace

TShape* NewPictureShape(TDoc& doc, const TPictureSource& source) {
  auto shape = std::make_unique<TShape>(&doc);
  TDocGraphic& picture = *shape->Picture;
  std::string converted;
  std::string_view bytes = source.Bytes;
  uint8_t kind = gkNone;
  switch (DetectPictureFormat(bytes)) {
    case TPictureFormat::Png: kind = gkPng; break;
    case TPictureFormat::Jpeg: kind = gkJpeg; break;
    case TPictureFormat::Svg: kind = gkSvg; break;
    case TPictureFormat::Emf: kind = gkMetafile; break;
    case TPictureFormat::Wmf:
      kind = gkMetafile;
      picture.FromWindowsMetafile = true;
      break;
    case TPictureFormat::Gif: try { converted = GifToPng(bytes);
      } catch (const std::exception&) {
        converted.clear();
      }
      if (!converted.empty()) {
        bytes = converted;
        kind = gkPng;
      }
      break;
    default: break;
  }
  std::copy(std::begin(source.MetafileHeader), std::end(source.MetafileHeader), picture.MetafileHeader);
  picture.SetSource(nullptr, bytes, false);
  picture.Kind = kind;
  TShapeProps& props = shape->Props;
  props.ScaleX = source.ScaleX >= 1 ? source.ScaleX : 100;
  props.ScaleY = source.ScaleY >= 1 ? source.ScaleY : 100;
  props.PictureWidth = source.WidthTwips;
  props.PictureHeight = source.HeightTwips;
  if (props.PictureWidth <= 0 || props.PictureHeight <= 0) {
    // The natural size of the picture itself.
    const int32_t w = picture.PixelWidth(), h = picture.PixelHeight();
    if (w > 0 && h > 0) {
      props.PictureWidth = w * 15;
      props.PictureHeight = h * 15;
    } else {
      props.PictureWidth = props.PictureHeight = 1440;
    }
  }
  TShape* result = shape.get();
  doc.AddShape(shape.release());
  return result;
}
