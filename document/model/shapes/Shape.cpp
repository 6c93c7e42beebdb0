/*
 * Works out the size, wrapping and anchor line of shapes from their properties, and builds new
 * picture shapes and picture bullets. A new picture goes from its raw bytes through format
 * detection, with GIF turned into PNG, into the shape's picture object, and the finished shape is
 * then handed to the document, which owns it. Each shape registers a numeric handle when it is
 * constructed and removes it when destroyed; paragraphs and bullets refer to shapes by that
 * number. Sizes are held in twips and converted at 15 to the pixel, and a side of INT32_MIN in a
 * position means that side is not defined.
 */
#include "document/model/shapes/Shape.h"

#include <algorithm>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/WrapOutline.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"

TShape::TShape(TDoc* document)
    : Document(document), Picture(std::make_unique<TDocGraphic>(this)), FHandle(THandleTable<TShape>::Add(this)) {}

TShape::~TShape() { THandleTable<TShape>::Remove(FHandle); }

TShape* TShape::FromHandle(uint32_t handle) { return THandleTable<TShape>::Get(handle); }

TSize TShape::GetScale() const {
  // The uniform scale wins over the separate ones while its flag is set.
  if (Props.UniformScaleFlag) return TSize{Props.UniformScale, Props.UniformScale};
  return TSize{Props.ScaleX, Props.ScaleY};
}

TSize TShape::GetShownSizeTwips() const {
  const TSize scale = GetScale();
  const TRect& r = Props.Position;
  // A floating shape's rectangle gives each side it defines.
  const auto side = [&](int32_t from, int32_t to, int32_t natural, int32_t percent) {
    // A defined pair of sides gives the size directly and ignores the scale: 1000 to 4000 is 3000
    // twips. Sides in reverse order give 0. Otherwise the natural size is scaled, so 2880 at 50
    // percent gives 1440.
    if (IsFloating() && from != INT32_MIN && to != INT32_MIN)
      return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, 0, INT32_MAX));
    return static_cast<int32_t>(int64_t{natural} * percent / 100);
  };
  return TSize{side(r.Left, r.Right, Props.PictureWidth, scale.cx),
               side(r.Top, r.Bottom, Props.PictureHeight, scale.cy)};
}

void TShape::ShrinkToFit(int32_t widthTwips, int32_t heightTwips, bool forced) {
  constexpr uint32_t FitLargePictures = 1u << 16;
  if (!forced && !(GeneralOptions.FlagsDOn & FitLargePictures)) return;
  if (Props.PictureWidth <= 0 || Props.PictureHeight <= 0) return;
  // The scale is worked out from the natural size and never enlarges: a picture of 14400 x 7200 in
  // a space of 7200 x 7200 gives min(100, 50, 100) = 50.
  const int64_t s = std::min(
      {int64_t(100), int64_t(widthTwips) * 100 / Props.PictureWidth, int64_t(heightTwips) * 100 / Props.PictureHeight});
  // A scale that is already smaller is kept, and the result never falls below 1 percent.
  if (s < Props.ScaleX) Props.ScaleX = Props.ScaleY = static_cast<int32_t>(std::max<int64_t>(s, 1));
}

TSize TShape::GetPictureDeviceSize() const {
  const auto convert = [](int32_t twips) { return std::clamp(twips / 15, 0, MaxPictureDeviceSize); };
  return TSize{convert(Props.PictureWidth), convert(Props.PictureHeight)};
}

int32_t TShape::GetWrapKind() const {
  const int32_t kind = Props.WrapKind;
  // Outside print layout, every kind except inline and top-and-bottom behaves as square. The
  // stored kind is not changed, so it applies again when the view goes back.
  if (Document && DocView(*Document).ViewMode != vmPrintLayout && kind != wkInline && kind != wkTopBottom)
    return wkSquare;
  return kind;
}

bool TShape::IsBehindTextOrPolygon() const {
  // The stored wrap kind is tested here rather than GetWrapKind, so the answer does not depend on
  // the view mode.
  return Props.GetProp(spBehindDocument) == 1 ||
         ((Props.WrapKind == wkTight || Props.WrapKind == wkThrough) && Props.HasWrapPolygon());
}

bool TShape::IsHorizontalRule() const {
  // Having one of these properties is enough, whatever its value.
  if (Props.HasProp(spPctHR) || Props.HasProp(spHeightHR) || Props.HasProp(spWidthHR)) return true;
  const int32_t rule = Props.GetProp(spHorizRule);
  return rule != ShapePropUndefined && rule > 0;
}

void TShape::MakeFillColorPicture() {
  const int32_t fill = Props.GetProp(spFillColor);
  const TColor colour = fill == ShapePropUndefined ? clBlack : static_cast<TColor>(fill) & 0xFFFFFF;
  TPNGImage png;
  // A single pixel is enough, since painting stretches it to the shape's rectangle.
  png.SetSize(1, 1);
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(colour);
  TMemoryStream out;
  png.SaveToStream(out);
  Picture->SetSource(nullptr, std::string_view(reinterpret_cast<const char*>(out.Memory()), size_t(out.Size())), false);
  // SetSource has unloaded the old picture by now, so the new kind takes effect at the next load.
  Picture->Kind = gkPng;
}

void TShape::MoveDown(int32_t amount) {
  const int32_t ref = Props.GetProp(spPosRelV);
  // Shapes waiting in a box, and those with other vertical relations than 2 and 3, do not move
  // with the text.
  if (WaitingInBox || (ref != 2 && ref != 3)) return;
  Rectangle.Top += amount;
  Rectangle.Bottom += amount;
}

void TShape::StandAt(TPar& par, int32_t offset) {
  // Told through the paragraph object services, as normalisation tells it,
  // since only they untell it when the paragraph goes: where the null
  // services stand in, a shape told directly kept a freed paragraph.
  GetParObjectServices().PlaceShape(FHandle, &par, offset, AnchorField);
  if (!par.FloatingShapes) par.FloatingShapes = NewList();
  // The handle is added only when it is not in the list yet, so placing a shape twice at the same
  // paragraph leaves one entry.
  if (par.FloatingShapes->IndexOfInt(static_cast<int32_t>(FHandle)) < 0)
    par.FloatingShapes->AddInt(static_cast<int32_t>(FHandle));
}

namespace {

// The line of the anchor paragraph that holds the anchor character, when
// it lies in a box.
TLine* PlacedAnchorLine(const TShape& shape) {
  const TPar* par = shape.AnchorPar;
  // Lines can be relied on only when the paragraph belongs to the same document and has been laid
  // out.
  if (!shape.Document || !par || par->Doc != shape.Document || !(par->Flags & pfLaidOut) || !par->Lines) return nullptr;
  TLine* found = nullptr;
  for (TLine* line : TListView<TLine>(par->Lines)) {
    // The search ends at the last line that starts at or before the anchor. With lines starting at
    // 0, 40 and 80, offset 50 gives the line at 40. The first line is taken even when it starts
    // later.
    if (line->FirstChar > shape.AnchorOffset && found) break;
    found = line;
  }
  return found && found->Box ? found : nullptr;
}

// Pages added per step while looking for an anchor.
constexpr int32_t AnchorPaginationStep = 8;

}  // namespace

// Unlike GetAnchorLine, this only looks at the present layout and never paginates.
bool TShape::IsAnchorPlaced() const { return PlacedAnchorLine(*this) != nullptr; }

TLine* TShape::GetAnchorLine() {
  if (!Document || !AnchorPar) return nullptr;
  TDocViewService& view = GetDocViewService();
  for (;;) {
    if (TLine* line = PlacedAnchorLine(*this)) return line;
    const int32_t pages = view.PageCount(*Document);
    view.Paginate(*Document, pages, pages + AnchorPaginationStep);
    // When no page was added the document has come to its end, and without this test the loop
    // would never finish for an anchor that gets no box. The last call still checks the lines once
    // more, as pagination may have placed them.
    if (view.PageCount(*Document) <= pages) return PlacedAnchorLine(*this);
  }
}

// Without a document there is no view to convert with, and the rectangle is returned unchanged.
TRect TShape::GetPixelRect() const { return Document ? DocView(*Document).TwipsRectToPixels(Rectangle) : Rectangle; }

void TShape::GetLineMetrics(TInlineShapeMetrics& m) const {
  // Starting from fresh values keeps rule data of an earlier shape out of a structure the caller
  // uses again.
  m = TInlineShapeMetrics{};
  m.Width = Props.PictureWidth;
  m.Height = Props.PictureHeight;
  const TSize scale = GetScale();
  m.ScaleX = scale.cx;
  m.ScaleY = scale.cy;
  if (IsHorizontalRule()) {
    m.HorizontalRule = true;
    const auto get = [&](int32_t id) {
      const int32_t v = Props.GetProp(id);
      return v == ShapePropUndefined ? 0 : v;
    };
    m.RulePercent = get(spPctHR);
    m.RuleWidth = get(spWidthHR);
    m.RuleHeight = get(spHeightHR);
    m.RuleAlignment = get(spAlignHR);
  }
}

// WrapKind must still hold the kind being left, since it decides the direction of the change.
void TShapeProps::PrepareWrapChange(TShape& shape, const TInlinePlace& place) {
  if (WrapKind == wkInline) {
    // To floating: where the inline picture stood.
    SetProp(spShapeType, ShapeTypePictureFrame);
    const TSize scale = shape.GetScale();
    const int32_t w = static_cast<int32_t>(int64_t(PictureWidth) * scale.cx / 100);
    const int32_t h = static_cast<int32_t>(int64_t(PictureHeight) * scale.cy / 100);
    // The bottom edge stands on the baseline: a picture 2880 twips high at 50 percent with its
    // baseline at 5000 reaches from 3560 to 5000.
    Position = TRect{place.AnchorX, place.Baseline - h, place.AnchorX + w, place.Baseline};
    ScaleX = scale.cx;
    ScaleY = scale.cy;
    // Properties that are already present are kept; only the absent ones get a default. Alignment
    // 1 becomes 2, 2 becomes 3 and anything else 0.
    if (!HasProp(spPosH)) SetProp(spPosH, place.Alignment == 1 ? 2 : place.Alignment == 2 ? 3 : 0);
    if (!HasProp(spPosV)) SetProp(spPosV, 0);
    if (!HasProp(spPosRelH)) SetProp(spPosRelH, 2);
    if (!HasProp(spPosRelV)) SetProp(spPosRelV, 2);
    if (!HasProp(spLayoutInCell)) SetProp(spLayoutInCell, 1);
    // The flag is cleared last, because GetScale reads it; the uniform scale has been copied to
    // ScaleX and ScaleY by then.
    UniformScaleFlag = 0;
    return;
  }
  // To inline: only the locked aspect stays of the named properties.
  std::vector<int32_t> named;
  // The ids are collected first and deleted in a second loop, so that FPairs does not change while
  // it is being walked.
  for (const auto& [id, value] : FPairs)
    if (id != spLockAspectRatio && !ShapePropNameById(id).empty()) named.push_back(id);
  for (int32_t id : named) DeleteProp(id);
  TDocGraphic& picture = *shape.Picture;
  int32_t pw = 0, ph = 0;
  if (picture.Load()) {
    if (picture.Kind == gkMetafile && picture.Metafile()) {
      const TSize px = picture.Metafile()->FramePixels();
      pw = px.cx;
      ph = px.cy;
    } else {
      pw = picture.PixelWidth();
      ph = picture.PixelHeight();
    }
  }
  if (pw <= 0 || ph <= 0) pw = ph = 1440;
  const int64_t naturalW = int64_t(pw) * 15, naturalH = int64_t(ph) * 15;
  PictureWidth = static_cast<int32_t>(std::min<int64_t>(naturalW, INT32_MAX));
  PictureHeight = static_cast<int32_t>(std::min<int64_t>(naturalH, INT32_MAX));
  if (Position.Left != INT32_MIN && Position.Right != INT32_MIN && Position.Top != INT32_MIN &&
      Position.Bottom != INT32_MIN) {
    // The shown size is kept as a scale of the natural size: 1500 twips wide with a natural width
    // of 200 x 15 = 3000 gives 50 percent.
    ScaleX = static_cast<int32_t>(std::max<int64_t>(1, int64_t(Position.Width()) * 100 / naturalW));
    ScaleY = static_cast<int32_t>(std::max<int64_t>(1, int64_t(Position.Height()) * 100 / naturalH));
  }
  // The rectangle is cleared only after the scales were taken from it; from here on the size comes
  // from the natural size and the scale.
  Position = TRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  if (IsPictureMemoryExceeded()) picture.SetUnloaded(true);
}

const std::vector<TRect>& TShape::GetWrapBands() {
  // The bands are kept until the flag is cleared, so code that changes the polygon, the size of
  // the rectangle or the wrap kind must clear sfWrapBandsValid.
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
  // An empty result tells the caller that there is no usable frame, and the picture then gets no
  // kind.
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
  // This string is declared outside the switch because bytes may point into it until SetSource has
  // copied them.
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
    // Bytes in an unknown format are still stored with kind gkNone; it is NewPictureShapeOrNil
    // that throws such a shape away.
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
  // Up to this call the shape is owned here and is freed if a step above raises an error.
  DocObjects(doc).AddShape(shape.release());
  return result;
}

TShape* NewPictureShapeOrNil(TDoc& doc, const TPictureSource& source) {
  if (source.Bytes.empty()) return nullptr;
  TShape* shape = nullptr;
  try {
    shape = NewPictureShape(doc, source);
  } catch (const std::exception&) {
    return nullptr;
  }
  // Only the kind is checked: a picture whose format was recognised but which cannot be decoded is
  // kept.
  if (shape->Picture->Kind == gkNone) {
    DocObjects(doc).DeleteShape(shape);
    return nullptr;
  }
  return shape;
}

int32_t PictureScaleForSize(int64_t size, int64_t natural) {
  if (size <= 0 || natural <= 0) return 100;
  // A size of 360 from a natural 1440 gives 25 percent; 20000 from 1440 would be 1388 and is cut
  // to 1000.
  return static_cast<int32_t>(std::clamp<int64_t>(size * 100 / natural, 1, 1000));
}

TShape* RegisterPictureBulletShape(TDoc& doc, TPictureBullet& bullet) {
  // The bullet's shape is used again only within its own document; for another document a new
  // shape is made and the bullet's handle moves to it.
  if (TShape* own = TShape::FromHandle(bullet.Shape); own && own->Document == &doc) return own;
  TPictureSource source;
  source.Bytes = std::string_view(reinterpret_cast<const char*>(bullet.Data.data()), bullet.Data.size());
  TShape* shape = NewPictureShapeOrNil(doc, source);
  if (!shape) return nullptr;
  // Drawn at the bullet's size.
  shape->Props.ScaleX = PictureScaleForSize(bullet.Width, shape->Props.PictureWidth);
  shape->Props.ScaleY = PictureScaleForSize(bullet.Height, shape->Props.PictureHeight);
  bullet.Shape = shape->Handle();
  return shape;
}

std::shared_ptr<TPictureBullet> PictureBulletOfShape(const TShape& shape) {
  auto bullet = std::make_shared<TPictureBullet>();
  const std::string bytes = shape.Picture->ReadBytes();
  bullet->Data.assign(bytes.begin(), bytes.end());
  // The natural size is stored, without the shape's scale.
  bullet->Width = shape.Props.PictureWidth;
  bullet->Height = shape.Props.PictureHeight;
  // With this handle, RegisterPictureBulletShape finds the existing shape in the same document
  // instead of making another.
  bullet->Shape = shape.Handle();
  return bullet;
}
